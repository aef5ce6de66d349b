/*
 * Keeps the archived versions of a project, with a list of version infos in memory and the version
 * contents on disk. The ending of SourceFile decides where the contents live: a single-file
 * project uses a temporary store of VERSION elements, a .tvkproj project one XML file per version
 * in a folder beside it. LoadFromFile fills the list and the store, NewVersion followed by
 * ArchiveVersion adds a version, and SaveTo carries the contents to the target and converts
 * between the two forms. Edits and deletions first touch just the infos, through Modified and
 * FlaggedForDeletion, and reach the contents on saving. The free functions at the end pick
 * diagrams, names and IDs out of a version's text.
 */
#include "project/zVersions.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/TaggedText.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNProjectSettings.h"

#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The order matters: ReadFromText takes each value by its index in this table.
const char* const versions_InfoTags[] = {"VERSIONID",       "VERSIONNUMBER", "VERSIONLABEL", "VERSIONDATE",
                                         "VERSIONCOMMENTS", "VERSIONTYPE",   "VERSIONDBID"};

// Year first and fixed width, so that comparing two dates as text also orders them by time;
// GetVersionsByDate relies on this.
QString versions_Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The name alone decides, without a look at the disk. An empty name, as for a project not saved
// yet, counts as a single-file project.
bool versions_IsFolderProject(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".tvkproj"), Qt::CaseInsensitive);
}

// [begin, end) of the first VERSIONINFO element (tags included) in bytes, the
// tags found ignoring case; begin is -1 when there is none.
void versions_FindInfo(const QByteArray& bytes, qsizetype& begin, qsizetype& end)
{
    static const QByteArray open("<VERSIONINFO>");
    static const QByteArray close("</VERSIONINFO>");
    begin = bytes.indexOf(open);
    qsizetype closeAt = begin >= 0 ? bytes.indexOf(close, begin) : -1;
    // The lower-cased copy is made just when the exact search fails, which spares large contents
    // the copy. QByteArray::toLower changes ASCII letters in place and keeps the length, so
    // offsets found in the copy also hold for the original bytes.
    if (begin < 0 || closeAt < 0) {
        const QByteArray lower = bytes.toLower();
        begin = lower.indexOf(open.toLower());
        closeAt = begin >= 0 ? lower.indexOf(close.toLower(), begin) : -1;
    }
    // An element that is opened but not closed counts as none.
    if (begin < 0 || closeAt < 0) {
        begin = -1;
        end = -1;
        return;
    }
    end = closeAt + close.size();
}

QString versions_InfoText(const QByteArray& content)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    versions_FindInfo(content, begin, end);
    // Latin-1 maps each byte to one character, so the byte offsets cut the text exactly.
    return begin < 0 ? QString() : QString::fromLatin1(content.mid(begin, end - begin));
}

// The content with its VERSIONINFO element (and one CR LF in front of it)
// replaced by infoText at the front.
QByteArray versions_ReplaceInfo(const QByteArray& content, const QString& infoText)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    versions_FindInfo(content, begin, end);
    QByteArray rest = content;
    if (begin >= 0) {
        // With the element at offset 2 behind a CR LF, begin drops to 0 and the removed length
        // grows by two. The test for 2 keeps the look back inside the content.
        if (begin >= 2 && content.mid(begin - 2, 2) == "\r\n")
            begin -= 2;
        rest.remove(begin, end - begin);
    }
    return TaggedTextToBytes(infoText) + rest;
}

void versions_Append(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // A short write counts as a failure as well. Append mode keeps the elements already in the
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
        throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, file.errorString()));
}

void versions_CopyBytes(const QString& source, const QString& dest)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EBRNException(QStringLiteral("Cannot read the file \"%1\": %2").arg(source, in.errorString()));
    // QSaveFile writes beside the target and replaces it on commit, so a failed copy leaves an
    // existing target as it was.
    QSaveFile out(dest);
    const QByteArray bytes = in.readAll();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(dest, out.errorString()));
}

QByteArray versions_Element(const QByteArray& content) { return "<VERSION>" + content + "</VERSION>"; }

