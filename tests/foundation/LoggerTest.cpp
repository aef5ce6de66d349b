/*
 * Checks how log lines are formatted, counted, reported, raised and saved. Each test drives
 * loggers of its own through Log or Progress, then reads back what they leave: Messages,
 * ErrorCount and whatever the callbacks received. Options and flags are plain members, set just
 * before the call they are meant to affect. The user services and the clock are set through free
 * functions and outlive a test, so the tests that replace them reset them with nullptr.
 */
#include "foundation/BRNException.h"
#include "foundation/BRNLogger.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Gives Log an object whose display name the test chooses, so a named object and one with an empty
// name can both be tried.
class LoggerTestObject : public TBRNLogObject {
public:
    explicit LoggerTestObject(const QString& name) : m_name(name) {}
    QString LogDisplayName() const override { return m_name; }
private:
    QString m_name;
};

} // namespace

TEST(Logger, LineFormats)
{
    const LoggerTestObject named(QStringLiteral("Customer"));
    // Braces are needed here: unnamed(QString()) in parentheses would declare a function.
    const LoggerTestObject unnamed{QString()};
    struct Case { quint8 level; const TBRNLogObject* object; unsigned options; const char* text; const char* line; };
    // Options is a set of bits. Value 1 puts "Error : " and any object name before level 3 lines,
    // value 2 puts the object name before lines of other levels, and value 4 appends a "?" line
    // when the text holds a CR LF pair; a lone LF does not count.
    const Case cases[] = {
        {3, nullptr, 5, "boom", "Error : boom"},
        {3, &unnamed, 5, "boom", "Error : boom"},
        {3, &named, 5, "boom", "Error : Customer : boom"},
        {3, &named, 7, "boom", "Error : Customer : boom"},   // no object prefix twice
        {3, &named, 2, "boom", "boom"},
        {4, &named, 5, "info", "info"},
        {4, &named, 2, "info", "Customer : info"},
        {2, &unnamed, 2, "warn", "warn"},
        {1, nullptr, 5, "two\r\nlines", "two\r\nlines\r\n?"},
        {1, nullptr, 1, "two\r\nlines", "two\r\nlines"},
        {1, nullptr, 5, "lone\nLF", "lone\nLF"},
        {3, &named, 7, "a\r\nb", "Error : Customer : a\r\nb\r\n?"},
    };
    // A new logger for each row keeps Messages at one entry and lets ErrorCount speak for that row
    // alone.
    for (const Case& c : cases) {
        TBRNLogger logger;
        logger.Options = c.options;
        logger.Log(c.level, c.object, QString::fromLatin1(c.text));
        ASSERT_EQ(logger.Messages.size(), 1);
        EXPECT_EQ(logger.Messages.first(), QString::fromLatin1(c.line)) << c.text << " " << c.options;
        EXPECT_EQ(logger.ErrorCount, c.level == 3 ? 1 : 0);
    }
}

TEST(Logger, ErrorsCountStopAndDisabledLogging)
{
    TBRNLogger logger;
    EXPECT_EQ(logger.Options, unsigned(TBRNLogger::PrefixErrors | TBRNLogger::FlagMultiLine));
    QStringList seen;
    // Records what the callback is given. The text arrives unformatted: "3:two\r\nx" below has
    // neither the error prefix nor the "?" line.
    logger.OnLog = [&](TBRNLogger* sender, quint8 level, const TBRNLogObject*, const QString& text) {
        EXPECT_EQ(sender, &logger);
        seen << QString::number(level) + QLatin1Char(':') + text;
    };
    logger.Log(TBRNLogger::Error, nullptr, QStringLiteral("one"));
    logger.Log(TBRNLogger::Warning, nullptr, QStringLiteral("w"));
    EXPECT_EQ(logger.ErrorCount, 1);

    // Logging off: errors still counted and reported, nothing stored or raised.
    logger.LoggingEnabled = false;
    // Turned off while logging is disabled, to show that the disabled state also suppresses the
    // raise.
    logger.ContinueOnError = false;
    EXPECT_NO_THROW(logger.Log(TBRNLogger::Error, nullptr, QStringLiteral("two\r\nx")));
    EXPECT_EQ(logger.ErrorCount, 2);
    EXPECT_EQ(logger.Messages.size(), 2);
    EXPECT_EQ(seen, QStringList({"3:one", "2:w", "3:two\r\nx"}));

    // Stop at the first error: the line is stored and counted before the raise,
    // and the exception carries the unformatted text.
    logger.LoggingEnabled = true;
    try {
        // The catch is written out, instead of using EXPECT_THROW, because the text of the
        // exception is compared too.
        logger.Log(TBRNLogger::Error, nullptr, QStringLiteral("three\r\ny"));
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("three\r\ny"));
    }
    EXPECT_EQ(logger.ErrorCount, 3);
    EXPECT_EQ(logger.Messages.last(), QStringLiteral("Error : three\r\ny\r\n?"));
    // ContinueOnError is still false here, but an Info entry does not raise.
    EXPECT_NO_THROW(logger.Log(TBRNLogger::Info, nullptr, QStringLiteral("fine")));

    // Clear drops the results only; settings and callback survive it.
    logger.Clear();
    EXPECT_EQ(logger.ErrorCount, 0);
    EXPECT_TRUE(logger.Messages.isEmpty());
    EXPECT_FALSE(logger.ContinueOnError);
    EXPECT_TRUE(bool(logger.OnLog));
}

