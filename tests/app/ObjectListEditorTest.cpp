// The object list editor reached from the real main window with the sample
// open, offscreen: the Model menu's list commands, double clicks in the
// object browser, and what OK and Cancel leave in the model and the undo list.
#include "app/BrowserCommands.h"
#include "app/frmNewObjectBrowser.h"
#include "editors/frmObjectList.h"
#include "editors/zCodePanel.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "model/zView.h"
#include "project/BRNUndo.h"
#include "ui/zGrid.h"
#include "ui/zGridEditors.h"
#include "ui/zTreeOfObjects.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "MainWindowFixture.h"

// Drives the object list dialogs as a user would: a command is triggered on the main window, and
// the handler stored in `answer` receives the dialog it opens, works on its grid and closes it.
// Each test then reads the dictionary, the labels or the undo list to see what the dialog left
// behind. Most tests go through `run`, which builds that handler from a step; those that open a
// dialog from the object browser assign `answer` themselves. The handler has to be in place before
// the command is triggered, because the checks inside it run while the dialog is open.
class ObjectListEditor : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        ASSERT_TRUE(project && window);
        dd = project->DataDictionary.get();
    }
    // The names collect in the order the dialogs open, so a test can check which ones appeared.
    // Pictures are written only when the environment variable names a folder; a second dialog with
    // the same object name overwrites the first one's picture.
    void DialogShown(QDialog& d) override
    {
        dialogs << d.objectName();
        const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            d.grab().toImage().save(QDir(folder).filePath(d.objectName() + QStringLiteral(".png")));
        }
    }
    QAction* action(const char* name) const { return window->Action(QLatin1String(name)); }
    // Runs the command with the dialog answered by `step` (OK when it returns true).
    void run(const char* command, const std::function<bool(TFormGrid&)>& step)
    {
        // The step is captured by copy because `answer` outlives this call.
        answer = [step](QDialog& d) {
            // A reference cast throws when the dialog is not a TFormGrid, so a wrong dialog cannot
            // pass for the expected one.
            auto& form = dynamic_cast<TFormGrid&>(d);
            if (!step(form)) {
                d.reject();
                return int(QDialog::Rejected);
            }
            // The result is read back from the dialog after accept() instead of being assumed, and
            // the error text is checked at that point because it belongs to this attempt to close.
            d.accept();
            EXPECT_TRUE(form.LastErrorMessage.isEmpty()) << form.LastErrorMessage.toStdString();
            return d.result();
        };
        // trigger() does nothing on a disabled action, so without this check the step and all its
        // expectations would be skipped silently.
        ASSERT_TRUE(action(command)->isEnabled()) << command;
        action(command)->trigger();
    }
    // Names come in the grid's current row order, so after a sort or a move the list shows the new
    // order.
    static QStringList rowNames(const TFormGrid& form)
    {
        QStringList names;
        for (int row = 0; row < form.Grid->RowCount(); ++row)
            names << form.Grid->RowObject(row)->GetName();
        return names;
    }
    // Types the text into the cell as a user does and closes the editor.
    static void typeInto(TFormGrid& form, int row, int column, const QString& text)
    {
        // EditCell is given only the row; the column is chosen by focusing the cell first.
        form.Grid->SetFocusedCell(row, column);
        form.Grid->EditCell(row);
        ASSERT_NE(form.Grid->EditLink(), nullptr);
        // The cast gives null for any other kind of control, so this helper serves only cells
        // edited in a plain line edit.
        auto* edit = qobject_cast<QLineEdit*>(form.Grid->EditLink()->Control);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        EXPECT_TRUE(form.Grid->EndEditNode());
    }
    // A snapshot of pointers into the dictionary. Fetch it again after a dialog or an undo, since
    // objects may have come or gone.
    QList<TBRNNamedObject*> ofKind(int kind) const
    {
        QList<TBRNNamedObject*> list;
        dd->GetObjectsOfKind(kind, list);
        return list;
    }
    TBRNDataDictionary* dd = nullptr;
};