// A version's text without passwords in its settings: versions archived by
// an older program may hold some.
QByteArray versions_WithoutPasswords(const QByteArray& content)
{
    const qsizetype s = content.indexOf("<PROJECTSETTINGS>");
    const qsizetype e = s < 0 ? -1 : content.indexOf("</PROJECTSETTINGS>", s);
    // Content without a complete settings element goes back untouched.
    if (e < 0)
        return content;
    // sizeof counts the terminating zero, hence the minus one; end is the offset just behind the
    // closing tag.
    const qsizetype end = e + qsizetype(sizeof("</PROJECTSETTINGS>") - 1);
    const QString settings = QString::fromLatin1(content.mid(s, end - s));
    const QString cleaned = RemovePasswordsFromSettingsElement(settings);
    // When nothing was removed the original bytes are returned, not a version converted to text
    // and back.
    if (cleaned == settings)
        return content;
    return content.left(s) + TaggedTextToBytes(cleaned) + content.mid(end);
}

// The content of the VERSION element of a version file; empty when none.
QByteArray versions_FileContent(const QString& fileName)
{
    QByteArray result;
    // Returning false ends the walk after the first element.
    ForEachVersionElement(fileName, 0, [&](const QByteArray& content) {
        result = content;
        return false;
    });
    return result;
}

void versions_ListXml(const QString& folder, QStringList& files)
{
    // Cleared first, so that a missing folder gives an empty list and not the names of an earlier
    // call.
    files.clear();
    if (QFileInfo(folder).isDir())
        ListFilesOnly(folder, QStringLiteral("*.xml"), files);
}

} // namespace

// ---------------------------------------------------------------------------
// TBRNVersionInfo

void TBRNVersionInfo::Assign(const TBRNVersionInfo& source) { *this = source; }

// Fills every stored field from a VERSIONINFO text. VERSIONTYPEDESC is not read, because
// GetVersionTypeDesc derives it from the type.
void TBRNVersionInfo::ReadFromText(const QString& text)
{
    QString values[7];
    for (int i = 0; i < 7; ++i)
        values[i] = ReadXMLTag(QLatin1String(versions_InfoTags[i]), text);
    // A version without an ID is known by its number: an empty VERSIONID with VERSIONNUMBER 3
    // gives the ID "3". The lookups parse stored contents through this same method, so they arrive
    // at the same ID as the list.
    VersionID = values[0].isEmpty() ? values[1] : values[0];
    VersionNumber = values[1];
    VersionLabel = values[2];
    VersionDate = values[3];
    Comments = values[4];
    // Just the exact code DB gives type 1; an empty or unknown code gives 0, diagrams and data
    // dictionary.
    VersionType = values[5].compare(QLatin1String("DB"), Qt::CaseSensitive) == 0 ? 1 : 0;
    DBID = values[6];
    // The fields now match the stored text, so a save need not replace it.
    Modified = false;
}

QString TBRNVersionInfo::GetVersionTypeCode() const { return VersionType == 1 ? QStringLiteral("DB") : QString(); }

QString TBRNVersionInfo::GetVersionTypeDesc() const
{
    return VersionType == 1 ? QStringLiteral("Data dictionary only (no diagrams)")
                            : QStringLiteral("Diagrams and data dictionary");
}

// The counterpart of ReadFromText: a field added here must be read there too, or it is lost when
// the project is loaded again.
QString TBRNVersionInfo::GetVersionInfoText() const
{
    QString inner;
    inner += WriteXMLTag(QStringLiteral("VERSIONID"), VersionID);
    inner += WriteXMLTag(QStringLiteral("VERSIONNUMBER"), VersionNumber);
    inner += WriteXMLTag(QStringLiteral("VERSIONLABEL"), VersionLabel);
    inner += WriteXMLTag(QStringLiteral("VERSIONDATE"), VersionDate);
    inner += WriteXMLTag(QStringLiteral("VERSIONCOMMENTS"), Comments);
    inner += WriteXMLTag(QStringLiteral("VERSIONTYPE"), GetVersionTypeCode());
    inner += WriteXMLTag(QStringLiteral("VERSIONTYPEDESC"), GetVersionTypeDesc());
    inner += WriteXMLTag(QStringLiteral("VERSIONDBID"), DBID);
    return WriteXMLBlock(QStringLiteral("VERSIONINFO"), inner);
}

