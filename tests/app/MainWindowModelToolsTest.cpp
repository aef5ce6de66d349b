// The model tools of the "Tools" menu through the real main window,
// offscreen: applying a name template, changing the case of names and the
// smart relationship finder, each answered in its own dialog; the dialogs
// are pictured into $TARVIK_UI_SHOTS.
#include "app/TFormMain.h"
#include "app/RegisterDialogs.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/UpdateCheck.h"
#include "diagram/core/zDiagram.h"
#include "app/TFormMainPopup.h"
#include "diagram/core/DGEntityControl.h"
#include "editors/frmApplyNameTemplates.h"
#include "editors/frmAttributeColorSettings.h"
#include "editors/frmCopyAttributes.h"
#include "editors/frmSortAttributes.h"
#include "editors/frmNamingTools.h"
#include "editors/frmProjectProperties.h"
#include "editors/frmSchema.h"
#include "editors/frmSmartRelationshipFinder.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/frmDialog.h"

#include <QLabel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>

#include "MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the model tools from the main window's menu and from the diagram's popup, works the
// controls of the real dialogs, and checks the model, the undo list and the logged messages. The
// tests expect the fixture to have a project open, and each one asserts that first. The answer
// callback runs while trigger is still under way: it finds its form by a dynamic cast, fills it in
// and returns the dialog result, so values needed later are copied into variables of the test.
// Many cases run a tool twice, once cancelled or refused and once accepted, to show that only
// acceptance writes to the model.
void modeltools_Shot(QWidget& widget, const char* name)
{
    const QString dir = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        widget.grab().save(dir + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
}

class ModelToolsWindowTest : public TMainWindowFixture {
protected:
    // Object names are collected in the order the dialogs appear.
    void DialogShown(QDialog& d) override { dialogs << d.objectName(); }
    // The assertions leave only this helper when they fail, so the calling test goes on without
    // the action having run. A disabled action would ignore the trigger silently, which is why it
    // is checked by name.
    void trigger(const QString& name)
    {
        QAction* a = window->Action(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        a->trigger();
        QCoreApplication::processEvents();
    }
    QString newestCaption() const
    {
        TBRNUndoList* u = window->UndoList();
        // Index 0 is the newest action; with no actions the caption is empty.
        return u->Count() ? u->GetAction(0)->Caption : QString();
    }
    // The list is built anew from the dictionary on each call, so calling it again after an undo
    // gives the objects that the dictionary holds at that moment. The static cast relies on
    // GetEntities returning tables only.
    QList<TBRNEntity*> entities() const
    {
        QList<TBRNNamedObject*> list;
        project->DataDictionary->GetEntities(list);
        QList<TBRNEntity*> result;
        for (TBRNNamedObject* o : list)
            result << static_cast<TBRNEntity*>(o);
        return result;
    }

};

TEST_F(ModelToolsWindowTest, ApplyingThePrimaryKeyTemplateRenamesOnceAndReportsTheCount)
{
    ASSERT_NE(project, nullptr);
    project->GetNameTemplates().SetValue(QStringLiteral("PKCONNAMETEMPLATE"), QStringLiteral("KEY_%table%"));
    int withKeys = 0;
    for (TBRNEntity* e : entities())
        withKeys += e->PrimaryKey->NameTemplate != QStringLiteral("KEY_%table%") ? 1 : 0;
    ASSERT_GT(withKeys, 0);
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormApplyNameTemplates*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // Only the beginning is compared, with the template from the project already put into the
        // sentence; text after it is free to vary.
        EXPECT_TRUE(form->lInfo->text().startsWith(QStringLiteral(
            "Rename primary key constraint names to the name defined by the default primary key constraint name "
            "template (KEY_%table%).")));
        modeltools_Shot(*form, "modeltools-apply-name-templates");
        // The real button is clicked instead of returning Accepted, so the form's own OK handling
        // runs and decides the result.
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    };
    trigger(QStringLiteral("mnuApplyNameTemplateClick_0"));
    // Reading the log with value gives an empty string when nothing was logged, so a missing
    // message fails the comparison and the test goes on.
    EXPECT_EQ(services.log.value(0), QStringLiteral("info: %1 names changes.").arg(withKeys));
    EXPECT_EQ(newestCaption(), QStringLiteral("apply name template: KEY_%table%"));
    for (TBRNEntity* e : entities())
        EXPECT_EQ(e->PrimaryKey->NameTemplate, QStringLiteral("KEY_%table%"));
    // A second run finds nothing to change and records nothing.
    const int actions = window->UndoList()->Count();
    trigger(QStringLiteral("mnuApplyNameTemplateClick_0"));
    EXPECT_EQ(services.log.value(1), QStringLiteral("info: 0 names changes."));
    EXPECT_EQ(window->UndoList()->Count(), actions);
    // Cancel changes nothing and says nothing.
    answer = nullptr;
    // The callback is empty here, which leaves the dialog cancelled. The log still holds just the
    // two messages of the earlier runs.
    trigger(QStringLiteral("mnuApplyNameTemplateClick_7"));
    EXPECT_EQ(services.log.size(), 2);
}

TEST_F(ModelToolsWindowTest, ChangingTheCaseOfAttributeNamesIsOneUndoableAction)
{
    ASSERT_NE(project, nullptr);
    TBRNEntity* first = entities().value(0);
    ASSERT_TRUE(first && first->AttributeCount() > 0);
    const QString name = first->GetAttribute(0)->GetName();
    // A name already in upper case would make the change invisible and the checks below
    // meaningless.
    ASSERT_NE(name, name.toUpper());
    QString refusal;
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormNamingTool*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // Nothing checked: refused, the dialog stays.
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        // Copied out of the form, because the text is compared after the command has ended and the
        // dialog is closed.
        refusal = form->LastErrorMessage;
        EXPECT_TRUE(form->isVisible());
        form->cbAttribute->setChecked(true);
        form->cbCase->setCurrentText(QStringLiteral("Upper case"));
        modeltools_Shot(*form, "modeltools-change-case");
        // The same form that refused the first click has to accept the second, now that a name
        // type is checked.
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    };
    trigger(QStringLiteral("mnuSearchreplacenamesClick"));
    EXPECT_EQ(refusal, QStringLiteral("Please specify to which name type(s) a case change will apply to."));
    EXPECT_EQ(first->GetAttribute(0)->GetName(), name.toUpper());
    EXPECT_EQ(newestCaption(), QStringLiteral("change case of names"));
    trigger(QStringLiteral("mnuUndoClick"));
    // Fetched again from the dictionary, so the check does not lean on a pointer from before the
    // undo.
    first = entities().value(0);
    EXPECT_EQ(first->GetAttribute(0)->GetName(), name);
}

