// Check for updates: the program fetches its update page from the maker's
// server (https only, with a timeout and a size cap; nothing is downloaded
// beyond the page and nothing is run), fills its placeholders, keeps it as the
// cached page "cfu.html" in the per-user data folder and shows it. The start
// runs the check by the user's schedule; the Help menu runs it at once.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class RegistryStore;

// Settings of the maker's update site.
inline constexpr const char* UpdatePageMarker = "TARVIK-UPDATE-PAGE";
inline constexpr const char* ProductSubtitle = "Design, generate and document relational databases";
inline constexpr const char* ProductPageAddress = "https://www.brennholt.example/tarvik/";
inline constexpr int UpdateFetchTimeoutMs = 15000;
inline constexpr qint64 UpdatePageMaxBytes = 1024 * 1024;

// The schedules the dialog offers and the stored one that means "by menu".
inline constexpr const char* ScheduleOnStartup = "on startup";
inline constexpr const char* ScheduleWeekly = "weekly";
inline constexpr const char* ScheduleByMenu = "not automatically (use menu)";

// Fetches a page. Raises an exception when the page cannot be had (no https
// address, no answer within the timeout, more than the size cap, an HTTP
// error); an empty result means the server sent nothing.
class TUpdateFetcher {
public:
    virtual ~TUpdateFetcher() = default;
    virtual QByteArray Fetch(const QString& address, int timeoutMs, qint64 maxBytes) = 0;
};

// The fetcher of the program over the network. Only https addresses;
// redirects only to https. Tests may hand in their own access manager (not
// owned); nullptr makes one per fetch.
std::unique_ptr<TUpdateFetcher> CreateNetworkUpdateFetcher(QNetworkAccessManager* manager = nullptr);

// The address of the update page (https).
QString UpdatePageAddress();
// The cached page: "cfu.html" in the per-user data folder.
QString UpdateCacheFileName();

// The registry values on the application registry key: reading gives "" on
// any failure, writing ignores failures.
QString ReadUpdateSchedule(RegistryStore& store);
void WriteUpdateSchedule(RegistryStore& store, const QString& schedule);
QString ReadUpdateDate(RegistryStore& store);
void WriteUpdateDate(RegistryStore& store, const QDateTime& moment);

// "YYYY-MM-DD HH:NN:SS"; an unreadable field counts as its lowest value.
QDateTime DecodeUpdateMoment(const QString& text);
// Whether the start checks: "on startup" always; "" or "weekly" when more
// than 6 whole days lie between the base and now; "not automatically (use
// menu)" from 30 days on; anything else never. The base is the stored moment
// of the last check, or the first-run date when none is stored.
bool IsUpdateCheckDue(const QString& schedule, const QString& lastCheck, const QDate& firstRunDate,
                      const QDateTime& now);

// The page lines joined with CR LF, trimmed, its placeholders filled.
QString FillUpdatePage(const QString& page);

// Downloads, fills and caches the page; a page without the marker is replaced
// by the fallback page. Returns true when the fallback page was written.
// Raises when the fetch fails. An empty answer changes nothing.
bool FetchUpdatePage(TUpdateFetcher& fetcher, const QString& cacheFile);
void WriteFallbackPage(const QString& cacheFile);

// The whole check. fromMenu runs it at once; the start runs it by the
// schedule and then stores the moment of the check. showDialog gets the cache
// file when it exists after the fetch. Returns whether the check ran.
struct TUpdateCheckContext {
    RegistryStore* Store = nullptr;
    TUpdateFetcher* Fetcher = nullptr;
    QString CacheFile;
    QDate FirstRunDate;
    QDateTime Now;
    std::function<void(const QString& cacheFile)> ShowDialog;
    std::function<void(const QString& text)> ShowProgress;
    std::function<void()> HideProgress;
};
bool CheckForUpdates(bool fromMenu, const TUpdateCheckContext& context);

// Whether a link of the page may leave the program: only http and https
// addresses go to the desktop.
bool IsUpdatePageLinkAllowed(const QString& link);
// Whether the page view handles the link itself (it starts with "bhq").
bool IsUpdatePageInternalLink(const QString& link);