QString TBRNVersionInfo::GetPropertyValue(const QString& name) const
{
    const QString n = name.toUpper();
    if (n == QLatin1String("VERSIONNUMBER"))
        return VersionNumber;
    if (n == QLatin1String("VERSIONLABEL"))
        return VersionLabel;
    if (n == QLatin1String("VERSIONDATE"))
        return VersionDate;
    if (n == QLatin1String("VERSIONTYPE"))
        return GetVersionTypeDesc();
    if (n == QLatin1String("COMMENTS"))
        return Comments;
    if (n == QLatin1String("VERSIONID") || n == QLatin1String("ID"))
        return VersionID;
    if (n == QLatin1String("DBID"))
        return DBID;
    if (n == QLatin1String("NAME"))
        return VersionLabel;
    return QString();
}

// The three names here are those that SetPropertyValue accepts, so both must change together. An
// unknown name counts as read-only.
bool TBRNVersionInfo::IsPropertyReadOnly(const QString& name) const
{
    const QString n = name.toUpper();
    return n != QLatin1String("VERSIONNUMBER") && n != QLatin1String("VERSIONLABEL") && n != QLatin1String("COMMENTS");
}

void TBRNVersionInfo::SetPropertyValue(const QString& name, const QString& value)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("VERSIONLABEL")) {
        // Checked before the assignment, so the old label survives the exception.
        if (value.isEmpty())
            throw EBRNException(QStringLiteral("Version label may not be empty."));
        VersionLabel = value;
    } else if (n == QLatin1String("VERSIONNUMBER")) {
        VersionNumber = value;
    } else if (n == QLatin1String("COMMENTS")) {
        Comments = value;
    } else {
        // Leaves before Modified is set: a read-only or unknown name changes nothing and causes no
        // rewrite.
        return;
    }
    // Tells SaveTo that the info inside the stored content is out of date and must be replaced by
    // GetVersionInfoText.
    Modified = true;
}

QStringList TBRNVersionInfo::GetColumnTexts() const
{
    return {VersionID, VersionNumber, VersionLabel, GetVersionTypeDesc(), VersionDate, Comments};
}

// ---------------------------------------------------------------------------
// Helpers

QString CreatePrivateTempFile(const QString& base, const QString& ext)
{
    // One folder per run, readable by its user only: names are unique in it
    // and no other user can place or read a file there.
    static std::unique_ptr<QTemporaryDir> folder;
    // The folder is made on first use, and made again if something removed it during the run.
    // QTemporaryDir deletes it with its contents when the static pointer is destroyed at exit.
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvik-XXXXXX"));
    if (!folder->isValid())
        throw EBRNException(QStringLiteral("Cannot create a temporary folder: %1").arg(folder->errorString()));
    const QString name = MakeNumberedFileName(folder->path(), base, ext);
    QFile file(name);
    // NewOnly makes the open fail if the name already exists, so an existing file is not taken
    // over. The file stays behind empty and closed, for the caller to fill.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        throw EBRNException(QStringLiteral("Cannot create the file \"%1\": %2").arg(name, file.errorString()));
    return name;
}

