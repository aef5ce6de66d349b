/*
 * Puts up the program's message box and the questions, input prompt and file dialogs around it.
 * The one-line message functions escape their text and go through ShowMessageDialog, which builds
 * a TFormDialog from comma-separated button kinds and captions, runs it modally and returns a
 * TModalResult. Each button carries its result in a "modalResult" property, which the click, the
 * closing check and DefaultResult all rely on. The box gets its final size when it is shown,
 * because the height follows from the wrapped text. The output-file checks build on each other:
 * PrepareOutputFile asks about overwriting, then about the folder.
 */
#include "ui/frmDialog.h"

#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include "foundation/gfx/BRNTextDrawer.h"
#include "foundation/zTarvikGlobals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// One row per button kind. A Result of mrNone marks a button that does not end the box, as with
// "mbHelp".
struct TButtonKind {
    const char* Name;
    int Result;
    const char* Caption;
};

// In table order; the names are matched exactly.
constexpr TButtonKind kButtonKinds[] = {
    {"mbYes", mrYes, "&Yes"},         {"mbNo", mrNo, "&No"},
    {"mbOK", mrOK, "&OK"},            {"mbCancel", mrCancel, "&Cancel"},
    {"mbAbort", mrAbort, "&Abort"},   {"mbRetry", mrRetry, "&Retry"},
    {"mbIgnore", mrIgnore, "&Ignore"}, {"mbAll", mrAll, "&All"},
    {"mbNoToAll", mrNoToAll, "N&o to All"}, {"mbYesToAll", mrYesToAll, "Yes to &All"},
    {"mbHelp", mrNone, "&Help"},
};

// Case and blanks count: in "mbYes, mbNo" the second name starts with a blank and is not found.
// The returned pointer refers to the static table, so it stays valid.
const TButtonKind* findKind(const QString& name)
{
    for (const TButtonKind& k : kButtonKinds)
        if (name == QLatin1String(k.Name))
            return &k;
    return nullptr;
}

// The width is fixed because the text wraps to it; only the height adapts. The button row holds 25
// pixel high buttons placed 10 pixels below its top.
constexpr int kBoxWidth = 520;
constexpr int kButtonsHeight = 50;
} // namespace

// --- TFormDialog ------------------------------------------------------------

int TFormDialog::KindResult(const QString& kind)
{
    // -1 keeps an unknown name apart from "mbHelp", whose own result is mrNone, that is 0.
    const TButtonKind* k = findKind(kind);
    return k ? k->Result : -1;
}

QString TFormDialog::KindCaption(const QString& kind)
{
    const TButtonKind* k = findKind(kind);
    return k ? QString::fromLatin1(k->Caption) : QString();
}

QPixmap MessageIcon(int iconKind)
{
    QPixmap pixmap(45, 45);
    pixmap.fill(Qt::transparent);
    // A kind outside 0 to 3 gives an empty transparent picture of the full size, so the layout
    // beside it does not change.
    if (iconKind < 0 || iconKind > 3)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const bool error = iconKind == 3;
    p.setPen(Qt::NoPen);
    p.setBrush(error ? QColor(203, 46, 46) : QColor(46, 112, 203));
    // The circle runs from 2.5 to 42.5, so its centre is 22.5, the middle of the 45 pixel picture.
    // The cross below, drawn from 15 to 30, has the same centre.
    p.drawEllipse(QRectF(2.5, 2.5, 40, 40));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    if (error) {
        p.drawLine(QPointF(15, 15), QPointF(30, 30));
        p.drawLine(QPointF(30, 15), QPointF(15, 30));
    } else {
        QFont f(QStringLiteral("DejaVu Sans"));
        // Set in pixels, not points, so that the sign keeps its proportion to the circle whatever
        // the screen's resolution.
        f.setPixelSize(28);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 45, 45), Qt::AlignCenter, iconKind == 2 ? QStringLiteral("?") : QStringLiteral("i"));
    }
    return pixmap;
}

