// The diagram's object popup, the "F&ormat" menu and the clipboard commands
// in the real main window with the sample open, offscreen: items shown and
// triggered by name, one undo action each that gives the project text back
// byte for byte, Cancel in the colour dialog changing nothing, "&Paste"
// following the clipboard, and the text area and group box dialogs.
#include "app/RegisterDialogs.h"
#include "app/TFormMain.h"
#include "app/TFormMainPopup.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/ClipboardText.h"
#include "app/core/UpdateCheck.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/zDiagram.h"
#include "diagram/frmGroupBox.h"
#include "diagram/frmTextArea.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zTextArea.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/frmSimple.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QTest>

#include "MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Drives menu commands in an open main window by their action names and judges them by the project
// written out as text. The usual path is: take the text, prepare the popup for an object or select
// it, trigger the action, check the undo caption, undo, and compare the text again. Dialogs are
// answered by the fixture's "answer" function, or by hooks in AppDialogs, which a test sets before
// triggering. PreparePopup has to come before any look at popup items, since their visibility and
// sub-menus depend on the object given to it.
class MainWindowPopup : public TMainWindowFixture {
protected:
    // An alias of the fixture's pointer, not a second owner.
    std::unique_ptr<TFormMain>& w = window;
    // Serialises settings, dictionary, diagrams and labels into one string. Two equal strings mean
    // that nothing written to the project differs, which is how the tests prove both "undone" and
    // "unchanged".
    QString text() const
    {
        return BuildVersionText(QString(), project->ProjectSettings.get(), project->DataDictionary.get(),
                                project->Diagrams.get(), project->Labels.get());
    }
    QAction* action(const QString& name) const { return w->Action(name); }
    // The undo item's caption names the action that would be undone next, for example "Undo change
    // color", so it also tells which command was recorded last.
    QString undoText() const { return action(QStringLiteral("mnuUndoClick"))->text(); }
    void undo() { action(QStringLiteral("mnuUndoClick"))->trigger(); }
    // Returns the first object in the diagram's own order that casts to T, or null if there is
    // none; callers assert on the result before relying on it.
    template <class T>
    T* first() const
    {
        std::vector<TDGObject*> all;
        diagram->GetAllObjects(all);
        for (TDGObject* o : all)
            if (auto* t = dynamic_cast<T*>(o))
                return t;
        return nullptr;
    }
    // Overwrites the result at each match, so the object left at the end is the last T in the
    // diagram's order. With a single T it is the same object as first() gives.
    template <class T>
    T* last() const
    {
        std::vector<TDGObject*> all;
        diagram->GetAllObjects(all);
        T* found = nullptr;
        for (TDGObject* o : all)
            if (auto* t = dynamic_cast<T*>(o))
                found = t;
        return found;
    }
    // The item as a user sees it in the popup just prepared.
    bool shown(QAction* a) const { return a && shownIn(w->Popup()->PopupMenu, a); }
    // Searches depth first and skips an invisible item together with its sub-menu. An action that
    // is itself visible therefore counts as not shown when the sub-menu holding it is hidden.
    static bool shownIn(QMenu* menu, QAction* a)
    {
        for (QAction* item : menu->actions()) {
            if (!item->isVisible())
                continue;
            if (item == a)
                return true;
            if (item->menu() && shownIn(item->menu(), a))
                return true;
        }
        return false;
    }
    // Always grabs the widget, but writes a file only when TARVIK_UI_SHOTS names a folder. The
    // returned image lets a test check the size without any file.
    QImage shot(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
        return image;
    }
    // Answers a colour dialog with a colour.
    static int chooseColor(QDialog& d, const QColor& color)
    {
        // Any dialog other than a colour dialog is rejected, so an unexpected one ends as a cancel
        // instead of being accepted blindly.
        auto* dialog = qobject_cast<QColorDialog*>(&d);
        if (!dialog)
            return QDialog::Rejected;
        // The colour is set before accept(), because accepting turns the current colour into the
        // selected one.
        dialog->setCurrentColor(color);
        dialog->accept();
        return QDialog::Accepted;
    }

};

