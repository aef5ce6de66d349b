/*
 * Drives the code editor, the panel that embeds it and the modal text windows through key presses,
 * clicks and direct calls, then checks the text, the colours and the bytes on disk. File choices
 * come from lambdas put into ChooseOpenFile and ChooseSaveFile, so no file dialog opens. Modal
 * forms are answered by a TScopedDialogRunner, which has to exist before the action that opens the
 * form. A FormsEnvironment is created first in each test, ahead of the widgets.
 */
#include "editors/frmExtendedEditor.h"
#include "editors/zCodePanel.h"
#include "editors/zEditor.h"
#include "foundation/FileUtils.h"
#include "ui/DialogRunner.h"

#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

namespace {

// The colour the highlighter gave the character at the position of the memo.
QColor codetest_ColourAt(QPlainTextEdit* memo, int position)
{
    // Format ranges count from the start of their block, so the document position is made relative
    // first. In the text of the first test the second line starts at 19, so position 24 is looked
    // up as 5.
    const QTextBlock block = memo->document()->findBlock(position);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (position - block.position() >= range.start && position - block.position() < range.start + range.length)
            return range.format.foreground().color();
    // An invalid colour means that no range covers the position; callers test for plain text with
    // isValid().
    return QColor();
}

} // namespace

TEST(CodeEditor, ToolBarLayoutAndHighlighting)
{
    uitest::FormsEnvironment env;
    TBRNEditor editor;
    editor.resize(400, 200);
    // The block comment opens on the second line and closes on the third, so the highlighter has
    // to carry its state from one block to the next.
    editor.Memo->setPlainText(QStringLiteral("select name -- who\nfrom T where x = 'a' /* one\nstill */ and y"));
    editor.show();
    QApplication::processEvents();
    const QImage shot = uitest::Shot(editor, QStringLiteral("code-editor"));
    EXPECT_EQ(editor.ToolBar->height(), 29);
    // Buttons are 26 wide and touch within a group, with 4 pixels between groups: 30 + 26 = 56,
    // and the next group starts at 60. That gives groups of two, three, two and two.
    const int lefts[] = {4, 30, 60, 86, 112, 142, 168, 198, 224};
    ASSERT_EQ(editor.Buttons.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(editor.Buttons[i]->geometry(), QRect(lefts[i], 4, 26, 24)) << i;
        EXPECT_FALSE(editor.Buttons[i]->icon().isNull()) << i;
    }
    EXPECT_EQ(editor.Button("EDITORSAVE")->toolTip(), QStringLiteral("Save to file"));

    QPlainTextEdit* memo = editor.Memo;
    const QString text = memo->toPlainText();
    const QColor keyword = codetest_ColourAt(memo, 0);
    EXPECT_EQ(keyword, QColor(0, 0, 160));
    EXPECT_EQ(codetest_ColourAt(memo, text.indexOf("who")), QColor(0, 128, 0));
    EXPECT_EQ(codetest_ColourAt(memo, text.indexOf("'a'")), QColor(160, 0, 0));
    EXPECT_EQ(codetest_ColourAt(memo, text.indexOf("still")), QColor(0, 128, 0)) << "comment across lines";
    // The offset of 4 steps over "and " to the y, which is neither keyword nor comment.
    EXPECT_FALSE(codetest_ColourAt(memo, text.indexOf("and y") + 4).isValid()) << "plain text after the comment";

    // Only a styler with "SQL Standard Default" takes keywords.
    editor.SetKeywords({QStringLiteral("name")});
    // The new list replaces the old one: "name" gains the keyword colour and "select" at position
    // 0 loses it.
    EXPECT_EQ(codetest_ColourAt(memo, text.indexOf("name")), QColor(0, 0, 160));
    EXPECT_FALSE(codetest_ColourAt(memo, 0).isValid());
    // The style is found although the case differs. Once it is renamed, SetKeywords has no style
    // to fill, so "from" is dropped and the list stays at "name".
    editor.FindStyle(QStringLiteral("sql standard default"))->Name = QStringLiteral("Other");
    editor.SetKeywords({QStringLiteral("from")});
    EXPECT_EQ(editor.FindStyle(QStringLiteral("Other"))->Keywords, QStringList({QStringLiteral("name")}));
}