// CustomizeWindowHint together with the title hint leaves a title bar without a close button, in
// line with the rule that a button must end the box.
TFormDialog::TFormDialog(QWidget* owner, int iconKind, const QString& text, const QString& buttonCaptions,
                         const QString& buttonKinds)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      m_iconKind(iconKind)
{
    setObjectName(QStringLiteral("FormDialog"));
    // A title bar the window manager knows: the box can be moved, and it
    // hands the keyboard back when it closes.
    setWindowTitle(AppProductName.isEmpty() ? QApplication::applicationDisplayName() : AppProductName);
    // Must come before the QFontMetrics below, which measures the captions in the box's font to
    // size the buttons.
    if (QWidget* main = AppMainForm())
        setFont(main->font());
    QString shown = text;
    shown.replace(QLatin1String("#13#10"), QLatin1String("\n"));

    BRNHotSpotPanel1 = new TBRNHotSpotPanel(this);
    BRNHotSpotPanel1->setObjectName(QStringLiteral("BRNHotSpotPanel1"));
    BRNHotSpotPanel1->SetBorderColor(0);
    pText = new TBRNHotSpotPanel(BRNHotSpotPanel1);
    pText->setObjectName(QStringLiteral("pText"));
    pText->SetBorders(false, false, false, false);
    pText->SetAlignment(taLeftJustify);
    // The left padding of 65 keeps the text clear of the icon: 10 pixels of margin, 45 of picture
    // and 10 of gap.
    pText->SetPaddings(65, 15, 20, 0);
    pText->SetCaption(shown);
    Image = new QLabel(pText);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(10, 10, 45, 45);
    Image->setPixmap(MessageIcon(iconKind));
    pButtons = new TBRNHotSpotPanel(BRNHotSpotPanel1);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->SetBorders(false, false, false, false);

    const QStringList kinds = buttonKinds.split(QLatin1Char(','));
    const QStringList captions = buttonCaptions.split(QLatin1Char(','));
    const QFontMetrics fm(font());
    auto addButton = [&](const TButtonKind& kind, QString caption) {
        auto* b = new QPushButton(pButtons);
        bool isDefault = false;
        // The "+" is a marker, not text, so it is removed before the caption is shown and
        // measured.
        if (caption.startsWith(QLatin1Char('+'))) {
            caption.remove(0, 1);
            isDefault = true;
        }
        b->setText(caption);
        const int w = fm.horizontalAdvance(caption);
        // A caption up to 50 pixels wide gets a 75 pixel button; a wider one gets 20 pixels more
        // than its text, so 80 gives 100.
        b->resize(w > 50 ? w + 20 : 75, 25);
        b->setDefault(isDefault);
        // Push buttons in a dialog are auto-default unless told otherwise. Switched off, Enter on
        // a focused button without the "+" goes to the default button instead of pressing the
        // focused one.
        b->setAutoDefault(isDefault);
        // Stored on the button because DefaultResult and the closing check read it back later; a
        // button added without it would count as mrNone.
        b->setProperty("modalResult", kind.Result);
        const int result = kind.Result;
        if (result != mrNone)
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        Buttons.append(b);
    };
    for (int i = 0; i < kinds.size(); ++i) {
        // An unknown kind is skipped but still uses up its caption, since both lists go by
        // position: "mbYes,x,mbNo" with "A,B,C" gives the buttons A and C.
        const TButtonKind* kind = findKind(kinds[i]);
        if (!kind)
            continue;
        // Splitting an empty string yields one empty entry, not none. Without the isEmpty test the
        // first button would then get a blank caption instead of its kind's own.
        addButton(*kind, i < captions.size() && !buttonCaptions.isEmpty() ? captions[i] : QLatin1String(kind->Caption));
    }
    // Only the buttons end the box: make sure one of them does.
    const bool closable = std::any_of(Buttons.begin(), Buttons.end(),
                                      [](QPushButton* b) { return b->property("modalResult").toInt() != mrNone; });
    // Index 2 is the "mbOK" row, so the table order matters here. The added OK becomes the default
    // when it stands alone; next to a Help button it does not, so a default chosen by the caller
    // is kept.
    if (!closable)
        addButton(kButtonKinds[2], Buttons.isEmpty() ? QStringLiteral("+&OK") : QStringLiteral("&OK"));

    // The height is provisional; FitToText replaces it when the box is shown.
    resize(kBoxWidth, 300);
    layoutPanels();
}

// Buttons that do not end the box are passed over even when they are the default: with
// "+Help,Yes,No" the answer is mrYes. The closing mrOK covers a list without any ending button.
int TFormDialog::DefaultResult() const
{
    for (QPushButton* b : Buttons)
        if (b->isDefault() && b->property("modalResult").toInt() != mrNone)
            return b->property("modalResult").toInt();
    for (QPushButton* b : Buttons)
        if (b->property("modalResult").toInt() != mrNone)
            return b->property("modalResult").toInt();
    return mrOK;
}

// The outer panel fills the box and the inner ones stay 1 pixel inside it, which leaves its border
// visible. The lower bound of 0 keeps the text panel from a negative height when the box is under
// 52 pixels high.
void TFormDialog::layoutPanels()
{
    BRNHotSpotPanel1->setGeometry(rect());
    const int innerW = width() - 2;
    pButtons->setGeometry(1, height() - 1 - kButtonsHeight, innerW, kButtonsHeight);
    pText->setGeometry(1, 1, innerW, std::max(0, height() - 2 - kButtonsHeight));
}

