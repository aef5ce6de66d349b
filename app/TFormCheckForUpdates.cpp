/*
 * Displays an update page that is already on disk and lets the user choose how often the automatic
 * check runs. ShowCheckForUpdatesDialog loads the page and then runs the dialog; clicks in the
 * page pass through LinkClicked, which decides whether a link may leave the program. The schedule
 * is read from the store in the constructor and written back in done and once more after the modal
 * run, so the store must outlive the dialog.
 */
#include "app/TFormCheckForUpdates.h"

#include "app/core/UpdateCheck.h"
#include "foundation/zTarvikGlobals.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

TFormCheckForUpdates::TFormCheckForUpdates(RegistryStore& store, QWidget* owner)
    : QDialog(owner)
    , m_store(store)
{
    setObjectName(QStringLiteral("FormCheckForUpdates"));
    setWindowTitle(QStringLiteral("Check for updates"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    lProductName = new QLabel(AppProductName, this);
    lProductName->setObjectName(QStringLiteral("lProductName"));
    QFont bold = lProductName->font();
    bold.setBold(true);
    lProductName->setFont(bold);
    layout->addWidget(lProductName);
    lCurrentVersion = new QLabel(QStringLiteral("Current version: ") + AppVersionText, this);
    lCurrentVersion->setObjectName(QStringLiteral("lCurrentVersion"));
    layout->addWidget(lCurrentVersion);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // The view never follows a link by itself: LinkClicked decides.
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    QFont page(QStringLiteral("Verdana"));
    page.setStyleHint(QFont::SansSerif);
    Browser->document()->setDefaultFont(page);
    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { LinkClicked(link); });
    layout->addWidget(Browser, 1);

    auto* bottom = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Check for updates"), this);
    bottom->addWidget(caption);
    cbSchedule = new QComboBox(this);
    cbSchedule->setObjectName(QStringLiteral("cbSchedule"));
    cbSchedule->addItems({QString::fromLatin1(ScheduleOnStartup), QString::fromLatin1(ScheduleWeekly)});
    // findText gives -1 for a stored text that is not in the list; the first entry is then
    // selected, and closing the dialog writes that entry to the store.
    const int stored = cbSchedule->findText(ReadUpdateSchedule(m_store));
    cbSchedule->setCurrentIndex(stored >= 0 ? stored : 0);
    caption->setBuddy(cbSchedule);
    bottom->addWidget(cbSchedule);
    bottom->addStretch(1);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(bClose);
    layout->addLayout(bottom);
}

void TFormCheckForUpdates::LoadPage(const QString& cacheFile)
{
    QFile file(cacheFile);
    // A file that cannot be opened leaves the view empty and raises no error.
    if (file.open(QIODevice::ReadOnly))
        Browser->setHtml(QString::fromUtf8(file.readAll()));
}

bool TFormCheckForUpdates::LinkClicked(const QUrl& link)
{
    const QString text = link.toString();
    // The internal test comes first, so an internal link returns false before the allow test and
    // the desktop are reached. For an allowed link the result is that of OpenLinkSafely.
    if (IsUpdatePageInternalLink(text))
        return false;
    if (!IsUpdatePageLinkAllowed(text))
        return false;
    return OpenLinkSafely(text);
}

void TFormCheckForUpdates::StoreSchedule()
{
    WriteUpdateSchedule(m_store, cbSchedule->currentText());
}

void TFormCheckForUpdates::done(int result)
{
    // Runs before the base class ends the dialog. The Close button, Escape and the title bar's
    // close button all arrive here through reject.
    StoreSchedule();
    QDialog::done(result);
}

void ShowCheckForUpdatesDialog(QWidget* owner, RegistryStore& store, const QString& cacheFile)
{
    TFormCheckForUpdates dialog(store, owner);
    dialog.LoadPage(cacheFile);
    RunModal(dialog, QDialog::Rejected);
    // A headless run or a runner that only hid the window closes it too.
    dialog.StoreSchedule();
}
