// The entity editor through the real main window: a double click on a table
// opens it, its keyboard commands work on the pages, OK records one undo
// action per changed table (none when nothing changed), Cancel puts the
// table back byte for byte, a bad name keeps the dialog on the General page,
// and typing in the table combo completes the name.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/BrowserCommands.h"
#include "app/core/AppStartup.h"
#include "app/frmNewObjectBrowser.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmEntity.h"
#include "editors/frmEntityPages.h"
#include "editors/frmRelationship.h"
#include "app/core/ObjectCommands.h"
#include "model/zRelationship.h"
#include "editors/zCodePanel.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/DialogRunner.h"
#include "ui/zGrid.h"
#include "ui/zGridEditors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives an empty string when the file cannot be opened, the same as for an empty file, so a test
// that compares two reads has to check first that one of them holds text.
QString entityeditor_ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Does nothing unless TARVIK_UI_SHOTS names a folder, so the tests run the same with or without
// pictures. The folder is made when needed, and a picture of the same name from an earlier run is
// overwritten.
void entityeditor_Shot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + name);
}

// The tests work on the window w, its diagram view, the project file and the recording services of
// the base fixture. They come at the editor in two ways: doubleClick goes through the mouse, edit
// calls the opener directly. Both need a dialog runner in place first, because the dialog is
// answered while the opening call is still running.
class EntityEditor : public TSampleWindowFixture {
protected:
    void SetUp() override
    {
        TSampleWindowFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the lookup below would go on with a window or model that may not be there.
        if (HasFatalFailure())
            return;
        product = entity("product");
        ASSERT_NE(product, nullptr);
    }
    // Looks the table up by class and name in the active dictionary. The class given to the search
    // is what makes the static_cast valid; a result that a test relies on is checked against null
    // by the caller.
    TBRNEntity* entity(const char* name) const
    {
        return static_cast<TBRNEntity*>(
            GetActiveDataDictionary()->FindByClassAndName(ClassOf<TBRNEntity>(), QLatin1String(name)));
    }
    // The whole model as text. Comparing two of these shows a change in whatever the model saves,
    // not only in the fields a test thinks of.
    QString modelText() const { return GetActiveDataDictionary()->SaveToText(); }
    TBRNUndoList* undo() const { return w->UndoList(); }
    // Finds the table's control by the table's ID and double clicks just inside its top left
    // corner. A failed ASSERT here leaves only this helper, so the caller also has to check that a
    // dialog was shown.
    void doubleClick(TBRNEntity* table)
    {
        auto* control = dynamic_cast<TDGEntityControl*>(view->Panel()->FindObjectByID(table->ID));
        ASSERT_NE(control, nullptr);
        TDGPanel* panel = view->Panel();
        const int zoom = panel->Zoom();
        // The control's place is in unzoomed diagram units, the mouse needs viewport pixels: scale
        // by the zoom percentage first, then take off the scroll. With Left 100, zoom 50 and
        // ScrollX 20 the x is 112 * 50 / 100 - 20 = 36.
        const QPoint at((control->Left + 12) * zoom / 100 - panel->ScrollX,
                        (control->Top + 6) * zoom / 100 - panel->ScrollY);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Opens the editor through the main window's opener and answers it.
    bool edit(TBRNEntity* table, const std::function<int(TFormEntity&)>& answer, int page = -1)
    {
        // The runner has to exist before EditEntity is called, and it stays until the call
        // returns. A dialog of another class is rejected, so the test fails instead of waiting on
        // it. EXPECT is used since ASSERT cannot leave a lambda that returns a value.
        TScopedDialogRunner runner([&](QDialog& dialog) {
            auto* form = dynamic_cast<TFormEntity*>(&dialog);
            EXPECT_NE(form, nullptr);
            return form ? answer(*form) : int(QDialog::Rejected);
        });
        QList<TBRNEntity*> changed;
        return AppDialogs().EditEntity(table, nullptr, changed, 0, page);
    }
    // Clicks the real button, so the form's own checks run before it closes. Being static, it can
    // be handed to edit as the whole answer.
    static int pressOK(TFormEntity& form)
    {
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        QApplication::processEvents();
        return form.result();
    }

    // Looked up anew for each test and not owned by the fixture.
    TBRNEntity* product = nullptr;
};

TEST_F(EntityEditor, DoubleClickAddColumnOkSaveAndUndoRestoresTheFile)
{
    // Saving before anything is edited puts the file into the form the program itself writes. The
    // comparison at the end then shows only what the edit and its undo left behind, not
    // differences between the sample as copied and as saved.
    w->Action(QStringLiteral("mnuSaveProjectClick"))->trigger();
    QApplication::processEvents();
    const QString savedBefore = entityeditor_ReadFile(file);
    // Without this, two failed reads would both be empty and the last comparison would pass.
    ASSERT_FALSE(savedBefore.isEmpty());
    const int columns = product->AttributeCount();
    const int actions = undo()->Count();

    // The checks inside the lambda count only if a dialog really came up; this counter proves it
    // afterwards.
    int shown = 0;
    QString added;
    // Declared after the locals it captures by reference, so it is destroyed before them.
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormEntity*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        ++shown;
        QApplication::processEvents();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit entity : product"));
        // The double click opens the columns page; the visible pages are numbered.
        EXPECT_EQ(form->CurrentPage(), TFormEntity::pgAttributes);
        EXPECT_EQ(form->Pages->tabText(0), QStringLiteral("&1. General"));
        EXPECT_EQ(form->Pages->tabText(1), QStringLiteral("&2. Attributes"));
        // Each visible page drawn for a look.
        for (int i = 0; i < TFormEntity::pgCount; ++i) {
            // The tab's index is looked up from the page's widget instead of using i, so the loop
            // does not depend on the order of the tabs.
            const int index = form->Pages->indexOf(form->PageWidget(TFormEntity::TPage(i)));
            if (!form->Pages->isTabVisible(index))
                continue;
            form->ShowPage(TFormEntity::TPage(i));
            QApplication::processEvents();
            entityeditor_Shot(*form, QStringLiteral("entity-editor-%1.png").arg(i));
        }
        EXPECT_TRUE(form->Preview->GetText().contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
            << form->Preview->GetText().toStdString();
        // The loop above leaves the last visible page in front, and the key below is meant for the
        // grid of the columns page.
        form->ShowPage(TFormEntity::pgAttributes);
        QApplication::processEvents();
        // Ctrl+Insert adds a row on the columns page.
        QTest::keyClick(form->AttributesPage->Grid, Qt::Key_Insert, Qt::ControlModifier);
        QApplication::processEvents();
        // The new column is in the table itself while the dialog is still open, before OK. That is
        // why Cancel has work to do in the tests below.
        EXPECT_EQ(product->AttributeCount(), columns + 1);
        // The program picks the name. It is kept so that the saved file can be searched for it.
        added = product->GetAttribute(product->AttributeCount() - 1)->GetName();
        return pressOK(*form);
    });
    doubleClick(product);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(services.messages, QStringList());
    ASSERT_EQ(product->AttributeCount(), columns + 1);
    ASSERT_EQ(undo()->Count(), actions + 1);
    EXPECT_EQ(undo()->GetAction(0)->Caption, QStringLiteral("edit entity product"));

