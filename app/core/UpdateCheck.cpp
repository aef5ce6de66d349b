/*
 * Fetches an update page over https, caches it as a local file and has it shown, either on request
 * or when a schedule says so. CheckForUpdates drives this: IsUpdateCheckDue decides from the
 * stored schedule and date, FetchUpdatePage fills in and caches the page, and WriteFallbackPage
 * puts a page with a link in its place when that fails. The settings store holds the schedule and
 * the last check; standard exceptions from reading or writing them are swallowed and do not stop a
 * check.
 */
#include "app/core/UpdateCheck.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {

// Does not own the manager passed in. Without one, each Fetch makes its own for the length of the
// call.
class NetworkUpdateFetcher : public TUpdateFetcher {
public:
    explicit NetworkUpdateFetcher(QNetworkAccessManager* manager) : m_manager(manager) {}
    // Blocks the caller in a local event loop until the reply ends, the deadline passes or the
    // body grows too large. Other events are still handled meanwhile, so the caller can be
    // re-entered. Returns the body or throws EBRNException.
    QByteArray Fetch(const QString& address, int timeoutMs, qint64 maxBytes) override
    {
        const QUrl url(address);
        if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            throw EBRNException(QStringLiteral("Updates are only fetched over https."));
        std::unique_ptr<QNetworkAccessManager> own;
        QNetworkAccessManager* manager = m_manager;
        if (!manager) {
            own = std::make_unique<QNetworkAccessManager>();
            manager = own.get();
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("Mozilla/4.0 (compatible; Clever Internet Suite 6.0)"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        // This limit restarts whenever data moves, so a slow trickle would not trip it; the
        // deadline timer below bounds the whole transfer.
        request.setTransferTimeout(timeoutMs);
        QNetworkReply* reply = manager->get(request);
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
            loop.quit();
        });
        // The size is tested while data arrives, so an oversized page is cut off early. Exactly
        // maxBytes still passes.
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            body += reply->readAll();
            if (body.size() > maxBytes && !tooLarge) {
                tooLarge = true;
                reply->abort();
                loop.quit();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that is already finished may not signal again, and the loop would then wait out
        // the deadline.
        if (!reply->isFinished()) {
            deadline.start(timeoutMs);
            loop.exec();
        }
        if (!tooLarge && !timedOut)
            body += reply->readAll();
        const QNetworkReply::NetworkError error = reply->error();
        const QString errorText = reply->errorString();
        const QUrl finalUrl = reply->url();
        // The handlers refer to local variables, so they are cut off before the function leaves.
        reply->disconnect(&loop);
        reply->deleteLater();
        // Timeout and size come before the network error, because abort() sets an error of its own
        // whose text would be reported instead of the real reason.
        if (timedOut)
            throw EBRNException(QStringLiteral("The update server did not answer in time."));
        if (tooLarge || body.size() > maxBytes)
            throw EBRNException(QStringLiteral("The update page is too large."));
        if (error != QNetworkReply::NoError)
            throw EBRNException(errorText);
        // Redirects may have led elsewhere, so the address that answered is tested too.
        if (finalUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            throw EBRNException(QStringLiteral("Updates are only fetched over https."));
        return body;
    }

private:
    QNetworkAccessManager* m_manager;
};

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the old file whole and makes commit return false.
bool writeText(const QString& fileName, const QString& text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace

std::unique_ptr<TUpdateFetcher> CreateNetworkUpdateFetcher(QNetworkAccessManager* manager)
{
    return std::make_unique<NetworkUpdateFetcher>(manager);
}

QString UpdatePageAddress()
{
    QString address = GetUpdateCheckURL();
    // Fetch refuses plain http, so the five characters "http:" are exchanged for "https:" and the
    // rest is kept.
    if (address.startsWith(QLatin1String("http:"), Qt::CaseInsensitive))
        address = QStringLiteral("https:") + address.mid(5);
    return address;
}

QString UpdateCacheFileName()
{
    return GetUserDataFolder() + QStringLiteral("cfu.html");
}

// A failed read gives the same empty text as a missing value, which IsUpdateCheckDue treats as
// weekly.
QString ReadUpdateSchedule(RegistryStore& store)
{
    try {
        return store.tryReadString(AppRegistryKey, QStringLiteral("checkforupdatesschedule")).value_or(QString());
    } catch (const std::exception&) {
        return QString();
    }
}

void WriteUpdateSchedule(RegistryStore& store, const QString& schedule)
{
    try {
        store.writeString(AppRegistryKey, QStringLiteral("checkforupdatesschedule"), schedule);
    } catch (const std::exception&) {
    }
}

QString ReadUpdateDate(RegistryStore& store)
{
    try {
        return store.tryReadString(AppRegistryKey, QStringLiteral("checkforupdatesdate")).value_or(QString());
    } catch (const std::exception&) {
        return QString();
    }
}

void WriteUpdateDate(RegistryStore& store, const QDateTime& moment)
{
    try {
        // DecodeUpdateMoment reads this text by position, so the two must change together.
        store.writeString(AppRegistryKey, QStringLiteral("checkforupdatesdate"),
                          moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } catch (const std::exception&) {
    }
}

// Reads fixed positions and always gives a moment. A missing or unreadable field takes its lowest
// value. A day that does not exist, such as day 31 of month 02, becomes 1 January of that year, or
// of year 1 if the year is invalid too. An impossible time such as hour 25 becomes midnight.
QDateTime DecodeUpdateMoment(const QString& text)
{
    auto field = [&text](int from, int length, int lowest) {
        bool ok = false;
        const int v = text.mid(from, length).toInt(&ok);
        return ok ? v : lowest;
    };
    QDate date(field(0, 4, 1), field(5, 2, 1), field(8, 2, 1));
    if (!date.isValid())
        date = QDate(field(0, 4, 1), 1, 1);
    if (!date.isValid())
        date = QDate(1, 1, 1);
    QTime time(field(11, 2, 0), field(14, 2, 0), field(17, 2, 0));
    if (!time.isValid())
        time = QTime(0, 0);
    return QDateTime(date, time);
}

bool IsUpdateCheckDue(const QString& schedule, const QString& lastCheck, const QDate& firstRunDate,
                      const QDateTime& now)
{
    if (schedule == QLatin1String(ScheduleOnStartup))
        return true;
    const QDateTime base = lastCheck.isEmpty() ? QDateTime(firstRunDate, QTime(0, 0)) : DecodeUpdateMoment(lastCheck);
    // Whole days only: 6 days and 23 hours count as 6 and are not yet due weekly, 7 days are. A
    // last check in the future gives zero or a negative count, so neither interval is due.
    const qint64 wholeDays = base.secsTo(now) / 86400;
    if (schedule.isEmpty() || schedule == QLatin1String(ScheduleWeekly))
        return wholeDays > 6;
    if (schedule == QLatin1String(ScheduleByMenu))
        return wholeDays >= 30;
    // Any other schedule text never makes a check due.
    return false;
}

QString FillUpdatePage(const QString& page)
{
    QString text = page;
    // Pairs are reduced first; replacing lone carriage returns before that would turn each pair
    // into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")).trimmed();
    text.replace(QStringLiteral("%appdir%"), GetAppFolder());
    text.replace(QStringLiteral("%applicationname%"), AppProductName);
    text.replace(QStringLiteral("%detailedversionnumber%"), AppVersionText);
    text.replace(QStringLiteral("%subtitle%"), QString::fromLatin1(ProductSubtitle));
    text.replace(QStringLiteral("%productpageurl%"), QString::fromLatin1(ProductPageAddress));
    return text;
}

void WriteFallbackPage(const QString& cacheFile)
{
    const QString address = UpdatePageAddress();
    const QString text =
        QStringLiteral("Oops. For some reason (firewall?) the \"updates server\" could not be reached.\r\n"
                       "<BR>But don't worry. You can still check for updates at the following webpage:\r\n"
                       "<BR><A HREF=\"")
        + address + QStringLiteral("\">") + address + QStringLiteral("</A>.\r\n");
    writeText(cacheFile, text);
}

bool FetchUpdatePage(TUpdateFetcher& fetcher, const QString& cacheFile)
{
    const QByteArray body = fetcher.Fetch(UpdatePageAddress(), UpdateFetchTimeoutMs, UpdatePageMaxBytes);
    if (body.trimmed().isEmpty())
        return false;
    const QString page = FillUpdatePage(QString::fromUtf8(body));
    QFile cached(cacheFile);
    bool write = true;
    if (cached.exists() && cached.open(QIODevice::ReadOnly)) {
        const QString old = QString::fromUtf8(cached.readAll()).trimmed();
        cached.close();
        // The new page is already trimmed, so the line break added on writing does not count as a
        // change.
        write = old.compare(page, Qt::CaseInsensitive) != 0;
    }
    if (write && !writeText(cacheFile, page + QStringLiteral("\r\n")))
        throw EBRNException(QStringLiteral("Cannot create file \"%1\".").arg(cacheFile));
    // The page is in capitals here, so the marker must be too. A page without it does not stay in
    // the cache: the fallback takes its place.
    if (!page.toUpper().contains(QLatin1String(UpdatePageMarker))) {
        WriteFallbackPage(cacheFile);
        return true;
    }
    return false;
}

bool CheckForUpdates(bool fromMenu, const TUpdateCheckContext& context)
{
    RegistryStore& store = context.Store ? *context.Store : RegistryStore::instance();
    const QDateTime now = context.Now.isValid() ? context.Now : TarvikNow();
    if (!fromMenu && !IsUpdateCheckDue(ReadUpdateSchedule(store), ReadUpdateDate(store), context.FirstRunDate, now))
        return false;
    const QString cacheFile = context.CacheFile.isEmpty() ? UpdateCacheFileName() : context.CacheFile;
    std::unique_ptr<TUpdateFetcher> own;
    TUpdateFetcher* fetcher = context.Fetcher;
    if (!fetcher) {
        own = CreateNetworkUpdateFetcher();
        fetcher = own.get();
    }
    if (context.ShowProgress)
        context.ShowProgress(QStringLiteral("Checking for updates. Please wait..."));
    try {
        // An empty answer leaves an older cached page alone, and that page is then shown.
        FetchUpdatePage(*fetcher, cacheFile);
    } catch (...) {
        WriteFallbackPage(cacheFile);
    }
    // An empty answer with nothing cached before: the user is still told
    // where to look instead of seeing nothing.
    if (!QFileInfo::exists(cacheFile))
        WriteFallbackPage(cacheFile);
    if (context.HideProgress)
        context.HideProgress();
    if (QFileInfo::exists(cacheFile) && context.ShowDialog)
        context.ShowDialog(cacheFile);
    // Reached after a failed fetch as well, so a failed try also counts as a check. Checks from
    // the menu leave the date alone.
    if (!fromMenu)
        WriteUpdateDate(store, now);
    return true;
}

// Needs a host as well as a web scheme, so relative links, file: and mailto: are refused.
bool IsUpdatePageLinkAllowed(const QString& link)
{
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool IsUpdatePageInternalLink(const QString& link)
{
    // Tested as written: letter case counts and leading blanks are not trimmed.
    return link.startsWith(QLatin1String("bhq"));
}
