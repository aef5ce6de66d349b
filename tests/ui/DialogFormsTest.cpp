// Base dialog forms: button arrangement, placement on the monitors, the stored
// position, and the OK path that keeps the dialog open when applying fails.
#include "UiTestSupport.h"

#include "foundation/BRNException.h"
#include "ui/DialogRunner.h"
#include "ui/frmDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// The extremes start at 0, so the box always includes the origin. Right and bottom are left plus
// width and top plus height, one past the last pixel, and the two-point QRect keeps them as its
// own right() and bottom(). A single 1920 x 1080 screen at the origin gives right() 1920, where
// the screen's own geometry gives 1919.
QRect screensBox()
{
    QRect box(0, 0, 0, 0);
    int minLeft = 0, minTop = 0, maxRight = 0, maxBottom = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        minLeft = std::min(minLeft, s->geometry().left());
        minTop = std::min(minTop, s->geometry().top());
        maxRight = std::max(maxRight, s->geometry().left() + s->geometry().width());
        maxBottom = std::max(maxBottom, s->geometry().top() + s->geometry().height());
    }
    return QRect(QPoint(minLeft, minTop), QPoint(maxRight, maxBottom));
}

// Centres over the main window's frame but with the dialog's size without its frame. A main window
// at left 100 and 1000 wide puts a 400 wide dialog at 100 + 600 / 2 = 400. A dialog larger than
// the main window gets a negative offset and sticks out on both sides.
QPoint centredOn(const QWidget& main, const QWidget& dialog)
{
    const QRect m = main.frameGeometry();
    return QPoint(m.left() + (m.width() - dialog.width()) / 2, m.top() + (m.height() - dialog.height()) / 2);
}

} // namespace

// The expected positions count from the right edge: a margin of 8, buttons 75 wide, gaps of 5. On
// a panel 400 wide without help, Cancel stands at 317 and OK at 237. With help, Help takes 317 and
// the others move left by 80, to 237 and 157.
TEST(DialogForms, ButtonsStandRightAlignedInOrderOkCancelHelp)
{
    uitest::FormsEnvironment env;
    struct Case {
        QString helpTopic;
        bool extraHidden;
    };
    for (const QString& topic : {QString(), QStringLiteral("Savingaproject")}) {
        TFormSTD form;
        // The topic is set before show(), so the first arrangement already knows whether Help
        // takes part.
        form.HelpTopic = topic;
        auto* extra = new QPushButton(QStringLiteral("More"), form.pButtons);
        extra->setGeometry(10, 0, 90, 25);
        form.show();
        // Pending resize and layout events must run before the panel's width and the button
        // positions are read.
        QApplication::processEvents();
        const int w = form.pButtons->width();
        SCOPED_TRACE(topic.toStdString());
        if (topic.isEmpty()) {
            EXPECT_TRUE(form.bHelp->isHidden());
            EXPECT_EQ(form.bCancel->x(), w - 8 - 75);
            EXPECT_EQ(form.bOK->x(), w - 8 - 75 - 5 - 75);
        } else {
            EXPECT_EQ(form.bHelp->x(), w - 8 - 75);
            EXPECT_EQ(form.bCancel->x(), w - 8 - 2 * 75 - 5);
            EXPECT_EQ(form.bOK->x(), w - 8 - 3 * 75 - 10);
        }
        // In integer division this is 20 - 12 - 2 = 6. The extra button was created at y 0, so the
        // form must have moved it down into the row.
        for (QPushButton* b : {form.bOK, form.bCancel, extra})
            EXPECT_EQ(b->y(), 41 / 2 - 25 / 2 - 2);
        EXPECT_EQ(extra->x(), 10);  // a dialog's own button keeps its left
        // Wider window: the buttons follow the right edge.
        form.resize(form.width() + 100, form.height());
        QApplication::processEvents();
        // Cancel's right edge lies 8 from the border, or 88 with help, as the Help button and its
        // gap take another 75 + 5.
        EXPECT_EQ(form.bCancel->x() + form.bCancel->width(), form.pButtons->width() - 8 - (topic.isEmpty() ? 0 : 80));
        uitest::Shot(form, topic.isEmpty() ? QStringLiteral("formstd-nohelp") : QStringLiteral("formstd-help"));
    }
}

// Corners are taken from the real monitor box, so the test fits whatever screens the machine has.
// The limits count as inside, one pixel beyond them as outside, and a rejected corner sends the
// form to the centre of the main form.
TEST(DialogForms, EnsureOnScreenKeepsOnlyCornersOnTheMonitors)
{
    uitest::FormsEnvironment env;
    const QRect box = screensBox();
    struct Case {
        QPoint corner;
        bool stays;
    };
    const Case cases[] = {
        {{0, 0}, false},                          // (0, 0) is never kept
        {{40, 30}, true},
        {{box.right(), box.bottom()}, true},  // exactly MaxRight, MaxBottom
        {{box.right() + 1, 30}, false},
        {{40, box.bottom() + 1}, false},
        {{box.left() - 1, 30}, false},
        {{40, box.top() - 1}, false},
    };
    for (const Case& c : cases) {
        TFormSimple form;
        // The form is never shown, so its corner is changed only by this call and by
        // EnsureOnScreen.
        form.SetLeftTop(c.corner.x(), c.corner.y());
        form.EnsureOnScreen();
        const QPoint expected = c.stays ? c.corner : centredOn(*env.mainForm(), form);
        EXPECT_EQ(QPoint(form.Left(), form.Top()), expected) << c.corner.x() << "," << c.corner.y();
    }
}

