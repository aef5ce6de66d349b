// The version frame of the compare dialogs: a DBMS and two archived versions
// of the project ("[  current version  ]" stands for the model as it is). The
// type box is open only while both sides are database-independent.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class TBRNDataDictionary;
class TBRNOldVersions;
class TBRNVersionInfo;
class TBRNLabeledComboBox;
class TTargetDatabases;

// The label of the model in its present state.
inline constexpr const char* CurrentVersionLabel = "[  current version  ]";

class TFrameCompareVersions : public QWidget {
public:
    explicit TFrameCompareVersions(QWidget* parent = nullptr);

    QWidget* pDatabaseType = nullptr;
    TBRNLabeledComboBox* cbDatabaseType = nullptr;
    QWidget* pToVersion = nullptr;
    TBRNLabeledComboBox* cbToVersion = nullptr;
    QWidget* pFromVersion = nullptr;
    TBRNLabeledComboBox* cbFromVersion = nullptr;

    // Set by the owner. Without a dictionary the active project's is used.
    void SetTargetDatabases(TTargetDatabases* targets) { m_targets = targets; }
    void SetOldVersions(TBRNOldVersions* versions) { m_versions = versions; }
    void SetDataDictionary(TBRNDataDictionary* dictionary) { m_dictionary = dictionary; }

    void SetDatabaseTypes(const QStringList& names);
    void SetFromVersions(const QStringList& labels);
    void SetToVersions(const QStringList& labels);
    void SetDatabaseTypeEnabled(bool enabled);
    void SetDatabaseTypeVisible(bool visible);
    QString GetDatabaseId() const;
    void SetDatabaseId(const QString& id);
    QString GetFromVersionLabel() const;
    void SetFromVersionLabel(const QString& label);
    QString GetToVersionLabel() const;
    void SetToVersionLabel(const QString& label);
    // The archived version of a box's label (none for the current version, a
    // label without version or a version flagged for deletion).
    TBRNVersionInfo* GetFromVersion() const;
    TBRNVersionInfo* GetToVersion() const;
    QString GetFromDBID() const;
    QString GetToDBID() const;
    QString GetFromVersionID() const;
    QString GetToVersionID() const;
    // The type box follows the targets of the two sides.
    void UpdateDatabaseType();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const TTargetDatabases& targets() const;
    TBRNDataDictionary* dictionary() const;
    TBRNVersionInfo* versionOf(const QString& label) const;
    QString dbidOf(const QString& label) const;
    QString versionIDOf(const QString& label) const;
    void LayoutPanels();
    TTargetDatabases* m_targets = nullptr;
    TBRNOldVersions* m_versions = nullptr;
    TBRNDataDictionary* m_dictionary = nullptr;
};
