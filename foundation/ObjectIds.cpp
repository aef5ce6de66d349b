/*
 * Builds object IDs from one shared state: start-up fills it with a machine prefix, a sessions
 * number from the registry and random numbers, and each new ID joins these with the current time
 * and a running number. IDs take the prefix and session numbers as InitObjectIdGenerator left
 * them, so one made earlier has an empty prefix and zeros for the session. InitApplicationFolders
 * runs that step first, then works out the user's data folder and keeps its path in the same
 * state. The other functions derive folders and update page names from program-wide settings.
 */
#include "foundation/ObjectIds.h"

#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cmath>
#include <charconv>
#include <limits>

// InitApplicationFolders writes AppProductName into this when it is empty, so a different folder
// name must be set before that call.
QString ProductFolderName;

namespace {

struct ObjIdState {
    QString idPrefix;
    int sessionsCounter = 0;
    int sessionRandom = 0;
    int runningCounter = 0;
    QString userDataFolder;
    std::function<int(int)> random;
    std::function<QByteArray()> machineIdSource;
    // Not owned; a store set here must still exist when InitObjectIdGenerator runs.
    RegistryStore* store = nullptr;
};

ObjIdState& objid_state()
{
    static ObjIdState state;
    return state;
}

// A result outside 0..bound-1, which only a replaced generator could give, counts as 0. With bound
// 9999 the largest number is 9998.
int objid_random(int bound)
{
    const ObjIdState& s = objid_state();
    const int r = s.random ? s.random(bound) : int(QRandomGenerator::global()->bounded(bound));
    return (r < 0 || r >= bound) ? 0 : r;
}

QByteArray objid_readMachineId()
{
    // The first file with a non-blank text wins; one that is missing, unreadable or blank passes
    // the search on to the next.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.read(256).trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return QByteArray();
}

// The key of the machine hash: fixed for the program, so the same machine always
// gives the same prefix while the machine's identification never leaves it.
const QByteArray objid_hashKey = QByteArrayLiteral("Tarvik for Databases/object id prefix/1");

} // namespace

QString GetMachineId()
{
    const ObjIdState& s = objid_state();
    const QByteArray raw = s.machineIdSource ? s.machineIdSource() : objid_readMachineId();
    if (raw.trimmed().isEmpty())
        return QString();
    // The text is trimmed before hashing, so a trailing line end does not change the prefix. Of
    // the 64 hexadecimal digits of the hash the first 16 are kept.
    const QByteArray mac =
        QMessageAuthenticationCode::hash(raw.trimmed(), objid_hashKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toHex().toUpper().left(16));
}

QString FormatTimestamp(const QDateTime& time)
{
    // The fraction of the second, in microseconds (QDateTime keeps milliseconds).
    const qint64 micro = qint64(time.time().msec()) * 1000;
    QString micros = QString::number(micro);
    if (micros.size() < 6)
        micros = QString(6 - micros.size(), QLatin1Char('0')) + micros;
    return time.toString(QStringLiteral("yyyyMMdd HH:mm:ss")) + QLatin1Char('.') + micros;
}

namespace {

// Date and time give 14 digits and the microseconds 6; the padding adds "00" to reach 22. The
// result has 22 characters in every case, because a longer text is cut.
QString objid_TimestampDigits(const QDateTime& time)
{
    QString t = FormatTimestamp(time);
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char(':'));
    t.remove(QLatin1Char('.'));
    if (t.size() < 23)
        return t.leftJustified(22, QLatin1Char('0'));
    return t.left(22);
}

} // namespace

namespace {

// Appends TimestampId's digits.
void objid_AppendTimestamp(QString& out)
{
    // A replaced clock is asked on every call, since the cache below follows the system time only.
    if (!TarvikClockIsSystem()) {
        out += objid_TimestampDigits(TarvikNow());
        return;
    }
    // Reading the local time costs a look at the time zone each call; the
    // digits up to the second are made once a second (a zone's offset changes
    // only on a whole second) and the milliseconds are written into them.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    // Each thread has its own cache, so no lock is needed. The start value of second is no
    // multiple of 1000, so the first call always fills digits.
    thread_local QString digits;
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    // The second modulo keeps times before 1970 in range: -1 gives 999, and the second becomes
    // -1000 instead of 0.
    const qint64 millisecond = ((msecs % 1000) + 1000) % 1000;
    if (msecs - millisecond != second) {
        second = msecs - millisecond;
        digits = objid_TimestampDigits(QDateTime::fromMSecsSinceEpoch(second));
    }
    if (digits.size() != 22) { // a year of more than four digits
        out += objid_TimestampDigits(QDateTime::fromMSecsSinceEpoch(msecs));
        return;
    }
    // The six digits of the microseconds take the places 14 to 19.
    char fraction[6];
    // Written from the last place to the first, with leading zeros: 7 milliseconds are 7000
    // microseconds and give "007000".
    qint64 micros = millisecond * 1000;
    for (int i = 5; i >= 0; --i, micros /= 10)
        fraction[i] = char('0' + micros % 10);
    out += QStringView(digits).left(14);
    out += QLatin1String(fraction, 6);
    out += QStringView(digits).mid(20);
}

// Appends a number as QString::number writes it.
void objid_AppendNumber(QString& out, int value)
{
    // A 32-bit int needs at most 11 characters, so the conversion cannot run out of room. to_chars
    // writes no end mark; the length comes from the returned pointer.
    char buffer[16];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out += QLatin1String(buffer, qsizetype(written.ptr - buffer));
}

} // namespace