TEST(CodeEditor, OpenReplacesTheTextAndSaveWritesAtomically)
{
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    TBRNEditor editor;
    editor.Memo->setPlainText(QStringLiteral("old text"));
    const QString source = dir.file(QStringLiteral("in.sql"));
    testsupport::writeBytes(source, "line 1\r\nline 2\r\n");

    // An empty path is how the callback reports a cancelled choice.
    editor.ChooseOpenFile = [] { return QString(); };
    editor.OpenFile();
    EXPECT_EQ(editor.Memo->toPlainText(), QStringLiteral("old text")) << "a cancelled open changes nothing";
    editor.ChooseOpenFile = [&source] { return source; };
    editor.OpenFile();
    // The line break that ends the file does not become an empty third line in the memo.
    EXPECT_EQ(editor.Memo->toPlainText(), QStringLiteral("line 1\nline 2"));

    // Saving replaces the file's whole text (written beside it, then moved in place).
    const QString target = dir.file(QStringLiteral("out.sql"));
    // The old content is longer than the new one, so writing over it without truncating would
    // leave a visible tail.
    testsupport::writeBytes(target, "a much longer text that was there before");
    editor.ChooseSaveFile = [&target] { return target; };
    editor.Memo->setPlainText(QStringLiteral("a\nb"));
    editor.SaveFile();
    // Line feeds become CR LF and the last line gets an ending too: the 3 characters of "a\nb" are
    // stored as 6 bytes.
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("a\r\nb\r\n"));
    // The two files are in.sql and out.sql.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

TEST(CodeEditor, SavesUtf8AndStillOpensOlderSingleByteFiles)
{
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    TBRNEditor editor;
    const QString target = dir.file(QStringLiteral("utf8.sql"));
    editor.ChooseSaveFile = [&target] { return target; };
    editor.Memo->setPlainText(QStringLiteral("CREATE TABLE \"catégorie\" (i int);"));
    editor.SaveFile();
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("CREATE TABLE \"cat\xC3\xA9gorie\" (i int);\r\n"));
    // The same text as a single-byte file, as UTF-8 and as UTF-8 with a byte order mark. A lone E9
    // before "g" is not valid UTF-8, which tells the first from the second; the mark must not show
    // up in the memo.
    for (const QByteArray& bytes : {QByteArray("SELECT 'cat\xE9gorie';\r\n"), QByteArray("SELECT 'cat\xC3\xA9gorie';\r\n"),
                                    QByteArray("\xEF\xBB\xBFSELECT 'cat\xC3\xA9gorie';\r\n")}) {
        const QString source = dir.file(QStringLiteral("in.sql"));
        testsupport::writeBytes(source, bytes);
        editor.ChooseOpenFile = [&source] { return source; };
        editor.OpenFile();
        EXPECT_EQ(editor.Memo->toPlainText(), QStringLiteral("SELECT 'catégorie';")) << bytes.toStdString();
    }
}

TEST(CodeEditor, FindAgainAndReplace)
{
    uitest::FormsEnvironment env;
    TBRNEditor editor;
    editor.Memo->setPlainText(QStringLiteral("Order orders ORDER"));
    // F3 before any search looks for the empty text and finds nothing.
    QTest::keyClick(editor.Memo, Qt::Key_F3);
    EXPECT_FALSE(editor.Memo->textCursor().hasSelection());
    editor.Search.Text = QStringLiteral("order");
    editor.Search.WholeWords = true;
    // The search ignores case and goes on from the current selection: the first hit is at 0, the
    // second skips "orders" at 6 because of WholeWords and lands at 13.
    QTest::keyClick(editor.Memo, Qt::Key_F3);
    EXPECT_EQ(editor.Memo->textCursor().selectedText(), QStringLiteral("Order"));
    QTest::keyClick(editor.Memo, Qt::Key_F3);
    EXPECT_EQ(editor.Memo->textCursor().selectedText(), QStringLiteral("ORDER"));

    TScopedDialogRunner runner([](QDialog& d) -> int {
        d.findChild<QLineEdit*>(QStringLiteral("eText"))->setText(QStringLiteral("order"));
        d.findChild<QLineEdit*>(QStringLiteral("eReplace"))->setText(QStringLiteral("item"));
        d.accept();
        return d.result();
    });
    QTest::keyClick(editor.Memo, Qt::Key_H, Qt::ControlModifier);
    // The dialog leaves the whole-words choice as it was set above, so "orders" survives. The
    // first word changes although the selection was on the last one, so the replacement covers the
    // whole text.
    EXPECT_EQ(editor.Memo->toPlainText(), QStringLiteral("item orders item"));
    editor.Memo->undo();
    EXPECT_EQ(editor.Memo->toPlainText(), QStringLiteral("Order orders ORDER")) << "one undo step";
}

