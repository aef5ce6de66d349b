// The message box, its one-line helpers, the input dialog, the output-file
// questions and the opening of links.
#include "UiTestSupport.h"

#include "foundation/gfx/BRNTextDrawer.h"
#include "ui/DialogRunner.h"
#include "ui/frmDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Answers every box by pressing the button with the given caption (or the
// default with Return) and records the boxes it saw.
struct BoxAnswers {
    // Taken from the front, one per box. Once the list is used up, further boxes are answered with
    // Return as well.
    QStringList pressed;  // captions to press in turn; "" presses Return
    // One entry per box, in the order shown, so its size also tells how many questions were asked.
    QStringList texts;
    // Declared after the two lists, so they exist before the lambda can run and outlive it. The
    // lambda holds this object's address, so the object must stay where it was built.
    TScopedDialogRunner runner{[this](QDialog& d) -> int {
        // The cast to a reference throws if another kind of dialog comes up, so a wrong dialog
        // cannot pass as a message box.
        auto& box = dynamic_cast<TFormDialog&>(d);
        texts << box.pText->Caption();
        const QString caption = pressed.isEmpty() ? QString() : pressed.takeFirst();
        if (caption.isEmpty()) {
            QTest::keyClick(&box, Qt::Key_Return);
        } else {
            // Captions are compared with their "&" mark. If no button matches, nothing is pressed
            // and the box's unchanged result is returned.
            for (QPushButton* b : box.Buttons)
                if (b->text() == caption)
                    QTest::mouseClick(b, Qt::LeftButton);
        }
        return box.result();
    }};
};

// Describes each button as caption, "=" and modal result, with a star on the default one, so a
// default button "&Yes" with result 6 reads "&Yes=6*".
QStringList captions(const TFormDialog& box)
{
    QStringList out;
    for (QPushButton* b : box.Buttons)
        out << b->text() + QLatin1Char('=') + QString::number(b->property("modalResult").toInt()) +
                   (b->isDefault() ? QStringLiteral("*") : QString());
    return out;
}

} // namespace

TEST(MessageBox, ButtonsFromKindsAndCaptions)
{
    uitest::FormsEnvironment env;
    struct Case {
        QString kinds, captions;
        QStringList expected;
    };
    // Captions belong to kinds by position, and a leading "+" marks the default button without
    // being shown. In the second row the unknown kind is dropped together with its caption
    // "Skipped", so "&No" still goes to mbNo.
    const Case cases[] = {
        {"mbYes,mbNo", "+&Yes,&No", {"&Yes=6*", "&No=7"}},
        {"mbYes,mbBogus,mbNo", "&Yes,Skipped,&No", {"&Yes=6", "&No=7"}},
        {"mbOK,mbCancel,mbAbort,mbRetry,mbIgnore", "a,b,c,d,e", {"a=1", "b=2", "c=3", "d=4", "e=5"}},
        {"mbAll,mbNoToAll,mbYesToAll", "x,y,+z", {"x=8", "y=9", "z=10*"}},
        // a kind without a caption takes its own instead of failing
        {"mbYes,mbNo,mbCancel", "+&Yes", {"&Yes=6*", "&No=7", "&Cancel=2"}},
        // a box always has a button that closes it
        {"", "", {"&OK=1*"}},
        {"mbBogus", "x", {"&OK=1*"}},
        {"mbHelp", "&Help", {"&Help=0", "&OK=1"}},
        {"mbyes", "+&Yes", {"&OK=1*"}},  // names match exactly
    };
    for (const Case& c : cases) {
        // The box is not shown here: its buttons, results and default have to be complete once the
        // constructor returns.
        TFormDialog box(nullptr, 2, QStringLiteral("text"), c.captions, c.kinds);
        EXPECT_EQ(captions(box), c.expected) << c.kinds.toStdString();
    }
}

