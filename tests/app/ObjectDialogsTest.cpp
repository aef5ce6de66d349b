// The diagram properties, hiding and occurrence dialogs reached from the real
// main window with the sample open, offscreen, answered through the dialog
// runner; the subcategory and stamp dialogs on objects of their own.
#include "app/BrowserCommands.h"
#include "app/RegisterDialogs.h"
#include "app/TFormMain.h"
#include "app/TFormMainPopup.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/UpdateCheck.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmDiagramProperties.h"
#include "editors/frmHiddenAttributes.h"
#include "editors/frmHiddenRelationships.h"
#include "editors/frmManageDiagramOccurrences.h"
#include "editors/frmShowHideEntityAttributes.h"
#include "editors/frmStampProperties.h"
#include "editors/frmSubCategory.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/TBRNDualListBox.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"
#include "ui/frmSimple.h"
#include "ui/zFilteredListBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Each test sets an answer for the dialogs to come and then runs a command of the main window. The
// handler works on the open dialog, and the model, the diagram and the undo list are checked once
// the command has returned.
class ObjectDialogs : public TMainWindowFixture {
protected:
    // The base opens the window and the sample; without both, every test here would follow null
    // pointers.
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        ASSERT_TRUE(project && diagram);
    }
    // Keeps the name of each dialog in the order shown, so a test can prove which dialogs came up,
    // or that none did.
    void DialogShown(QDialog& d) override
    {
        dialogs << d.objectName();
        if (auto* form = dynamic_cast<TFormSTD*>(&d))
            shot(*form, d.objectName());
    }
    // Refers to the base's pointer itself and not to the window behind it, so it is valid from
    // construction on and sees the window that SetUp puts there later.
    std::unique_ptr<TFormMain>& w = window;
    // The whole project as text: settings, model, diagrams and labels. Comparing it before and
    // after a command reveals a change anywhere in these.
    QString text() const
    {
        return BuildVersionText(QString(), project->ProjectSettings.get(), project->DataDictionary.get(),
                                project->Diagrams.get(), project->Labels.get());
    }
    QAction* action(const QString& name) const { return w->Action(name); }
    void undo() { action(QStringLiteral("mnuUndoClick"))->trigger(); }
    // Keeps the order in which the diagram lists its objects, so index 0 means the same entity to
    // the helper below and to the tests.
    std::vector<TDGEntityControl*> entities(TBRNDiagram* d) const
    {
        std::vector<TDGObject*> all;
        d->GetAllObjects(all);
        std::vector<TDGEntityControl*> found;
        for (TDGObject* o : all)
            if (auto* e = dynamic_cast<TDGEntityControl*>(o))
                found.push_back(e);
        return found;
    }
    // A second diagram showing the first Count entities of the main one.
    TBRNDiagram* subDiagram(int count)
    {
        TBRNDiagram* sub = project->Diagrams->AddDiagram();
        sub->SetDiagramName(QStringLiteral("Orders"));
        std::vector<TBRNNamedObject*> objects;
        // A count of 0 gives an empty diagram, and one beyond the number of entities gives them
        // all.
        for (TDGEntityControl* e : entities(diagram))
            if (int(objects.size()) < count)
                objects.push_back(e->ModelObject());
        CopyObjectsToDiagram(*project->Diagrams, objects, diagram, sub);
        // Has to follow the copying, so that the new diagram's contents are brought in line with
        // the main one before a test takes its starting text.
        project->Diagrams->SynchronizeWithMainDiagram(*project->DataDictionary);
        // Tests expect an undo count of 0 after a command that changes nothing, so the list starts
        // empty here.
        w->UndoList()->Clear();
        return sub;
    }
    // Without the variable nothing is written, and the tests do not depend on the pictures.
    void shot(QWidget& widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        widget.grab().toImage().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    // Presses OK; a refusal is noted and the dialog cancelled.
    int pressOK(QDialog& d)
    {
        d.accept();
        if (d.result() == QDialog::Accepted)
            return QDialog::Accepted;
        if (auto* form = dynamic_cast<TFormSTD*>(&d))
            refusals << form->LastErrorMessage;
        d.reject();
        return QDialog::Rejected;
    }

    // One entry for each OK that a dialog turned down, in the order of the attempts.
    QStringList refusals;
};