// Checks the popup for a table by item name, then the two sub-menus rebuilt for each object, and
// last shows the popups for several kinds of object to take their pictures.
TEST_F(MainWindowPopup, EntityPopupShowsItsItemsAndItsListsByName)
{
    ASSERT_NE(diagram, nullptr);
    auto* entity = first<TDGEntityControl>();
    ASSERT_NE(entity, nullptr);
    TMainPopup* popup = w->Popup();
    popup->PreparePopup(entity);
    for (const char* name : {"puPropertiesClick", "puAttributesClick", "puIndexesClick", "puCopyClick",
                             "puDuplicateClick", "puColorClick", "puLineColorClick", "puTableSQLSelectClick",
                             "puBringtofrontClick", "mnuSelectParentsClick", "mnuHighlightParentsClick"})
        EXPECT_TRUE(shown(action(QString::fromLatin1(name)))) << name;
    // These items concern text, fonts or lines between tables, so a table's popup must hide them
    // and not merely disable them.
    for (const char* name : {"puEditTextClick", "puWordWrapClick", "puAutoSizeClick", "puFontClick",
                             "puStraightenClick", "puHideRelationshipClick", "puLeftClick"})
        EXPECT_FALSE(shown(action(QString::fromLatin1(name)))) << name;
    // The picture copy is the Edit menu's; the entity's dialogs are built.
    EXPECT_TRUE(action(QStringLiteral("puCopyAsImageClick"))->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("puCopyAttributesClick"))->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("puShowhideattributesClick"))->isEnabled());

    // "In diagrams": the main diagram, a separator, the occurrences item.
    const QList<QAction*> inDiagrams = w->Menu(QStringLiteral("puInDiagrams"))->actions();
    // Three entries because the sample table is on one diagram here: that diagram, the separator
    // and the occurrences item. A second diagram adds one more, as a later test shows.
    ASSERT_EQ(inDiagrams.size(), 3);
    // Compared through MenuCaptionOf and not with the bare name, because an ampersand in a menu
    // text has to be doubled to be displayed.
    EXPECT_EQ(inDiagrams.at(0)->text(), MenuCaptionOf(diagram->Name()));
    EXPECT_TRUE(inDiagrams.at(1)->isSeparator());
    EXPECT_EQ(inDiagrams.at(2)->text(), QStringLiteral("Manage occurrences in diagrams..."));
    // "Related objects": every related table, as child or parent.
    const QList<QAction*> related = w->Menu(QStringLiteral("puRelatedObjects"))->actions();
    // Guards the calls of first() below, which are not allowed on an empty list.
    ASSERT_FALSE(related.isEmpty());
    for (QAction* a : related)
        EXPECT_TRUE(a->text().endsWith(QStringLiteral(" (Child)")) || a->text().endsWith(QStringLiteral(" (Parent)")) ||
                    a->text() == QStringLiteral("[There are no related objects]"))
            << a->text().toStdString();

    // A related object's click selects it.
    if (!related.first()->data().isNull()) {
        // Runs only if the first item carries data, which leaves out the placeholder text.
        // RelatedIDs.first() is then the ID behind this first item.
        related.first()->trigger();
        // A count of one shows that the click replaces the selection and does not add to it.
        EXPECT_EQ(diagram->Selection.Count(), 1);
        EXPECT_NE(diagram->FindObjectByID(popup->RelatedIDs.first()), nullptr);
        EXPECT_TRUE(diagram->Selection.Contains(diagram->FindObjectByID(popup->RelatedIDs.first())));
    }

    // A lone table has none.
    TBRNNamedObject* lone = project->AddNewObject(ClassOf<TBRNEntity>(), diagram, 900, 900);
    ASSERT_NE(lone, nullptr);
    // The model object and its control on the diagram are found under the same ID, so the new
    // table's ID leads to the control the popup needs.
    popup->PreparePopup(diagram->FindObjectByID(lone->ID));
    const QList<QAction*> none = w->Menu(QStringLiteral("puRelatedObjects"))->actions();
    // The sub-menu keeps one placeholder entry, so it never opens empty for a table without
    // relationships.
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.first()->text(), QStringLiteral("[There are no related objects]"));

    // The popup as the user sees it.
    popup->PreparePopup(entity);
    // popup() returns at once, unlike exec(), so the test keeps control. The events processed next
    // let the menu show and paint before the grab.
    popup->PopupMenu->popup(QPoint(100, 100));
    QApplication::processEvents();
    const QImage image = shot(*popup->PopupMenu, QStringLiteral("object-popup-entity"));
    // A height above 200 pixels tells a menu laid out with its many items from an empty or
    // collapsed one.
    EXPECT_GT(image.height(), 200);
    popup->PopupMenu->hide();
    // A text area's popup and its "Format" sub-menu.
    popup->PreparePopup(first<TDGTextAreaControl>());
    popup->PopupMenu->popup(QPoint(100, 100));
    QApplication::processEvents();
    shot(*popup->PopupMenu, QStringLiteral("object-popup-text-area"));
    popup->PopupMenu->hide();
    QMenu* format = w->Menu(QStringLiteral("puFormat"));
    // The sub-menu is a widget of its own and would not appear in a grab of its parent, so it is
    // opened and grabbed separately.
    format->popup(QPoint(100, 100));
    QApplication::processEvents();
    shot(*format, QStringLiteral("object-popup-text-area-format"));
    format->hide();
    // A connector's popup.
    popup->PreparePopup(diagram->GetConnector(0));
    popup->PopupMenu->popup(QPoint(100, 100));
    QApplication::processEvents();
    shot(*popup->PopupMenu, QStringLiteral("object-popup-connector"));
    popup->PopupMenu->hide();
    // The diagram popup.
    popup->PopupDiagramWindow->popup(QPoint(100, 100));
    QApplication::processEvents();
    shot(*popup->PopupDiagramWindow, QStringLiteral("diagram-popup"));
    popup->PopupDiagramWindow->hide();
}