TEST_F(ObjectListEditor, CancelAfterAddingChangingAndDeletingDomainsLeavesModelAndUndoAsTheyWere)
{
    // Three domains made through the dialog: one undo action.
    run("mnuDomainsClick", [](TFormGrid& form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("frmDomains"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Domains"));
        EXPECT_TRUE(form.PageEmpty(TFormGrid::pgGeneral));
        for (const char* name : {"AMOUNT", "CODE", "FLAG"}) {
            form.AddRow();
            typeInto(form, form.Grid->FocusedRow(), 0, QLatin1String(name));
        }
        EXPECT_FALSE(form.PageEmpty(TFormGrid::pgGeneral));
        form.Focused()->SetPropertyValue(QStringLiteral("DefaultValue"), QStringLiteral("1"));
        return true;
    });
    ASSERT_EQ(ofKind(okDomain).size(), 3);
    ASSERT_EQ(window->UndoList()->Count(), 1);
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo edit domain"));
    const QString before = ModelText();
    const int undoCount = window->UndoList()->Count();

    // Set in both tests that delete a row, so that a question asked through the services is
    // answered with yes.
    services.yes = true;
    run("mnuDomainsClick", [](TFormGrid& form) {
        EXPECT_EQ(rowNames(form), (QStringList{"AMOUNT", "CODE", "FLAG"}));
        form.AddRow();
        typeInto(form, 0, 0, QStringLiteral("TOTAL"));
        // Rows so far: TOTAL (was AMOUNT), CODE, FLAG and the new Domain1. Row 2 is FLAG, so
        // deleting it leaves TOTAL, CODE, Domain1.
        form.FocusCopy(form.Grid->RowObject(2));
        form.DeleteRow();
        EXPECT_EQ(rowNames(form), (QStringList{"TOTAL", "CODE", "Domain1"}));
        return false;
    });
    // Comparing inside EXPECT_TRUE keeps a failure from printing both complete model texts.
    EXPECT_TRUE(ModelText() == before);
    EXPECT_EQ(window->UndoList()->Count(), undoCount);
    EXPECT_EQ(dialogs, (QStringList{"frmDomains", "frmDomains"}));

    // One undo removes all three domains, which shows that the top action is still the first
    // dialog's and the cancelled one added none.
    action("mnuUndoClick")->trigger();
    EXPECT_TRUE(ofKind(okDomain).isEmpty());
}

TEST_F(ObjectListEditor, DroppingADomainDefaultClearsTheColumnsOwnInTheSameUndoAction)
{
    run("mnuDomainsClick", [](TFormGrid& form) {
        form.AddRow();
        form.Focused()->SetName(QStringLiteral("AMOUNT"));
        form.Focused()->SetPropertyValue(QStringLiteral("DefaultValue"), QStringLiteral("0"));
        return true;
    });
    auto* domain = static_cast<TBRNDomain*>(dd->FindDomain(QStringLiteral("AMOUNT")));
    ASSERT_NE(domain, nullptr);
    QList<TBRNNamedObject*> tables;
    dd->GetEntities(tables);
    ASSERT_FALSE(tables.isEmpty());
    auto* table = static_cast<TBRNEntity*>(tables.first());
    TBRNAttribute* column = table->AddAttribute();
    column->SetName(QStringLiteral("TOTAL"));
    column->SetDomainID(domain->ID);
    column->ApplyDomain();
    // Set after ApplyDomain so that the column ends with its own 5, different from the domain's 0,
    // whatever applying the domain writes.
    column->SetDefaultValue(QStringLiteral("5"));
    // The column was set up directly on the model. Clearing here makes the later count of 1 stand
    // for the dialog alone, and the text taken next is the state undo must return to.
    window->UndoList()->Clear();
    const QString before = ModelText();

    run("mnuDomainsClick", [&](TFormGrid& form) {
        form.ShowPage(TFormGrid::pgDomainUsage);
        EXPECT_EQ(form.lbDomainUsage->count(), 1);
        form.Focused()->SetPropertyValue(QStringLiteral("DefaultValue"), QString());
        return true;
    });
    // The dialog edited only the domain; the column's 5 is cleared as a consequence of OK.
    EXPECT_EQ(column->GetDefaultValue(), QString());
    ASSERT_EQ(window->UndoList()->Count(), 1);
    QStringList recorded;
    for (const auto& entry : window->UndoList()->GetAction(0)->ModelEntries)
        recorded << entry->ObjectID;
    // The column's change is looked up under the ID of its table, which is the object recorded in
    // the undo action.
    EXPECT_TRUE(recorded.contains(table->ID));
    action("mnuUndoClick")->trigger();
    EXPECT_TRUE(ModelText() == before);
}

TEST_F(ObjectListEditor, ALabelRenamedInTheListIsRenamedOnEveryObject)
{
    auto* label = static_cast<TBRNLabel*>(project->Labels->AddNew(ClassOf<TBRNLabel>()));
    label->SetName(QStringLiteral("Core"));
    QList<TBRNNamedObject*> tables;
    dd->GetEntities(tables);
    ASSERT_GE(tables.size(), 2);
    // Objects hold labels as plain names, not as references to the label object, so a rename has
    // to rewrite every list that contains the old name.
    tables[0]->Labels << QStringLiteral("Core");
    tables[1]->Labels << QStringLiteral("Core");
    run("mnuManageLabelsClick", [](TFormGrid& form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("frmLabels"));
        const int row = rowNames(form).indexOf(QStringLiteral("Core"));
        // A fatal ASSERT cannot be used in a lambda that returns a value, hence EXPECT here and in
        // the other steps.
        EXPECT_GE(row, 0);
        typeInto(form, row, 0, QStringLiteral("Kernel"));
        return true;
    });
    // Comparing the whole list shows that the name was replaced and not added beside the old one.
    EXPECT_EQ(tables[0]->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_EQ(tables[1]->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_EQ(project->Labels->FindLabelByName(QStringLiteral("Core")), nullptr);
}

TEST_F(ObjectListEditor, ViewsMoveByPositionKeepTheirSortAcrossADeleteAndOpenByDoubleClick)
{
    while (ofKind(okView).size() < 3)
        dd->AddNew(ClassOf<TBRNView>());
    // The views were added straight to the dictionary, so the panels are bound again before the
    // browser is used further down.
    window->BindPanels();
    const QList<TBRNNamedObject*> views = ofKind(okView);
    const QString first = views[0]->GetName();
    services.yes = true;
    run("mnuViewViewsClick", [&](TFormGrid& form) {
        EXPECT_EQ(form.Grid->ColumnCaption(1), QStringLiteral("Pos"));
        EXPECT_FALSE(form.bQueryBuilder->isEnabled());
        EXPECT_EQ(form.bQueryBuilder->text(), QStringLiteral("Query builder..."));
        EXPECT_FALSE(form.PageVisible(TFormGrid::pgDomainUsage));
        EXPECT_EQ(form.Details->tabText(TFormGrid::pgPreview), QStringLiteral("&4. Preview SQL"));
        const int row = rowNames(form).indexOf(first);
        // 99 lies far beyond the number of views; such a position puts the view last.
        typeInto(form, row, 1, QStringLiteral("99"));
        // Lets queued events run before the row order is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(rowNames(form).last(), first);
        // Sorted descending by name, a delete keeps the order.
        form.Grid->HeaderClick(0);
        // The first click sorts ascending, the second turns the order round.
        form.Grid->HeaderClick(0);
        QStringList sorted = rowNames(form);
        // Walking the list backwards turns the descending check into an ordinary ascending one,
        // ignoring case.
        EXPECT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }));
        form.FocusCopy(form.Grid->RowObject(0));
        form.DeleteRow();
        // Row 0 was deleted, so the expected list is the old one without its first name.
        sorted.removeFirst();
        EXPECT_EQ(rowNames(form), sorted);
        EXPECT_EQ(form.Grid->SortColumn(), 0);
        return true;
    });
    EXPECT_EQ(ofKind(okView).size(), views.size() - 1);
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo edit view"));

    // A double click on a view opens the list with that view focused.
    TBRNNamedObject* last = ofKind(okView).last();
    QString focused;
    answer = [&](QDialog& d) {
        // Compared by ID, not by pointer, because the dialog works on copies of the model's
        // objects.
        focused = dynamic_cast<TFormGrid&>(d).Focused()->ID;
        return int(QDialog::Rejected);
    };
    TBRNTreeOfObjects* tree = window->ObjectBrowser->Tree();
    tree->SetSelectedObject(last);
    window->BrowserCommands->TreeDblClick(tree);
    EXPECT_EQ(focused, last->ID);
    EXPECT_FALSE(services.log.join(QLatin1Char('\n')).contains(QStringLiteral("not available")));
}