TEST_F(ObjectDialogs, DiagramDialogStartsFromTheEditedDiagramAndAnUnchangedOkChangesNothing)
{
    ASSERT_GE(entities(diagram).size(), 3u);
    TBRNDiagram* sub = subDiagram(2);
    const QString before = text();
    // The main diagram stays active: the edited diagram keeps its own two entities.
    answer = [this](QDialog& d) {
        // The cast is to a reference, so an unexpected dialog throws instead of being answered as
        // if it were the right one.
        auto& form = dynamic_cast<TFormDiagramProperties&>(d);
        // The 1 passed to EditDiagram below is the page to open.
        EXPECT_EQ(form.PageControl->currentIndex(), 1);
        // Two, not the main diagram's three or more: this is what tells the edited diagram from
        // the active one.
        EXPECT_EQ(form.lbObjects->SelectedCount(), 2);
        return pressOK(d);
    };
    w->BrowserCommands->EditDiagram(sub, 1);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("FormDiagramProperties")});
    EXPECT_EQ(entities(sub).size(), 2u);
    // The texts are compared inside EXPECT_TRUE, so a failure does not print two whole projects.
    EXPECT_TRUE(text() == before);
    EXPECT_EQ(w->UndoList()->Count(), 0);
}

TEST_F(ObjectDialogs, UntickingAnEntityTheFilterHidesRemovesItInOneUndoableAction)
{
    TBRNDiagram* sub = subDiagram(2);
    // These are read before the dialog changes anything, and their order decides which entity goes
    // and which stays.
    const std::vector<TDGEntityControl*> shown = entities(sub);
    ASSERT_EQ(shown.size(), 2u);
    const QString gone = shown[0]->ModelObject()->GetName();
    const QString kept = shown[1]->ModelObject()->GetName();
    const QString before = text();
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormDiagramProperties&>(d);
        QString keptItem;
        for (int i = 0; i < form.lbObjects->count(); ++i) {
            // Rows are recognised by their model object, since the caption may differ from the
            // entity's name.
            if (form.lbObjects->GetItemObject(i) == shown[0]->ModelObject())
                form.lbObjects->item(i)->setCheckState(Qt::Unchecked);
            if (form.lbObjects->GetItemObject(i) == shown[1]->ModelObject())
                keptItem = form.lbObjects->item(i)->text();
        }
        // Filtered down to the kept entity: the unticked one is out of sight.
        form.cbFilter->setEditText(kept + QStringLiteral("*"));
        form.FilterClick();
        EXPECT_EQ(form.lbObjects->ShownItems(), QStringList{keptItem});
        // Nothing on screen shows that the other entity was unticked, but the count still covers
        // it: two minus the one hidden by the filter.
        EXPECT_EQ(form.lbObjects->SelectedCount(), 1);
        return pressOK(d);
    };
    w->BrowserCommands->EditDiagram(sub, 1);
    const std::vector<TDGEntityControl*> after = entities(sub);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->ModelObject()->GetName(), kept);
    // The menu text names the action that undo would take back, so the removal was recorded as an
    // edit of the diagram.
    EXPECT_EQ(action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo edit diagram"));
    undo();
    EXPECT_EQ(entities(sub).size(), 2u);
}

TEST_F(ObjectDialogs, DiagramNamesAreRefusedEmptyOrDifferingFromAnotherOnlyInCase)
{
    TBRNDiagram* sub = subDiagram(1);
    const QString before = text();
    // The handler is set anew for each name and the dialog opened once per name, so the refusals
    // line up with this list: empty, blanks only, and the main diagram's name in capitals.
    for (const QString& name : {QString(), QStringLiteral("  "), diagram->Name().toUpper()}) {
        answer = [&](QDialog& d) {
            dynamic_cast<TFormDiagramProperties&>(d).eName->setText(name);
            return pressOK(d);
        };
        w->BrowserCommands->EditDiagram(sub, 0);
    }
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("Diagram name: may not be empty."),
                                     QStringLiteral("Diagram name: may not be empty."),
                                     QStringLiteral("Diagram name: is not unique.")}));
    // The refused names must not have reached the diagram, although the edit field held them when
    // OK was pressed.
    EXPECT_EQ(sub->Name(), QStringLiteral("Orders"));
    EXPECT_TRUE(text() == before);
    EXPECT_EQ(w->UndoList()->Count(), 0);
}

TEST_F(ObjectDialogs, ANewDiagramConfirmedAtOnceShowsTheActiveDiagramsEntities)
{
    // Counted before the command, because the new diagram becomes the active one.
    const size_t count = entities(diagram).size();
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormDiagramProperties&>(d);
        // The dialog starts with the active diagram's entities already ticked, so a plain OK makes
        // a diagram with the same entities.
        EXPECT_EQ(form.lbObjects->SelectedCount(), int(count));
        return pressOK(d);
    };
    w->AddDiagram();
    TBRNDiagram* added = project->GetActiveDiagram();
    ASSERT_NE(added, diagram);
    EXPECT_EQ(entities(added).size(), count);
    EXPECT_EQ(action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo add diagram"));
}