// Runs a table of popup commands through one and the same check: exactly one undo action with the
// expected caption, a changed project text, and the old text back after undo.
TEST_F(MainWindowPopup, PopupFormatCommandsAreOneActionAndUndoGivesTheTextBack)
{
    ASSERT_NE(diagram, nullptr);
    auto* area = first<TDGTextAreaControl>();
    auto* entity = first<TDGEntityControl>();
    auto* lastEntity = last<TDGEntityControl>();
    // The connector is fetched only if there is one; otherwise the null pointer stops the test at
    // the assertion below.
    TDGConnector* connector = diagram->ConnectorCount() ? diagram->GetConnector(0) : nullptr;
    ASSERT_TRUE(area && entity && connector);
    TMainPopup* popup = w->Popup();
    // Each row must produce a real change, since the text is expected to differ afterwards. That
    // is why the first table is brought to the front and the last one sent to the back. An invalid
    // QColor marks rows that expect no colour dialog.
    const struct {
        TDGObject* object;
        const char* item;
        const char* caption;
        QColor color;   // a colour dialog's answer
    } cases[] = {
        {entity, "puColorClick", "change color", QColor(10, 200, 30)},
        {entity, "puLineColorClick", "change line color", QColor(200, 10, 30)},
        {area, "puWordWrapClick", "change word wrap", QColor()},
        {area, "puPaddingClick_6", "change padding", QColor()},
        {area, "puRoundedClick_3", "change rounding", QColor()},
        {area, "puRightClick", "change alignment", QColor()},
        {area, "puDashClick", "change line style", QColor()},
        {area, "puLineWidthClick_3", "change line width", QColor()},
        {area, "puTransparencyClick", "change transparency", QColor()},
        {area, "puAutoSizeClick", "change auto size", QColor()},
        {entity, "puBringtofrontClick", "change order", QColor()},
        {lastEntity, "puSendtobackClick", "change order", QColor()},
        {connector, "puRoutingClick_2", "change line routing", QColor()},
        {connector, "puStraightenClick", "straighten line", QColor()},
        {connector, "puHideRelationshipClick", "change relationship visibility", QColor()},
    };
    // Each row starts from the state the previous one restored, so rows stay independent as long
    // as undo works; a failed undo also disturbs the rows after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const QString before = text();
        const int count = w->UndoList()->Count();
        // Copied so that the stored lambda holds its own colour and does not refer to the loop's
        // row.
        const QColor color = c.color;
        answer = [color](QDialog& d) { return chooseColor(d, color); };
        // Prepared again for each row, because the popup works on the object it was last prepared
        // for.
        popup->PreparePopup(c.object);
        QAction* item = action(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        // Triggering by name bypasses the menu, so without this check a command hidden from the
        // user would still pass.
        ASSERT_TRUE(shown(item));
        // A disabled action ignores trigger(), which would show up only as a puzzling undo count
        // further down.
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        // Exactly one more: two steps would need two undos, and none would leave the change
        // without a way back.
        EXPECT_EQ(w->UndoList()->Count(), count + 1);
        EXPECT_EQ(undoText(), QStringLiteral("Undo ") + QLatin1String(c.caption));
        EXPECT_NE(text(), before);
        undo();
        // Compared inside EXPECT_TRUE, so a failure does not print two whole project texts.
        EXPECT_TRUE(text() == before);
    }
    // The routing item of the connector's style is checked.
    connector->SetRouting(1);
    // Set directly on the connector, outside the undo list. The number at the end of the item's
    // name is the routing value: 1 checks puRoutingClick_1 and leaves puRoutingClick_0 unchecked.
    popup->PreparePopup(connector);
    EXPECT_TRUE(action(QStringLiteral("puRoutingClick_1"))->isChecked());
    EXPECT_FALSE(action(QStringLiteral("puRoutingClick_0"))->isChecked());
}