TEST_F(ModelToolsWindowTest, AChangeOfCaseThatMakesTwoNamesEqualIsRefusedAndChangesNothing)
{
    ASSERT_NE(project, nullptr);
    TBRNEntity* first = entities().value(0);
    ASSERT_NE(first, nullptr);
    // A and B are the names of the two columns to add, Mode is the entry chosen in the case box,
    // and Shared is the name both columns would end up with.
    struct Case {
        const char* A;
        const char* B;
        const char* Mode;
        const char* Shared;
    };
    // Two columns that differ only in case, and two that the upper case of
    // the sharp s makes equal.
    const Case cases[] = {{"Name", "NAME", "Upper case", "NAME"},
                          {"gr\u00f6\u00dfe", "GR\u00d6SSE", "Upper case", "GR\u00d6SSE"},
                          {"Note", "note", "Lower case", "note"}};
    for (const Case& c : cases) {
        TBRNAttribute* a = first->AddAttribute();
        // Read as UTF-8 because of the second case: its sharp s becomes two letters in upper case,
        // so a five-letter name grows to the six letters of the other column.
        a->SetName(QString::fromUtf8(c.A));
        TBRNAttribute* b = first->AddAttribute();
        b->SetName(QString::fromUtf8(c.B));
        // The text is taken with both columns already added, so it differs afterwards only if the
        // refused tool changed something.
        const QString before = BuildVersionText(QString(), project->ProjectSettings.get(),
                                                project->DataDictionary.get(), project->Diagrams.get(),
                                                project->Labels.get());
        const int actions = window->UndoList()->Count();
        QString refusal;
        answer = [&](QDialog& d) {
            auto* form = dynamic_cast<TFormNamingTool*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            form->cbAttribute->setChecked(true);
            form->cbCase->setCurrentText(QLatin1String(c.Mode));
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            // Read before the form is rejected, while it still shows the outcome of the OK click.
            refusal = form->LastErrorMessage;
            // The refused click leaves the form open, so it is closed here by cancelling.
            form->reject();
            return form->result();
        };
        trigger(QStringLiteral("mnuSearchreplacenamesClick"));
        EXPECT_TRUE(refusal.contains(QStringLiteral("Attribute name \"") + QString::fromUtf8(c.Shared) +
                                     QStringLiteral("\" is not unique.")))
            << refusal.toStdString();
        // Besides the shared name, the message has to give both original spellings and the table,
        // so that the user can find the columns.
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.A)) && refusal.contains(QString::fromUtf8(c.B)) &&
                    refusal.contains(first->GetName()))
            << refusal.toStdString();
        EXPECT_EQ(BuildVersionText(QString(), project->ProjectSettings.get(), project->DataDictionary.get(),
                                   project->Diagrams.get(), project->Labels.get()),
                  before);
        EXPECT_EQ(window->UndoList()->Count(), actions);
        // Both columns are removed again before the next case. Otherwise "Name" and "NAME" would
        // still collide in the second upper case run and blur which pair was refused.
        first->Attributes.Delete(a);
        first->Attributes.Delete(b);
    }
}

