/*
 * Loads the program's settings from four registry keys into the members of TAppOptions, writes
 * them back, and copies some of them to the options that the diagram and key migration code use.
 * ReadOptionsFromRegistry comes first, then Publish, which copies values, so a later change to a
 * member needs another Publish. WriteOptionsToRegistry stores nothing while FirstRun is set.
 * Reading and writing use the same value names, which must be changed together.
 */
#include "app/core/AppOptions.h"

#include "diagram/core/DiagramOptions.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "model/ProgramOptions.h"

#include <QDir>

#include <optional>

namespace {

// Joins the program's base key and a name with a backslash, the separator of registry paths.
QString subKey(const char* name)
{
    return AppRegistryKey + QLatin1Char('\\') + QLatin1String(name);
}

// Reads of one key that raise ERegistryError for a value of another type and
// give the default for a missing one. Reading creates no key, so a run that
// writes nothing leaves the store as it was.
class Reader {
public:
    // The false stands for not creating the key; the writing methods pass true in the same place.
    Reader(RegistryStore& store, const QString& key)
        : m_reg(store, key, false) {}
    QString text(const char* name, const QString& def) const
    {
        return ReadRegStringDef(m_reg, QLatin1String(name), def);
    }
    int integer(const char* name, int def) const { return ReadRegIntegerDef(m_reg, QLatin1String(name), def); }
    bool flag(const char* name, bool def) const { return ReadRegBoolDef(m_reg, QLatin1String(name), def); }
    bool exists(const char* name) const { return m_reg.valueExists(QLatin1String(name)); }
    RegistryKey& key() { return m_reg; }

private:
    RegistryKey m_reg;
};

} // namespace

// A null store selects the shared RegistryStore instance. Only the pointer is kept, so a store
// passed in has to live as long as these options read or write through it.
TAppOptions::TAppOptions(RegistryStore* store)
    : m_store(store ? store : &RegistryStore::instance())
{
}

// Changes only where later reads and writes go. The members keep their values until
// ReadOptionsFromRegistry runs again.
void TAppOptions::SetStore(RegistryStore* store)
{
    m_store = store ? store : &RegistryStore::instance();
}

TAppOptions& AppOptions()
{
    static TAppOptions options;
    return options;
}

QString TAppOptions::ApplicationKey() { return subKey("Application"); }
QString TAppOptions::OptionsKey() { return subKey("Options"); }
QString TAppOptions::SearchKey() { return subKey("Search"); }
QString TAppOptions::CodeEditorKey() { return subKey("CodeEditor"); }

// An empty folder stays empty, since adding a slash would turn "no folder" into the root folder
// "/". Otherwise "data" becomes "data/" and "data/" is returned unchanged, so applying this twice
// does no harm.
QString WithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// The subfolder is appended without a separator, so this relies on GetAppFolder() ending in a
// slash.
QString TAppOptions::DefaultDataDirectory() { return GetAppFolder() + QStringLiteral("dbmstemplates/"); }
QString TAppOptions::DefaultPackagesDirectory() { return GetAppFolder() + QStringLiteral("packages/"); }
QString TAppOptions::DefaultLogFilesDirectory()
{
    // The documents folder; the home folder on a system that has none.
    const QString documents = GetMyDocumentsFolder();
    return WithTrailingSlash(documents.isEmpty() ? QDir::homePath() : documents);
}

