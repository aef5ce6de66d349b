// "Select database types" and "Edit data type conversion rules": the rules
// of one source and destination pair of the destination's ".dcr" file.
#pragma once

#include "editors/core/ConversionRulesCore.h"
#include "model/SLDatatypes.h"
#include "ui/frmSimple.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;

class TFormDCRSelectTypes : public TFormSTD {
public:
    explicit TFormDCRSelectTypes(QWidget* owner);
    QComboBox* cbSource = nullptr;
    QComboBox* cbDestination = nullptr;
    void ApplyOK() override;
};

class TFormDCREdit : public TFormSTD {
public:
    TFormDCREdit(QWidget* owner, const QString& sourceId, const QString& destinationId, const QString& sourceName,
                 const QString& destinationName);

    TConversionRulesEdit Edit;
    QTreeWidget* grid = nullptr;
    QPushButton* bAddRule = nullptr;
    QPushButton* bDeleteRule = nullptr;
    QWidget* pProperties = nullptr;
    QLabel* lNoRule = nullptr;
    QComboBox* cbSourceDataType = nullptr;
    QLineEdit* eRangeFrom = nullptr;
    QLineEdit* eRangeTo = nullptr;
    QComboBox* cbDestinationDataType = nullptr;
    QLineEdit* eLengthConversion = nullptr;
    QLineEdit* ePrecisionConversion = nullptr;

    void AddRule();
    void DeleteRule();
    void FocusRule(int index);
    void ApplyOK() override;

private:
    void refreshRows();
    void showRule();
    void storeRule();
    QString m_fileName;
    TSLDatatypes m_sourceTypes;
    TSLDatatypes m_destinationTypes;
    int m_current = -1;
    bool m_loading = false;
};

// Chooses the pair, then edits its rules; true when saved.
bool EditConversionRules();