TEST_F(ModelToolsWindowTest, TheFinderAddsOnlyTheTickedProposalsOnContinue)
{
    ASSERT_NE(project, nullptr);
    // A parent with a one-column key and a new table with a column named after it.
    TBRNEntity* parent = nullptr;
    for (TBRNEntity* e : entities()) {
        // The first table whose primary key has exactly one column is taken, so a single column in
        // the child is enough to form a proposal.
        QList<TBRNNamedObject*> key;
        e->GetPrimaryKeyAttributes(key);
        if (key.size() == 1) {
            parent = e;
            break;
        }
    }
    ASSERT_NE(parent, nullptr);
    QList<TBRNNamedObject*> key;
    parent->GetPrimaryKeyAttributes(key);
    auto* keyColumn = static_cast<TBRNAttribute*>(key[0]);
    auto* child = static_cast<TBRNEntity*>(
        project->AddNewObject(ClassOf<TBRNEntity>(), project->Diagrams->GetMainDiagram(), 900, 900));
    child->SetName(QStringLiteral("ZZ_NEWTABLE"));
    // Copying the key column gives the child a column with the same properties. It is then taken
    // out of the primary key and renamed after table and key: a parent ORDERS with the key ID
    // would give ORDERS_ID.
    TBRNAttribute* column = child->AddAttributeCopy(keyColumn);
    column->SetPrimaryKey(false);
    column->SetName(parent->GetName() + QStringLiteral("_") + keyColumn->GetName());
    auto relationshipsBetween = [&] {
        QList<TBRNNamedObject*> list;
        project->DataDictionary->GetRelationships(list);
        int n = 0;
        for (TBRNNamedObject* r : list) {
            QString p, c;
            r->GetConnectionEnds(p, c);
            // Compared by ID and in a fixed direction, so only relationships from this parent to
            // this child are counted.
            n += (p == parent->ID && c == child->ID) ? 1 : 0;
        }
        return n;
    };
    // Stays at -1 if the finder proposes nothing for the new table, which the assertion after the
    // first run catches.
    int row = -1;
    // Ticked, then Cancel: nothing is added.
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormSmartRelationshipFinder*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // The position in the proposals is remembered because the second run uses it as the row of
        // the grid.
        for (int i = 0; i < int(form->Search.Proposals.size()); ++i)
            if (form->Search.Proposals[size_t(i)]->ChildEntity() == child)
                row = i;
        // Everything is ticked before cancelling, so the zero count afterwards shows that ticks
        // alone add nothing.
        form->sbSelectAll->click();
        return int(QDialog::Rejected);
    };
    trigger(QStringLiteral("mnuSmartrelationshipfinderClick"));
    ASSERT_GE(row, 0);
    // Taken after the new table was added and the finder cancelled, so it is the state that
    // undoing the additions has to restore.
    const QString beforeAdding = BuildVersionText(QString(), project->ProjectSettings.get(),
                                                  project->DataDictionary.get(), project->Diagrams.get(),
                                                  project->Labels.get());
    EXPECT_EQ(relationshipsBetween(), 0);

    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormSmartRelationshipFinder*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        // The row number comes from the earlier run, so the child's name is checked before that
        // row is ticked.
        EXPECT_EQ(form->Grid->item(row, 2)->text(), QStringLiteral("ZZ_NEWTABLE"));
        // A press on the check cell ticks it.
        const QRect cell = form->Grid->visualItemRect(form->Grid->item(row, 4));
        // The cell's rectangle is in the coordinates of the viewport, so the press is sent there
        // and not to the grid itself. The press alone has to tick the row, without a release.
        QTest::mousePress(form->Grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(form->Search.Proposals[size_t(row)]->Add);
        modeltools_Shot(*form, "modeltools-smart-relationship-finder");
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    };
    const int actions = window->UndoList()->Count();
    trigger(QStringLiteral("mnuSmartrelationshipfinderClick"));
    // One proposal was ticked, so exactly one relationship joins the pair, and the addition is
    // undone as a single step.
    EXPECT_EQ(relationshipsBetween(), 1);
    // One undo action for the additions, the history before it kept.
    ASSERT_EQ(window->UndoList()->Count(), actions + 1);
    EXPECT_EQ(window->Action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo add relationships"));
    trigger(QStringLiteral("mnuUndoClick"));
    EXPECT_EQ(relationshipsBetween(), 0);
    EXPECT_EQ(window->UndoList()->Count(), actions);
    // Compared inside a plain truth check, so a failure does not print two whole project texts.
    EXPECT_TRUE(BuildVersionText(QString(), project->ProjectSettings.get(), project->DataDictionary.get(),
                                 project->Diagrams.get(), project->Labels.get()) == beforeAdding);
    // The same callback is still set, so this run ticks the same row and adds the relationship
    // again after the undo, ready for the last check.
    trigger(QStringLiteral("mnuSmartrelationshipfinderClick"));
    EXPECT_EQ(relationshipsBetween(), 1);
    // Now connected: no proposal for the pair any more.
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormSmartRelationshipFinder*>(&d);
        if (form)
            for (const auto& p : form->Search.Proposals)
                EXPECT_NE(p->ChildEntity(), child);
        return int(QDialog::Rejected);
    };
    trigger(QStringLiteral("mnuSmartrelationshipfinderClick"));
}