TEST_F(ObjectDialogs, HidingRulesHideAttributesPerDiagramAndUnchangedRulesRecomputeNothing)
{
    TBRNDiagram* sub = subDiagram(1);
    // The same rule is watched on two controls: one on the main diagram, one on the sub-diagram it
    // names.
    TDGEntityControl* onMain = entities(diagram)[0];
    TDGEntityControl* onSub = entities(sub)[0];
    TBRNEntity* entity = onMain->Entity();
    ASSERT_GE(entity->AttributeCount(), 2);
    const QString attribute = entity->GetAttribute(1)->GetName();
    // An entity's box is as high as its visible rows, so the height shows whether an attribute was
    // hidden.
    const int mainHeight = onMain->Height;
    const int subHeight = onSub->Height;
    // Refreshes the enabled state of the commands, which is asserted just below.
    w->UpdateCommandState();
    QAction* rules = action(QStringLiteral("mnuGloballyHiddenAttributesClick"));
    ASSERT_TRUE(rules && rules->isEnabled());

    // A rule for the sub-diagram only: the main diagram keeps the attribute.
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormHiddenAttributes&>(d);
        // The part in brackets names the diagram, and subDiagram calls it Orders. The attribute is
        // written in lower case to show that case does not matter, and the empty lines after it
        // must not become rules.
        form.memHiddenAttributes->setPlainText(QStringLiteral("[Orders].") + attribute.toLower() +
                                               QStringLiteral("\n\n"));
        return pressOK(d);
    };
    rules->trigger();
    EXPECT_EQ(project->ProjectSettings->RulesForHidingAttributes,
              QStringList{QStringLiteral("[Orders].") + attribute.toLower()});
    EXPECT_EQ(onMain->Height, mainHeight);
    // Lower by the hidden row, while the main diagram's box above kept its height.
    EXPECT_LT(onSub->Height, subHeight);

    // Unchanged rules: OK recomputes nothing.
    bool changed = true;
    answer = [&](QDialog& d) {
        const int result = pressOK(d);
        // Read after OK has been pressed, since that is when the dialog settles whether the rules
        // differ.
        changed = dynamic_cast<TFormHiddenAttributes&>(d).Changed;
        return result;
    };
    rules->trigger();
    EXPECT_FALSE(changed);
}

TEST_F(ObjectDialogs, AnAttributeHiddenByARuleIsShownDisabledAndNeverStoredInTheControl)
{
    TDGEntityControl* control = nullptr;
    // The first entity with three attributes or more is taken, because the test needs index 1 for
    // the rule and index 2 for the user.
    for (TDGEntityControl* e : entities(diagram))
        if (!control && e->Entity()->AttributeCount() >= 3)
            control = e;
    ASSERT_NE(control, nullptr);
    TBRNEntity* entity = control->Entity();
    TBRNAttribute* byRule = entity->GetAttribute(1);
    TBRNAttribute* byUser = entity->GetAttribute(2);
    // No diagram in brackets this time, so the rule holds on this diagram too.
    project->ProjectSettings->RulesForHidingAttributes = QStringList{byRule->GetName().toLower()};
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormShowHideEntityAttributes&>(d);
        form.lbAttributes->CheckAll(); // the user ticks everything ...
        // Ticking everything is tried twice, through the list and through the button; neither may
        // tick the row that a rule hides.
        form.bSelectAll->click();
        for (int i = 0; i < form.lbAttributes->count(); ++i) {
            QListWidgetItem* item = form.lbAttributes->item(i);
            if (item->text() == byRule->GetName()) {
                // A disabled row tells the user that the choice is not made here but by the rule.
                EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled);
                EXPECT_EQ(item->checkState(), Qt::Unchecked);
            }
            if (item->text() == byUser->GetName())
                item->setCheckState(Qt::Unchecked); // ... and hides one attribute
        }
        return pressOK(d);
    };
    // Tells the popup which control its commands are about, so it must come before the command is
    // looked up and triggered.
    w->Popup()->PreparePopup(control);
    QAction* item = action(QStringLiteral("puShowhideattributesClick"));
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("FormShowHideEntityAttributes")});
    // Both attributes are hidden on screen, but the control stores just the one the user unticked.
    // If the rule's attribute were stored too, it would stay hidden after the rule was removed.
    EXPECT_EQ(control->HiddenAttributes, QStringList{byUser->ID});
}