TEST(MessageBox, SizesFollowCaptionsAndText)
{
    uitest::FormsEnvironment env;
    TFormDialog one(nullptr, 1, QStringLiteral("One line."), QStringLiteral("+&OK"), QStringLiteral("mbOK"));
    one.show();
    QApplication::processEvents();
    uitest::Shot(one, QStringLiteral("messagebox-info"));
    EXPECT_EQ(one.width(), 520);
    EXPECT_EQ(one.height(), 125);  // the icon's minimum 65 + 60
    ASSERT_EQ(one.Buttons.size(), 1);
    // The button panel leaves one pixel free on each side of the 520-pixel box.
    EXPECT_EQ(one.pButtons->width(), 518);
    // The 443 is the panel's width of 518 less the button's 75. Half of it is 221.5, which rounds
    // to the even 222.
    EXPECT_EQ(one.Buttons[0]->geometry(), QRect(222, 10, 75, 25));  // round(443 / 2), half to even

    const QString wide = QStringLiteral("A much wider caption");
    TFormDialog two(nullptr, 2, QStringLiteral("Q"), QStringLiteral("&Yes,") + wide, QStringLiteral("mbYes,mbNo"));
    two.show();
    QApplication::processEvents();
    // Measured with the box's own font, so the expected width holds whatever font the machine
    // supplies.
    const int captionWidth = QFontMetrics(two.font()).horizontalAdvance(wide);
    ASSERT_GT(captionWidth, 50);
    EXPECT_EQ(two.Buttons[1]->width(), captionWidth + 20);
    EXPECT_EQ(two.Buttons[0]->width(), 75);
    // The second button starts 5 pixels after the end of the first, which keeps the minimum width
    // of 75 although its neighbour is wider.
    EXPECT_EQ(two.Buttons[1]->x(), two.Buttons[0]->x() + 75 + 5);

    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("Several words to wrap ");
    // The "#13#10" is six literal characters in the text, not a line break yet; the box turns it
    // into one.
    TFormDialog tall(nullptr, 3, longText + QStringLiteral("#13#10last"), QStringLiteral("+&OK"), QStringLiteral("mbOK"));
    tall.show();
    QApplication::processEvents();
    uitest::Shot(tall, QStringLiteral("messagebox-error-long"));
    EXPECT_EQ(tall.width(), 520);
    // The width stays fixed and only the height follows the text. The same 60 pixels are added as
    // in the one-line box, where the icon's 65 was the larger part and gave 125.
    EXPECT_EQ(tall.height(), tall.pText->GetNeededHeight() + 60);
    EXPECT_GT(tall.height(), 125);
    EXPECT_EQ(tall.Buttons[0]->y(), 10);
    // QRect::bottom() is the last row inside the rectangle. The box's last row is height - 1, so a
    // value of height - 2 leaves one row free below the panel.
    EXPECT_EQ(tall.pButtons->geometry().bottom(), tall.height() - 2);

    // "#13#10" breaks the line: one line more than the same words on one line.
    TFormDialog broken(nullptr, 1, QStringLiteral("first#13#10second"), QStringLiteral("+&OK"), QStringLiteral("mbOK"));
    TFormDialog joined(nullptr, 1, QStringLiteral("first second"), QStringLiteral("+&OK"), QStringLiteral("mbOK"));
    // Neither box is shown, so the fitting is called by hand before the two heights are compared.
    broken.FitToText();
    joined.FitToText();
    EXPECT_EQ(broken.pText->Caption(), QStringLiteral("first\nsecond"));
    EXPECT_GT(broken.pText->GetNeededHeight(), joined.pText->GetNeededHeight());
}

TEST(MessageBox, OnlyItsButtonsEndIt)
{
    uitest::FormsEnvironment env;
    int seen = 0;
    TScopedDialogRunner runner([&](QDialog& d) -> int {
        ++seen;
        // Escape and close() would both end an ordinary QDialog. Here the box has to stay visible
        // after them, and only the Return below may end it.
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Return);  // the default button
        return d.result();
    });
    // The "+" makes No the default, so Return gives mrNo. This differs from the result 0 that a
    // rejected QDialog gives, so a box ended by Escape would be noticed.
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("mbYes,mbNo"), QStringLiteral("&Yes,+&No"), QStringLiteral("?"), 2), mrNo);
    EXPECT_EQ(seen, 1);
}

