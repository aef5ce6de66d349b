// The update check with an injected fetcher: the schedule, the cache, the
// fallback page, and the safe network rules.
#include "app/core/UpdateCheck.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Takes the place of the network. It returns the same answer on each call until a test changes it,
// and keeps the arguments of the latest call so a test can see which address and limits the check
// passed on.
class FakeFetcher : public TUpdateFetcher {
public:
    QByteArray answer;
    bool fail = false;
    int calls = 0;
    QString address;
    int timeout = 0;
    qint64 cap = 0;
    QByteArray Fetch(const QString& a, int timeoutMs, qint64 maxBytes) override
    {
        ++calls;
        address = a;
        timeout = timeoutMs;
        cap = maxBytes;
        // Thrown after the call is recorded, so a failed fetch still counts in calls.
        if (fail)
            throw EBRNException(QStringLiteral("Host not found"));
        return answer;
    }
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // Builds a new context on each call over the fixture's shared store, fetcher and cache file.
    // The clock is fixed at 20 May 2026, 12:00, which makes the stored dates in the tests exact.
    // shown may be null; otherwise it has to outlive the check.
    TUpdateCheckContext context(bool* shown = nullptr)
    {
        TUpdateCheckContext c;
        c.Store = &store;
        c.Fetcher = &fetcher;
        c.CacheFile = cache;
        c.FirstRunDate = QDate(2026, 5, 1);
        c.Now = QDateTime(QDate(2026, 5, 20), QTime(12, 0));
        // The file is read at the moment the dialog would open, so shownPage keeps what the user
        // would have seen even if the cache changes later.
        c.ShowDialog = [this, shown](const QString& file) {
            shownPage = QString::fromUtf8(testsupport::readBytes(file));
            if (shown)
                *shown = true;
        };
        return c;
    }
    // Has to stay the first member: store and cache take their paths from dir, and members are
    // initialised in the order of their declaration.
    testsupport::TempDir dir;
    RegistryStore store{dir.file(QStringLiteral("registry"))};
    FakeFetcher fetcher;
    QString cache = dir.file(QStringLiteral("cfu.html"));
    QString shownPage;
};

TEST_F(UpdateCheckTest, ScheduleRules)
{
    const QDate firstRun(2026, 5, 1);
    const QDateTime now(QDate(2026, 5, 20), QTime(12, 0));
    struct Case {
        const char* schedule;
        const char* last;
        bool due;
    };
    // The pairs sit on both sides of each limit. An empty schedule acts like "weekly", the
    // menu-only one still comes due after 30 days, and an unknown word such as "monthly" is not
    // due even with a date from the year 2000.
    const Case cases[] = {
        {"on startup", "2026-05-20 11:59:00", true},
        {"weekly", "2026-05-13 12:00:00", true},    // 7 days
        {"weekly", "2026-05-14 12:00:00", false},   // 6 days
        {"", "2026-05-13 11:00:00", true},
        {"", "2026-05-14 13:00:00", false},
        {"not automatically (use menu)", "2026-04-20 12:00:00", true},   // 30 days
        {"not automatically (use menu)", "2026-04-21 12:00:00", false},  // 29 days
        {"monthly", "2000-01-01 00:00:00", false},
        {"weekly", "garbage", true},  // unreadable fields count as their lowest value
    };
    // All cases fail on the same source line, so the message names the schedule and the date.
    for (const Case& c : cases)
        EXPECT_EQ(IsUpdateCheckDue(QString::fromLatin1(c.schedule), QString::fromLatin1(c.last), firstRun, now), c.due)
            << c.schedule << " / " << c.last;
    // Without a stored date the first-run date is the base: not on the day itself.
    EXPECT_FALSE(IsUpdateCheckDue(QStringLiteral("weekly"), QString(), QDate(2026, 5, 20), now));
    // From 13 to 20 May is seven days, so the first-run date counts just like a stored check date.
    EXPECT_TRUE(IsUpdateCheckDue(QStringLiteral("weekly"), QString(), QDate(2026, 5, 13), now));
}