    w->Action(QStringLiteral("mnuSaveProjectClick"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(entityeditor_ReadFile(file).contains(QStringLiteral("<NAME>") + added + QStringLiteral("</NAME>")));

    w->Action(QStringLiteral("mnuUndoClick"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(product->AttributeCount(), columns);
    w->Action(QStringLiteral("mnuSaveProjectClick"))->trigger();
    QApplication::processEvents();
    // Compares the whole file, so anything the undone column left in the saved project would show,
    // not only a wrong column count.
    EXPECT_EQ(entityeditor_ReadFile(file), savedBefore);
}

TEST_F(EntityEditor, UnchangedOkRecordsNothingAndCancelRestoresTheModelText)
{
    const QString before = modelText();
    const int actions = undo()->Count();
    // OK with nothing edited returns false, the same as Cancel: the result tells whether something
    // changed, not which button was pressed.
    EXPECT_FALSE(edit(product, pressOK));
    EXPECT_EQ(undo()->Count(), actions);
    EXPECT_EQ(modelText(), before);

    // Cancel after adding, deleting and re-keying columns and a new name typed.
    EXPECT_FALSE(edit(product, [](TFormEntity& form) {
        // The changes come in three ways: through the form's action, directly on the table behind
        // the form, and as text typed but never accepted. Cancel has to take back all of them.
        TBRNEntity* e = form.Entity();
        form.ShowPage(TFormEntity::pgAttributes);
        form.acAddRow->trigger();
        form.acAddRow->trigger();
        // The last column is the second of the two rows just added. It joins the primary key, and
        // the first column is taken out of it.
        e->AddPrimaryKeyAttribute(e->GetAttribute(e->AttributeCount() - 1));
        e->RemovePrimaryKeyAttribute(e->GetAttribute(0));
        e->GetAttribute(1)->SetName(QStringLiteral("renamed"));
        form.eName->setText(QStringLiteral("goods"));
        form.reject();
        return form.result();
    }));
    EXPECT_EQ(modelText(), before);
    EXPECT_EQ(undo()->Count(), actions);
    EXPECT_EQ(services.messages, QStringList());
}

TEST_F(EntityEditor, TablesLeftWithAltRightKeepOneUndoActionEach)
{
    const int actions = undo()->Count();
    QStringList visited;
    // The walk is customer, customer_order, order_line and back to customer_order. Only the first
    // and third get a note, and OK is pressed on a table that was not changed, so both the true
    // result and the two undo actions come from tables already left.
    EXPECT_TRUE(edit(entity("customer"), [&](TFormEntity& form) {
        form.memNote->setPlainText(QStringLiteral("first"));
        visited << form.Entity()->Name;
        // The key goes to the name field, which shows that the shortcut works while a text field
        // has the keyboard.
        QTest::keyClick(form.eName, Qt::Key_Right, Qt::AltModifier);   // customer_order, unchanged
        visited << form.Entity()->Name;
        form.acNextEntity->trigger();                                   // order_line
        visited << form.Entity()->Name;
        form.memNote->setPlainText(QStringLiteral("third"));
        form.acPreviousEntity->trigger();
        visited << form.Entity()->Name;
        return pressOK(form);
    }));
    EXPECT_EQ(visited, (QStringList{QStringLiteral("customer"), QStringLiteral("customer_order"),
                                    QStringLiteral("order_line"), QStringLiteral("customer_order")}));
    ASSERT_EQ(undo()->Count(), actions + 2);
    // Index 0 is the newest action: order_line was changed after customer, so customer is at 1.
    EXPECT_EQ(undo()->GetAction(0)->Caption, QStringLiteral("edit entity order_line"));
    EXPECT_EQ(undo()->GetAction(1)->Caption, QStringLiteral("edit entity customer"));
    EXPECT_EQ(entity("customer")->Note, QStringLiteral("first"));
    EXPECT_EQ(entity("order_line")->Note, QStringLiteral("third"));
}

TEST_F(EntityEditor, ANameErrorKeepsTheDialogOnTheGeneralPageWithTheNameFocused)
{
    const QString before = modelText();
    EXPECT_FALSE(edit(product, [&](TFormEntity& form) {
        // Starts on another page, so that the General page seen below can only come from the
        // failed OK.
        form.ShowPage(TFormEntity::pgNote);
        form.eName->setText(QStringLiteral("customer"));   // taken
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.CurrentPage(), TFormEntity::pgGeneral);
        EXPECT_TRUE(form.eName->hasFocus());
        EXPECT_FALSE(form.LastErrorMessage.isEmpty());
        // The refused OK left the dialog open, so the test has to close it itself before it
        // answers.
        form.reject();
        return form.result();
    }));
    EXPECT_EQ(services.messages.size(), 1);
    EXPECT_EQ(modelText(), before);
}

TEST_F(EntityEditor, TypingThreeLettersCompletesToTheShorterNameAndEnterSwitches)
{
    // False although another table was shown: switching tables is not a change.
    EXPECT_FALSE(edit(product, [&](TFormEntity& form) {
        QLineEdit* line = form.cbEntities->lineEdit();
        line->setFocus();
        line->selectAll();
        // Both customer and customer_order begin with these letters, and the shorter is taken, in
        // the table's own spelling. Three letters are typed, so the remaining five, "tomer", are
        // selected with the cursor before them, and the next key typed replaces them.
        QTest::keyClicks(line, QStringLiteral("CUS"));
        EXPECT_EQ(line->text(), QStringLiteral("customer"));
        EXPECT_EQ(line->selectedText(), QStringLiteral("tomer"));
        EXPECT_EQ(line->cursorPosition(), 3);
        // Return in the combo switches the table and must not act as the dialog's OK, so the form
        // has to be still visible.
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Entity()->Name, QStringLiteral("customer"));
        // Selects the whole name, so that the next keys replace it instead of adding to it.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("nothing"));
        QTest::keyClick(line, Qt::Key_Return);
        // A name that matches no table leaves the editor on the table it had and gives one
        // message.
        EXPECT_EQ(form.Entity()->Name, QStringLiteral("customer"));
        form.reject();
        return form.result();
    }));
    EXPECT_EQ(services.messages,
              QStringList{QStringLiteral("No entity found with name \"nothing\". Please try again.")});
}

TEST_F(EntityEditor, NewEntityWithCtrlEStaysAndCountsAsChanged)
{
    // Counted in a lambda called on the spot, so the list before the edit cannot be mixed up with
    // the one taken after it.
    const int tables = [] {
        QList<TBRNNamedObject*> list;
        GetActiveDataDictionary()->GetEntities(list);
        return int(list.size());
    }();
    TBRNEntity* created = nullptr;
    EXPECT_TRUE(edit(product, [&](TFormEntity& form) {
        // The editor moves to the new table at once. Nothing else is edited before OK, so the true
        // result comes from the new table alone.
        form.acNewEntity->trigger();
        created = form.Entity();
        EXPECT_NE(created, product);
        EXPECT_EQ(form.CurrentPage(), TFormEntity::pgGeneral);
        return pressOK(form);
    }));
    QList<TBRNNamedObject*> list;
    GetActiveDataDictionary()->GetEntities(list);
    EXPECT_EQ(int(list.size()), tables + 1);
    // Compares pointers: the table in the dictionary is the very one the form showed, not a copy.
    EXPECT_TRUE(list.contains(created));
    EXPECT_EQ(undo()->GetAction(0)->Caption, QStringLiteral("edit entity ") + created->Name);
}

TEST_F(EntityEditor, ARelationshipOnTheDiagramOpensItsEditorAndOkIsOneUndoAction)
{
    QList<TBRNNamedObject*> relationships;
    GetActiveDataDictionary()->GetRelationships(relationships);
    ASSERT_FALSE(relationships.isEmpty());
    // Any relationship will do. Phrase and mandatory flag are read from it before the edit, since
    // the checks below compare against them.
    auto* rel = static_cast<TBRNRelationship*>(relationships[0]);
    TDGObject* connector = view->Panel()->FindObjectByID(rel->ID);
    ASSERT_NE(connector, nullptr);
    const QString phrase = rel->ParentPhrase;
    const int actions = undo()->Count();
    const bool mandatory = rel->MandatoryParent;
    int shown = 0;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormRelationship*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->chMandatoryParent->isChecked(), mandatory);
        ++shown;
        entityeditor_Shot(*form, QStringLiteral("relationship-editor.png"));
        form->eVerbPhrase->setText(QStringLiteral("holds"));
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    });
    // Calls the command for a drawn object directly, without a mouse click on the connector.
    EXPECT_TRUE(w->Commands()->EditDrawnObject(connector));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rel->ParentPhrase, QStringLiteral("holds"));
    // Only the phrase was edited, so OK must write the other fields back as they were.
    EXPECT_EQ(rel->MandatoryParent, mandatory);
    ASSERT_EQ(undo()->Count(), actions + 1);
    EXPECT_EQ(undo()->GetAction(0)->Caption, QStringLiteral("edit relationship"));
    // The ID is copied before the undo and the relationship is looked up again after it, so the
    // test does not depend on the undo keeping the same object.
    const QString id = rel->ID;
    w->Action(QStringLiteral("mnuUndoClick"))->trigger();
    QApplication::processEvents();
    auto* restored = dynamic_cast<TBRNRelationship*>(GetActiveDataDictionary()->FindByID(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->ParentPhrase, phrase);
    EXPECT_EQ(undo()->Count(), actions);
    EXPECT_EQ(services.messages, QStringList());
}

} // namespace