// Each block is one life of a form. Nothing calls close(), so the values must be in the store once
// the block's end has destroyed the form, and the reads that follow depend on that. Later blocks
// build on what earlier ones stored under the same object name.
TEST(DialogForms, PositionIsStoredAndRestored)
{
    uitest::FormsEnvironment env;
    {
        TFormSTD form;
        // The object name selects the key in the store, so it is set before show() and again, with
        // the same text, on the form that should find the position.
        form.setObjectName(QStringLiteral("FormEntity"));
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.pos(), centredOn(*env.mainForm(), form));  // never stored: centred
        form.SetLeftTop(123, 77);
        form.resize(530, 410);
    }
    const QString key = env.formsKey(QStringLiteral("FormEntity"));
    EXPECT_EQ(env.store().readInteger(key, QStringLiteral("Left")), 123);
    // 0 stands for a normal window; a maximised one is stored as 2.
    EXPECT_EQ(env.store().readInteger(key, QStringLiteral("WindowState")), 0);
    {
        TFormSTD form;
        form.setObjectName(QStringLiteral("FormEntity"));
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.pos(), QPoint(123, 77));
        EXPECT_EQ(form.size(), QSize(530, 410));
    }
    // A fixed border keeps only the corner.
    {
        TFormSTDDialog form;
        form.setObjectName(QStringLiteral("FormFixed"));
        form.show();
        QApplication::processEvents();
        form.SetLeftTop(60, 70);
    }
    const QString fixedKey = env.formsKey(QStringLiteral("FormFixed"));
    EXPECT_EQ(env.store().readInteger(fixedKey, QStringLiteral("Top")), 70);
    // Only the size is left out for this form: Top was written, Width must not exist.
    EXPECT_FALSE(env.store().valueExists(fixedKey, QStringLiteral("Width")));
    // A form centred by its own setting never reads its position but writes it.
    {
        TFormSTD form;
        form.setObjectName(QStringLiteral("FormEntity"));
        // The store still holds 123, 77 from the first block, so a centred form proves that the
        // stored corner was passed over.
        form.PositionMainFormCenter = true;
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.pos(), centredOn(*env.mainForm(), form));
        form.SetLeftTop(200, 90);
    }
    // 200 has replaced 123, which shows that the position was written although it was not read.
    EXPECT_EQ(env.store().readInteger(key, QStringLiteral("Left")), 200);
    // A damaged value of another type ends the reading without harm.
    env.store().writeString(key, QStringLiteral("Top"), QStringLiteral("x"));
    {
        TFormSTD form;
        form.setObjectName(QStringLiteral("FormEntity"));
        form.show();
        QApplication::processEvents();
        // Only the showing is checked; where the form lands after the broken value is left open.
        EXPECT_TRUE(form.isVisible());
    }
}

// The state is set after show() and the events are processed, so the form is maximised when it is
// destroyed. A second form with the same name must then come up maximised.
TEST(DialogForms, MaximisedStateIsKeptOnlyByTheStandardForm)
{
    uitest::FormsEnvironment env;
    {
        TFormSTD form;
        form.setObjectName(QStringLiteral("FormMax"));
        form.show();
        form.setWindowState(Qt::WindowMaximized);
        QApplication::processEvents();
    }
    EXPECT_EQ(env.store().readInteger(env.formsKey(QStringLiteral("FormMax")), QStringLiteral("WindowState")), 2);
    {
        TFormSTD form;
        form.setObjectName(QStringLiteral("FormMax"));
        form.show();
        QApplication::processEvents();
        // The state is a set of flags, so the one bit is tested and others may be set beside it.
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    }
    {
        TFormSimple form;
        form.setObjectName(QStringLiteral("FormSimpleMax"));
        form.show();
        form.setWindowState(Qt::WindowMaximized);
        QApplication::processEvents();
    }
    // Passes when the form has no key at all as well as when the key exists without a Left value.
    EXPECT_FALSE(env.store().keyExists(env.formsKey(QStringLiteral("FormSimpleMax"))) &&
                 env.store().valueExists(env.formsKey(QStringLiteral("FormSimpleMax")), QStringLiteral("Left")));
}