// Walks the VERSION elements of a file in order and hands over one content at a time, without its
// tags, until visit returns false. A missing file gives no calls and no exception. Callers pass a
// skip of 1 for a single-file project, whose archived versions follow the first element.
void ForEachVersionElement(const QString& fileName, int skip, const std::function<bool(const QByteArray&)>& visit)
{
    if (!QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBRNException(QStringLiteral("Cannot read the file \"%1\": %2").arg(fileName, file.errorString()));
    qint64 from = 0;
    for (int index = 0;; ++index) {
        qint64 start = from;
        qint64 end = 0;
        if (!FindXMLElementInFile(fileName, start, end, QStringLiteral("VERSION")))
            return;
        // Skipped elements are located but not read into memory.
        if (index >= skip) {
            file.seek(start);
            if (!visit(file.read(end - start + 1)))
                return;
        }
        // Here end is the last byte of the content. In <VERSION>abc</VERSION> the content runs
        // from 9 to 11, so 3 bytes are read, and the next search starts at 11 + 1 + 10 = 22,
        // behind the closing tag.
        from = end + 1 + qint64(sizeof("</VERSION>") - 1);
    }
}

// Holds all contents in memory at once; for large files ForEachVersionElement needs room for one
// at a time.
QList<QByteArray> ReadVersionElements(const QString& fileName, int skip)
{
    QList<QByteArray> result;
    ForEachVersionElement(fileName, skip, [&](const QByteArray& content) {
        result.append(content);
        return true;
    });
    return result;
}

// ---------------------------------------------------------------------------
// TBRNOldVersions

TBRNOldVersions::TBRNOldVersions()
{
    // A failure here must not stop the object from being built. The empty TempFile means that
    // there is no store yet, and the methods that need one try again and report the error then.
    try {
        newTempFile();
    } catch (const std::exception&) {
        TempFile.clear();
    }
}

TBRNOldVersions::~TBRNOldVersions()
{
    freeAll();
    if (!TempFile.isEmpty())
        QFile::remove(TempFile);
}

void TBRNOldVersions::freeAll() { m_items.clear(); }

// Deletes the current store with its contents, so a caller must be done with them or know that the
// file is gone.
void TBRNOldVersions::newTempFile()
{
    if (!TempFile.isEmpty())
        QFile::remove(TempFile);
    // Cleared before the new file is created: if that throws, TempFile does not name a deleted
    // file.
    TempFile.clear();
    TempFile = CreatePrivateTempFile(QStringLiteral("tvkversions"), QStringLiteral(".tvf"));
}

QString TBRNOldVersions::ArchiveFolder(const QString& projectFile)
{
    // The result ends with a slash, so file names can be appended directly: /a/b.tvkproj gives
    // /a/archived versions/.
    return QFileInfo(projectFile).absolutePath() + QStringLiteral("/archived versions/");
}

QString TBRNOldVersions::VersionFileName(const QString& folder, const QString& versionID)
{
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + SafeFileNamePart(versionID) + QStringLiteral(".xml");
}

// Replaces the list and the store by those of another project. Infos handed out before are
// destroyed here, so pointers to them must not be used afterwards.
void TBRNOldVersions::LoadFromFile(const QString& fileName)
{
    freeAll();
    if (!TempFile.isEmpty())
        QFile::remove(TempFile);
    TempFile.clear();
    SourceFile = fileName;
    if (!versions_IsFolderProject(fileName)) {
        newTempFile();
        QFile out(TempFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
            throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(TempFile, out.errorString()));
        // One pass builds the list and copies the contents, so the store ends up with one element
        // per listed info. The numbers checked below are the lengths of the tags, the second with
        // its CR LF: 9 and 10 + 2.
        ForEachVersionElement(fileName, 1, [&](const QByteArray& content) {
            auto info = std::make_unique<TBRNVersionInfo>();
            info->ReadFromText(versions_InfoText(content));
            m_items.push_back(std::move(info));
            // Written in three parts: a large version is not copied once more.
            if (out.write("<VERSION>") != 9 || out.write(content) != content.size() || out.write("</VERSION>\r\n") != 12)
                throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(TempFile, out.errorString()));
            return true;
        });
        return;
    }
    // For a folder project just the infos are loaded. The contents stay in their files, and
    // TempFile stays empty.
    QStringList files;
    versions_ListXml(ArchiveFolder(fileName), files);
    for (const QString& file : files) {
        const QString infoText = versions_InfoText(versions_FileContent(file));
        // A file without version info is left off the list, and the last loop of SaveTo passes
        // over it too.
        if (infoText.isEmpty())
            continue;
        auto info = std::make_unique<TBRNVersionInfo>();
        info->ReadFromText(infoText);
        m_items.push_back(std::move(info));
    }
}