TEST_F(ModelToolsWindowTest, ProjectOptionsCancelKeepsTheFieldsButNotTheApplyButtons)
{
    ASSERT_NE(project, nullptr);
    const QString author = project->GetAuthor();
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormProjectProperties*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        modeltools_Shot(*form, "modeltools-project-options-general");
        form->pcPages->setCurrentIndex(2);
        modeltools_Shot(*form, "modeltools-project-options-naming");
        form->pcPages->setCurrentIndex(3);
        modeltools_Shot(*form, "modeltools-project-options-objects");
        form->eAuthor->setText(QStringLiteral("somebody else"));
        form->memIndexOptions->setPlainText(QStringLiteral("FILLFACTOR 70"));
        // The apply button writes to the model at once and leaves its own undo action, while the
        // author typed above waits for OK. Cancelling therefore drops the author but keeps the
        // index options.
        form->bApplyIndexOptions->click();
        return int(QDialog::Rejected);
    };
    trigger(QStringLiteral("mnuProjectOptionsClick"));
    EXPECT_EQ(project->GetAuthor(), author);
    EXPECT_EQ(newestCaption(), QStringLiteral("apply index options"));
    EXPECT_TRUE(services.log.value(0).startsWith(QStringLiteral("info: All indexes now have the index options")));

    // OK with a new relationship template renames the relationships that had the old one.
    const QString before = project->GetNameTemplates().GetValue(QStringLiteral("RELNAMETEMPLATE"));
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormProjectProperties*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        form->eAuthor->setText(QStringLiteral("me"));
        form->findChild<QLineEdit*>(QStringLiteral("eRelationshipName"))->setText(QStringLiteral("REL_%child%"));
        // This time the form is accepted, so the author and the new relationship template are both
        // written.
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    };
    trigger(QStringLiteral("mnuProjectOptionsClick"));
    EXPECT_EQ(project->GetAuthor(), QStringLiteral("me"));
    QList<TBRNNamedObject*> relationships;
    project->DataDictionary->GetRelationships(relationships);
    // Relationships that had a template of their own may keep it; what none may still have is the
    // old default.
    for (TBRNNamedObject* r : relationships)
        EXPECT_NE(r->NameTemplate, before);
}