TEST_F(UpdateCheckTest, TheStartChecksBySchedulestoresTheMomentAndTheMenuAlwaysChecks)
{
    WriteUpdateSchedule(store, QStringLiteral("weekly"));
    // Five days before the fixed clock, so the weekly schedule is not due and the first check must
    // return without a fetch or a dialog.
    WriteUpdateDate(store, QDateTime(QDate(2026, 5, 15), QTime(9, 0)));
    // The page needs the TARVIK-UPDATE-PAGE marker to be accepted; the two placeholders show that
    // the page is filled in before it is displayed.
    fetcher.answer = "<html>TARVIK-UPDATE-PAGE %applicationname% %detailedversionnumber%</html>";
    bool shown = false;
    EXPECT_FALSE(CheckForUpdates(false, context(&shown)));
    EXPECT_EQ(fetcher.calls, 0);
    EXPECT_FALSE(shown);

    // The menu checks at once and leaves the stored moment alone.
    EXPECT_TRUE(CheckForUpdates(true, context(&shown)));
    EXPECT_TRUE(shown);
    EXPECT_EQ(fetcher.calls, 1);
    EXPECT_EQ(ReadUpdateDate(store), QStringLiteral("2026-05-15 09:00:00"));
    // The answer has no line end, but the page shown ends in CRLF because each line is written
    // with one.
    EXPECT_EQ(shownPage, QStringLiteral("<html>TARVIK-UPDATE-PAGE Tarvik for Databases 14.4.1</html>\r\n"));
    EXPECT_TRUE(fetcher.address.startsWith(QLatin1String("https://")));
    EXPECT_EQ(fetcher.timeout, 15000);
    // The cap is in bytes: 1024 * 1024 = 1048576.
    EXPECT_EQ(fetcher.cap, 1024 * 1024);

    // "on startup" checks at the start and stores its moment.
    WriteUpdateSchedule(store, QStringLiteral("on startup"));
    EXPECT_TRUE(CheckForUpdates(false, context()));
    // The stored moment is the context's Now, no longer 15 May from above.
    EXPECT_EQ(ReadUpdateDate(store), QStringLiteral("2026-05-20 12:00:00"));
}

TEST_F(UpdateCheckTest, AFailedFetchOrAForeignPageShowsTheFallbackPage)
{
    fetcher.fail = true;
    bool shown = false;
    // The fetcher's exception must not leave the check: the result is still true and a page is
    // still shown.
    EXPECT_TRUE(CheckForUpdates(true, context(&shown)));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(shownPage.startsWith(
        QStringLiteral("Oops. For some reason (firewall?) the \"updates server\" could not be reached.\r\n")));
    // The expected link is built from the function's own result, so this test holds for a changed
    // address as long as it stays https.
    const QString address = UpdatePageAddress();
    EXPECT_TRUE(shownPage.contains(QStringLiteral("<BR><A HREF=\"") + address + QStringLiteral("\">") + address +
                                   QStringLiteral("</A>.")));
    EXPECT_TRUE(address.startsWith(QLatin1String("https:")));

    // A page without the marker (a captive portal) is replaced as well.
    fetcher.fail = false;
    fetcher.answer = "<html>Please log in to the hotel network</html>";
    // The result tells that the fallback page was used, not that the cache changed: the next test
    // gets false for a good page that is newly written.
    EXPECT_TRUE(FetchUpdatePage(fetcher, cache));
    EXPECT_TRUE(QString::fromUtf8(testsupport::readBytes(cache)).startsWith(QStringLiteral("Oops.")));
}

TEST_F(UpdateCheckTest, AnUnchangedOrEmptyPageLeavesTheCache)
{
    // The marker is found in any letter case. The single LF becomes CRLF, and the last line gets a
    // CRLF too.
    fetcher.answer = "<p>tarvik-update-page\nline two</p>";
    EXPECT_FALSE(FetchUpdatePage(fetcher, cache));
    EXPECT_EQ(testsupport::readBytes(cache), QByteArray("<p>tarvik-update-page\r\nline two</p>\r\n"));
    // Differing only in letter case: the cache is not rewritten.
    testsupport::writeBytes(cache, "<P>TARVIK-UPDATE-PAGE\r\nLINE TWO</P>\r\n");
    EXPECT_FALSE(FetchUpdatePage(fetcher, cache));
    EXPECT_EQ(testsupport::readBytes(cache), QByteArray("<P>TARVIK-UPDATE-PAGE\r\nLINE TWO</P>\r\n"));
    // No lines at all: nothing changes, and the check shows the old cache.
    fetcher.answer.clear();
    EXPECT_FALSE(FetchUpdatePage(fetcher, cache));
    bool shown = false;
    EXPECT_TRUE(CheckForUpdates(true, context(&shown)));
    EXPECT_TRUE(shown);
    EXPECT_EQ(shownPage, QStringLiteral("<P>TARVIK-UPDATE-PAGE\r\nLINE TWO</P>\r\n"));
    // Empty, and nothing cached before: the fallback page, never nothing.
    QFile::remove(cache);
    shown = false;
    EXPECT_TRUE(CheckForUpdates(true, context(&shown)));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(shownPage.startsWith(QStringLiteral("Oops.")));
}

