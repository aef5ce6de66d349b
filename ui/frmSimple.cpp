/*
 * Builds the common dialog frame and takes a dialog from showing to closing. A show event from the
 * program runs DoShow, which restores the position, checks it against the monitors, lays out the
 * buttons and calls PrepareShow before the window appears. OK passes through accept to done, where
 * TFormSTD applies the input and stays open on a refusal or an exception. The destructors store
 * the position under a key ending in the object name, so dialogs with the same name share one
 * stored place.
 */
#include "ui/frmSimple.h"

#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include "foundation/BRNException.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {
// Not owned: a store set here must outlive every dialog that still has to save its position.
RegistryStore* g_formsStore = nullptr;

QPushButton* makeButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->resize(75, 25);
    return b;
}

QString exceptionText(const std::exception& e)
{
    // EBRNException hands over its text as a QString; what() gives bytes that are decoded with the
    // local encoding.
    if (const auto* brn = dynamic_cast<const EBRNException*>(&e))
        return brn->Message();
    return QString::fromLocal8Bit(e.what());
}
} // namespace

RegistryStore& FormsRegistryStore() { return g_formsStore ? *g_formsStore : RegistryStore::instance(); }
void SetFormsRegistryStore(RegistryStore* store) { g_formsStore = store; }

// --- TFormSimple ----------------------------------------------------------

TFormSimple::TFormSimple(QWidget* owner) : QDialog(owner ? owner : AppMainForm())
{
    // The name is part of FormsKey, so derived constructors replace it to get a registry key of
    // their own.
    setObjectName(QStringLiteral("FormSimple"));
    if (QWidget* main = AppMainForm())
        setFont(main->font());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setContentsMargins(4, 4, 4, 4);
    pButtons = new QWidget(this);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->setFixedHeight(41);
    layout->addWidget(Panel1, 1);
    layout->addWidget(pButtons);
    // The order of creation matters: ArrangeButtons walks the children in this order from the
    // right edge, which puts Help outermost and OK leftmost. The tab order is then set separately
    // to run OK, Cancel, Help.
    bHelp = makeButton(pButtons, tr("&Help"), "bHelp");
    bCancel = makeButton(pButtons, tr("&Cancel"), "bCancel");
    bOK = makeButton(pButtons, tr("&OK"), "bOK");
    bOK->setDefault(true);
    setTabOrder(bOK, bCancel);
    setTabOrder(bCancel, bHelp);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    pButtons->installEventFilter(this);
    resize(429, 356);
}

TFormSimple::~TFormSimple()
{
    // A virtual call in a destructor reaches this class's own version. The flag keeps it from
    // running after TFormSTD has saved by its own rules.
    if (!m_positionSaved)
        SaveFormPosition();
}

void TFormSimple::SetSizeable(bool value)
{
    m_sizeable = value;
    if (value) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Freezes the size of this moment, so the dialog must have its final size before the call.
        setFixedSize(size());
    }
}

QString TFormSimple::FormsKey() const { return AppRegistryKey + QStringLiteral("\\Forms\\") + objectName(); }

// pos() and move() both include the window frame, so a stored position can be restored without
// drifting.
int TFormSimple::Left() const { return pos().x(); }
int TFormSimple::Top() const { return pos().y(); }
void TFormSimple::SetLeftTop(int left, int top) { move(left, top); }

bool TFormSimple::ReadPositionValues()
{
    try {
        RegistryStore& store = FormsRegistryStore();
        const QString key = FormsKey();
        store.createKey(key);
        // A missing value becomes 0, and EnsureOnScreen takes (0, 0) as no stored position: a
        // dialog shown for the first time is centred.
        const int left = store.tryReadInteger(key, QStringLiteral("Left")).value_or(0);
        const int top = store.tryReadInteger(key, QStringLiteral("Top")).value_or(0);
        SetLeftTop(left, top);
        // The position is already applied here, so an unreadable Width returns false with the
        // window moved but its size unchanged.
        if (m_sizeable) {
            const int w = store.tryReadInteger(key, QStringLiteral("Width")).value_or(width());
            const int h = store.tryReadInteger(key, QStringLiteral("Height")).value_or(height());
            resize(w, h);
        }
        return true;
    } catch (const std::exception&) {
        return false;  // a damaged or mistyped value ends the reading
    }
}