TEST_F(ModelToolsWindowTest, SchemasAreWrittenOnlyOnOK)
{
    ASSERT_NE(project, nullptr);
    // Schema names in dictionary order, taken from database objects only, so two calls can be
    // compared entry by entry.
    auto schemas = [&] {
        QStringList list;
        for (TBRNNamedObject* o : project->DataDictionary->Items())
            if (auto* d = dynamic_cast<TBRNDatabaseObject*>(o))
                list << d->SchemaName;
        return list;
    };
    const QStringList before = schemas();
    // Shared by the cancelled and the accepted run, so both make the same edits and differ only in
    // how the form is closed.
    auto fill = [&](TFormSchema& form) {
        form.pcPages->setCurrentIndex(1);
        // "New..." asks the name in the input dialog (answered below).
        form.bNew->click();
        EXPECT_EQ(form.lbSchemas->count(), 1);
        modeltools_Shot(form, "modeltools-schemas-edit");
        form.pcPages->setCurrentIndex(0);
        form.bSelectAll->click();
        // The schema is set on the form's working data, and the list is then rebuilt to show it.
        // The model's own schema names stay untouched until OK, as the cancelled run proves.
        form.Work.SetSchemaOfMarked(form.Shown, QStringLiteral("sales"));
        form.RebuildShown();
    };
    answer = [&](QDialog& d) {
        if (auto* ask = dynamic_cast<TFormInputDialog*>(&d)) {
            // The input dialog opens with a suggested name, which is replaced by the one the test
            // uses.
            EXPECT_EQ(ask->eAnswer->text(), QStringLiteral("new_schema"));
            ask->eAnswer->setText(QStringLiteral("sales"));
            return int(QDialog::Accepted);
        }
        auto* form = dynamic_cast<TFormSchema*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        fill(*form);
        // Sorting by name, then by name descending.
        form->SortBy(3);
        EXPECT_LE(form->Grid->topLevelItem(0)->text(3).compare(form->Grid->topLevelItem(1)->text(3), Qt::CaseInsensitive), 0);
        form->SortBy(3);
        EXPECT_GE(form->Grid->topLevelItem(0)->text(3).compare(form->Grid->topLevelItem(1)->text(3), Qt::CaseInsensitive), 0);
        modeltools_Shot(*form, "modeltools-schemas-assign");
        return int(QDialog::Rejected);
    };
    trigger(QStringLiteral("mnuManageSchemasownersClick"));
    // The lists must match entry by entry, although every object shown had been given the schema
    // "sales" in the cancelled form.
    EXPECT_EQ(schemas(), before);
    EXPECT_EQ(window->UndoList()->Count(), 0);

    answer = [&](QDialog& d) {
        if (auto* ask = dynamic_cast<TFormInputDialog*>(&d)) {
            EXPECT_EQ(ask->eAnswer->text(), QStringLiteral("new_schema"));
            ask->eAnswer->setText(QStringLiteral("sales"));
            return int(QDialog::Accepted);
        }
        auto* form = dynamic_cast<TFormSchema*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        fill(*form);
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        // An empty message shows that OK was accepted and not refused with the form left open.
        EXPECT_EQ(form->LastErrorMessage, QString());
        return form->result();
    };
    trigger(QStringLiteral("mnuManageSchemasownersClick"));
    // Selecting all marked the tables too, so each one must now carry the new schema.
    for (TBRNEntity* e : entities())
        EXPECT_EQ(e->SchemaName, QStringLiteral("sales"));
    EXPECT_EQ(newestCaption(), QStringLiteral("changing schema/owner"));
}

