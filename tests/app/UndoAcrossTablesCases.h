// Edits of the sample model that reach other tables through key migration,
// made through the real editors of a shown main window (the test answers the
// dialog and presses OK): a parent's key grows or loses a column, a
// relationship turns identifying or back, its parent becomes mandatory. Each
// case names the table the migration reaches, so that a test can tell that
// the edit went beyond the edited object before it undoes it.
#pragma once

#include "app/TFormMain.h"
#include "app/core/ObjectCommands.h"
#include "editors/frmEntity.h"
#include "editors/frmEntityPages.h"
#include "editors/frmRelationship.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/zGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace undocases {

inline TBRNEntity* Table(const char* name)
{
    return dynamic_cast<TBRNEntity*>(GetActiveDataDictionary()->FindEntity(QLatin1String(name)));
}

inline TBRNRelationship* Relationship(const char* name)
{
    return dynamic_cast<TBRNRelationship*>(
        GetActiveDataDictionary()->FindByClassAndName(ClassOf<TBRNRelationship>(), QLatin1String(name)));
}

// The whole project as the file holds it.
inline QString ProjectText()
{
    TBRNProject* p = GetActiveProject();
    return BuildVersionText(QString(), p->ProjectSettings.get(), p->DataDictionary.get(), p->Diagrams.get(),
                            p->Labels.get());
}

// Opens the table's editor as a double click does and lets `edit` work on
// it; OK closes it.
inline bool EditTable(TFormMain& w, const char* name, const std::function<void(TFormEntity&)>& edit)
{
    TBRNEntity* table = Table(name);
    EXPECT_NE(table, nullptr) << name;
    if (!table)
        return false;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormEntity*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        QApplication::processEvents();
        form->ShowPage(TFormEntity::pgAttributes);
        QApplication::processEvents();
        edit(*form);
        QApplication::processEvents();
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        QApplication::processEvents();
        return form->result();
    });
    return w.Commands()->EditObject(table, 1);
}

inline bool EditRelationship(TFormMain& w, const char* name, const std::function<void(TFormRelationship&)>& edit)
{
    TBRNRelationship* rel = Relationship(name);
    EXPECT_NE(rel, nullptr) << name;
    if (!rel)
        return false;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormRelationship*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        QApplication::processEvents();
        edit(*form);
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        QApplication::processEvents();
        return form->result();
    });
    return w.Commands()->EditObject(rel, 0);
}

// A new key column added on the Attributes page.
inline void AddKeyColumn(TFormEntity& form, const char* name)
{
    form.acAddRow->trigger();
    QApplication::processEvents();
    TBRNEntity* e = form.Entity();
    TBRNAttribute* added = e->GetAttribute(e->AttributeCount() - 1);
    added->SetName(QLatin1String(name));
    added->DataType->SetDataType(QStringLiteral("INTEGER"));
    added->DataType->ApplyDefinitionDefaults();
    e->AddPrimaryKeyAttribute(added);
}

// The table's key column focused in the grid and deleted with the page's
// delete command.
inline void DeleteKeyColumn(TFormEntity& form, const char* name)
{
    TBRNAttribute* key = form.Entity()->FindAttributeByName(QLatin1String(name));
    ASSERT_NE(key, nullptr) << name;
    form.AttributesPage->Grid->FocusObject(key);
    QApplication::processEvents();
    form.acDeleteRow->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form.Entity()->FindAttributeByName(QLatin1String(name)), nullptr);
}

struct TCase {
    const char* Name;
    // A table that the edit changes through key migration.
    const char* Reached;
    std::function<bool(TFormMain&)> Edit;
};

inline void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.Name;
}

inline std::vector<TCase> Cases()
{
    return {
        {"ParentKeyGrowsIntoChild", "product",
         [](TFormMain& w) {
             return EditTable(w, "category", [](TFormEntity& f) { AddKeyColumn(f, "region"); });
         }},
        {"KeyGrowsDownAnIdentifyingChain", "order_line",
         [](TFormMain& w) {
             return EditTable(w, "customer_order", [](TFormEntity& f) { AddKeyColumn(f, "branch"); });
         }},
        {"ParentKeyColumnDeleted", "product",
         [](TFormMain& w) {
             return EditTable(w, "category", [](TFormEntity& f) { DeleteKeyColumn(f, "category_id"); });
         }},
        {"RelationshipMadeIdentifying", "order_line",
         [](TFormMain& w) {
             return EditRelationship(w, "product_order_line", [](TFormRelationship& f) { f.cbType->setCurrentIndex(0); });
         }},
        {"RelationshipMadeNonIdentifying", "order_line",
         [](TFormMain& w) {
             return EditRelationship(w, "customer_order_order_line",
                                     [](TFormRelationship& f) { f.cbType->setCurrentIndex(1); });
         }},
        {"ParentMadeMandatory", "product",
         [](TFormMain& w) {
             return EditRelationship(w, "category_product", [](TFormRelationship& f) {
                 EXPECT_FALSE(f.chMandatoryParent->isChecked());
                 f.chMandatoryParent->setChecked(true);
             });
         }},
    };
}

} // namespace undocases