namespace {

// "New attribute..." of the object browser's popup opens the editor with the
// new column's name in edit, its text selected: typing names it. A row added
// with Ctrl+Insert starts the same way.
TEST_F(EntityEditor, ANewColumnStartsWithItsNameInEditAndSelected)
{
    ASSERT_TRUE(w->ObjectBrowser && w->BrowserCommands);
    // The command is triggered without the popup being opened, so the selection and the tree it
    // belongs to are set by hand first.
    w->ObjectBrowser->Tree()->SetSelectedObject(product);
    w->BrowserCommands->LastTree = w->ObjectBrowser->Tree();
    QAction* newAttribute = nullptr;
    // Searched by object name, so a changed caption does not break the test.
    for (QAction* a : w->BrowserCommands->PopupTreeview->actions())
        if (a->objectName() == QLatin1String("putvNewAttribute"))
            newAttribute = a;
    ASSERT_NE(newAttribute, nullptr);
    const int columns = product->AttributeCount();
    // Checks that the name cell is in edit and types over it. It is used for both new columns, so
    // the two ways of adding one are held to the same rules.
    const auto typeName = [](TFormEntity& form, const QString& name) {
        TBRNGrid* grid = form.AttributesPage->Grid;
        EXPECT_TRUE(grid->IsEditing());
        auto* edit = grid->EditLink() ? qobject_cast<QLineEdit*>(grid->EditLink()->Control) : nullptr;
        EXPECT_NE(edit, nullptr);
        if (!edit)
            return;
        // Needed before the next check, which an empty field would pass too, since its selection
        // is also empty.
        EXPECT_FALSE(edit->text().isEmpty());
        EXPECT_EQ(edit->selectedText(), edit->text());
        // QTest sends keys straight to the widget it is given, focused or not, so the focus a
        // user's typing depends on needs a check of its own.
        EXPECT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, name);
        QApplication::processEvents();
    };
    int shown = 0;
    TScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormEntity*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        ++shown;
        QApplication::processEvents();
        EXPECT_EQ(form->CurrentPage(), TFormEntity::pgAttributes);
        typeName(*form, QStringLiteral("weight"));
        // Sent while "weight" is still in edit. The names checked at the end show that adding the
        // next row keeps what was typed.
        QTest::keyClick(form->AttributesPage->Grid, Qt::Key_Insert, Qt::ControlModifier);
        QApplication::processEvents();
        QApplication::processEvents();
        typeName(*form, QStringLiteral("height"));
        entityeditor_Shot(*form, QStringLiteral("entity-editor-new-columns.png"));
        // Here "height" is still in edit, so OK has to take over the open cell as well.
        return pressOK(*form);
    });
    newAttribute->trigger();
    QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    ASSERT_EQ(product->AttributeCount(), columns + 2);
    // The count from before the edit is the index of the first new column: with 5 columns at the
    // start, the new ones are at 5 and 6.
    EXPECT_EQ(product->GetAttribute(columns)->GetName(), QStringLiteral("weight"));
    EXPECT_EQ(product->GetAttribute(columns + 1)->GetName(), QStringLiteral("height"));
}

} // namespace