TEST_F(ObjectListEditor, TheSequenceListUsesTheTargetsWordAndEveryListCommandIsEnabled)
{
    for (const char* name : {"mnuDomainsClick", "mnuViewSequencesClick", "mnuViewProceduresClick", "mnuViewViewsClick",
                             "mnuViewUserDefinedPropertiesClick", "mnuManageLabelsClick"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // The target is set before the dialog opens: captions and hints then say Generator, while the
    // undo text below keeps the word sequence.
    dd->SetDBID(QStringLiteral("interbase"));
    run("mnuViewSequencesClick", [](TFormGrid& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Generators"));
        EXPECT_EQ(form.Grid->ColumnCaption(0), QStringLiteral("Generator name"));
        EXPECT_EQ(form.Grid->AddButton->toolTip(), QStringLiteral("Add Generator (CTRL-Insert)"));
        // Gives OK a change to record; an unchanged OK adds no undo action.
        form.AddRow();
        return true;
    });
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo edit sequence"));
}

TEST_F(ObjectListEditor, NewFromTheBrowserOpensTheListWithANewObjectBeingNamed)
{
    const int before = int(ofKind(okProcedure).size());
    QString name;
    answer = [&](QDialog& d) {
        auto& form = dynamic_cast<TFormGrid&>(d);
        EXPECT_EQ(form.objectName(), QStringLiteral("frmProcedures"));
        EXPECT_NE(form.Focused(), nullptr);
        EXPECT_TRUE(form.Grid->IsEditing());
        // EXPECT_NE does not stop the handler, so a null focus still has to be guarded here.
        name = form.Focused() ? form.Focused()->GetName() : QString();
        d.accept();
        return d.result();
    };
    window->BrowserCommands->AddObjectOfKind(okProcedure, nullptr, TPoint{0, 0});
    ASSERT_EQ(int(ofKind(okProcedure).size()), before + 1);
    EXPECT_EQ(ofKind(okProcedure).last()->GetName(), name);
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo edit procedure"));
    action("mnuUndoClick")->trigger();
    EXPECT_EQ(int(ofKind(okProcedure).size()), before);
}

TEST_F(ObjectListEditor, AnUnchangedOkLeavesModelAndUndoAlone)
{
    // A view whose code has CR LF line breaks, as stored code has.
    auto* view = static_cast<TBRNView*>(dd->AddNew(ClassOf<TBRNView>()));
    // Qt's plain text editors hand back LF alone, so text that merely passed through one could
    // look edited if line breaks were compared as they are.
    view->Code = QStringLiteral("CREATE VIEW V AS\r\nSELECT 1\r\n");
    view->SetDescription(QStringLiteral("line one\r\nline two"));
    window->UndoList()->Clear();
    const QString before = ModelText();
    run("mnuViewViewsClick", [&](TFormGrid& form) {
        // Every row focused once: its texts pass through the editors.
        for (int row = 0; row < form.Grid->RowCount(); ++row)
            form.FocusCopy(form.Grid->RowObject(row));
        form.ShowPage(TFormGrid::pgPreview);
        return true;
    });
    EXPECT_TRUE(ModelText() == before);
    EXPECT_EQ(window->UndoList()->Count(), 0);
}
