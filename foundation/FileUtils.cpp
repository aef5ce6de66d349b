#include "foundation/FileUtils.h"

#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/StringUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <mutex>

#include <sys/stat.h>

namespace {

std::mutex fileutil_Mutex;
QString fileutil_AppFolder;                      // set by SetAppFolder; "" = the executable's
AssociationCommandRunner fileutil_CommandRunner; // empty = start detached

QString fileutil_WithSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString fileutil_FileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension of the file name part, "." included; "" when it has none.
QString fileutil_Ext(const QString& path)
{
    const QString name = fileutil_FileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Anything under that name, a dangling link included.
bool fileutil_Occupied(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QByteArray fileutil_ReadAll(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, f.errorString()));
    return bytes;
}

void fileutil_WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, f.errorString()));
}

// Every line followed by CR LF; lines end at CR, LF or CR LF.
QByteArray fileutil_NormaliseLines(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size() + in.size() / 32 + 2);
    qsizetype i = 0;
    const qsizetype n = in.size();
    while (i < n) {
        const char c = in[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            i += (c == '\r' && i + 1 < n && in[i + 1] == '\n') ? 2 : 1;
        } else {
            out += c;
            ++i;
        }
    }
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

const QByteArray fileutil_Bom("\xEF\xBB\xBF");

QByteArray fileutil_Encode(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return fileutil_Bom + text.toUtf8();
    return text.toLatin1();
}