// Cancels the colour dialog on both routes to it, popup and Format menu, and expects neither an
// undo action nor a changed text.
TEST_F(MainWindowPopup, CancelInAColourDialogChangesNothingAndRecordsNothing)
{
    auto* entity = first<TDGEntityControl>();
    ASSERT_NE(entity, nullptr);
    answer = nullptr;   // every dialog is cancelled
    const QString before = text();
    const int count = w->UndoList()->Count();
    w->Popup()->PreparePopup(entity);
    action(QStringLiteral("puColorClick"))->trigger();
    action(QStringLiteral("puLineColorClick"))->trigger();
    // The Format menu works on the selection and not on the popup's object, so the table is
    // selected afresh for the next two commands.
    diagram->Selection.Clear();
    diagram->SelectObject(entity, false);
    action(QStringLiteral("mnuFormatColorClick"))->trigger();
    action(QStringLiteral("mnuFormatLineColorClick"))->trigger();
    // A table takes no font of its own: the command waits for a text area.
    EXPECT_FALSE(action(QStringLiteral("mnuFormatFontClick"))->isEnabled());
    // Two popup commands and two Format commands make four dialogs. Without this count the test
    // would also pass if the commands did nothing at all.
    EXPECT_EQ(dialogs.size(), 4);
    EXPECT_EQ(w->UndoList()->Count(), count);
    EXPECT_TRUE(text() == before);
}

// Applies Format commands to selected objects and undoes each one before the next, so that all of
// them start from the same project.
TEST_F(MainWindowPopup, FormatMenuActsOnTheSelection)
{
    auto* area = first<TDGTextAreaControl>();
    ASSERT_NE(area, nullptr);
    std::vector<TDGObject*> all;
    diagram->GetAllObjects(all);
    // AsControl() gives null for objects that are not controls, so these are left out of the
    // selection.
    for (TDGObject* o : all)
        if (o->AsControl())
            diagram->SelectObject(o, false);
    const QString before = text();
    action(QStringLiteral("mnuFormatLineWidthClick_3"))->trigger();
    // The suffix of the item's name is the width: "_3" sets the pen to 3.
    EXPECT_EQ(area->Pen.Width, 3);
    EXPECT_EQ(undoText(), QStringLiteral("Undo change line width"));
    undo();
    EXPECT_TRUE(text() == before);
    action(QStringLiteral("mnuTransparencyOnClick"))->trigger();
    EXPECT_TRUE(area->IsTransparent());
    EXPECT_EQ(undoText(), QStringLiteral("Undo change transparency"));
    undo();
    action(QStringLiteral("mnuFormatStraightenAllClick"))->trigger();
    EXPECT_EQ(undoText(), QStringLiteral("Undo straighten all"));
    undo();
    answer = [](QDialog& d) { return chooseColor(d, QColor(1, 2, 3)); };
    diagram->SelectObject(area, false);
    action(QStringLiteral("mnuFormatColorClick"))->trigger();
    EXPECT_EQ(undoText(), QStringLiteral("Undo change color"));
    undo();
    // This last comparison covers the transparency, straighten and colour steps together, as each
    // was undone without a check of its own.
    EXPECT_TRUE(text() == before);
}