// Calls visit once for each listed version that is not flagged for deletion, with its content as
// stored. The temporary store is read first and the project file fills the gaps. The content may
// hold outdated info; the second argument is the current one.
void TBRNOldVersions::forEachKeptVersion(const QString& projectFile,
                                          const std::function<void(const QByteArray&, const TBRNVersionInfo*)>& visit)
{
    // IDs already visited. They stop a second element with the same ID, and they show afterwards
    // which versions the store did not have.
    QSet<QString> done;
    auto visitStored = [&](const QByteArray& content) {
        TBRNVersionInfo scratch;
        scratch.ReadFromText(versions_InfoText(content));
        const TBRNVersionInfo* version = FindVersion(scratch.VersionID);
        // An element is passed over when the list does not know it, when it is flagged or when it
        // was visited before. Returning true just moves on to the next one.
        if (!version || version->FlaggedForDeletion || done.contains(version->VersionID))
            return true;
        done.insert(version->VersionID);
        visit(content, version);
        return true;
    };
    if (!TempFile.isEmpty() && QFileInfo(TempFile).isFile())
        ForEachVersionElement(TempFile, 0, visitStored);
    int missing = 0;
    for (const auto& version : m_items)
        if (!version->FlaggedForDeletion && !done.contains(version->VersionID))
            ++missing;
    if (missing == 0)
        return;
    // The store lost versions (a cleaner removed the temporary folder, another
    // run crashed): the project file they were read from still holds them.
    // They go back into a store of their own for the next save.
    const qsizetype before = done.size();
    QByteArray recovered;
    if (!projectFile.isEmpty() && !versions_IsFolderProject(projectFile) && QFileInfo(projectFile).isFile())
        ForEachVersionElement(projectFile, 1, [&](const QByteArray& content) {
            // visitStored returns true whether or not it used the element, so the growth of the
            // set tells whether this one was recovered.
            const qsizetype count = done.size();
            visitStored(content);
            if (done.size() > count)
                recovered += versions_Element(content) + "\r\n";
            // Stops reading once the gap is closed. With three kept versions and one in the store,
            // before is 1 and missing is 2, so the walk ends when the set holds three.
            return done.size() - before < missing;
        });
    // By now visit may have run for the versions that were found, so the caller's output is
    // incomplete when this throws and must not be used.
    if (done.size() - before < missing) {
        const qsizetype lost = missing - (done.size() - before);
        throw EBRNException(
            QStringLiteral("%1 archived version(s) of the project are no longer in the temporary store and cannot be "
                           "read from \"%2\" either. The project was not saved, so that no archived version is lost; "
                           "delete the versions that are gone in the version list, or save the project after "
                           "opening it again.")
                .arg(lost)
                .arg(projectFile));
    }
    // A store that still exists is extended, since newTempFile would delete the versions it holds.
    if (TempFile.isEmpty() || !QFileInfo(TempFile).isFile())
        newTempFile();
    versions_Append(TempFile, recovered);
}

