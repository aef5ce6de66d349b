// The choice of a target DBMS for a new or converted model, or a
// database-independent model; the last choice is remembered per user under
// "<program key>\SelectTarget" (value "DBID", default "oracle11").
#pragma once

#include "ui/frmSimple.h"

#include <QString>

class QLabel;
class QListWidget;
class QRadioButton;
class TTargetDatabases;

class TFormSelectTarget : public TFormSTD {
public:
    // targetOnly: the database-independent choice is not offered.
    TFormSelectTarget(TTargetDatabases& targets, bool targetOnly, QWidget* owner = nullptr);
    ~TFormSelectTarget() override;

    QWidget* pIndependent = nullptr;
    QRadioButton* rbIndependent = nullptr;   // "Database-independent data model"
    QLabel* lIndependent = nullptr;
    QRadioButton* rbTarget = nullptr;        // "Data model for specific target DBMS"
    QWidget* bvTarget = nullptr;
    QLabel* lTargets = nullptr;              // "Please select a target DBMS:"
    QListWidget* lbTargets = nullptr;

    // The chosen target's id ("" when none is selected).
    QString Result() const;
    bool TargetOnly() const { return m_targetOnly; }

    static QString RegistryKey();

    void done(int result) override;

private:
    void updateEnabled();
    TTargetDatabases& m_targets;
    bool m_targetOnly;
    bool m_remembered = false;
};

// The selection dialog with the caption; the chosen id on OK, "" otherwise.
QString SelectTargetDatabase(const QString& caption, bool targetOnly);