// Follows "Paste" from disabled to enabled as the clipboard changes, then checks pasting,
// duplicating and a paste that cannot be read.
TEST_F(MainWindowPopup, PasteFollowsTheClipboardAndPastesOneUndoableAction)
{
    auto* entity = first<TDGEntityControl>();
    ASSERT_NE(entity, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QAction* paste = action(QStringLiteral("mnuPasteClick"));
    clipboard->setText(QStringLiteral("some text of another program"));
    // The clipboard's change has to be delivered before the item's enabled state is read; the same
    // wait follows the other clipboard changes here.
    QApplication::processEvents();
    EXPECT_FALSE(paste->isEnabled());
    // The right header in lower case is still refused, so the header is compared with regard to
    // case.
    clipboard->setText(ClipboardHeaderText().toLower() + QStringLiteral("<ENT></ENT>"));
    QApplication::processEvents();
    EXPECT_FALSE(paste->isEnabled());

    diagram->Selection.Clear();
    diagram->SelectObject(entity, false);
    action(QStringLiteral("mnuCopyClick"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(clipboard->text().startsWith(ClipboardHeaderText()));
    EXPECT_TRUE(paste->isEnabled());

    // Taken after the copy, so the comparison after undo covers the paste alone.
    const QString before = text();
    QList<TBRNNamedObject*> entities;
    project->DataDictionary->GetEntities(entities);
    const qsizetype count = entities.size();
    paste->trigger();
    // Emptied first, so the second count is right even if GetEntities appends to the list it is
    // given.
    entities.clear();
    project->DataDictionary->GetEntities(entities);
    // One more entity in the dictionary shows that pasting creates a new table and not just
    // another picture of the copied one.
    EXPECT_EQ(entities.size(), count + 1);
    EXPECT_EQ(undoText(), QStringLiteral("Undo paste objects"));
    undo();
    EXPECT_TRUE(text() == before);

    // Duplicate from the Edit menu: one action too, the clipboard untouched.
    const QString clip = clipboard->text();
    diagram->Selection.Clear();
    diagram->SelectObject(entity, false);
    action(QStringLiteral("mnuDuplicateClick"))->trigger();
    EXPECT_EQ(undoText(), QStringLiteral("Undo duplicate object(s)"));
    EXPECT_EQ(clipboard->text(), clip);
    undo();
    EXPECT_TRUE(text() == before);

    // Text with the header that fails to read: nothing changes, the
    // reader's message is shown.
    clipboard->setText(ClipboardHeaderText() + QStringLiteral("<ENTITIES>") + entity->ModelObject()->WriteElement() +
                       QStringLiteral("<STRAY>x</STRAY></ENTITIES>"));
    QApplication::processEvents();
    const int actions = w->UndoList()->Count();
    // Emptied so that a message found afterwards can come only from this paste.
    services.log.clear();
    paste->trigger();
    // A failed paste must not leave an undo action behind either.
    EXPECT_EQ(w->UndoList()->Count(), actions);
    EXPECT_TRUE(text() == before);
    EXPECT_FALSE(services.log.isEmpty());
}

// Edits a text area and then a group box through their real dialogs. The answer functions type and
// click inside the open form, first with a refused input and then with a good one.
TEST_F(MainWindowPopup, TextAreaAndGroupBoxDialogs)
{
    auto* area = first<TDGTextAreaControl>();
    ASSERT_NE(area, nullptr);
    // The static cast relies on a text area control having a text area as its model; there is no
    // check at run time.
    auto* model = static_cast<TBRNTextArea*>(area->ModelObject());
    const QString before = text();
    // An empty name keeps the dialog open with the message.
    QString message;
    // Captures the locals by reference, which holds because the dialog runs inside trigger(),
    // while this test's variables are alive.
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TFormTextArea*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        shot(*form, QStringLiteral("text-area-dialog"));
        // Two blanks, not an empty string: a name of nothing but spaces has to be refused as well.
        form->eName->setText(QStringLiteral("  "));
        form->bOK->click();
        // Saved at once, because the form does not outlive the dialog call for the checks below to
        // read it.
        message = form->LastErrorMessage;
        EXPECT_TRUE(form->isVisible());
        // The spaces around the name are cut off and the ampersand is kept, so " Notes & more " is
        // stored as "Notes & more".
        form->eName->setText(QStringLiteral(" Notes & more "));
        form->memText->setPlainText(QStringLiteral("new text"));
        form->bOK->click();
        // Hands back the result set by the OK click, so the caller sees an accept only if the form
        // really accepted.
        return form->result();
    };
    w->Popup()->PreparePopup(area);
    action(QStringLiteral("puEditTextClick"))->trigger();
    EXPECT_EQ(message, QStringLiteral("Text area name may not be empty."));
    EXPECT_EQ(model->GetName(), QStringLiteral("Notes & more"));
    EXPECT_EQ(model->Text, QStringLiteral("new text"));
    EXPECT_EQ(undoText(), QStringLiteral("Undo edit text area"));
    undo();
    EXPECT_TRUE(text() == before);

    // A group box: its caption may not be empty; a name in use is made unique.
    auto* other = static_cast<TBRNGroupbox*>(project->AddNewObject(ClassOf<TBRNGroupbox>(), diagram, 700, 500));
    auto* box = static_cast<TBRNGroupbox*>(project->AddNewObject(ClassOf<TBRNGroupbox>(), diagram, 500, 500));
    ASSERT_TRUE(box && other);
    // Gives both boxes the same name directly, so the edit that follows has a clash to resolve.
    box->SetName(other->GetName());
    answer = [&](QDialog& d) {
        auto* form = dynamic_cast<TformGroupBox*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->eCaption->text(), box->GetName());
        shot(*form, QStringLiteral("group-box-dialog"));
        form->eCaption->clear();
        form->bOK->click();
        message = form->LastErrorMessage;
        form->eCaption->setText(QStringLiteral("Orders"));
        form->bOK->click();
        return form->result();
    };
    // Cancel leaves the group box as it was and records nothing.
    const QString withBox = text();
    const int actions = w->UndoList()->Count();
    // Keeps a copy of the filling answer, since the cancelling one overwrites the fixture's
    // function for the next step.
    std::function<int(QDialog&)> ok = answer;
    answer = [](QDialog&) { return int(QDialog::Rejected); };
    w->Popup()->PreparePopup(diagram->FindObjectByID(box->ID));
    action(QStringLiteral("puEditTextClick"))->trigger();
    EXPECT_TRUE(text() == withBox);
    EXPECT_EQ(w->UndoList()->Count(), actions);
    answer = ok;
    // Prepared again from the ID, so the second edit does not depend on a control pointer from
    // before the cancelled one.
    w->Popup()->PreparePopup(diagram->FindObjectByID(box->ID));
    action(QStringLiteral("puEditTextClick"))->trigger();
    EXPECT_EQ(message, QStringLiteral("Caption of groupbox may not be empty."));
    EXPECT_EQ(box->ObjectCaption, QStringLiteral("Orders"));
    EXPECT_NE(box->GetName(), other->GetName());
    // The clash is resolved by adding an underscore and a suffix to the name in use; only the
    // start is checked, not the suffix itself.
    EXPECT_TRUE(box->GetName().startsWith(other->GetName() + QLatin1Char('_'))) << box->GetName().toStdString();
    EXPECT_EQ(undoText(), QStringLiteral("Undo edit group box"));
    undo();
    EXPECT_TRUE(text() == withBox);
}

// Puts one table on a second diagram and uses the popup to move between the two, including the way
// back when the wanted object is missing from the active diagram.
TEST_F(MainWindowPopup, InDiagramsListsEveryDiagramShowingTheObjectAndItsClicksSwitchDiagrams)
{
    auto* entity = first<TDGEntityControl>();
    ASSERT_NE(entity, nullptr);
    TBRNNamedObject* model = entity->ModelObject();
    // Kept under its own name, because the active diagram changes twice during the test.
    TBRNDiagram* mainDiagram = diagram;
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    sub->SetDiagramName(QStringLiteral("R&D"));
    // Copies only this table, so its related tables stay absent from the second diagram; the last
    // part of the test depends on that.
    CopyObjectsToDiagram(*project->Diagrams, {model}, mainDiagram, sub);
    ASSERT_NE(sub->FindObjectByID(model->ID), nullptr);
    TMainPopup* popup = w->Popup();
    popup->PreparePopup(entity);
    QList<QAction*> items = w->Menu(QStringLiteral("puInDiagrams"))->actions();
    // Two diagrams, the separator and the occurrences item make four; with one diagram it was
    // three.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0)->text(), MenuCaptionOf(mainDiagram->Name()));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("R&&D"));   // shows "R&D"
    EXPECT_TRUE(items.at(2)->isSeparator());
    EXPECT_TRUE(items.at(3)->isEnabled());   // "Manage occurrences in diagrams..."

    // The subdiagram's item makes it active with the object selected.
    items.at(1)->trigger();
    // One click has two effects: it switches the active diagram and selects the table's control
    // there, which is a different control from the one on the main diagram.
    EXPECT_EQ(project->GetActiveDiagram(), sub);
    EXPECT_TRUE(sub->Selection.Contains(sub->FindObjectByID(model->ID)));

    // A related object the subdiagram does not show: back to the main diagram.
    popup->PreparePopup(sub->FindObjectByID(model->ID));
    const QList<QAction*> related = w->Menu(QStringLiteral("puRelatedObjects"))->actions();
    ASSERT_FALSE(related.isEmpty());
    ASSERT_FALSE(popup->RelatedIDs.isEmpty());
    // Confirms the starting point of the fallback: if the second diagram did show the related
    // table, no switch back would be needed.
    ASSERT_EQ(sub->FindObjectByID(popup->RelatedIDs.first()), nullptr);
    related.first()->trigger();
    EXPECT_EQ(project->GetActiveDiagram(), mainDiagram);
    EXPECT_TRUE(mainDiagram->Selection.Contains(mainDiagram->FindObjectByID(popup->RelatedIDs.first())));
}

// Replaces the occurrences dialog with a hook that adds one diagram name, then checks that the
// table appears there and that a single undo takes it away.
TEST_F(MainWindowPopup, ManagingOccurrencesAddsAndRemovesTheObjectInOneUndoableAction)
{
    auto* entity = first<TDGEntityControl>();
    ASSERT_NE(entity, nullptr);
    TBRNNamedObject* model = entity->ModelObject();
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    sub->SetDiagramName(QStringLiteral("Orders"));
    // Empties the list after the second diagram is set up, so the undo below can concern only the
    // change of occurrences.
    w->UndoList()->Clear();
    const QString before = text();
    QStringList offered;
    // The list goes both ways: it arrives with the diagrams that show the object and returns with
    // those that should. Returning true confirms it, as OK would.
    AppDialogs().ManageDiagramOccurrences = [&](TBRNNamedObject* object, QStringList& names) {
        EXPECT_EQ(object, model);
        // Copied before the new name is appended, so it holds just what the command offered.
        offered = names;
        names << QStringLiteral("Orders");
        return true;
    };
    w->Popup()->PreparePopup(entity);
    QAction* manage = w->Action(QStringLiteral("puManageDiagramOccurrencesClick"));
    ASSERT_NE(manage, nullptr);
    ASSERT_TRUE(manage->isEnabled());
    manage->trigger();
    // Only the main diagram is offered, even though "Orders" exists, because the table is not on
    // it yet.
    EXPECT_EQ(offered, QStringList{diagram->Name()});
    ASSERT_NE(sub->FindObjectByID(model->ID), nullptr);
    // The new control takes over the left position of the one on the diagram the command was given
    // from.
    EXPECT_EQ(sub->FindObjectByID(model->ID)->AsControl()->Left, entity->Left);
    EXPECT_EQ(undoText(), QStringLiteral("Undo add object to diagram"));
    undo();
    EXPECT_EQ(sub->FindObjectByID(model->ID), nullptr);
    EXPECT_TRUE(text() == before);
}

// Sends real mouse and context-menu events to the diagram view and checks which popup opens, when
// it opens, and that none of this starts editing the table.
TEST_F(MainWindowPopup, ARightClickOpensTheObjectPopupOrTheDiagramPopup)
{
    auto* entity = first<TDGEntityControl>();
    TDGPanelView* view = w->ActiveView();
    ASSERT_TRUE(entity && view);
    // At 100 percent one diagram unit is one pixel, so the positions below need only the scroll
    // offset.
    diagram->SetZoom(100);
    int edited = 0;
    // Counts attempts to edit a table and returns false, as a cancelled dialog would; the count
    // has to stay at zero to the end.
    AppDialogs().EditEntity = [&](TBRNEntity*, TBRNNamedObject*, QList<TBRNEntity*>&, int, int) {
        ++edited;
        return false;
    };
    // Aims at the middle of the table, 12 units below its top, in viewport coordinates. With Left
    // 100, Width 80 and ScrollX 30 the x value is 100 + 40 - 30 = 110.
    const QPoint on(entity->Left + entity->Width / 2 - diagram->ScrollX, entity->Top + 12 - diagram->ScrollY);
    // The press shows nothing yet; the release opens the popup, and the
    // release is no click on one of its items.
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, on);
    QApplication::processEvents();
    TMainPopup* popup = w->Popup();
    // The menu pointer may still be null before the first popup, so it is tested before its
    // visibility is asked.
    EXPECT_FALSE(popup->PopupMenu && popup->PopupMenu->isVisible());
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, on);
    QApplication::processEvents();
    ASSERT_NE(popup->PopupMenu, nullptr);
    EXPECT_TRUE(popup->PopupMenu->isVisible());
    EXPECT_EQ(popup->PopupObject(), entity);
    EXPECT_TRUE(shown(action(QStringLiteral("puAttributesClick"))));
    // Hidden between the steps, because an open popup would take the mouse input and make the next
    // visibility check meaningless.
    popup->PopupMenu->hide();
    // A right double click leaves no double click waiting: the next left
    // click is a click, not the second half of one.
    QTest::mouseDClick(view->viewport(), Qt::RightButton, Qt::NoModifier, on);
    QApplication::processEvents();
    EXPECT_FALSE(view->DblClickPending);
    popup->PopupMenu->hide();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QApplication::processEvents();
    // Still zero after the left click, so the right double click before it was not counted towards
    // a double click that edits.
    EXPECT_EQ(edited, 0);
    // The menu key's context-menu request opens the popup where it points.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, on, view->viewport()->mapToGlobal(on));
    // sendEvent delivers directly to the viewport, so the event can live on the stack.
    QApplication::sendEvent(view->viewport(), &key);
    QApplication::processEvents();
    EXPECT_TRUE(popup->PopupMenu->isVisible());
    EXPECT_EQ(popup->PopupObject(), entity);
    popup->PopupMenu->hide();
    // The mouse's own context-menu request adds no second popup.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, on, view->viewport()->mapToGlobal(on));
    QApplication::sendEvent(view->viewport(), &mouse);
    QApplication::processEvents();
    // The right button's release already opens the popup, so reacting to this request too would
    // open it a second time.
    EXPECT_FALSE(popup->PopupMenu->isVisible());
    EXPECT_EQ(edited, 0);

    // Far below every object: the diagram popup.
    const QPoint empty(5, view->viewport()->height() - 5);
    // Adds the scroll offset to get back to diagram coordinates, the reverse of the sum above, and
    // stops the test if an object lies there after all.
    ASSERT_EQ(diagram->ObjectAt(empty.x() + diagram->ScrollX, empty.y() + diagram->ScrollY), nullptr);
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    QApplication::processEvents();
    EXPECT_TRUE(popup->PopupDiagramWindow->isVisible());
    // The two popups exclude each other: on an empty spot only the diagram's own opens.
    EXPECT_FALSE(popup->PopupMenu->isVisible());
    popup->PopupDiagramWindow->hide();
}