namespace {
// A dialog that records how it is called. Its input decides whether applying fails, and a flag
// decides whether it may close after OK, so a test can drive both refusals separately.
class NameDialog : public TFormSTD {
public:
    NameDialog()
    {
        // Panel1 is the parent and deletes the edit field with the form.
        edit = new QLineEdit(Panel1);
        edit->setGeometry(10, 10, 200, 22);
    }
    QLineEdit* edit;
    int applied = 0;
    int afterShow = 0;
    bool allowClose = true;
    void ApplyOK() override
    {
        // Counted before the check, so an attempt that throws counts too.
        ++applied;
        if (edit->text().contains(QLatin1Char('<')))
            throw EBRNException(QStringLiteral("The name \"%1\" is not valid & was kept.").arg(edit->text()));
    }
    bool CanCloseOK() override { return allowClose; }
    void AfterShow() override { ++afterShow; }
};
} // namespace

// Three presses of OK on the same dialog: the first fails in ApplyOK, the second is refused by
// CanCloseOK, the third closes it. The typed text must survive the failure.
TEST(DialogForms, FailedApplyKeepsTheDialogOpenWithItsInput)
{
    uitest::FormsEnvironment env;
    // Registered before the dialog runs and removed after it, so that the error box is available
    // throughout and no registration is left for later tests.
    RegisterUIServices();
    NameDialog dialog;
    QStringList errorTexts;
    int okPresses = 0;
    // The runner stands in for the user and is entered twice: first for the NameDialog, then again
    // for the error box, while the first click on OK is still being handled. The call for the box
    // must close it, or that click would not return.
    TScopedDialogRunner runner([&](QDialog& d) -> int {
        // The box is tested for first, because the cast further down is unchecked and takes
        // anything else to be the NameDialog.
        if (auto* box = dynamic_cast<TFormDialog*>(&d)) {
            errorTexts << box->pText->Caption();
            uitest::Shot(*box, QStringLiteral("apply-error-box"));
            QTest::mouseClick(box->Buttons.first(), Qt::LeftButton);
            return box->result();
        }
        auto& nd = static_cast<NameDialog&>(d);
        // AfterShow comes through the event queue, so it is let through before the input starts.
        QApplication::processEvents();  // AfterShow
        nd.edit->setText(QStringLiteral("<A HREF=\"x\">bad</A>"));
        QTest::mouseClick(nd.bOK, Qt::LeftButton);
        ++okPresses;
        EXPECT_TRUE(nd.isVisible());
        EXPECT_EQ(nd.edit->text(), QStringLiteral("<A HREF=\"x\">bad</A>"));
        nd.allowClose = false;
        nd.edit->setText(QStringLiteral("good"));
        QTest::mouseClick(nd.bOK, Qt::LeftButton);
        EXPECT_TRUE(nd.isVisible());  // CanCloseOK false: stays, nothing shown
        nd.allowClose = true;
        QTest::mouseClick(nd.bOK, Qt::LeftButton);
        return nd.result();
    });
    // The second argument is the opposite of the expected result, so a run that merely handed it
    // back would fail.
    EXPECT_EQ(RunModal(dialog, QDialog::Rejected), QDialog::Accepted);
    UnregisterUIServices();
    // Three calls for three presses: ApplyOK also ran on the second one, where CanCloseOK then
    // kept the dialog open. Work done in ApplyOK can therefore happen more than once before the
    // dialog closes.
    EXPECT_EQ(dialog.applied, 3);
    EXPECT_EQ(dialog.afterShow, 1);
    // Stops the test on a wrong count, as the next check reads element 0. One box also means that
    // the refusal by CanCloseOK raised no message.
    ASSERT_EQ(errorTexts.size(), 1);
    // The message is shown as it is: escaped, so it draws no link.
    EXPECT_EQ(errorTexts[0], QStringLiteral("The name \"&lt;A HREF=\"x\"&gt;bad&lt;/A&gt;\" is not valid &amp; was kept."));
}

TEST(DialogForms, CancelSkipsApply)
{
    uitest::FormsEnvironment env;
    NameDialog dialog;
    TScopedDialogRunner runner([&](QDialog& d) -> int {
        // Escape goes through the dialog's own key handling and not through the Cancel button.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(RunModal(dialog, QDialog::Accepted), QDialog::Rejected);
    // The counter rises on entry to ApplyOK, so 0 means that it was not even attempted.
    EXPECT_EQ(dialog.applied, 0);
}

TEST(DialogForms, MemoDialogReturnsTheEditedTextOnlyOnOk)
{
    uitest::FormsEnvironment env;
    // Both passes type the same new text and differ only in the button pressed, so a different
    // result can come only from that.
    for (bool ok : {true, false}) {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& memo = static_cast<TFormMemoDialog&>(d);
            memo.memText->setPlainText(QStringLiteral("line 1\nline 2"));
            uitest::Shot(memo, QStringLiteral("memo-dialog"));
            QTest::mouseClick(ok ? memo.bOK : memo.bCancel, Qt::LeftButton);
            return memo.result();
        });
        // Starts empty, so finding "old" after Cancel shows that the function fills in the
        // original text itself. A caller can use the result without looking at the return value,
        // which tells only whether OK was pressed.
        QString result;
        EXPECT_EQ(EditTextInMemoDialog(QStringLiteral("old"), result), ok);
        EXPECT_EQ(result, ok ? QStringLiteral("line 1\nline 2") : QStringLiteral("old"));
    }
}
