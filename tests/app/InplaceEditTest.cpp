// Renaming tables and columns on the diagram through the real main window:
// Alt+click opens the editor over the name, leaving it writes the name as one
// undo action, Escape keeps the name, a refused name comes back in a fresh
// editor, and the arrow keys walk the rows.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/core/AppStartup.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmInplaceEdit.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InplaceEdit : public TSampleWindowFixture {
protected:
    void SetUp() override
    {
        TSampleWindowFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is asked for
        // here before the view is used.
        if (HasFatalFailure())
            return;
        product = static_cast<TBRNEntity*>(GetActiveDataDictionary()->FindByClassAndName(
            ClassOf<TBRNEntity>(), QStringLiteral("product")));
        ASSERT_NE(product, nullptr);
        // The tests work on attribute(0) and attribute(1), so the table needs two columns at
        // least.
        ASSERT_GE(product->AttributeCount(), 2);
        // The control is looked up by the table's ID; the cast gives null if that object on the
        // panel is no entity control.
        control = dynamic_cast<TDGEntityControl*>(view->Panel()->FindObjectByID(product->ID));
        ASSERT_NE(control, nullptr);
    }

    // Alt+click on the text of a part of the table (the table itself or a column).
    TFormInplaceEdit* altClick(TBRNNamedObject* part)
    {
        // The part is passed along with -1, -1 in place of a point, and the parsed link tells
        // where its text lies on the panel.
        const TInplaceLink link = ParseInplaceLink(control->GetLinkAt(-1, -1, part));
        EXPECT_TRUE(link.Valid);
        TDGPanel* panel = view->Panel();
        // Link positions count from the panel's origin and mouse positions from the viewport's, so
        // the scroll offset is taken off. With Left 100 and ScrollX 30 the click lands at x = 100
        // + 4 - 30 = 74; the added 4 and 3 pixels move it off the corner into the text.
        const QPoint at(link.Left + 4 - panel->ScrollX, link.Top + 3 - panel->ScrollY);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, at);
        QApplication::processEvents();
        // Null when the click opened no editor, so callers assert the result before using it.
        return TFormInplaceEdit::ActiveEditor(view);
    }
    static void retype(TFormInplaceEdit* editor, const QString& text)
    {
        // With the whole name selected, the first key typed replaces it instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    QString modelText() const { return GetActiveDataDictionary()->SaveToText(); }
    TBRNUndoList* undo() const { return w->UndoList(); }
    // Reads the list anew at each call, so after a column is deleted the same index gives a
    // different column.
    TBRNAttribute* attribute(int i) const { return static_cast<TBRNAttribute*>(product->Attributes.GetObject(i)); }

    TBRNEntity* product = nullptr;
    TDGEntityControl* control = nullptr;
};

TEST_F(InplaceEdit, LeavingTheEditorRenamesAsOneUndoActionThatRestoresTheModel)
{
    const QString before = modelText();
    // Counts are compared with this starting value, so actions already in the list do not matter.
    const int actions = undo()->Count();
    TFormInplaceEdit* editor = altClick(product);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("product"));
    EXPECT_EQ(editor->parentWidget(), view->viewport());
    EXPECT_TRUE(editor->hasFocus());
    retype(editor, QStringLiteral("goods"));
    EXPECT_EQ(product->GetName(), QStringLiteral("product"));   // nothing written while typing

    // The picture is taken while the editor is still open, and only if the variable names a
    // folder.
    const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        w->grab().save(folder + QStringLiteral("/inplace-edit.png"));
    }

    // Leaving: the focus goes elsewhere.
    view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(TFormInplaceEdit::ActiveEditor(view), nullptr);
    EXPECT_EQ(product->GetName(), QStringLiteral("goods"));
    ASSERT_EQ(undo()->Count(), actions + 1);
    // Action 0 is the rename just made, and its caption carries the new name, not the old one.
    EXPECT_EQ(undo()->GetAction(0)->Caption, QStringLiteral("edit entity goods"));
    EXPECT_EQ(w->Action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo edit entity goods"));
    EXPECT_EQ(services.messages, QStringList());

    w->Action(QStringLiteral("mnuUndoClick"))->trigger();
    QApplication::processEvents();
    // The whole model text is compared, so a change left behind anywhere in the dictionary would
    // show, not just a wrong table name.
    EXPECT_EQ(modelText(), before);
    EXPECT_EQ(undo()->Count(), actions);
}