TEST_F(UpdateCheckTest, PlaceholdersAndLinks)
{
    SetAppFolder(dir.path());
    // Surrounding white space is trimmed, and placeholders are matched by exact case, so %APPDIR%
    // stays as it is.
    EXPECT_EQ(FillUpdatePage(QStringLiteral("  %appdir%|%applicationname%|%detailedversionnumber%|%subtitle%|"
                                            "%productpageurl%|%APPDIR%\n")),
              GetAppFolder() + QStringLiteral("|Tarvik for Databases|14.4.1|") +
                  QString::fromLatin1(ProductSubtitle) + QLatin1Char('|') +
                  QString::fromLatin1(ProductPageAddress) + QStringLiteral("|%APPDIR%"));
    // The application folder is shared by the whole process; clearing it keeps later tests from
    // seeing this temporary path.
    SetAppFolder(QString());

    EXPECT_TRUE(IsUpdatePageLinkAllowed(QStringLiteral("https://example.org/download")));
    EXPECT_TRUE(IsUpdatePageLinkAllowed(QStringLiteral("http://example.org/")));
    // Only http and https pass in these cases. A bare path and an empty link have no scheme and
    // are refused like the foreign schemes.
    for (const char* bad : {"file:///bin/sh", "javascript:alert(1)", "/usr/bin/xterm", "mailto:a@b.c",
                            "ftp://example.org/x", "smb://host/share", ""})
        EXPECT_FALSE(IsUpdatePageLinkAllowed(QString::fromLatin1(bad))) << bad;
    // The scheme decides, not the text: a host that happens to be called bhq is not an internal
    // link.
    EXPECT_TRUE(IsUpdatePageInternalLink(QStringLiteral("bhq:about")));
    EXPECT_FALSE(IsUpdatePageInternalLink(QStringLiteral("https://bhq")));
}

TEST_F(UpdateCheckTest, TheNetworkFetcherRefusesPlainHttp)
{
    std::unique_ptr<TUpdateFetcher> net = CreateNetworkUpdateFetcher();
    EXPECT_THROW(net->Fetch(QStringLiteral("http://127.0.0.1:9/page.html"), 1000, 1024), EBRNException);
    EXPECT_THROW(net->Fetch(QStringLiteral("file:///etc/passwd"), 1000, 1024), EBRNException);
}

} // namespace

namespace {

// A reply that hands out its body in pieces, or never ends.
class FakeReply : public QNetworkReply {
public:
    // Nothing is delivered inside the constructor. The zero timer waits for the event loop, so the
    // caller can connect to the signals first. With hang set no timer starts, and only abort() can
    // finish the reply.
    FakeReply(const QNetworkRequest& request, QByteArray body, bool hang, QObject* parent)
        : QNetworkReply(parent), m_body(std::move(body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        if (!hang)
            QTimer::singleShot(0, this, [this] { step(); });
    }
    // Ends the reply with an error. The check for a finished reply keeps finished() from being
    // emitted twice.
    void abort() override
    {
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        Q_EMIT finished();
    }
    qint64 bytesAvailable() const override { return m_ready.size() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    // Hands out at most what has arrived so far and removes it from the front of m_ready. Zero
    // here means no data yet, not the end of the body.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_ready.size());
        memcpy(data, m_ready.constData(), size_t(n));
        m_ready.remove(0, int(n));
        return n;
    }

private:
    // Delivers one piece of up to 64 KiB per turn of the event loop, then finishes in a turn of
    // its own. A 2 MiB body needs 32 pieces, so a size cap can be exceeded in the middle of the
    // transfer.
    void step()
    {
        // A timer set before abort() can still fire afterwards; without this the reply would send
        // data after its end.
        if (isFinished())
            return;
        if (m_pos < m_body.size()) {
            m_ready += m_body.mid(m_pos, 64 * 1024);
            // May run past the end: a 30-byte body leaves m_pos at 65536. mid() cuts at the end,
            // and the comparison above then leads to the finish.
            m_pos += 64 * 1024;
            Q_EMIT readyRead();
            QTimer::singleShot(0, this, [this] { step(); });
            return;
        }
        setFinished(true);
        Q_EMIT finished();
    }
    QByteArray m_body;
    QByteArray m_ready;
    int m_pos = 0;
};

// QNetworkAccessManager passes its requests through createRequest, so overriding it keeps the real
// fetcher code running without a network.
class FakeManager : public QNetworkAccessManager {
public:
    QByteArray body;
    bool hang = false;
    QByteArray userAgent;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        userAgent = request.header(QNetworkRequest::UserAgentHeader).toByteArray();
        return new FakeReply(request, body, hang, this);
    }
};

TEST(UpdateFetcherTest, TheNetworkFetcherKeepsToItsSizeCapAndTimeout)
{
    FakeManager manager;
    // The manager is declared before the fetcher that uses it and is therefore destroyed after it.
    std::unique_ptr<TUpdateFetcher> fetcher = CreateNetworkUpdateFetcher(&manager);
    const QString address = QStringLiteral("https://updates.example/page.html");

    manager.body = QByteArray("<html>TARVIK-UPDATE-PAGE</html>");
    EXPECT_EQ(fetcher->Fetch(address, 5000, 1024), manager.body);
    EXPECT_EQ(manager.userAgent, QByteArray("Mozilla/4.0 (compatible; Clever Internet Suite 6.0)"));

    // Twice the cap passed below.
    manager.body = QByteArray(2 * 1024 * 1024, 'x');
    try {
        fetcher->Fetch(address, 5000, 1024 * 1024);
        ADD_FAILURE() << "a page above the cap was taken";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The update page is too large."));
    }

    // The reply now sends nothing at all, so only the 50 ms limit can end the call.
    manager.hang = true;
    try {
        fetcher->Fetch(address, 50, 1024);
        ADD_FAILURE() << "a server that never answers was waited for";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The update server did not answer in time."));
    }
}

} // namespace