// Brings the contents into the form of the target and then makes it the new source. A folder
// project gets its files updated in place and does not use the stream; a single-file project gets
// its versions written to the stream. Without a stream just the conversion takes place.
void TBRNOldVersions::SaveTo(const QString& fileName, QIODevice* stream)
{
    // The file the versions were read from, should the store have lost them.
    const QString previousFile = SourceFile;
    const bool fromFolder = versions_IsFolderProject(SourceFile);
    const bool toFolder = versions_IsFolderProject(fileName);
    const QString newFolder = ArchiveFolder(fileName);
    if (fromFolder && !SourceFile.isEmpty()) {
        const QString oldFolder = ArchiveFolder(SourceFile);
        QStringList files;
        versions_ListXml(oldFolder, files);
        if (!toFolder) {
            // From folder to single file: the contents are gathered in a new store, from which the
            // versions are written to the stream further down.
            newTempFile();
            QByteArray all;
            for (const QString& file : files) {
                const QByteArray content = versions_FileContent(file);
                if (!content.isEmpty())
                    all += versions_Element(content) + "\r\n";
            }
            if (!all.isEmpty())
                versions_Append(TempFile, all);
        } else if (QDir(oldFolder).absolutePath().compare(QDir(newFolder).absolutePath(), Qt::CaseInsensitive) != 0) {
            // Copied, never moved: the original project keeps its files.
            QDir().mkpath(newFolder);
            // Flagged versions are copied too; the last loop then removes them from the new
            // folder, while the old one keeps them.
            for (const QString& file : files)
                versions_CopyBytes(file, newFolder + QFileInfo(file).fileName());
        }
    } else if (!fromFolder && toFolder) {
        if (QFileInfo(newFolder).isDir()) {
            // The contents go out with the info they were stored with. Changed infos are put in by
            // the last loop, which reads the new files back.
            forEachKeptVersion(previousFile, [&](const QByteArray& content, const TBRNVersionInfo* version) {
                WriteXMLFile(QString::fromLatin1(versions_Element(versions_WithoutPasswords(content))),
                             VersionFileName(newFolder, version->VersionID));
            });
        }
        if (!TempFile.isEmpty())
            QFile::remove(TempFile);
        TempFile.clear();
    }
    // Changed after the conversion, because the steps above still need the old location.
    SourceFile = fileName;

    if (!toFolder) {
        if (!stream)
            return;
        // Coming from a folder project, the store was just filled from that folder and there is no
        // single file to recover from, hence the empty name.
        forEachKeptVersion(fromFolder ? QString() : previousFile,
                           [&](const QByteArray& content, const TBRNVersionInfo* version) {
            // The new info goes into the written copy, not into the store. Modified therefore
            // stays set, so that the next save replaces the info again.
            const QByteArray body = versions_WithoutPasswords(
                version->Modified ? versions_ReplaceInfo(content, version->GetVersionInfoText()) : content);
            if (stream->write("<VERSION>") != 9 || stream->write(body) != body.size() ||
                stream->write("</VERSION>\r\n") != 12)
                throw EBRNException(QStringLiteral("Cannot write the archived versions: %1").arg(stream->errorString()));
        });
        return;
    }
    QStringList files;
    versions_ListXml(newFolder, files);
    for (const QString& file : files) {
        const QByteArray content = versions_FileContent(file);
        const QString infoText = versions_InfoText(content);
        if (infoText.isEmpty())
            continue;
        TBRNVersionInfo scratch;
        scratch.ReadFromText(infoText);
        const TBRNVersionInfo* version = FindVersion(scratch.VersionID);
        // A file whose version is not in the list is left alone.
        if (!version)
            continue;
        if (version->FlaggedForDeletion) {
            QFile::remove(file);
            continue;
        }
        // Besides Modified, the text itself must differ, so setting a property to the value it had
        // does not rewrite the file.
        const QString current = version->GetVersionInfoText();
        if (version->Modified && TrimLineBreaks(infoText).compare(TrimLineBreaks(current), Qt::CaseInsensitive) != 0)
            WriteXMLFile(QString::fromLatin1(versions_Element(versions_ReplaceInfo(content, current))), file);
    }
}

// Adds an info with a new ID, the next number and a label not in use yet. The list owns it, and
// the pointer stays valid while the list grows. The content follows with ArchiveVersion; until
// then a save to a single file finds the version missing and throws.
TBRNVersionInfo* TBRNOldVersions::NewVersion()
{
    auto info = std::make_unique<TBRNVersionInfo>();
    info->VersionID = GenerateObjectId();
    info->VersionNumber = GetNextVersionNumber();
    info->VersionDate = versions_Now();
    // The label is made before the info joins the list, so it cannot clash with itself.
    info->VersionLabel = MakeUniqueLabel(QStringLiteral("Version ") + info->VersionDate);
    info->Modified = true;
    m_items.push_back(std::move(info));
    return m_items.back().get();
}

void TBRNOldVersions::ArchiveVersion(TBRNVersionInfo* info, TBRNProjectSettings* settings, const TBRNLabels* labels,
                                     const TBRNDiagrams* diagrams, const TBRNDataDictionary* dictionary)
{
    if (!info)
        return;
    if (dictionary)
        info->DBID = dictionary->GetDBID();
    // Taken after DBID is set, so that the archived info carries it. The next statement cuts off
    // the outer tags: with the first > at 14 and the closing tag's CR LF at 200, it takes 200 - 14
    // - 1 = 185 characters from 15 on.
    const QString infoText = info->GetVersionInfoText();
    // BuildVersionText wraps the inner elements in VERSIONINFO itself.
    const QString inner = infoText.mid(infoText.indexOf(QLatin1Char('>')) + 1,
                                       infoText.lastIndexOf(QLatin1String("\r\n</VERSIONINFO>")) -
                                           infoText.indexOf(QLatin1Char('>')) - 1);
    const QString text = TrimLineBreaks(BuildVersionText(inner, settings, dictionary, diagrams, labels));
    if (!versions_IsFolderProject(SourceFile)) {
        if (TempFile.isEmpty() || !QFileInfo::exists(TempFile)) {
            // The earlier versions come back from the project file first;
            // the new one is not listed as kept until it is stored.
            info->FlaggedForDeletion = true;
            try {
                // Called for its side effect of refilling the store, so the visitor does nothing.
                // Unflagged, the new version would count as missing and make this call throw.
                forEachKeptVersion(SourceFile, [](const QByteArray&, const TBRNVersionInfo*) {});
            } catch (...) {
                // Taken back before the exception goes on, or the failed attempt would leave the
                // version marked for deletion.
                info->FlaggedForDeletion = false;
                throw;
            }
            info->FlaggedForDeletion = false;
            // With no earlier version to recover, the call above returns without making a store.
            if (TempFile.isEmpty() || !QFileInfo::exists(TempFile))
                newTempFile();
        }
        versions_Append(TempFile, TaggedTextToBytes(text) + "\r\n");
        return;
    }
    const QString folder = ArchiveFolder(SourceFile);
    if (QFileInfo(folder).isDir())
        WriteXMLFile(text, VersionFileName(folder, info->VersionID));
}