TEST(MessageBox, HelpersGiveTheirResults)
{
    uitest::FormsEnvironment env;
    RegisterUIServices();
    {
        // The block ends the runner's life before the last two questions, which have to be
        // answered without one.
        BoxAnswers answers;
        // One answer for each of the six calls below, in order. The last two are empty and press
        // Return on boxes whose expected answer is OK.
        answers.pressed = {QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("&Cancel"),
                           QStringLiteral("&No"), QString(), QString()};
        EXPECT_FALSE(AskYesNo(QStringLiteral("Delete?")));
        EXPECT_TRUE(AskYesNo(QStringLiteral("Delete?")));
        EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save?")), mrCancel);
        EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save?")), mrNo);
        EXPECT_EQ(ShowErrorMessage(QStringLiteral("Server said: a < b & c")), mrOK);
        EXPECT_EQ(ShowInfoMessage(QStringLiteral("Done.")), mrOK);
        // Index 4 is the fifth box, the error message. The helper escapes its text, since the box
        // would otherwise read "<" and "&" as markup.
        EXPECT_EQ(answers.texts[4], QStringLiteral("Server said: a &lt; b &amp; c"));
    }
    // Without a person (offscreen, no runner) a box takes its default answer.
    EXPECT_TRUE(AskYesNo(QStringLiteral("Go on?")));
    // Yes is the default of the three-button question too, so unattended code goes on as if the
    // user had agreed.
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save?")), mrYes);
    UnregisterUIServices();
}

TEST(MessageBox, OutsideTextIsShownAsItIsAndDrawsNoLink)
{
    uitest::FormsEnvironment env;
    // Mixes a link tag, quotes, a bare "&" and text that already looks escaped. The "&lt;" must
    // have its own "&" escaped, or unescaping would turn it into "<" and the round trip below
    // would fail.
    const QString hostile = QStringLiteral("ERROR: relation \"<A HREF=\"file:///bin/sh\">x</A>\" & &lt; y");
    TFormDialog box(nullptr, 3, EscapeMarkupText(hostile), QStringLiteral("+&OK"), QStringLiteral("mbOK"));
    box.show();
    QApplication::processEvents();
    uitest::Shot(box, QStringLiteral("messagebox-escaped"));
    // Paints the text before HotSpots is read, so the empty list describes drawn text and not a
    // panel that has yet to be painted.
    box.pText->grab();
    EXPECT_TRUE(box.pText->HotSpots.isEmpty());
    EXPECT_EQ(UnescapeMarkupText(EscapeMarkupText(hostile)), hostile);
}

TEST(MessageBox, OutputFileQuestions)
{
    uitest::FormsEnvironment env;
    testsupport::TempDir dir;
    const QString existing = dir.file(QStringLiteral("out.sql"));
    testsupport::writeBytes(existing, "old script");
    RegisterUIServices();
    {
        BoxAnswers answers;
        // In order: overwrite, do not overwrite, do not create the folder, create the folder.
        answers.pressed = {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&No"), QStringLiteral("&Yes")};
        EXPECT_TRUE(PrepareOutputFile(existing));
        // The old file stays until the new one replaces it.
        EXPECT_EQ(testsupport::readBytes(existing), QByteArray("old script"));
        EXPECT_FALSE(PrepareOutputFile(existing));
        const QString inNewFolder = dir.file(QStringLiteral("new/deeper/out.sql"));
        EXPECT_FALSE(PrepareOutputFile(inNewFolder));
        // After a refusal not even the upper of the two missing folders may exist.
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("new"))));
        // Both missing levels are created after a single question, which the count of four below
        // confirms.
        EXPECT_TRUE(PrepareOutputFile(inNewFolder));
        EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("new/deeper"))).isDir());
        EXPECT_EQ(answers.texts.size(), 4);
        EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("File \"")));
        EXPECT_TRUE(answers.texts[2].startsWith(QStringLiteral("Directory \"")));
        // A blank file name is refused without a question. An absent file has nothing to overwrite
        // and an empty folder name has nothing to create, so those two count as agreed.
        EXPECT_FALSE(PrepareOutputFile(QStringLiteral("   ")));
        EXPECT_TRUE(ConfirmOverwriteFile(dir.file(QStringLiteral("absent.sql"))));
        EXPECT_TRUE(ConfirmCreateDirectory(QString()));
        EXPECT_EQ(answers.texts.size(), 4);  // no question for these
    }
    UnregisterUIServices();
}