void TFormDialog::FitToText()
{
    // The width has to be in place before the height is asked for, because the line breaks depend
    // on it.
    resize(kBoxWidth, height());
    layoutPanels();
    int h = pText->GetNeededHeight();
    // A short text must not cut off the icon: 10 + 45 + 10 makes at least 65, and so a box of at
    // least 125 pixels.
    h = std::max(h, Image->y() + Image->height() + 10);
    resize(kBoxWidth, h + kButtonsHeight + 10);
    layoutPanels();
    int total = 0, n = 0;
    // isHidden reports a button that was hidden on purpose. isVisible would be false for every
    // button while the box itself is not yet on screen.
    for (QPushButton* b : Buttons)
        if (!b->isHidden()) {
            total += b->width();
            ++n;
        }
    // Gaps of 5 pixels lie between the buttons, not at the ends. Two buttons of 75 make 155; in a
    // row 518 wide the rest is 363, half of it 181.5, so the first starts at 182 and the second at
    // 262.
    total += 5 * std::max(0, n - 1);
    int x = int(std::lrint((pButtons->width() - total) / 2.0));
    for (QPushButton* b : Buttons) {
        if (b->isHidden())
            continue;
        b->move(x, 10);
        x += b->width() + 5;
    }
}

void TFormDialog::showEvent(QShowEvent* event)
{
    // Comes before the centring, which needs the final size.
    FitToText();
    if (QScreen* s = screen()) {
        // The available area leaves out task bars and panels. Adding its left and top puts the box
        // on the right screen when that screen does not start at 0,0.
        const QRect g = s->availableGeometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    QDialog::showEvent(event);
}

void TFormDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject(), ending the box with 0, which no button stands
    // for.
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // only the buttons end the box
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Qt holds back resize events while a widget is hidden, so FitToText does not wait for this
    // one and lays the panels out itself.
    layoutPanels();
}

// Refuses a close request from the window manager. The buttons use done(), which hides the box
// without sending a close event.
void TFormDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

// --- Helpers ----------------------------------------------------------------

int ShowMessageDialog(const QString& buttonKinds, const QString& buttonCaptions, const QString& text, int iconKind)
{
    // The window that had the keyboard gets it back (a shortcut right after
    // the box must reach it).
    const QPointer<QWidget> active = QApplication::activeWindow() ? QApplication::activeWindow() : AppMainForm();
    TFormDialog box(AppMainForm(), iconKind, text, buttonCaptions, buttonKinds);
    const int result = RunModal(box, box.DefaultResult());
    // The window may have been destroyed while the box was open; the QPointer is then null and
    // nothing is activated.
    if (active && active->isVisible())
        active->activateWindow();
    return result;
}

// The escaping matters for file names and system messages, where a tag-like piece would otherwise
// be taken as markup.
int ShowErrorMessageBox(const QString& text)
{
    return ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("+&OK"), EscapeMarkupText(text), 3);
}

int ShowInfoMessageBox(const QString& text)
{
    return ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("+&OK"), EscapeMarkupText(text), 1);
}

bool AskYesNoBox(const QString& text)
{
    return ShowMessageDialog(QStringLiteral("mbYes,mbNo"), QStringLiteral("+&Yes,&No"), EscapeMarkupText(text), 2) ==
           mrYes;
}

// Compare the result with mrYes, mrNo or mrCancel; used as a bool it is true for all three, as
// mrNo is 7.
int AskYesNoCancelBox(const QString& text)
{
    return ShowMessageDialog(QStringLiteral("mbYes,mbNo,mbCancel"), QStringLiteral("+&Yes,&No,&Cancel"),
                             EscapeMarkupText(text), 2);
}

// True means that the user did not refuse, not that the folder exists. mkpath also creates missing
// parent folders.
bool ConfirmCreateDirectory(const QString& folder)
{
    if (folder.isEmpty() || QDir(folder).exists())
        return true;
    if (!::AskYesNo(QStringLiteral("Directory \"%1\" does not exist. Create this directory now?").arg(folder)))
        return false;
    QDir().mkpath(folder);  // a failure shows in the write that follows
    return true;
}

bool ConfirmOverwriteFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    return ::AskYesNo(QStringLiteral("File \"%1\" already exists. Overwrite?").arg(fileName));
}

