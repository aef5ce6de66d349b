// The SQL-file frame of the import and compare dialogs: a DBMS (its type box
// can be hidden) and the SQL file to read.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class TBRNLabeledComboBox;
class TBRNLabeledFilePicker;
class TTargetDatabases;

class TFrameLoadSQLFile : public QWidget {
public:
    explicit TFrameLoadSQLFile(QWidget* parent = nullptr);

    QWidget* pDatabaseType = nullptr;
    TBRNLabeledComboBox* cbDatabaseType = nullptr;
    QWidget* pSQLFile = nullptr;
    TBRNLabeledFilePicker* eSQLFile = nullptr;

    void SetTargetDatabases(TTargetDatabases* targets) { m_targets = targets; }
    void SetDatabaseTypeVisible(bool visible);
    void SetDatabaseTypes(const QStringList& names);
    void SetDatabaseTypeEnabled(bool enabled);
    // The id of the DBMS name in the box; "" when the box is empty. A name the
    // target list lacks raises its error.
    QString GetDatabaseId() const;
    // Selects the DBMS name of the id; "" selects nothing.
    void SetDatabaseId(const QString& id);
    QString GetSQLFile() const;
    void SetSQLFile(const QString& fileName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutPanels();
    TTargetDatabases* m_targets = nullptr;
};