// Finds flagged versions too. A folder project gives the text of the whole file, a single-file
// project just the content between the VERSION tags. A listed version that is not in the folder
// gives an empty text; one that is in neither the store nor the project file throws.
QString TBRNOldVersions::GetVersionText(const QString& versionID) const
{
    if (!FindVersion(versionID))
        throw EBRNException(QStringLiteral("Cannot find version \"%1\" in file \"%2\".").arg(versionID, TempFile));
    if (versions_IsFolderProject(SourceFile)) {
        QStringList files;
        versions_ListXml(ArchiveFolder(SourceFile), files);
        for (const QString& file : files) {
            const QByteArray content = versions_FileContent(file);
            TBRNVersionInfo scratch;
            scratch.ReadFromText(versions_InfoText(content));
            if (scratch.VersionID == versionID)
                return LoadTextFileExact(file);
        }
        return QString();
    }
    QString text;
    bool found = false;
    auto find = [&](const QByteArray& content) {
        TBRNVersionInfo scratch;
        scratch.ReadFromText(versions_InfoText(content));
        if (scratch.VersionID != versionID)
            return true;
        text = QString::fromLatin1(content);
        found = true;
        return false;
    };
    // An empty TempFile or a missing file gives no calls, so the search goes on in the project
    // file.
    ForEachVersionElement(TempFile, 0, find);
    // A store that lost the version: the project file still holds it.
    if (!found)
        ForEachVersionElement(SourceFile, 1, find);
    if (!found)
        throw EBRNException(QStringLiteral("Cannot find version \"%1\" in file \"%2\".").arg(versionID, SourceFile));
    return text;
}

// Flagged versions are found as well: SaveTo needs them to tell a file to delete from one it does
// not know.
TBRNVersionInfo* TBRNOldVersions::FindVersion(const QString& versionID) const
{
    for (const auto& v : m_items)
        if (v->VersionID == versionID)
            return v.get();
    return nullptr;
}

// Unlike FindVersion, this passes over flagged versions.
TBRNVersionInfo* TBRNOldVersions::FindVersionByLabel(const QString& label) const
{
    for (const auto& v : m_items)
        if (!v->FlaggedForDeletion && v->VersionLabel == label)
            return v.get();
    return nullptr;
}

QString TBRNOldVersions::GetVersionLabel(const QString& versionID) const
{
    const TBRNVersionInfo* v = FindVersion(versionID);
    return v ? v->VersionLabel : QString();
}

// A number that is not a whole one counts as 0: "3", " 7 " and "2.1" give 7, and the next version
// becomes 8. Flagged versions count too, so their numbers are not given out again while they are
// listed. An empty list gives 0.
int TBRNOldVersions::GetHighestVersionNumber() const
{
    int highest = 0;
    for (const auto& v : m_items) {
        bool ok = false;
        const int n = v->VersionNumber.trimmed().toInt(&ok);
        highest = std::max(highest, ok ? n : 0);
    }
    return highest;
}

QString TBRNOldVersions::GetNextVersionNumber() const { return QString::number(GetHighestVersionNumber() + 1); }

QString TBRNOldVersions::MakeUniqueLabel(const QString& base) const
{
    if (!LabelExists(base))
        return base;
    // The bare label is tried first, then a counter: if "Draft" and "Draft 1" are taken, the
    // result is "Draft 2".
    for (int n = 1;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!LabelExists(candidate))
            return candidate;
    }
}