TEST(CodeEditor, CodePanelTakesTheExtendedEditorsTextOnlyOnOk)
{
    uitest::FormsEnvironment env;
    TCodePanel panel;
    panel.resize(420, 220);
    panel.SetText(QStringLiteral("select 1"));
    panel.Caption = QStringLiteral("View code");
    panel.show();
    QApplication::processEvents();
    uitest::Shot(panel, QStringLiteral("code-panel"));
    EXPECT_FALSE(panel.Editor->ToolBar->isVisible());
    EXPECT_EQ(panel.pBottom->height(), 30);
    EXPECT_EQ(panel.bCodeEditor->geometry().topLeft(), QPoint(0, 2));
    EXPECT_EQ(panel.bCodeEditor->width(), 140);
    EXPECT_FALSE(panel.bCodeEditor2->isVisible());

    // Cancel goes first: it must leave "select 1" in the panel, which the second round expects to
    // find when the form opens.
    for (bool ok : {false, true}) {
        TScopedDialogRunner runner([ok](QDialog& d) -> int {
            auto& form = static_cast<TFormExtendedEditor&>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("View code"));
            EXPECT_EQ(form.Editor->Memo->toPlainText(), QStringLiteral("select 1"));
            form.Editor->Memo->setPlainText(QStringLiteral("select 2"));
            if (ok)
                uitest::Shot(form, QStringLiteral("extended-editor"));
            QTest::mouseClick(ok ? form.bOK : form.bCancel, Qt::LeftButton);
            return form.result();
        });
        // The click returns after the modal form has been answered, so the panel's text can be
        // checked right away.
        QTest::mouseClick(panel.bCodeEditor, Qt::LeftButton);
        EXPECT_EQ(panel.GetText(), ok ? QStringLiteral("select 2") : QStringLiteral("select 1"));
        if (!ok)
            continue;
    }
    panel.SetText(QStringLiteral("select 1"));
}

TEST(CodeEditor, TextWindows)
{
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    QStringList captions;
    TScopedDialogRunner runner([&captions](QDialog& d) -> int {
        auto& form = static_cast<TFormExtendedEditor&>(d);
        // Caption and text are noted before the memo is overwritten; otherwise each entry would
        // read "edited".
        captions << form.windowTitle() + "|" + form.Editor->Memo->toPlainText();
        form.Editor->Memo->setPlainText(QStringLiteral("edited"));
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        return form.result();
    });
    EXPECT_EQ(EditText(QStringLiteral("abc")), QStringLiteral("edited"));
    const QString file = dir.file(QStringLiteral("log.txt"));
    testsupport::writeBytes(file, "one\r\ntwo\r\n");
    // The runner types "edited" and presses OK in these windows too, so the unchanged bytes show
    // that OK does not save here.
    ViewFileText(file);
    ViewTextFile(file);
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("one\r\ntwo\r\n")) << "viewing writes nothing back";
    // The final line break is kept in these windows, unlike in the editor's OpenFile, which drops
    // it.
    EXPECT_EQ(captions, QStringList({"Text editor|abc", "File : " + file + "|one\ntwo\n", "Text editor|one\ntwo\n"}));
    EXPECT_THROW(ViewFileText(dir.file(QStringLiteral("missing.txt"))), EFileError);
}