bool PrepareOutputFile(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        return false;
    if (!ConfirmOverwriteFile(fileName))
        return false;
    // Either separator counts, whichever comes last. The folder keeps its separator, so "/a.txt"
    // gives "/" and not an empty name; a bare "a.txt" gives an empty folder, which passes without
    // a question.
    const int slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    if (!ConfirmCreateDirectory(slash >= 0 ? fileName.left(slash + 1) : QString()))
        return false;
    return true;
}

// --- TFormInputDialog -------------------------------------------------------

TFormInputDialog::TFormInputDialog(QWidget* owner) : TFormSimple(owner)
{
    // The controls in Panel2 have fixed positions and no layout, which is why the form is made
    // non-sizeable at the end.
    setObjectName(QStringLiteral("FormInputDialog"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1->setContentsMargins(0, 0, 0, 0);
    auto* panel2 = new QFrame(Panel1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(panel2);
    lInfo = new QLabel(panel2);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->move(16, 16);
    lQuestion = new QLabel(panel2);
    lQuestion->setObjectName(QStringLiteral("lQuestion"));
    lQuestion->move(16, 48);
    eAnswer = new QLineEdit(panel2);
    eAnswer->setObjectName(QStringLiteral("eAnswer"));
    eAnswer->setGeometry(16, 64, 393, 21);
    cbAnswer = new QComboBox(panel2);
    cbAnswer->setObjectName(QStringLiteral("cbAnswer"));
    cbAnswer->setEditable(true);
    cbAnswer->hide();
    bHelp->hide();
    resize(433, 147);
    SetSizeable(false);
}

void TFormInputDialog::UseComboBox(const QStringList& items)
{
    // The height comes from the combo box's own hint, as the 21 pixels of the edit need not suit
    // it.
    cbAnswer->setGeometry(eAnswer->x(), eAnswer->y(), eAnswer->width(), cbAnswer->sizeHint().height());
    cbAnswer->addItems(items);
    cbAnswer->show();
    eAnswer->hide();
}

void TFormInputDialog::PrepareShow()
{
    CentreOnMainForm(*this);
    // Exactly one of the two answer controls is showing, depending on whether UseComboBox ran.
    // isHidden works here before the form is visible.
    if (!eAnswer->isHidden())
        eAnswer->setFocus();
    else if (!cbAnswer->isHidden())
        cbAnswer->setFocus();
}

QString InputDialog(const QString& info, const QString& question, const QString& defaultValue,
                    const QStringList& items)
{
    TFormInputDialog dialog(AppMainForm());
    dialog.lQuestion->setText(question + QLatin1Char(':'));
    // The labels belong to no layout and would keep their old size, cutting off the new text.
    dialog.lQuestion->adjustSize();
    dialog.lInfo->setText(info);
    dialog.lInfo->adjustSize();
    dialog.UseComboBox(items);
    // Filling an empty combo box makes its first item current, so an empty default has to clear
    // the text explicitly.
    if (!defaultValue.isEmpty())
        dialog.cbAnswer->setEditText(defaultValue);
    else
        dialog.cbAnswer->setEditText(QString());
    // Cancel and an OK with an empty text both come back as "", so a caller cannot tell them
    // apart.
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return QString();
    return dialog.cbAnswer->currentText();
}

// --- Files ------------------------------------------------------------------

namespace {
// "Text files|*.txt|All files|*.*" as Qt's "Text files (*.txt);;All files (*)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts in pairs and drops a last caption without a mask:
    // "Pictures|*.png;*.jpg|Rest" becomes "Pictures (*.png *.jpg)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        masks.replace(QLatin1String("*.*"), QLatin1String("*"));
        out << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
    }
    return out.join(QLatin1String(";;"));
}
} // namespace

QString SelectSaveFileName(const QString& fileName, const QString& initialDir, const QString& filter,
                           const QString& defaultExt)
{
    QFileDialog dialog(AppMainForm(), QString(), initialDir, qtFilter(filter));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Accepts the extension with or without its dot: ".txt" and "txt" both set "txt".
    dialog.setDefaultSuffix(defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    // Refusing to overwrite returns "" just as Cancel does; the dialog is not opened again.
    return ConfirmOverwriteFile(chosen) ? chosen : QString();
}

// A relative name is resolved against the directory, or against the working directory when none is
// given. The checks run in order, so a missing file gives 2 before its kind is looked at, and 31
// means that the final attempt to open it did not succeed.
int OpenWithShell(const QString& directory, const QString& fileName)
{
    const QString path = QDir::isAbsolutePath(fileName) || directory.isEmpty() ? fileName
                                                                               : QDir(directory).filePath(fileName);
    if (!QFileInfo::exists(path))
        return 2;
    if (!IsSafeLinkTarget(path))
        return 5;
    return OpenLinkSafely(path) ? 33 : 31;
}
