// "Search & replace data types": the data type (or domain) to look for with
// its length and precision, and what the found attributes and domains get.
#pragma once

#include "editors/core/ReplaceDataTypeCore.h"
#include "ui/frmSimple.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TBRNDataDictionary;

class TFormReplaceDataType : public TFormSTD {
public:
    TFormReplaceDataType(QWidget* owner, const TBRNDataDictionary& dictionary);

    QComboBox* cbSearchDataType = nullptr;
    QLineEdit* eSearchLength = nullptr;
    QCheckBox* chIgnoreLength = nullptr;
    QLineEdit* eSearchPrecision = nullptr;
    QCheckBox* chIgnorePrecision = nullptr;
    QComboBox* cbReplaceDataType = nullptr;
    QLineEdit* eReplaceLength = nullptr;
    QCheckBox* chPreserveLength = nullptr;
    QLineEdit* eReplacePrecision = nullptr;
    QCheckBox* chPreservePrecision = nullptr;
    QCheckBox* chReplaceInDomains = nullptr;

    // Enables the inputs by the capabilities of both choices.
    void UpdateState();
    // The criteria as the controls hold them.
    TDataTypeCriteria Criteria() const;

private:
    const TBRNDataDictionary& m_dictionary;
};

// The whole command on the dictionary: the dialog, the hits, the results
// window and the replacement. BeforeChange gets each object before it
// changes. Raises "No matching data types found." when nothing matches.
// True when something was changed; Skipped gets what was refused.
bool ReplaceDataTypesCommand(TBRNDataDictionary& dictionary,
                             const std::function<void(TBRNNamedObject*)>& beforeChange, QStringList& skipped);