namespace {

// The child pages read well at the default font: the "No ... selected."
// message of an empty page is whole and below the grid, every column is as
// wide as its caption, and the row buttons of different commands show
// different pictures.
TEST_F(EntityEditor, ChildPagesShowWholeMessagesCaptionsAndDistinctButtons)
{
    TBRNEntity* category = entity("category");
    ASSERT_NE(category, nullptr);
    int shown = 0;
    edit(category, [&](TFormEntity& entityForm) {
        TFormEntity* form = &entityForm;
        ++shown;
        // Label is the object name of the page's message for an empty grid. The columns page has
        // null, so its message is not looked at.
        const struct {
            TFormEntity::TPage Page;
            TEntityChildPage* Child;
            const char* Label;
        } pages[] = {{TFormEntity::pgAttributes, form->AttributesPage, nullptr},
                     {TFormEntity::pgIndexes, form->IndexesPage, "lNoIndex"},
                     {TFormEntity::pgTriggers, form->TriggersPage, "lNoTrigger"},
                     {TFormEntity::pgTableConstraints, form->ConstraintsPage, "lNoConstraint"}};
        for (const auto& p : pages) {
            const int index = form->Pages->indexOf(form->PageWidget(p.Page));
            if (!form->Pages->isTabVisible(index))
                continue;
            form->ShowPage(p.Page);
            QApplication::processEvents();
            entityeditor_Shot(*form, QStringLiteral("entity-editor-page-%1.png").arg(int(p.Page)));
            TBRNGrid* grid = p.Child->Grid;
            // Measured with the header's own font, so the check follows the default font of the
            // machine. Hidden columns show no caption and are left out.
            for (int c = 0; c < grid->ColumnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    EXPECT_GE(grid->ColumnWidth(c), grid->header()->fontMetrics().horizontalAdvance(grid->ColumnCaption(c)))
                        << grid->ColumnCaption(c).toStdString();
            // The buttons shown: each command its own picture.
            QList<QImage> pictures;
            // The casts give the list a single element type, which a loop over braces needs.
            for (QToolButton* b : {static_cast<QToolButton*>(grid->AddButton), static_cast<QToolButton*>(grid->InsertButton),
                                   static_cast<QToolButton*>(grid->DeleteButton),
                                   static_cast<QToolButton*>(grid->DuplicateButton),
                                   static_cast<QToolButton*>(grid->UpButton), static_cast<QToolButton*>(grid->DownButton)})
                if (b->isVisible()) {
                    // Icons cannot be compared with each other, so each is drawn at 16 by 16 and
                    // the pixels are compared. The list starts empty on each page, so two pages
                    // may use the same picture.
                    const QImage picture = b->icon().pixmap(16, 16).toImage();
                    EXPECT_FALSE(pictures.contains(picture)) << b->toolTip().toStdString();
                    pictures << picture;
                }
            // The message belongs to an empty grid, so a page with rows ends here.
            if (!p.Label || grid->RowCount() > 0)
                continue;
            auto* label = p.Child->findChild<QLabel*>(QLatin1String(p.Label));
            EXPECT_NE(label, nullptr) << p.Label;
            if (!label)
                continue;
            EXPECT_TRUE(label->isVisible()) << p.Label;
            // The text's width on one line has to fit inside the label, otherwise the message
            // would be cut off.
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text())) << p.Label;
            // Both rectangles are mapped to the child page first; positions relative to different
            // parents could not be compared.
            const QRect gridArea(p.Child->GridHost->mapTo(p.Child, QPoint()), p.Child->GridHost->size());
            const QRect labelArea(label->mapTo(p.Child, QPoint()), label->size());
            EXPECT_FALSE(gridArea.intersects(labelArea)) << p.Label;
        }
        form->reject();
        return form->result();
    });
    EXPECT_EQ(shown, 1);
}

} // namespace