TEST_F(InplaceEdit, EscapeAndAnUnchangedNameWriteNothing)
{
    const QString before = modelText();
    const int actions = undo()->Count();
    TFormInplaceEdit* editor = altClick(attribute(1));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), attribute(1)->GetName());
    // The text differs from the column's name, so an unchanged model below means that Escape
    // dropped it.
    retype(editor, QStringLiteral("other_name"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(TFormInplaceEdit::ActiveEditor(view), nullptr);
    EXPECT_EQ(modelText(), before);

    // Opened and left without a change: no undo action either.
    editor = altClick(attribute(1));
    ASSERT_NE(editor, nullptr);
    // Return takes the writing way out, unlike Escape, so here it is the equal name that keeps the
    // undo list as it was.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(modelText(), before);
    EXPECT_EQ(undo()->Count(), actions);
    EXPECT_EQ(services.messages, QStringList());
}

TEST_F(InplaceEdit, ARefusedNameReopensWithTheTypedTextAndNeverReachesTheModel)
{
    const QString before = modelText();
    const int actions = undo()->Count();
    const QString taken = attribute(0)->GetName();
    TFormInplaceEdit* editor = altClick(attribute(1));
    ASSERT_NE(editor, nullptr);
    // The name of column 0 in capitals, as "NAME" for "name": the refusal has to come from a
    // comparison that ignores letter case.
    retype(editor, taken.toUpper());
    view->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_FALSE(services.messages[0].isEmpty());
    // The editor is asked for again, as the refused text comes back in a new one and the earlier
    // pointer is no longer used.
    TFormInplaceEdit* again = TFormInplaceEdit::ActiveEditor(view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), taken.toUpper());
    // The new editor still belongs to column 1, so the corrected name goes to the right column.
    EXPECT_EQ(again->Object(), attribute(1));
    EXPECT_EQ(modelText(), before);
    EXPECT_EQ(undo()->Count(), actions);

    // Corrected, it is written.
    retype(again, QStringLiteral("renamed_column"));
    QTest::keyClick(again, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(attribute(1)->GetName(), QStringLiteral("renamed_column"));
    // One action for both attempts together: the refused one left nothing in the undo list.
    EXPECT_EQ(undo()->Count(), actions + 1);

    // Another table's name, in any letter case, is refused as well.
    const QString text = modelText();
    editor = altClick(product);
    ASSERT_NE(editor, nullptr);
    retype(editor, QStringLiteral("Customer"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Messages add up over the test: one for the column name refused earlier and one for this
    // table name.
    EXPECT_EQ(services.messages.size(), 2);
    again = TFormInplaceEdit::ActiveEditor(view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("Customer"));
    // Escape is the way out with a refused name; leaving by focus or Return would try it again and
    // reopen the editor.
    QTest::keyClick(again, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(modelText(), text);
    EXPECT_EQ(undo()->Count(), actions + 1);
}

TEST_F(InplaceEdit, ArrowKeysWriteAndWalkTheRows)
{
    // Down from the table's name goes to the first column.
    TFormInplaceEdit* editor = altClick(product);
    ASSERT_NE(editor, nullptr);
    // Nothing was typed, so Down moves on with the table's name unchanged.
    QTest::keyClick(editor, Qt::Key_Down);
    QApplication::processEvents();
    editor = TFormInplaceEdit::ActiveEditor(view);
    ASSERT_NE(editor, nullptr);
    // A row's text has the column name from index 11 on, so mid(11) cuts off the first 11
    // characters. The rows come from the control rather than from product->Attributes, because the
    // arrow keys follow what the table shows.
    TBRNNamedObject* first = product->FindAttributeByName(control->AttributeRows.first().mid(11));
    EXPECT_EQ(editor->Object(), first);
    // Up from the first column goes back to the table, writing the column first.
    retype(editor, QStringLiteral("first_col"));
    QTest::keyClick(editor, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(first->GetName(), QStringLiteral("first_col"));
    editor = TFormInplaceEdit::ActiveEditor(view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Object(), product);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();

    // Down on the last row writes and opens nothing more.
    TBRNNamedObject* last = product->FindAttributeByName(control->AttributeRows.last().mid(11));
    ASSERT_NE(last, nullptr);
    editor = altClick(last);
    ASSERT_NE(editor, nullptr);
    retype(editor, QStringLiteral("last_col"));
    QTest::keyClick(editor, Qt::Key_Down);
    QApplication::processEvents();
    // The name is written although there is no further row: writing does not depend on finding a
    // next editor.
    EXPECT_EQ(last->GetName(), QStringLiteral("last_col"));
    EXPECT_EQ(TFormInplaceEdit::ActiveEditor(view), nullptr);
}

TEST_F(InplaceEdit, AColumnThatWentWhileTheEditorWasOpenIsNotWritten)
{
    TFormInplaceEdit* editor = altClick(attribute(1));
    ASSERT_NE(editor, nullptr);
    retype(editor, QStringLiteral("typed_name"));
    // The column goes behind the editor's back (as an undo rebuilding the table would).
    const int columns = product->AttributeCount();
    // The list changes directly and the editor is not told, so it has to find out for itself on
    // leaving that its column is gone.
    product->Attributes.Delete(attribute(1));
    view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(TFormInplaceEdit::ActiveEditor(view), nullptr);
    EXPECT_EQ(product->AttributeCount(), columns - 1);
    // If there was a column after the deleted one, it now has index 1; the typed name must not
    // land on it either.
    EXPECT_EQ(product->FindAttributeByName(QStringLiteral("typed_name")), nullptr);
    // Dropping the text is silent: a missing column is not reported like a refused name.
    EXPECT_EQ(services.messages, QStringList());
}

} // namespace