// Collects the enabled items for a table, a text area and a connector, triggers each one and looks
// for any trace of it. Whatever was recorded is undone, so the next item meets the same project.
TEST_F(MainWindowPopup, EveryEnabledItemOfTheObjectPopupDoesSomething)
{
    auto* entity = first<TDGEntityControl>();
    auto* area = first<TDGTextAreaControl>();
    ASSERT_TRUE(entity && area && diagram->ConnectorCount() > 0);
    // IDs are kept instead of pointers, because a command and its undo may replace the control;
    // the object is looked up anew before each trigger.
    const QStringList ids{entity->GetObjectID(), area->GetObjectID(), diagram->GetConnector(0)->GetObjectID()};
    QClipboard* clipboard = QGuiApplication::clipboard();
    QStringList silent;
    int tried = 0;
    for (const QString& id : ids) {
        w->Popup()->PreparePopup(diagram->FindObjectByID(id));
        QStringList names;
        // A std::function, because the lambda has to call itself for sub-menus. The names are
        // gathered before anything is triggered, since preparing the popup again can rebuild its
        // lists.
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (!a->isSeparator() && a->objectName().startsWith(QLatin1String("pu")) && shown(a) && a->isEnabled())
                    names << a->objectName();
            }
        };
        walk(w->Popup()->PopupMenu);
        for (const QString& name : std::as_const(names)) {
            TDGObject* o = diagram->FindObjectByID(id);
            ASSERT_NE(o, nullptr) << name.toStdString();
            w->Popup()->PreparePopup(o);
            QAction* a = action(name);
            // A marker unique to the item, such as "before puCopyClick", so that a copy command
            // shows up as a changed clipboard.
            clipboard->setText(QStringLiteral("before ") + name);
            const QString before = text();
            const int actions = w->UndoList()->Count();
            // Messages and dialogs are added up, so either kind raises the sum and counts as a
            // reaction.
            const qsizetype asked = services.log.size() + dialogs.size();
            a->trigger();
            QApplication::processEvents();
            ++tried;
            const bool recorded = w->UndoList()->Count() != actions;
            // An item is silent only if all four traces are missing: no undo action, the same
            // text, no message or dialog, and the marker still on the clipboard.
            if (!recorded && text() == before && services.log.size() + dialogs.size() == asked &&
                clipboard->text() == QStringLiteral("before ") + name)
                silent << name;
            // Undone only if something was recorded; otherwise undo would take back an earlier
            // action and change the project.
            if (recorded)
                undo();
            // This also catches an item that changes the project without recording an action,
            // since then nothing was undone and the text differs.
            EXPECT_TRUE(text() == before) << name.toStdString();
            // Windows the item opened (a text window) are closed again.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != w.get() && top->isVisible() && !qobject_cast<QMenu*>(top))
                    top->close();
        }
    }
    // Guards against an empty success: with no items collected, the list of silent ones would be
    // empty too.
    EXPECT_GT(tried, 30);
    EXPECT_TRUE(silent.isEmpty()) << "enabled but doing nothing: " << silent.join(QStringLiteral(", ")).toStdString();
}
