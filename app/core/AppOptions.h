// The user's options of the program, kept in the registry under the
// application registry key: the sub-keys Application, Options, Search and
// CodeEditor, read once when the main window is first shown and written when
// it closes. Flags are stored as integers 0 or 1, colours and numbers as
// integers, everything else as text.
#pragma once

#include <QDate>
#include <QString>

class RegistryStore;

// Default values and names.
inline constexpr const char* DefaultFirstRunModel = "online-shop.tvk";
inline constexpr int DefaultLinkColor = 13001472;

class TAppOptions {
public:
    // The options on a store; nullptr means the user's store.
    explicit TAppOptions(RegistryStore* store = nullptr);

    RegistryStore& Store() const { return *m_store; }
    void SetStore(RegistryStore* store);

    // Application
    bool FirstRun = false;
    QString FirstRunModel;
    QDate FirstRunDate;
    // Set by the reader: the stored version differs from this program's.
    bool VersionChanged = false;

    // Options. Before the first read every value is off, 0 or empty; a value
    // missing from the store takes its default when read.
    QString LastDirectory;
    QString DataDirectory;
    QString LogFilesDirectory;
    QString PackagesDirectory;
    bool DisplayGrid = false;
    bool DisplayPageDividers = false;
    int GridSize = 0;
    int GridPointColor = 0;
    int LinkColor = 0;
    bool SnapToGrid = false;
    QString SortAttributes;
    bool ConfirmDeletions = false;
    bool AutoOpen = false;
    bool AutoSizeEntities = false;
    bool DisplayShadows = false;
    bool DisplaySchemaNamesInObjectBrowser = false;
    QString FKColumnNameGenerationOption3;
    int NameConflictResolution = 0;
    bool FKPropagateOnDelete = false;
    bool AutoCreateFK = false;
    QString Filters;
    bool UseAppFont = false;
    // The application font in the text form of a font ("" until read).
    QString AppFont;
    QString EntityHint;
    QString RelationshipHint;

    // Search
    QString SearchText;
    QString ReplaceText;
    bool SearchCaseSensitive = false;
    QString UnselectedScopeList;

    // CodeEditor
    QString CodeEditorOptions;
    QString SyntaxStyleSettings;

    // The defaults of the three folders: "dbmstemplates/" and "packages/" in
    // the application folder, the documents folder; each ends with "/".
    static QString DefaultDataDirectory();
    static QString DefaultPackagesDirectory();
    static QString DefaultLogFilesDirectory();

    // Loads the Application, Options, Search and CodeEditor values. A value of
    // another type stops the reading of its sub-key with a message (the
    // colours and the font are skipped silently instead). currentFont is the
    // text form of the window's font, the default of "appfont".
    void ReadOptionsFromRegistry(const QString& currentFont = QString());
    // Stores the same values; nothing while the first run is pending. A
    // failure shows the write-failure message and ends the write.
    void WriteOptionsToRegistry();
    // Stores the Application values.
    void WriteApplicationKey();
    // Hands the values that lower layers read to them (diagram options, key
    // migration options, the last directory).
    void Publish() const;

    // The registry paths of the sub-keys.
    static QString ApplicationKey();
    static QString OptionsKey();
    static QString SearchKey();
    static QString CodeEditorKey();

private:
    RegistryStore* m_store;
};

// The options of this run (one set per process).
TAppOptions& AppOptions();

// A folder with a trailing "/" (an empty text stays empty).
QString WithTrailingSlash(const QString& folder);
// "yyyy-mm-dd": year from characters 1-4, month 6-7, day 9-10; an invalid
// date (or a part that is no number) gives today.
QDate DecodeFirstRunDate(const QString& text, const QDate& today);