void TFormSimple::LoadFormPosition()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized) || !AppMainForm())
        return;
    ReadPositionValues();
}

void TFormSimple::WritePositionValues(bool withState)
{
    try {
        RegistryStore& store = FormsRegistryStore();
        const QString key = FormsKey();
        const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
        // A minimised or maximised window is stored with its normal geometry, the place it returns
        // to. Only TFormSTD gets here in that state, since TFormSimple's SaveFormPosition returns
        // earlier.
        const QRect g = normal ? QRect(pos(), size()) : normalGeometry();
        store.writeInteger(key, QStringLiteral("Left"), g.left());
        store.writeInteger(key, QStringLiteral("Top"), g.top());
        if (m_sizeable) {
            store.writeInteger(key, QStringLiteral("Width"), g.width());
            store.writeInteger(key, QStringLiteral("Height"), g.height());
        }
        if (withState) {
            // 0 is normal, 1 minimised and 2 maximised, the values TFormSTD::LoadFormPosition
            // compares with. Minimised wins when both flags are set.
            const int state = (windowState() & Qt::WindowMinimized) ? 1 : (windowState() & Qt::WindowMaximized) ? 2 : 0;
            store.writeInteger(key, QStringLiteral("WindowState"), state);
        }
    } catch (const std::exception&) {
        // a registry that cannot be written loses only the position
    }
}

void TFormSimple::SaveFormPosition()
{
    // Set even when nothing gets written, so the base destructor does not try again.
    m_positionSaved = true;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    WritePositionValues(false);
}

void TFormSimple::EnsureOnScreen()
{
    QWidget* main = AppMainForm();
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized) || !main)
        return;
    // Collects the box around all monitors. With 1920 x 1080 at (0, 0) and 1280 x 1024 at (-1280,
    // 0) it runs from -1280 to 1920 across and from 0 to 1080 down, so a dialog at left -900 stays
    // on the second monitor.
    int minLeft = 0, minTop = 0, maxRight = 0, maxBottom = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        minLeft = std::min(minLeft, g.left());
        minTop = std::min(minTop, g.top());
        maxRight = std::max(maxRight, g.left() + g.width());
        maxBottom = std::max(maxBottom, g.top() + g.height());
    }
    const int left = Left(), top = Top();
    if (!(left == 0 && top == 0) && minLeft <= left && left <= maxRight && minTop <= top && top <= maxBottom)
        return;
    CentreOnMainForm(*this);
}

void TFormSimple::ArrangeButtons()
{
    // At a panel width of 429 x starts at 421: Help goes to 346, Cancel to 266 and OK to 186.
    // Vertically, 41 / 2 - 25 / 2 - 2 gives 6 in whole numbers.
    int x = pButtons->width() - 8;
    for (QObject* child : pButtons->children()) {
        auto* button = qobject_cast<QPushButton*>(child);
        // A hidden button takes no room, so without Help, Cancel moves to the right edge.
        if (!button || button->isHidden())
            continue;
        int left = button->x();
        // Buttons added by derived dialogs keep their own x and are only centred vertically.
        if (button == bOK || button == bCancel || button == bHelp) {
            left = x - button->width();
            x -= button->width() + 5;
        }
        button->move(left, pButtons->height() / 2 - button->height() / 2 - 2);
    }
}

void TFormSimple::DoShow()
{
    // The order counts: the monitor check judges the restored position, and the buttons need the
    // restored width.
    LoadFormPosition();
    EnsureOnScreen();
    ArrangeButtons();
    PrepareShow();
}

void TFormSimple::showEvent(QShowEvent* event)
{
    // A restore by the window system must not load the stored position over the current one.
    if (!event->spontaneous())
        DoShow();
    QDialog::showEvent(event);
}

bool TFormSimple::eventFilter(QObject* watched, QEvent* event)
{
    // The panel already has its new size when this event arrives, so the layout can use it
    // directly.
    if (watched == pButtons && event->type() == QEvent::Resize)
        ArrangeButtons();
    return QDialog::eventFilter(watched, event);
}

// --- TFormSTD -------------------------------------------------------------

TFormSTD::TFormSTD(QWidget* owner) : TFormSimple(owner)
{
    setObjectName(QStringLiteral("FormSTD"));
    setWindowTitle(QStringLiteral("FormSTD"));
    bHelp->setText(tr("Help"));
    bCancel->setText(tr("Cancel"));
    bOK->setText(tr("OK"));
    connect(bHelp, &QPushButton::clicked, this, [this] { HelpClick(); });
    resize(508, 399);
}