bool fileutil_SameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void fileutil_List(const QString& folder, const QString& mask, QDir::Filters filters, QStringList& list)
{
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // "*.*" stands for every name, also one without a dot.
    const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    const QStringList names =
        dir.entryList(QStringList(filter), filters, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        list << folder + name;
}

QString fileutil_XmlEscape(const QString& s)
{
    QString out = s;
    return out.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// A value of a desktop entry: "\" and line breaks escaped.
QString fileutil_DesktopValue(const QString& s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// One quoted argument of an Exec key, before the value escaping.
QString fileutil_ExecArgument(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Writes the file only when its content differs; true when it was written.
bool fileutil_WriteIfChanged(const QString& fileName, const QByteArray& bytes)
{
    QFile old(fileName);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return false;
    old.close();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    fileutil_WriteAll(fileName, bytes);
    return true;
}

void fileutil_RunCommand(const QString& program, const QStringList& args)
{
    AssociationCommandRunner runner;
    {
        std::lock_guard guard(fileutil_Mutex);
        runner = fileutil_CommandRunner;
    }
    if (runner) {
        runner(program, args);
        return;
    }
    const QString path = QStandardPaths::findExecutable(program);
    if (!path.isEmpty())
        QProcess::startDetached(path, args);
}

} // namespace

// --- Folders ------------------------------------------------------------------------

QString GetAppFolder()
{
    {
        std::lock_guard guard(fileutil_Mutex);
        if (!fileutil_AppFolder.isEmpty())
            return fileutil_AppFolder;
    }
    return fileutil_WithSlash(QCoreApplication::applicationDirPath());
}

void SetAppFolder(const QString& folder)
{
    std::lock_guard guard(fileutil_Mutex);
    fileutil_AppFolder = fileutil_WithSlash(folder);
}

QString GetSpecialFolder(int number)
{
    QStandardPaths::StandardLocation location;
    switch (number) {
    case 0: location = QStandardPaths::DesktopLocation; break;
    case 5: location = QStandardPaths::DocumentsLocation; break;
    case 13: location = QStandardPaths::MusicLocation; break;
    case 14: location = QStandardPaths::MoviesLocation; break;
    case 26: location = QStandardPaths::GenericConfigLocation; break;
    case 28: location = QStandardPaths::GenericDataLocation; break;
    case 32: location = QStandardPaths::GenericCacheLocation; break;
    case 39: location = QStandardPaths::PicturesLocation; break;
    default: return QString();
    }
    return QStandardPaths::writableLocation(location);
}

QString GetLocalAppDataFolder()
{
    const QString folder = GetSpecialFolder(28);
    return folder.isEmpty() ? GetTempFolder() : fileutil_WithSlash(folder);
}

QString GetMyDocumentsFolder()
{
    QString folder = GetSpecialFolder(5);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString GetTempFolder()
{
    return fileutil_WithSlash(QDir::tempPath());
}

QString MakeDocumentsPath(const QString& fileName)
{
    if (fileName.trimmed().isEmpty() || fileName.contains(QLatin1Char('/')))
        return fileName;
    const QString docs = GetMyDocumentsFolder();
    return docs.isEmpty() ? fileName : fileutil_WithSlash(docs) + fileName;
}

QString ExtractFileNameWithoutExt(const QString& path)
{
    const QString name = fileutil_FileName(path);
    return name.left(name.size() - fileutil_Ext(name).size());
}

QString ExtractFolderWithBackslash(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString MakeNumberedFileName(const QString& folder, const QString& base, const QString& ext)
{
    const QString prefix = fileutil_WithSlash(folder) + base;
    for (qint64 n = 1;; ++n) {
        const QString name = prefix + QString::number(n) + ext;
        if (!fileutil_Occupied(name))
            return name;
    }
}

QString MakeNumberedFolderName(const QString& folder, const QString& base)
{
    return MakeNumberedFileName(folder, base, QString());
}

bool HasFileExt(const QString& fileName, const QString& ext)
{
    return UpperAZ(fileutil_Ext(fileName)) == UpperAZ(ext);
}

// --- Project file names ----------------------------------------------------------------

void SplitProjectFileName(const QString& fileName, const QString& folderProjectExt, QString& name,
                          QString& location)
{
    name = ExtractFileNameWithoutExt(fileName);
    location = ExtractFolderWithBackslash(fileName);
    if (!HasFileExt(fileName, folderProjectExt))
        return;
    const QString folder = location.left(location.size() - 1); // without the trailing "/"
    const QString lastFolder = fileutil_FileName(folder);
    if (!lastFolder.isEmpty() && UpperAZ(lastFolder) == UpperAZ(name)) {
        location = ExtractFolderWithBackslash(folder);
    } else if (location.size() > 1) {
        location = folder; // the root "/" keeps its slash
    }
}

QString MakeProjectFileName(const QString& name, const QString& location, const QString& folderExt,
                            const QString& fileExt, bool folderBased)
{
    const QString base = fileutil_WithSlash(location);
    if (folderBased)
        return base + name + QLatin1Char('/') + name + folderExt.toLower();
    return base + name + fileExt.toLower();
}

// --- Whole files -------------------------------------------------------------------------

QString LoadTextFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return QString();
    const QByteArray bytes = fileutil_ReadAll(fileName);
    if (bytes.startsWith(fileutil_Bom))
        return QString::fromUtf8(fileutil_NormaliseLines(bytes.mid(fileutil_Bom.size())));
    return QString::fromLatin1(fileutil_NormaliseLines(bytes));
}

QString LoadTextFileExact(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return QString();
    const QByteArray bytes = fileutil_ReadAll(fileName);
    if (bytes.startsWith(fileutil_Bom))
        return QString::fromUtf8(bytes.mid(fileutil_Bom.size()));
    return QString::fromLatin1(bytes);
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    // 0x80 to 0x9F hold printable characters (the euro sign, curly quotes,
    // dashes ...); the five codes the page leaves free stay as they are.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text = QString::fromLatin1(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80 && c <= 0x9F)
            text[i] = QChar(high[c - 0x80]);
    }
    return text;
}

QString DecodeTextBytes(const QByteArray& bytes)
{
    // UTF-16 is read only with its byte order mark.
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes.at(0));
        const auto b1 = static_cast<unsigned char>(bytes.at(1));
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            QStringDecoder utf16(b0 == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            QString text = utf16.decode(bytes.mid(2));
            return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool IsAsciiBytes(const QByteArray& bytes)
{
    const char* b = bytes.constData();
    const qsizetype n = bytes.size();
    unsigned char any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= static_cast<unsigned char>(b[i]);
    return (any & 0x80) == 0;
}

namespace {

// Writes the bytes unless the file holds them already (when asked), and
// lists the file.
void fileutil_WriteTextBytes(const QByteArray& bytes, const QString& fileName, bool onlyIfChanged,
                             QStringList* fileList)
{
    bool unchanged = false;
    if (onlyIfChanged) {
        const QFileInfo info(fileName);
        if (info.isFile() && info.size() == bytes.size())
            unchanged = fileutil_ReadAll(fileName) == bytes;
    }
    if (!unchanged)
        fileutil_WriteAll(fileName, bytes);
    if (fileList)
        fileList->append(fileName);
}

} // namespace

void WriteTextFile(const QString& text, const QString& fileName, bool onlyIfChanged, QStringList* fileList)
{
    fileutil_WriteTextBytes(fileutil_Encode(text + QLatin1String("\r\n")), fileName, onlyIfChanged, fileList);
}

void WritePlainTextFile(const QString& text, const QString& fileName, bool onlyIfChanged, QStringList* fileList)
{
    fileutil_WriteTextBytes((text + QLatin1String("\r\n")).toUtf8(), fileName, onlyIfChanged, fileList);
}

QString LoadPlainTextFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return QString();
    return DecodeTextBytes(fileutil_NormaliseLines(fileutil_ReadAll(fileName)));
}

void CopyTextFile(const QString& source, const QString& dest)
{
    const QByteArray bytes = fileutil_NormaliseLines(fileutil_ReadAll(source));
    fileutil_WriteAll(dest, bytes);
}

void CreateEmptyFile(const QString& fileName)
{
    fileutil_WriteAll(fileName, QByteArray());
}

bool CopyFileAsk(const QString& source, const QString& dest, bool ask)
{
    if (!QFileInfo(source).isFile())
        throw EFileError(QStringLiteral("Source file %1 does not exist.").arg(source));
    // Writing a file onto itself would destroy it: whatever the spelling or link.
    if (fileutil_SameFile(source, dest))
        throw EFileError(QStringLiteral("Source and destination are the same file: %1").arg(dest));
    if (ask && QFileInfo::exists(dest)
        && !AskYesNo(QStringLiteral("The destination file %1 does already exist. Overwrite?").arg(dest)))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(source, in.errorString()));
    // The destination is replaced only once the whole copy is written.
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(dest, out.errorString()));
    char buffer[65536];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(source, in.errorString()));
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(dest, out.errorString()));
    }
    if (!out.commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(dest, out.errorString()));
    return true;
}

