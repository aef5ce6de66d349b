// Small operations on files, folders and the per-user registry: the program's
// and the user's folders, whole text files, numbered names, file lists by
// mask, byte ranges of large files, copying with a question, registry values
// with defaults and the association of the project file types with the
// program. Paths use "/"; a folder returned "with a trailing slash" ends with
// exactly one "/".
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class RegistryKey;

// A file that cannot be found, opened, read or written.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// --- Folders -----------------------------------------------------------------

// The folder of the program's executable, with a trailing "/". Tests and tools
// may set another folder; an empty text goes back to the executable's folder.
QString GetAppFolder();
void SetAppFolder(const QString& folder);

// The user's folder that the original platform numbers so: 0 desktop,
// 5 documents, 13 music, 14 videos, 26 application data, 28 local application
// data, 32 internet cache, 39 pictures. "" for any other number or when the
// system has none.
QString GetSpecialFolder(int number);
// The user's data folder (XDG data home) with a trailing "/"; GetTempFolder
// when there is none.
QString GetLocalAppDataFolder();
// The user's documents folder without a trailing "/"; "" when unknown.
QString GetMyDocumentsFolder();
// The temporary folder with a trailing "/"; "" when the system reports none.
QString GetTempFolder();
// A file name without a folder gets the documents folder in front; a name with
// a folder, a blank name, or any name when the documents folder is unknown, is
// returned unchanged.
QString MakeDocumentsPath(const QString& fileName);

QString ExtractFileNameWithoutExt(const QString& path);
// The path up to and including its last "/"; "" when it has none.
QString ExtractFolderWithBackslash(const QString& path);
// Folder (a "/" added when missing, an empty folder stays empty) + Base + n +
// Ext for the first n = 1, 2, ... for which nothing exists under that name.
QString MakeNumberedFileName(const QString& folder, const QString& base, const QString& ext);
QString MakeNumberedFolderName(const QString& folder, const QString& base);
// The extension of fileName ("." included) equals ext, letters a-z in any case.
bool HasFileExt(const QString& fileName, const QString& ext);

// --- Project file names ----------------------------------------------------------

// Name: the file name without folder and extension. Location: the file's folder
// with a trailing "/"; for a folder-based project file (folderProjectExt) that
// sits in a folder named like the project, the folder holding that folder
// (with "/"), otherwise the file's folder without the trailing "/".
void SplitProjectFileName(const QString& fileName, const QString& folderProjectExt, QString& name,
                          QString& location);
// Location/Name/Name + folderExt or Location/Name + fileExt, the extension in
// lower case.
QString MakeProjectFileName(const QString& name, const QString& location, const QString& folderExt,
                            const QString& fileExt, bool folderBased);

// --- Whole files -----------------------------------------------------------------

// The whole text, every line followed by CR LF; lines end at CR, LF or CR LF.
// "" when the file does not exist. Bytes are Latin-1; a file starting with the
// UTF-8 byte order mark is read as UTF-8.
QString LoadTextFile(const QString& fileName);
// LoadTextFile with every character kept as the file holds it, line breaks
// included: for tagged-text files, whose values may hold lone LFs or CRs.
QString LoadTextFileExact(const QString& fileName);
// The text of a file's bytes: UTF-16 when they start with its byte order
// mark, else UTF-8 when they are valid UTF-8, else Windows-1252; a leading byte
// order mark is dropped.
QString DecodeTextBytes(const QByteArray& bytes);
// Single-byte text of the Windows Western page (Latin-1 with printable
// characters at 0x80 to 0x9F): what bytes that are no UTF-8 are read as.
QString DecodeWindows1252(const QByteArray& bytes);
// True when every byte is ASCII: DecodeTextBytes then gives one character per
// byte, as Latin-1 does, so lines may be cut from the bytes themselves.
bool IsAsciiBytes(const QByteArray& bytes);
// Writes Text + CR LF as the whole file, atomically. With onlyIfChanged a file
// that already holds exactly that is left untouched. fileName goes into
// fileList (when given) either way. Text that Latin-1 cannot hold is written
// as UTF-8 with a byte order mark, so that LoadTextFile reads it back whole.
void WriteTextFile(const QString& text, const QString& fileName, bool onlyIfChanged = false,
                   QStringList* fileList = nullptr);
// Plain text the program writes for people and other programs (scripts,
// logs, text exports): Text + CR LF as the whole file, atomically, in UTF-8
// without a byte order mark (psql, sqlite3 and isql read the names as they
// are). onlyIfChanged and fileList as for WriteTextFile. Tagged-text files
// keep WriteTextFile/WriteXMLFile.
void WritePlainTextFile(const QString& text, const QString& fileName, bool onlyIfChanged = false,
                        QStringList* fileList = nullptr);