TEST(MessageBox, InputDialogAnswers)
{
    uitest::FormsEnvironment env;
    struct Case {
        bool ok;
        QString typed;
        QString expected;
    };
    // Pressing OK with the field untouched returns the default, typed text replaces it, and Cancel
    // returns an empty string and not the default.
    const Case cases[] = {{true, QString(), QStringLiteral("Default")},
                          {true, QStringLiteral("typed"), QStringLiteral("typed")},
                          {false, QString(), QString()}};
    for (const Case& c : cases) {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            // This cast checks nothing, so the runner may be active only while the input dialog is
            // the one that opens.
            auto& dialog = static_cast<TFormInputDialog&>(d);
            // The dialog adds the colon to the question it was given.
            EXPECT_EQ(dialog.lQuestion->text(), QStringLiteral("New name?:"));
            // The call passes a list of choices, so the editable combo box takes the answer and
            // the plain edit field is hidden.
            EXPECT_TRUE(dialog.eAnswer->isHidden());
            EXPECT_EQ(dialog.cbAnswer->geometry().topLeft(), QPoint(16, 64));
            EXPECT_EQ(dialog.cbAnswer->count(), 2);
            EXPECT_EQ(dialog.size(), QSize(433, 147));
            uitest::Shot(dialog, QStringLiteral("input-dialog"));
            if (!c.typed.isEmpty())
                dialog.cbAnswer->setEditText(c.typed);
            QTest::mouseClick(c.ok ? dialog.bOK : dialog.bCancel, Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(InputDialog(QStringLiteral("Rename the entity."), QStringLiteral("New name?"), QStringLiteral("Default"),
                              {QStringLiteral("A"), QStringLiteral("B")}),
                  c.expected);
    }
}

TEST(MessageBox, OnlySafeLinksOpen)
{
    testsupport::TempDir dir;
    const QString doc = dir.file(QStringLiteral("report.html"));
    testsupport::writeBytes(doc, "<html/>");
    const QString script = dir.file(QStringLiteral("run.sh"));
    testsupport::writeBytes(script, "#!/bin/sh\n");
    // The script has both a ".sh" ending and execute permission, so its refusal does not show
    // which of the two decided it.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner | QFile::ExeUser);
    struct Case {
        QString target;
        bool safe;
    };
    // Local files are judged by what is on the disk, whether given as a path or as a file URL, so
    // they have to exist here. A folder, a missing file, a web address without a host and the
    // other schemes listed are refused.
    const Case cases[] = {
        {QStringLiteral("https://example.org/help"), true},
        {QStringLiteral("http://example.org"), true},
        {QStringLiteral("mailto:someone@example.org"), true},
        {doc, true},
        {QUrl::fromLocalFile(doc).toString(), true},
        {script, false},
        {QUrl::fromLocalFile(script).toString(), false},
        {dir.path(), false},
        {dir.file(QStringLiteral("missing.html")), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("OBJECT:{1234}"), false},
        {QStringLiteral("ftp://example.org/x"), false},
        {QStringLiteral("https://"), false},
        {QString(), false},
    };
    QStringList opened;
    // Takes the place of the real opener, so no browser or program starts. It reports success each
    // time, so a false from OpenLinkSafely comes from the check before it.
    SetLinkOpener([&](const QString& t) {
        opened << t;
        return true;
    });
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeLinkTarget(c.target), c.safe) << c.target.toStdString();
        EXPECT_EQ(OpenLinkSafely(c.target), c.safe) << c.target.toStdString();
    }
    // The name is looked up in the folder given first. An opened document gives 33, a refused
    // program 5 and a missing file 2, so a caller can tell a refusal from a file that is not
    // there.
    EXPECT_EQ(OpenWithShell(dir.path(), QStringLiteral("report.html")), 33);
    EXPECT_EQ(OpenWithShell(dir.path(), QStringLiteral("run.sh")), 5);
    EXPECT_EQ(OpenWithShell(dir.path(), QStringLiteral("gone.html")), 2);
    // The opener refers to the local list "opened", so it has to be removed before the test
    // returns.
    SetLinkOpener(nullptr);
    // Covers both ways in: the script was offered to OpenLinkSafely as a path and a URL, and to
    // OpenWithShell by name.
    EXPECT_FALSE(opened.contains(script));
}