QString ReadFileRange(const QString& fileName, qint64 from, qint64 to)
{
    if (!QFileInfo::exists(fileName))
        throw EFileError(QStringLiteral("File \"%1\" does not exist.").arg(fileName));
    if (to < from)
        return QString();
    if (from < 0)
        throw EFileError(QStringLiteral("Invalid offset %1 in file \"%2\".").arg(from).arg(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, f.errorString()));
    if (from >= f.size())
        return QString();
    const qint64 count = std::min(to - from, f.size() - 1 - from) + 1;
    if (!f.seek(from))
        throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.read(count);
    if (f.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, f.errorString()));
    return QString::fromLatin1(bytes);
}

qint64 FindTextInFile(const QString& fileName, const QString& text, qint64 start)
{
    if (!QFileInfo::exists(fileName))
        return -1;
    // A character Latin-1 cannot hold never occurs in the file's bytes.
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return -1;
    const QByteArray needle = text.toLatin1();
    if (needle.isEmpty())
        return -1;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, f.errorString()));
    start = std::max<qint64>(start, 0);
    if (start >= f.size() || !f.seek(start))
        return -1;
    constexpr qint64 blockSize = 2048;
    // The tail of the previous block that may begin an occurrence is kept in front.
    QByteArray window;
    qint64 windowStart = start;
    for (;;) {
        const QByteArray block = f.read(blockSize);
        if (f.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, f.errorString()));
        if (block.isEmpty())
            return -1;
        window += block;
        const qsizetype at = window.indexOf(needle);
        if (at >= 0)
            return windowStart + at;
        const qsizetype keep = std::min<qsizetype>(window.size(), needle.size() - 1);
        windowStart += window.size() - keep;
        window = window.right(keep);
    }
}

// --- File lists ------------------------------------------------------------------------------

void ListFilesByMask(const QString& folder, const QString& mask, QStringList& list)
{
    fileutil_List(folder, mask, QDir::AllEntries | QDir::Hidden | QDir::System, list);
}

void ListFilesOnly(const QString& folder, const QString& mask, QStringList& list)
{
    fileutil_List(folder, mask, QDir::Files | QDir::Hidden | QDir::System, list);
}

QStringList ListTableFiles(const QString& folder, const QString& extension)
{
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        if (file.suffix().compare(extension, Qt::CaseInsensitive) == 0)
            names << file.completeBaseName();
    return names;
}

void ListSubfolders(const QString& folder, QStringList& list)
{
    QStringList names;
    fileutil_List(fileutil_WithSlash(folder), QStringLiteral("*"), QDir::Dirs | QDir::NoDotAndDotDot, names);
    for (const QString& name : names)
        list << name + QLatin1Char('/');
}

void ListFilesRecursive(const QString& folder, const QString& mask, QStringList& list)
{
    if (folder.isEmpty())
        return;
    const QString base = fileutil_WithSlash(folder);
    QStringList subfolders;
    fileutil_List(base, QStringLiteral("*"), QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, subfolders);
    for (const QString& sub : subfolders)
        ListFilesRecursive(sub, mask, list);
    fileutil_List(base, mask, QDir::Files | QDir::Hidden | QDir::System, list);
}

int CountFilesRecursive(const QString& folder, const QString& mask)
{
    QStringList list;
    ListFilesRecursive(folder, mask, list);
    return int(list.size());
}

void DeleteFiles(const QStringList& list)
{
    for (const QString& name : list)
        if (QFileInfo(name).isFile() || QFileInfo(name).isSymLink())
            QFile::remove(name);
}