// Reads year, month and day from fixed positions of the form yyyy-MM-dd: four characters from 0,
// two from 5 and two from 8. The separators at 4 and 7 are not checked, and text after position 9
// is ignored. Empty or non-numeric parts give today, and so does a day that does not exist, such
// as 30 February.
QDate DecodeFirstRunDate(const QString& text, const QDate& today)
{
    bool okYear = false;
    bool okMonth = false;
    bool okDay = false;
    const int year = text.mid(0, 4).toInt(&okYear);
    const int month = text.mid(5, 2).toInt(&okMonth);
    const int day = text.mid(8, 2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return today;
    const QDate date(year, month, day);
    return date.isValid() ? date : today;
}

// Each key is read in its own try block, so a failure in one is reported and the next is still
// read. The steps depend on each other: the version test decides on the rewrite in step 3, and the
// first run date found in step 2 decides which folders step 4 uses.
void TAppOptions::ReadOptionsFromRegistry(const QString& currentFont)
{
    // Taken once, so that the fallback dates below agree even if midnight passes during the read.
    const QDate today = TarvikNow().date();

    // 1. Version test: a missing or unreadable version counts as "".
    QString storedVersion;
    try {
        storedVersion = Reader(*m_store, ApplicationKey()).text("appversionnumber", QString());
    } catch (const std::exception&) {
        storedVersion.clear();
    }
    // With no stored version the text is "", which differs from any non-empty AppVersionText, so a
    // new installation takes the same path as an upgrade.
    VersionChanged = storedVersion != AppVersionText;

    // 2. Application.
    bool firstRunDatePresent = false;
    try {
        Reader app(*m_store, ApplicationKey());
        FirstRun = app.flag("firstrun", true);
        FirstRunModel = app.text("firstrunmodel", QString::fromLatin1(DefaultFirstRunModel));
        // Remembered before step 3 writes a date of its own; asking later would find one even on a
        // new installation. It stays false if an earlier read in this block raises.
        firstRunDatePresent = app.exists("firstrundate");
        FirstRunDate = firstRunDatePresent ? DecodeFirstRunDate(app.text("firstrundate", QString()), today) : today;
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Problem reading application settings from registry."));
    }
    // Covers a failed read that left the member without a valid date, before step 3 writes it out.
    if (!FirstRunDate.isValid())
        FirstRunDate = today;

    // 3. A version change (a new installation too) rewrites the Application
    // values at once and starts a first run.
    if (VersionChanged) {
        try {
            // Stores the new version with the FirstRun and FirstRunDate values just read. The two
            // assignments after the block change only memory, so they have to stay below this call
            // if the stored values are to remain as read.
            WriteApplicationKey();
        } catch (const std::exception&) {
            // the close writes them again
        }
        FirstRun = true;
        FirstRunDate = today;
    }

    // 4. Options, in the order of the layout.
    try {
        // The reads run in order, and an exception not caught by an inner block ends them. If
        // reading gridsize raises a std::exception, LastDirectory to DisplayPageDividers are
        // already loaded, while GridSize and the options after it keep the values they had.
        Reader opt(*m_store, OptionsKey());
        LastDirectory = opt.text("lastdirectory", QString());
        // Depends on the stored date, not on FirstRun: an upgrade keeps the user's folders
        // although it starts a first run, while a store without the date gets the defaults even if
        // it holds folder values.
        if (firstRunDatePresent) {
            DataDirectory = opt.text("datadirectory", DefaultDataDirectory());
            LogFilesDirectory = opt.text("logfilesdirectory", DefaultLogFilesDirectory());
            PackagesDirectory = opt.text("packagesdirectory", DefaultPackagesDirectory());
        } else {
            DataDirectory = DefaultDataDirectory();
            LogFilesDirectory = DefaultLogFilesDirectory();
            PackagesDirectory = DefaultPackagesDirectory();
        }
        // Stored folders may lack the final slash, so all three are brought to one form whichever
        // branch set them. An empty stored folder stays empty.
        DataDirectory = WithTrailingSlash(DataDirectory);
        LogFilesDirectory = WithTrailingSlash(LogFilesDirectory);
        PackagesDirectory = WithTrailingSlash(PackagesDirectory);
        DisplayGrid = opt.flag("displaygrid", false);
        DisplayPageDividers = opt.flag("displaypagedividers", true);
        GridSize = opt.integer("gridsize", 30);
        // A colour of another type is skipped: the option keeps its value.
        try {
            GridPointColor = opt.integer("gridpointcolor", 0);
        } catch (const ERegistryError&) {
        }
        // Has a block of its own, so that a bad grid colour does not keep the link colour from
        // being read.
        try {
            LinkColor = opt.integer("linkcolor", DefaultLinkColor);
        } catch (const ERegistryError&) {
        }
        SnapToGrid = opt.flag("snaptogrid", false);
        SortAttributes = opt.text("sortattributes", QStringLiteral("PRU"));
        ConfirmDeletions = opt.flag("confirmdeletions", true);
        AutoOpen = opt.flag("autoopen", false);
        AutoSizeEntities = opt.flag("autosizeentities", true);
        DisplayShadows = opt.flag("displayshadows", true);
        DisplaySchemaNamesInObjectBrowser = opt.flag("displayschemanamesinobjectbrowser", true);
        FKColumnNameGenerationOption3 = opt.text("fkcolumnnamegenerationoption3", QStringLiteral("%columnname%"));
        NameConflictResolution = opt.integer("nameconflictresolution", 0);
        FKPropagateOnDelete = opt.flag("fkpropagateondelete", true);
        AutoCreateFK = opt.flag("autocreatefk", true);
        Filters = opt.text("filters", QString());
        UseAppFont = opt.flag("useappfont", false);
        try {
            // With no stored font the caller's current font is used; a value of another type
            // leaves AppFont as it was and the reading goes on.
            AppFont = opt.text("appfont", currentFont);
        } catch (const ERegistryError&) {
        }
        EntityHint = opt.text("entityhint", QStringLiteral("Description"));
        RelationshipHint = opt.text("relationshiphint", QStringLiteral("Description"));
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Problem reading options from registry."));
    }

    // 5. Search.
    try {
        // By now the options of step 4 are in place, so a failure here costs only the search
        // values not yet read.
        Reader search(*m_store, SearchKey());
        SearchText = search.text("text", QString());
        ReplaceText = search.text("replace", QString());
        SearchCaseSensitive = search.flag("searchcasesensitive", false);
        UnselectedScopeList = search.text("unselectedscopelist", QString());
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Problem reading search options from registry."));
    }

    // 6. CodeEditor.
    try {
        Reader code(*m_store, CodeEditorKey());
        CodeEditorOptions = code.text("codeeditoroptions", QString());
        SyntaxStyleSettings = code.text("syntaxstylesettings", QString());
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Problem reading code editor options from registry."));
    }
}

// Catches nothing itself: a failure goes to the caller, which ignores it during the read and
// reports it during the full write.
void TAppOptions::WriteApplicationKey()
{
    RegistryKey app(*m_store, ApplicationKey(), true);
    app.writeString(QStringLiteral("appversionnumber"), AppVersionText);
    app.writeBool(QStringLiteral("firstrun"), FirstRun);
    app.writeString(QStringLiteral("firstrunmodel"), FirstRunModel);
    // Has to match the fixed positions that DecodeFirstRunDate reads, otherwise the next start
    // would take today instead.
    app.writeString(QStringLiteral("firstrundate"), FirstRunDate.toString(QStringLiteral("yyyy-MM-dd")));
    // Only written here; ReadOptionsFromRegistry does not load it back.
    app.writeString(QStringLiteral("installdir"), WithTrailingSlash(GetAppFolder()));
}

void TAppOptions::WriteOptionsToRegistry()
{
    // Leaves the store untouched for as long as FirstRun is set. Since a version change sets it,
    // settings changed in such a run are stored only if FirstRun has been cleared before this
    // call.
    if (FirstRun)
        return;
    // One block covers all four keys: the first failure skips the remaining writes, and the user
    // gets a single message.
    try {
        WriteApplicationKey();
        RegistryKey opt(*m_store, OptionsKey(), true);
        opt.writeString(QStringLiteral("lastdirectory"), LastDirectory);
        opt.writeString(QStringLiteral("datadirectory"), DataDirectory);
        opt.writeString(QStringLiteral("logfilesdirectory"), LogFilesDirectory);
        opt.writeString(QStringLiteral("packagesdirectory"), PackagesDirectory);
        opt.writeBool(QStringLiteral("displaygrid"), DisplayGrid);
        opt.writeBool(QStringLiteral("displaypagedividers"), DisplayPageDividers);
        opt.writeInteger(QStringLiteral("gridsize"), GridSize);
        // Colours are kept as plain integers here and in the members; Publish turns them into
        // TColor.
        opt.writeInteger(QStringLiteral("gridpointcolor"), GridPointColor);
        opt.writeInteger(QStringLiteral("linkcolor"), LinkColor);
        opt.writeBool(QStringLiteral("snaptogrid"), SnapToGrid);
        opt.writeString(QStringLiteral("sortattributes"), SortAttributes);
        opt.writeBool(QStringLiteral("confirmdeletions"), ConfirmDeletions);
        opt.writeBool(QStringLiteral("autoopen"), AutoOpen);
        opt.writeBool(QStringLiteral("autosizeentities"), AutoSizeEntities);
        opt.writeBool(QStringLiteral("displayshadows"), DisplayShadows);
        opt.writeBool(QStringLiteral("displayschemanamesinobjectbrowser"), DisplaySchemaNamesInObjectBrowser);
        opt.writeString(QStringLiteral("fkcolumnnamegenerationoption3"), FKColumnNameGenerationOption3);
        opt.writeInteger(QStringLiteral("nameconflictresolution"), NameConflictResolution);
        opt.writeBool(QStringLiteral("fkpropagateondelete"), FKPropagateOnDelete);
        opt.writeBool(QStringLiteral("autocreatefk"), AutoCreateFK);
        opt.writeString(QStringLiteral("filters"), Filters);
        opt.writeBool(QStringLiteral("useappfont"), UseAppFont);
        // An empty font is not written, so a stored one stays, and with none stored the next read
        // falls back to the current font again.
        if (!AppFont.isEmpty())
            opt.writeString(QStringLiteral("appfont"), AppFont);
        opt.writeString(QStringLiteral("entityhint"), EntityHint);
        opt.writeString(QStringLiteral("relationshiphint"), RelationshipHint);

        // The true creates the key if needed, so these values can be saved on a store that has
        // never held them.
        RegistryKey search(*m_store, SearchKey(), true);
        search.writeString(QStringLiteral("text"), SearchText);
        search.writeString(QStringLiteral("replace"), ReplaceText);
        search.writeBool(QStringLiteral("searchcasesensitive"), SearchCaseSensitive);
        search.writeString(QStringLiteral("unselectedscopelist"), UnselectedScopeList);

        RegistryKey code(*m_store, CodeEditorKey(), true);
        code.writeString(QStringLiteral("codeeditoroptions"), CodeEditorOptions);
        code.writeString(QStringLiteral("syntaxstylesettings"), SyntaxStyleSettings);
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Unable to write to the registry. Settings not stored. Please be sure you've "
                                        "got write access in the CURRENT_USER section of the windows registry."));
    }
}

// Copies the current members into the shared diagram and key migration options without reading the
// registry, so call it after each load or change that should take effect. The last line sets the
// global LastDirectory; it needs the leading :: because the member of the same name hides the
// global, and without it the member would be named on both sides.
void TAppOptions::Publish() const
{
    TDiagramOptions& d = DiagramOptions();
    d.DisplayGrid = DisplayGrid;
    d.DisplayPageDividers = DisplayPageDividers;
    d.GridSize = GridSize;
    d.GridPointColor = TColor(GridPointColor);
    d.SnapToGrid = SnapToGrid;
    d.AutoSizeEntities = AutoSizeEntities;
    d.DisplayShadows = DisplayShadows;
    d.EntityHint = EntityHint;
    d.RelationshipHint = RelationshipHint;
    d.LinkColor = TColor(LinkColor);
    TBRNKeyMigrationOptions& k = KeyMigrationOptions();
    k.fkcolumnnamegenerationoption3 = FKColumnNameGenerationOption3;
    k.nameconflictresolution = NameConflictResolution;
    k.fkpropagateondelete = FKPropagateOnDelete;
    k.autocreatefk = AutoCreateFK;
    ::LastDirectory = LastDirectory;
}