TFormSTD::~TFormSTD()
{
    // Has to happen here, while StoreFormPosition still exists; an override in a further derived
    // class is no longer reached.
    SaveFormPosition();
}

void TFormSTD::LoadFormPosition()
{
    // A dialog centred by its own setting skips reading, yet SaveFormPosition still writes its
    // position.
    if (!StoreFormPosition || windowState() & (Qt::WindowMinimized | Qt::WindowMaximized) || !AppMainForm() ||
        AppRegistryKey.isEmpty() || PositionMainFormCenter)
        return;
    if (!ReadPositionValues())
        return;
    try {
        // Read after the position, so the normal geometry is set before the window is maximised or
        // minimised. A missing value matches neither number and leaves the state alone.
        const std::optional<int> state =
            FormsRegistryStore().tryReadInteger(FormsKey(), QStringLiteral("WindowState"));
        if (state == 2)
            setWindowState(Qt::WindowMaximized);
        else if (state == 1)
            setWindowState(Qt::WindowMinimized);
    } catch (const std::exception&) {
    }
}

void TFormSTD::SaveFormPosition()
{
    m_positionSaved = true;
    if (!StoreFormPosition || AppRegistryKey.isEmpty())
        return;
    WritePositionValues(true);
}

void TFormSTD::HelpClick() { ShowHelpTopic(HelpTopic); }

void TFormSTD::DoShow()
{
    LoadFormPosition();
    if (PositionMainFormCenter)
        CentreOnMainForm(*this);
    EnsureOnScreen();
    // Decided before ArrangeButtons so that a hidden Help leaves no gap; it also overrides what a
    // constructor did to the button.
    bHelp->setVisible(!HelpTopic.isEmpty());
    ArrangeButtons();
    PrepareShow();
    // Fires once control is back in the event loop, after the show has finished. With this as
    // context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { AfterShow(); });
}

void TFormSTD::done(int result)
{
    if (result == QDialog::Accepted) {
        // Cleared on each OK, so a text found here afterwards belongs to the latest attempt.
        LastErrorMessage.clear();
        try {
            ApplyOK();
            // Returning without QDialog::done keeps the dialog open; a false answer gives no
            // message, so CanCloseOK has to tell the user itself.
            if (!CanCloseOK())
                return;
        } catch (const std::exception& e) {
            LastErrorMessage = exceptionText(e);
            ::ShowErrorMessage(LastErrorMessage);
            return;
        }
    }
    QDialog::done(result);
}

// --- TFormSTDDialog, TFormMemoDialog --------------------------------------

TFormSTDDialog::TFormSTDDialog(QWidget* owner) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormSTDDialog"));
    setWindowTitle(QStringLiteral("FormSTDDialog"));
    auto* layout = new QVBoxLayout(Panel1);
    // Panel1's own margin of 4 still applies around the layout, so pMain starts 4 pixels in.
    layout->setContentsMargins(0, 0, 0, 0);
    pMain = new QFrame(Panel1);
    pMain->setObjectName(QStringLiteral("pMain"));
    static_cast<QFrame*>(pMain)->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(pMain);
    // Fixes the 508 x 399 set by the TFormSTD constructor; from here on only the position is
    // stored, not the size.
    SetSizeable(false);
}

TFormMemoDialog::TFormMemoDialog(QWidget* owner) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormMemoDialog"));
    setWindowTitle(tr("Editor"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    memText = new QPlainTextEdit(Panel1);
    memText->setObjectName(QStringLiteral("memText"));
    layout->addWidget(memText);
    bHelp->hide();
}

void TFormMemoDialog::AfterShow()
{
    // Focus waits for AfterShow, as DoShow runs before the window is up.
    if (memText->isEnabled() && memText->isVisible())
        memText->setFocus();
}

bool EditTextInMemoDialog(const QString& text, QString& result)
{
    // Set first, so a cancelled dialog leaves the unedited text in result.
    result = text;
    TFormMemoDialog dialog;
    dialog.memText->setPlainText(text);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Line breaks come back as "\n", so text that came in with "\r\n" differs even without an
    // edit.
    result = dialog.memText->toPlainText();
    return true;
}