QString TimestampId()
{
    QString t;
    t.reserve(22);
    objid_AppendTimestamp(t);
    return t;
}

void InitObjectIdGenerator()
{
    ObjIdState& s = objid_state();
    RegistryStore& store = s.store ? *s.store : RegistryStore::instance();
    // Comes first because it can raise; the prefix and random numbers then stay as they were.
    // After 61000 the next start gets 0.
    s.sessionsCounter = store.incrementInteger(AppRegistryKey, QStringLiteral("sessionscounter"), 61000);
    s.sessionRandom = objid_random(9999);
    s.runningCounter = objid_random(9999);
    s.idPrefix = GetMachineId();
    // Without a machine identification the start time stands in: 14 digits down to the second and
    // the first two of the microseconds, so the prefix still has 16 characters.
    if (s.idPrefix.isEmpty())
        s.idPrefix = TimestampId().left(16);
}

QString GenerateObjectId()
{
    ObjIdState& s = objid_state();
    // Runs from 1 to 60000 and starts again at 1; the first ID of a session uses the random start
    // value plus one.
    if (++s.runningCounter > 60000)
        s.runningCounter = 1;
    // Written into one text: an ID is made for every object of a model read
    // from a database.
    QString id;
    // 22 for the timestamp and, three times, a dash with up to 11 characters of a number.
    id.reserve(s.idPrefix.size() + 22 + 3 * 12);
    id += s.idPrefix;
    objid_AppendTimestamp(id);
    id += QLatin1Char('-');
    objid_AppendNumber(id, s.sessionRandom);
    id += QLatin1Char('-');
    objid_AppendNumber(id, s.sessionsCounter);
    id += QLatin1Char('-');
    objid_AppendNumber(id, s.runningCounter);
    return id;
}

void InitApplicationFolders()
{
    InitObjectIdGenerator();
    ObjIdState& s = objid_state();
    s.userDataFolder.clear();
    if (ProductFolderName.isEmpty())
        ProductFolderName = AppProductName;
    const QString makerFolder = GetLocalAppDataFolder() + QStringLiteral("Brennholt");
    QString folder = makerFolder + QLatin1Char('/') + ProductFolderName;
    if (!QFileInfo(folder).isDir()) {
        // One level each; a failure shows later as a missing folder.
        if (!QFileInfo(makerFolder).isDir())
            QDir().mkdir(makerFolder);
        QDir().mkdir(folder);
    }
    folder += QLatin1Char('/');
    // Stored even when the folder could not be made; GetUserDataFolder tests it on each call and
    // falls back to the temporary folder.
    s.userDataFolder = folder;
    if (QFileInfo(folder).isDir()) {
        QDir dir(folder);
        for (const char* sub : {"temp", "samples"})
            if (!dir.exists(QString::fromLatin1(sub)))
                dir.mkdir(QString::fromLatin1(sub));
    }
}

QString GetUserDataFolder()
{
    const QString& folder = objid_state().userDataFolder;
    if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return GetTempFolder();
}

QString GetLastFolder()
{
    if (!LastDirectory.trimmed().isEmpty())
        return LastDirectory;
    return GetMyDocumentsFolder();
}

QString GetSampleModelsFolder()
{
    return GetAppFolder() + QStringLiteral("sample models/");
}

QString GetVersionPageText()
{
    QString t = AppVersionText.toLower();
    t.remove(QLatin1Char('v'));
    t.replace(QLatin1Char('.'), QLatin1Char('-'));
    return t;
}

QString GetUpdatePageName()
{
    QString t = QString(AppProductName + QLatin1Char(' ') + GetVersionPageText()).toLower();
    t.replace(QLatin1Char(' '), QLatin1Char('-'));
    return t + QStringLiteral("-perp.html");
}

QString GetUpdateCheckURL()
{
    return QString::fromLatin1(UpdatePagesAddress) + GetUpdatePageName();
}

QString GetObjectIdPrefix() { return objid_state().idPrefix; }
int SessionsCounter() { return objid_state().sessionsCounter; }
int SessionRandom() { return objid_state().sessionRandom; }
int RunningCounter() { return objid_state().runningCounter; }
void SetRunningCounter(int value) { objid_state().runningCounter = value; }
QString UserDataFolderSetting() { return objid_state().userDataFolder; }

// The random function and the store are used only by InitObjectIdGenerator, so they must be set
// before it runs to have an effect.
void SetObjectIdRandom(std::function<int(int)> random) { objid_state().random = std::move(random); }
void SetMachineIdSource(std::function<QByteArray()> source) { objid_state().machineIdSource = std::move(source); }
void SetSessionsCounterStore(RegistryStore* store) { objid_state().store = store; }