TEST_F(ModelToolsWindowTest, AttributeToolsReachedFromTheMenuAndThePopup)
{
    ASSERT_NE(project, nullptr);
    // Sorting: the option becomes the letters of the entries.
    AppOptions().SortAttributes = QStringLiteral("PRU");
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormSortAttributes*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->ListBox->count(), 2);
        form->ListBox->setCurrentRow(1);
        form->sbUp->click();
        // The moved entry stays selected, so it could be moved again without picking it anew.
        EXPECT_EQ(form->ListBox->currentRow(), 0);
        modeltools_Shot(*form, "modeltools-sort-attributes");
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    };
    trigger(QStringLiteral("mnuSortAttributesClick"));
    EXPECT_EQ(AppOptions().SortAttributes, QStringLiteral("RP"));

    TBRNDiagram* diagram = project->Diagrams->GetMainDiagram();
    // The main diagram is made active and shown first, so the popup commands below work with a
    // control of the diagram on screen.
    project->Diagrams->SetActiveDiagram(diagram);
    window->ShowActiveDiagram();
    TDGEntityControl* control = nullptr;
    // The search stops at the first table control and passes over other kinds of control.
    for (int i = 0; i < diagram->ControlCount() && !control; ++i)
        control = dynamic_cast<TDGEntityControl*>(diagram->GetControl(i));
    ASSERT_NE(control, nullptr);
    auto* entity = static_cast<TBRNEntity*>(control->ModelObject());
    // The colour steps use the first two attributes, so a table with one would not do.
    ASSERT_GE(entity->AttributeCount(), 2);

    // Colours: Cancel keeps them; OK writes the chosen ones.
    control->ClearAttributeColors();
    control->SetAttributeColorOf(entity->GetAttribute(0)->ID, 0x0000FF);
    bool ok = false;
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TformAttributeColorSettings*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->lbAttributeColors->item(0)->setSelected(true);
        form->lbAttributeColors->item(1)->setSelected(true);
        // With both attributes selected, this button takes their colours away. The selection is
        // then narrowed to the second attribute, which gets the colour of palette button 12. After
        // OK the first has no colour and the second has 0xFF0000.
        form->btnBackground->click();
        form->lbAttributeColors->clearSelection();
        form->lbAttributeColors->item(1)->setSelected(true);
        form->Palette[12]->click();
        modeltools_Shot(*form, "modeltools-attribute-colors");
        // Captured by reference, so the same edits end in Cancel in the first run and in OK in the
        // second.
        if (!ok)
            return int(QDialog::Rejected);
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    };
    // The popup commands act on the control handed over here, so this call comes before each of
    // them is triggered.
    window->Popup()->PreparePopup(control);
    trigger(QStringLiteral("puAttributeDisplaySettingsClick"));
    EXPECT_EQ(control->AttributeColorCount(), 1);
    // A missing colour turns into -1, which matches no expected value, so the check fails cleanly
    // instead of reading an empty optional.
    EXPECT_EQ(control->FindAttributeColor(entity->GetAttribute(0)->ID).value_or(-1), 0x0000FF);
    ok = true;
    window->Popup()->PreparePopup(control);
    trigger(QStringLiteral("puAttributeDisplaySettingsClick"));
    EXPECT_FALSE(control->FindAttributeColor(entity->GetAttribute(0)->ID).has_value());
    EXPECT_EQ(control->FindAttributeColor(entity->GetAttribute(1)->ID).value_or(-1), 0xFF0000);
    EXPECT_EQ(newestCaption(), QStringLiteral("change attribute colors"));

    // Copying into the same table appends a copy with a new ID.
    const int count = entity->AttributeCount();
    const QString firstName = entity->GetAttribute(0)->GetName();
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormCopyAttributes*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // With nothing selected OK is refused and the form stays open, so the selection can be
        // made and the button clicked again.
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        EXPECT_EQ(form->LastErrorMessage, QStringLiteral("No attributes selected."));
        form->lbAttributes->findItems(firstName, Qt::MatchExactly).value(0)->setSelected(true);
        for (int i = 0; i < form->lbEntities->count(); ++i)
            if (form->lbEntities->item(i)->data(Qt::UserRole).toString() == entity->ID)
                form->lbEntities->item(i)->setCheckState(Qt::Checked);
        modeltools_Shot(*form, "modeltools-copy-attributes");
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    };
    window->Popup()->PreparePopup(control);
    trigger(QStringLiteral("puCopyAttributesClick"));
    // Looked up again by ID, so the count and the name come from the object that the dictionary
    // holds after the command.
    entity = static_cast<TBRNEntity*>(project->DataDictionary->FindByID(entity->ID));
    ASSERT_EQ(entity->AttributeCount(), count + 1);
    EXPECT_EQ(entity->GetAttribute(count)->GetName(), firstName);
    EXPECT_EQ(newestCaption(), QStringLiteral("copy attributes"));
}

} // namespace
