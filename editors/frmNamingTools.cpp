/*
 * Offers one check box per kind of name and a list of case styles, then converts the names of the
 * chosen kinds in a data dictionary. The constructor shows just the kinds that the dictionary's
 * database settings support. On OK, ApplyOK reads the boxes through Kinds and passes them, with
 * the undo list and the case mode, to ChangeCaseOfNames. The dictionary and the undo list are
 * borrowed pointers and must outlive the dialog.
 */
#include "editors/frmNamingTools.h"

#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormNamingTool::TFormNamingTool(QWidget* owner, TBRNDataDictionary* dictionary, TBRNUndoList* undo)
    : TFormSTD(owner), m_dictionary(dictionary), m_undo(undo)
{
    setObjectName(QStringLiteral("FormNamingTool"));
    setWindowTitle(QStringLiteral("Change case of names"));
    HelpTopic = QStringLiteral("Modifyingobjectnames");
    bOK->setText(QStringLiteral("Change case"));
    bOK->resize(std::max(bOK->width(), bOK->fontMetrics().horizontalAdvance(bOK->text()) + 24), bOK->height());

    // Without a dictionary or its settings this is null, and the four kinds that depend on the
    // database stay hidden.
    const TBRNDatabaseSettings* target = dictionary ? dictionary->DatabaseSettings.get() : nullptr;
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    gpApplyTo = new QGroupBox(QStringLiteral("Apply changes to: "), Panel1);
    gpApplyTo->setObjectName(QStringLiteral("gpApplyTo"));
    auto* boxes = new QVBoxLayout(gpApplyTo);
    boxes->setSpacing(4);
    int shown = 0;
    // Every box is created, even a hidden one, so Kinds can read all the members without null
    // checks. Only visible boxes enter the layout and are counted for the height.
    auto add = [&](QCheckBox*& box, const char* name, const char* caption, bool visible) {
        box = new QCheckBox(QLatin1String(caption), gpApplyTo);
        box->setObjectName(QLatin1String(name));
        box->setVisible(visible);
        if (visible) {
            boxes->addWidget(box);
            ++shown;
        }
    };
    add(cbEntity, "cbEntity", "Entity name", true);
    add(cbRelationship, "cbRelationship", "Relationship name", true);
    add(cbSubCategory, "cbSubCategory", "Subcategory name", true);
    add(cbIndex, "cbIndex", "Index name", true);
    add(cbAttribute, "cbAttribute", "Attribute name", true);
    add(cbDomain, "cbDomain", "Domain name", true);
    add(cbTrigger, "cbTrigger", "Trigger name", target && target->enabletriggers);
    add(cbSequence, "cbSequence", "Sequence name", target && target->enablesequences);
    add(cbView, "cbView", "View name", target && target->enableviews);
    add(cbProcedure, "cbProcedure", "Procedure name", target && target->enableprocedures);
    layout->addWidget(gpApplyTo);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Change case to:"), Panel1));
    cbCase = new QComboBox(Panel1);
    cbCase->setObjectName(QStringLiteral("cbCase"));
    for (const char* text :
         {"Upper case", "Lower case", "First char upper case", "First char after \"_\" upper case"})
        cbCase->addItem(QLatin1String(text));
    cbCase->setCurrentIndex(0);
    row->addWidget(cbCase, 1);
    layout->addLayout(row);
    // Six visible boxes give a height of 140 + 6 * 22 = 272, all ten give 360.
    layout->addStretch(1);
    // The group and the dialog shrink to the visible boxes.
    resize(380, 140 + shown * 22);
}

TCaseChangeKinds TFormNamingTool::Kinds() const
{
    TCaseChangeKinds k;
    // isVisibleTo asks whether the box would show if its group did, so Kinds also works before the
    // dialog is on screen. A hidden box never counts, even when it is checked.
    auto on = [](const QCheckBox* box) { return box->isVisibleTo(box->parentWidget()) && box->isChecked(); };
    k.Entities = on(cbEntity);
    k.Relationships = on(cbRelationship);
    k.SubCategories = on(cbSubCategory);
    k.Indexes = on(cbIndex);
    k.Attributes = on(cbAttribute);
    k.Domains = on(cbDomain);
    k.Triggers = on(cbTrigger);
    k.Sequences = on(cbSequence);
    k.Views = on(cbView);
    k.Procedures = on(cbProcedure);
    return k;
}

void TFormNamingTool::ApplyOK()
{
    if (!m_dictionary)
        return;
    // The mode is found from the shown text, so the texts filled into cbCase must stay ones that
    // CaseModeFromText knows.
    Changed = ChangeCaseOfNames(*m_dictionary, m_undo, Kinds(), CaseModeFromText(cbCase->currentText()));
}

bool ShowChangeCaseOfNames(TBRNDataDictionary* dictionary, TBRNUndoList* undo)
{
    if (!dictionary)
        return false;
    TFormNamingTool form(AppMainForm(), dictionary, undo);
    // The result tells how the dialog was closed, not whether a name changed; that number is in
    // Changed.
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