// The whole text of a plain text file, every line followed by CR LF: UTF-8
// when the bytes are valid UTF-8 (a byte order mark dropped), otherwise the
// older single-byte form (Latin-1). "" when the file does not exist.
QString LoadPlainTextFile(const QString& fileName);
// Source's lines written to Dest, each followed by CR LF.
void CopyTextFile(const QString& source, const QString& dest);
// An empty file, replacing an existing one.
void CreateEmptyFile(const QString& fileName);
// Copies Source to Dest. Raises "Source file %s does not exist." for a missing
// source and an error when both name the same file. With ask set an existing
// Dest is overwritten only when the user agrees (AskYesNo); false when not.
bool CopyFileAsk(const QString& source, const QString& dest, bool ask);
// The bytes from offset from to offset to, both included, as Latin-1 text
// (fewer at the end of the file); "" when to is below from.
QString ReadFileRange(const QString& fileName, qint64 from, qint64 to);
// The offset of the first occurrence of text (its Latin-1 bytes) at or after
// start; -1 when there is none, when text is empty or the file is missing.
qint64 FindTextInFile(const QString& fileName, const QString& text, qint64 start);

// --- File lists ------------------------------------------------------------------
// Masks use "*" and "?" and ignore case; entries come sorted by name ignoring case.

// Folder + name for every entry matching mask, of any kind, "." and ".." included
// when they match. Folder is used as given (it should end with "/").
void ListFilesByMask(const QString& folder, const QString& mask, QStringList& list);
// The same, files only.
void ListFilesOnly(const QString& folder, const QString& mask, QStringList& list);
// The names without extension of the visible files in folder whose extension
// is the given one ("dbf"), ignoring case, sorted by name ignoring case: the
// tables of a database kept as one file per table.
QStringList ListTableFiles(const QString& folder, const QString& extension);
// Folder (with "/") + name + "/" for every sub-folder.
void ListSubfolders(const QString& folder, QStringList& list);
// For every sub-folder in turn its files and those below it, then the files of
// folder matching mask. Hidden sub-folders (".git" ...) and links to folders
// are not entered. Nothing for an empty folder name.
void ListFilesRecursive(const QString& folder, const QString& mask, QStringList& list);
int CountFilesRecursive(const QString& folder, const QString& mask);
// Deletes every listed file that exists; failures are silent.
void DeleteFiles(const QStringList& list);
// Deletes every file of list that keep does not hold.
void DeleteFilesNotIn(const QStringList& list, const QStringList& keep,
                      Qt::CaseSensitivity cs = Qt::CaseSensitive);

// --- Registry ----------------------------------------------------------------------
// On RegistryStore::instance(); opening a key creates it, for reading too.

void WriteRegString(const QString& key, const QString& name, const QString& value);
void WriteRegInteger(const QString& key, const QString& name, int value);
// The value, or def when it does not exist; a value of another type raises ERegistryError.
QString ReadRegString(const QString& key, const QString& name, const QString& def);
int ReadRegInteger(const QString& key, const QString& name, int def);
QString ReadRegStringDef(const RegistryKey& reg, const QString& name, const QString& def);
int ReadRegIntegerDef(const RegistryKey& reg, const QString& name, int def);
bool ReadRegBoolDef(const RegistryKey& reg, const QString& name, bool def);
// The text value "appversionnumber" under key differs from version (absent
// counts as ""); false on any registry error.
bool HasAppVersionChanged(const QString& key, const QString& version);

// --- File associations --------------------------------------------------------------

// Associates files of ext (".tvk") with this program for the current user: a
// MIME type named after typeName ("Tarvik Project File" gives
// "application/x-tarvik-project-file") in <XDG data>/mime/packages and a desktop
// entry opening it with the program in <XDG data>/applications. When a file
// changed, the desktop's databases are refreshed. Raises EFileError for an
// unusable extension or type name or when a file cannot be written.
void RegisterFileAssociation(const QString& ext, const QString& typeName);
// The MIME type RegisterFileAssociation gives a type name.
QString FileAssociationMimeType(const QString& typeName);
// Runs the refresh commands (program, fixed arguments, never a shell); the
// default starts them detached and ignores failures. Tests replace it; an
// empty function restores the default.
using AssociationCommandRunner = std::function<void(const QString& program, const QStringList& args)>;
void SetAssociationCommandRunner(AssociationCommandRunner runner);