TEST_F(ObjectDialogs, ShowHideRelationshipsHidesTheUntickedConnectors)
{
    // With one connector alone the test could not show that the others stay visible.
    ASSERT_GT(diagram->ConnectorCount(), 1);
    w->UpdateCommandState();
    QAction* command = action(QStringLiteral("mnuShowHideRelationshipsClick"));
    ASSERT_TRUE(command && command->isEnabled());
    QString hiddenID;
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormHiddenRelationships&>(d);
        EXPECT_GT(form.Grid->rowCount(), 1);
        // Sorted: each row keeps its relationship.
        form.Grid->sortItems(TFormHiddenRelationships::colRelationship, Qt::DescendingOrder);
        form.Grid->item(0, 0)->setCheckState(Qt::Unchecked);
        // The row carries its relationship's ID as user data, which is kept to find the connector
        // after the dialog is gone.
        hiddenID = form.Grid->item(0, 0)->data(Qt::UserRole).toString();
        return pressOK(d);
    };
    command->trigger();
    int hidden = 0;
    for (int i = 0; i < diagram->ConnectorCount(); ++i)
        if (diagram->GetConnector(i)->Hidden) {
            ++hidden;
            EXPECT_EQ(diagram->GetConnector(i)->ModelObject()->ID, hiddenID);
        }
    // Exactly one: the loop checks that each hidden connector is the unticked one, but would also
    // pass with none.
    EXPECT_EQ(hidden, 1);
}

TEST_F(ObjectDialogs, OccurrencesListEveryDiagramWithTheMainOneFixed)
{
    // An empty second diagram, so its row starts unticked and ticking it has a visible effect.
    TBRNDiagram* sub = subDiagram(0);
    TDGEntityControl* control = entities(diagram)[0];
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormManageOccurrencesInDiagrams&>(d);
        EXPECT_EQ(form.lb->count(), 2);
        // Row 0 is the main diagram. It is ticked but disabled, so an entity cannot be taken off
        // it here.
        EXPECT_FALSE(form.lb->item(0)->flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(form.lb->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(form.lb->item(1)->checkState(), Qt::Unchecked);
        form.lb->item(1)->setCheckState(Qt::Checked);
        return pressOK(d);
    };
    w->Popup()->PreparePopup(control);
    action(QStringLiteral("puManageDiagramOccurrencesClick"))->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("FormManageOccurrencesInDiagrams")});
    // The entity is looked up on the diagram by its model ID, as the new control there is another
    // object than the one on the main diagram.
    EXPECT_NE(sub->FindObjectByID(control->ModelObject()->ID), nullptr);
}

TEST_F(ObjectDialogs, StampDialogRefusesAnEmptyNameOrNoVisibleItem)
{
    // Made without an owner and on the stack: the dialog needs no project to edit a stamp.
    TBRNStamp stamp(nullptr);
    stamp.SetName(QStringLiteral("Stamp"));
    stamp.Properties = QStringList{QStringLiteral("Author"), QStringLiteral("Project Name")};
    struct TCase {
        QString name;
        bool allLeft;
        QString refusal;
    };
    // Each case breaks one rule and keeps the other, so the expected message can have one cause.
    // The blank name shows that blanks do not count as a name.
    for (const TCase& c : {TCase{QStringLiteral(" "), false, QStringLiteral("Stamp name may not be empty.")},
                           TCase{QStringLiteral("S"), true, QStringLiteral("At least one item should be visible.")}}) {
        refusals.clear();
        answer = [&](QDialog& d) {
            auto& form = dynamic_cast<TFormStampProperties&>(d);
            // The left list offers the items that the stamp does not show yet, the right one those
            // it shows, in its own order.
            EXPECT_EQ(form.DualList->Items1(), (QStringList{QStringLiteral("Copyright"), QStringLiteral("Target DBMS"),
                                                           QStringLiteral("Diagram Name")}));
            // Checked in the second case as well, which proves that the first refused dialog left
            // the stamp's items alone.
            EXPECT_EQ(form.DualList->Items2(), stamp.Properties);
            form.eName->setText(c.name);
            if (c.allLeft)
                form.DualList->MoveAllLeft();
            return pressOK(d);
        };
        EXPECT_FALSE(EditStamp(&stamp));
        EXPECT_EQ(refusals, QStringList{c.refusal});
    }
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormStampProperties&>(d);
        form.eName->setText(QStringLiteral("Title"));
        // Row 1 of the right list is "Project Name". Moved up, it changes places with "Author",
        // and that order is what the stamp stores.
        form.DualList->List2()->setCurrentRow(1);
        form.DualList->MoveSelectedUp();
        return pressOK(d);
    };
    EXPECT_TRUE(EditStamp(&stamp));
    EXPECT_EQ(stamp.GetName(), QStringLiteral("Title"));
    EXPECT_EQ(stamp.Properties, (QStringList{QStringLiteral("Project Name"), QStringLiteral("Author")}));
}

