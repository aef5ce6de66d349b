// The data types of one target: the list dialog over its type file and the
// editor of one definition.
#pragma once

#include "model/SLDatatypes.h"
#include "ui/frmSimple.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TFormDataType : public TFormSTD {
public:
    TFormDataType(QWidget* owner, const TDefRec& def, const TSLDatatypes& list);

    QLineEdit* eListName = nullptr;
    QComboBox* cbTypeGroup = nullptr;
    QLineEdit* eDefaultLength = nullptr;
    QLineEdit* eDefaultPrecision = nullptr;
    QLineEdit* eMaxLength = nullptr;
    QCheckBox* chEnableAutonumbering = nullptr;
    QCheckBox* chIsAutoNumber = nullptr;
    QLineEdit* eFKName = nullptr;
    QLineEdit* eBaseTemplate = nullptr;
    QLineEdit* eAddProps = nullptr;
    QLineEdit* eAutoNumberProps = nullptr;
    QLineEdit* eDefinitionID = nullptr;
    QLineEdit* eSynonyms = nullptr;
    QLineEdit* ePreview = nullptr;

    void UpdateAutoNumbering();
    void UpdatePreview();
    // The definition as the controls hold it.
    TDefRec Definition() const;
    void ApplyOK() override;

private:
    TDefRec m_def;
    const TSLDatatypes& m_list;
};

// Edits a copy of the definition; on OK the edited fields are copied back.
bool EditDataTypeDefinition(TDefRec& def, const TSLDatatypes& list);

class TFormDataTypes : public TFormSTD {
public:
    TFormDataTypes(QWidget* owner, const QString& dbmsId, const QString& dbmsName);

    QTreeWidget* grid = nullptr;
    QComboBox* cbDefaultDataType = nullptr;
    QPushButton* bAdd = nullptr;
    QPushButton* bEdit = nullptr;
    QPushButton* bDelete = nullptr;

    TSLDatatypes& DataTypes() { return m_list; }
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ApplyOK() override;

private:
    void fillCombo(const QString& select);
    QTreeWidgetItem* rowOf(const TDefRec& def) const;
    TSLDatatypes m_list;
    QStringList m_loaded;
    QString m_fileName;
};

// The list dialog for a target; when the open project's target is that DBMS
// it only says so. True when saved.
bool ManageDataTypes(const QString& dbmsId, const QString& activeProjectDBID);