// Just marks the version, whose content stays where it is until a save leaves it out or removes
// its file. An unknown ID is ignored.
void TBRNOldVersions::FlagForDeletion(const QString& versionID)
{
    if (TBRNVersionInfo* v = FindVersion(versionID))
        v->FlaggedForDeletion = true;
}

void TBRNOldVersions::FlagAllForDeletion()
{
    for (auto& v : m_items)
        v->FlaggedForDeletion = true;
}

void TBRNOldVersions::GetVersionsByDate(std::vector<TBRNVersionInfo*>& list) const
{
    list.clear();
    for (const auto& v : m_items)
        if (!v->FlaggedForDeletion)
            list.push_back(v.get());
    // Newest first, compared as text. Versions with equal dates keep their list order, and those
    // without a date come last.
    std::stable_sort(list.begin(), list.end(),
                     [](const TBRNVersionInfo* a, const TBRNVersionInfo* b) { return a->VersionDate > b->VersionDate; });
}

void TBRNOldVersions::GetVersionLabels(QStringList& strings, bool withCurrent) const
{
    strings.clear();
    // This entry moves the others down by one: label i then belongs to entry i - 1 of
    // GetVersionsByDate.
    if (withCurrent)
        strings.append(QStringLiteral("[  current version  ]"));
    std::vector<TBRNVersionInfo*> list;
    GetVersionsByDate(list);
    for (const TBRNVersionInfo* v : list)
        strings.append(v->VersionLabel);
}

// ---------------------------------------------------------------------------
// Readers of version texts

QString GetIDFromText(const QString& text)
{
    int pos = 1;
    return GetXMLTagValue(QStringLiteral("ID"), pos, text);
}

QString GetDiagramIDFromText(const QString& text)
{
    // A text that cannot be read gives an empty ID here, whereas GetIDFromText lets the exception
    // through.
    try {
        int pos = 1;
        return GetXMLTagValue(QStringLiteral("DIAGRAMID"), pos, text);
    } catch (const std::exception&) {
        return QString();
    }
}

// Appends to result without clearing it. The elements come out grouped by kind in the order of the
// table, not in the order of the text.
void GetDiagramObjectsOfDiagram(const QString& diagramID, const QString& text, QString& result)
{
    static const int kinds[] = {1, 2, 3, 4, 6, 11, 12, 15};
    for (int kind : kinds) {
        const QString tag = ObjectKindControlTag(kind);
        if (tag.isEmpty())
            continue;
        int pos = 1;
        QString element;
        // The search moves pos on past each hit, so the loop ends when no element of this kind is
        // left.
        while (FindXMLTagValue(tag, pos, text, element)) {
            int p = 1;
            // The search yields the content without its tags, so the element is wrapped in them
            // again.
            if (GetXMLTagValue(QStringLiteral("DIAGRAMID"), p, element) == diagramID)
                result += QStringLiteral("\r\n<") + tag + QLatin1Char('>') + element + QStringLiteral("\r\n</") + tag +
                          QLatin1Char('>');
        }
    }
}

// Returns the content of the first diagram with this name, ignoring case, or an empty text when
// there is none.
QString FindDiagramElementByName(const QString& name, const QString& text)
{
    int pos = 1;
    QString element;
    while (FindXMLTagValue(QStringLiteral("DIAGRAM"), pos, text, element)) {
        if (ReadXMLTag(QStringLiteral("NAME"), element).compare(name, Qt::CaseInsensitive) == 0)
            return element;
    }
    return QString();
}

void GetDiagramNamesFromText(QStringList& strings, const QString& text, bool skipMain)
{
    int pos = 1;
    QString element;
    while (FindXMLTagValue(QStringLiteral("DIAGRAM"), pos, text, element)) {
        if (skipMain) {
            // A diagram without this tag reads as 0 and is therefore listed.
            const QString main = ReadXMLTag(QStringLiteral("ISMAINDIAGRAM"), element, QStringLiteral("0"));
            if (main == QLatin1String("1") || main.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                continue;
        }
        // Names are added behind those already in the list, in the order of the text.
        strings.append(ReadXMLTag(QStringLiteral("NAME"), element));
    }
}