TEST_F(ObjectDialogs, ASubcategoryWithoutItsOneParentIsReportedAndNotOpened)
{
    // No connection is added, so the subcategory has no parent entity.
    auto* sub = new TBRNSubCategory(project->DataDictionary.get());
    sub->SetName(QStringLiteral("Kinds"));
    project->DataDictionary->Add(sub);
    // The command reports the error and returns false before a dialog is made, so no answer is
    // set.
    EXPECT_FALSE(AppDialogs().EditSubCategory(sub));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(services.log.contains(QStringLiteral(
        "error: Sub-Category \"Kinds\" is corrupt. The Sub Category must have and can only have one parent entity.")));
    EXPECT_EQ(w->UndoList()->Count(), 0);
}

TEST_F(ObjectDialogs, SubcategoryDialogHasAButtonPerParentAndChildAndWritesItsTexts)
{
    std::vector<TDGEntityControl*> shown = entities(diagram);
    // Five entities are needed, one for each child button.
    ASSERT_GE(shown.size(), 5u);
    auto* sub = new TBRNSubCategory(project->DataDictionary.get());
    sub->SetName(QStringLiteral("Kinds"));
    // The connections refer to their ends by ID, so the subcategory needs one before the first of
    // them is made.
    sub->SetID(GenerateObjectId());
    project->DataDictionary->Add(sub);
    // One kind of connection serves both directions: with the subcategory as child it gives the
    // parent, with the subcategory as parent it gives a child.
    auto connect = [&](const QString& parent, const QString& child) {
        auto* c = new TBRNSubCategoryConnection(project->DataDictionary.get());
        c->SetID(GenerateObjectId());
        c->SetParentObjectID(parent);
        c->SetChildObjectID(child);
        project->DataDictionary->Add(c);
    };
    connect(shown[0]->ModelObject()->ID, sub->ID);
    // The parent entity is also used as the first child, which gives the five buttons without a
    // sixth entity.
    for (int i = 0; i < 5; ++i)
        connect(sub->ID, shown[size_t(i)]->ModelObject()->ID);
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormSubCategory&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit subcategory : Kinds"));
        // The window grows by 30 for each child: five children give 150 + 226 = 376.
        EXPECT_EQ(form.height(), 30 * 5 + 226);
        EXPECT_EQ(form.ParentButton->text(), shown[0]->ModelObject()->GetName());
        EXPECT_EQ(form.ChildButtons.size(), 5);
        // The first button is at 16 and each next one 30 lower, so the fifth, at index 4, is at
        // 136.
        EXPECT_EQ(form.ChildButtons.at(4)->y(), 16 + 30 * 4);
        EXPECT_EQ(form.gbChildren->height(), 30 * 5 + 24);
        // A button opens its object's editor through the main window.
        form.ParentButton->click();
        form.eName->setText(QStringLiteral("Kinds of things"));
        form.memNote->setPlainText(QStringLiteral("note"));
        form.memToDo->setPlainText(QStringLiteral("later"));
        return pressOK(d);
    };
    QStringList opened;
    // Replaces the entity editor with one that notes the entity and the page asked for. It has to
    // be in place before the dialog opens, as the parent button is clicked inside the answer.
    AppDialogs().EditEntity = [&](TBRNEntity* entity, TBRNNamedObject*, QList<TBRNEntity*>&, int, int page) {
        opened << entity->GetName() + QStringLiteral(":") + QString::number(page);
        return false;
    };
    EXPECT_TRUE(AppDialogs().EditSubCategory(sub));
    // One entry shows that a single editor was asked for, for the parent and at page 1.
    EXPECT_EQ(opened, QStringList{shown[0]->ModelObject()->GetName() + QStringLiteral(":1")});
    EXPECT_EQ(sub->GetName(), QStringLiteral("Kinds of things"));
    EXPECT_EQ(sub->Note, QStringLiteral("note"));
    EXPECT_EQ(sub->ToDo, QStringLiteral("later"));
    EXPECT_EQ(action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo edit subcategory"));
    undo();
    // The name is back after one undo, so the texts written by OK were recorded as a single
    // action.
    EXPECT_EQ(sub->GetName(), QStringLiteral("Kinds"));
}