namespace {

// Keeps the captions in the order they arrive and ignores the number passed with them.
struct LoggerProgressRecorder : TUserServices {
    QStringList captions;
    void ShowProgress(const QString& caption, int) override { captions << caption; }
};

} // namespace

TEST(Logger, ProgressChains)
{
    TBRNLogger outer, inner;
    int senderTag = 0;
    QStringList got;
    outer.OnProgress = [&](void* sender, const QString& m) {
        got << m;
        EXPECT_EQ(sender, &senderTag);
    };
    // Handing s on unchanged is what lets the outer callback still see senderTag as the sender
    // instead of the inner logger.
    inner.OnProgress = [&outer](void* s, const QString& m) { outer.Progress(s, m); };
    inner.Progress(&senderTag, QStringLiteral("Loading schemas."));
    EXPECT_EQ(got, QStringList({"Loading schemas."}));
    TBRNLogger silent;
    EXPECT_NO_THROW(silent.Progress(nullptr, QStringLiteral("x")));

    LoggerProgressRecorder services;
    // The recorder lives on the stack, so it has to be uninstalled before the test returns.
    SetUserServices(&services);
    silent.ShowProgressThroughServices();
    silent.Progress(&silent, QStringLiteral("Loading tables."));
    SetUserServices(nullptr);
    EXPECT_EQ(services.captions, QStringList({"Loading tables."}));
}

TEST(Logger, SaveToNumberedFiles)
{
    // A fixed clock makes the file names predictable. The running number follows the date digits
    // without a separator, so the last digit is 1 for the first save and 2 for the second.
    SetTarvikClock([] { return QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)); });
    testsupport::TempDir dir;
    TBRNLogger logger;
    logger.Log(TBRNLogger::Info, nullptr, QStringLiteral("first"));
    logger.Log(TBRNLogger::Error, nullptr, QStringLiteral("a\r\nb"));
    const QString first = logger.SaveToFile(dir.path(), QString::fromLatin1(CreateDBLogName));
    EXPECT_EQ(first, dir.path() + QStringLiteral("/CreateDBLog_202612151.txt"));
    // Each message is closed by CR LF, the flagged one after its "?" line.
    EXPECT_EQ(testsupport::readBytes(first), QByteArray("first\r\nError : a\r\nb\r\n?\r\n"));
    // The same folder with a trailing slash must not give a doubled slash in the returned path.
    const QString second = logger.SaveToFile(dir.path() + QLatin1Char('/'), QString::fromLatin1(CreateDBLogName));
    EXPECT_EQ(second, dir.path() + QStringLiteral("/CreateDBLog_202612152.txt"));

    TBRNLogger empty;
    const QString none = empty.SaveToFile(dir.path(), QString::fromLatin1(UpdateDBLogName));
    EXPECT_EQ(testsupport::readBytes(none), QByteArray());

    // The log is UTF-8 (without a byte order mark): names in and outside
    // Latin-1 are kept as other programs read them.
    TBRNLogger wide;
    wide.Log(TBRNLogger::Info, nullptr, QString::fromUtf8("\u0394 cat\u00E9gorie"));
    EXPECT_EQ(testsupport::readBytes(wide.SaveToFile(dir.path(), QStringLiteral("W"))),
              QByteArray("\xCE\x94 cat\xC3\xA9gorie\r\n"));

    // A folder that cannot be written gives "" and raises nothing.
    EXPECT_EQ(logger.SaveToFile(dir.file(QStringLiteral("missing/deeper")), QStringLiteral("X")), QString());
    SetTarvikClock(nullptr);
}