void DeleteFilesNotIn(const QStringList& list, const QStringList& keep, Qt::CaseSensitivity cs)
{
    for (const QString& name : list)
        if (!keep.contains(name, cs) && (QFileInfo(name).isFile() || QFileInfo(name).isSymLink()))
            QFile::remove(name);
}

// --- Registry -------------------------------------------------------------------------------

void WriteRegString(const QString& key, const QString& name, const QString& value)
{
    RegistryStore::instance().writeString(key, name, value);
}

void WriteRegInteger(const QString& key, const QString& name, int value)
{
    RegistryStore::instance().writeInteger(key, name, value);
}

QString ReadRegString(const QString& key, const QString& name, const QString& def)
{
    return ReadRegStringDef(RegistryKey(RegistryStore::instance(), key), name, def);
}

int ReadRegInteger(const QString& key, const QString& name, int def)
{
    return ReadRegIntegerDef(RegistryKey(RegistryStore::instance(), key), name, def);
}

QString ReadRegStringDef(const RegistryKey& reg, const QString& name, const QString& def)
{
    return reg.store().tryReadString(reg.path(), name).value_or(def);
}

int ReadRegIntegerDef(const RegistryKey& reg, const QString& name, int def)
{
    return reg.store().tryReadInteger(reg.path(), name).value_or(def);
}

bool ReadRegBoolDef(const RegistryKey& reg, const QString& name, bool def)
{
    const std::optional<int> v = reg.store().tryReadInteger(reg.path(), name);
    return v ? *v != 0 : def;
}

bool HasAppVersionChanged(const QString& key, const QString& version)
{
    try {
        return ReadRegString(key, QStringLiteral("appversionnumber"), QString()) != version;
    } catch (const ERegistryError&) {
        return false;
    }
}

// --- File associations --------------------------------------------------------------------

QString FileAssociationMimeType(const QString& typeName)
{
    QString slug;
    for (QChar c : typeName.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(QLatin1Char('-')))
            slug += QLatin1Char('-');
    }
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug.isEmpty() ? QString() : QStringLiteral("application/x-") + slug;
}

void RegisterFileAssociation(const QString& ext, const QString& typeName)
{
    static const QRegularExpression extPattern(QStringLiteral("^\\.[A-Za-z0-9_+-]+$"));
    if (!extPattern.match(ext).hasMatch())
        throw EFileError(QStringLiteral("Invalid file extension \"%1\".").arg(ext));
    const QString mimeType = FileAssociationMimeType(typeName);
    if (mimeType.isEmpty())
        throw EFileError(QStringLiteral("Invalid file type name \"%1\".").arg(typeName));
    const QString program = QCoreApplication::applicationFilePath();
    for (QChar c : program)
        if (c.unicode() < 0x20)
            throw EFileError(QStringLiteral("The program's path cannot be used in a desktop entry."));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        throw EFileError(QStringLiteral("The user's data folder is unknown."));
    const QString slug = mimeType.mid(QStringLiteral("application/x-").size());

    const QString mimeXml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(mimeType, fileutil_XmlEscape(typeName), ext.toLower());
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const bool mimeChanged =
        fileutil_WriteIfChanged(mimeFolder + QStringLiteral("/packages/") + slug + QStringLiteral(".xml"), mimeXml.toUtf8());

    QString appName = QCoreApplication::applicationName();
    if (appName.isEmpty())
        appName = QStringLiteral("Tarvik for Databases");
    const QString desktop = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=%1\n"
                                           "Comment=%2\n"
                                           "Exec=%3 %f\n"
                                           "MimeType=%4;\n"
                                           "NoDisplay=true\n"
                                           "Terminal=false\n")
                                .arg(fileutil_DesktopValue(appName), fileutil_DesktopValue(typeName),
                                     fileutil_DesktopValue(fileutil_ExecArgument(program)), mimeType);
    const QString appsFolder = dataHome + QStringLiteral("/applications");
    const bool desktopChanged =
        fileutil_WriteIfChanged(appsFolder + QLatin1Char('/') + slug + QStringLiteral(".desktop"), desktop.toUtf8());

    // The desktop is told about the change; its failures do not matter.
    try {
        if (mimeChanged)
            fileutil_RunCommand(QStringLiteral("update-mime-database"), QStringList(mimeFolder));
        if (desktopChanged)
            fileutil_RunCommand(QStringLiteral("update-desktop-database"), QStringList(appsFolder));
    } catch (...) {
    }
}

void SetAssociationCommandRunner(AssociationCommandRunner runner)
{
    std::lock_guard guard(fileutil_Mutex);
    fileutil_CommandRunner = std::move(runner);
}
