// The recent-files menu: the project files opened or saved last, newest
// first, at most ten, as entries of a menu, stored per user in the registry
// under "<RegistryKey>\MRU\Menu<n>" (value "FileName"). Also the small
// functions that enable, check, free and copy menu items.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;
class RegistryStore;

class TBRNMRU {
public:
    // Loads the list from the store (the user's registry unless one is given).
    TBRNMRU(QMenu* menuItem, const QString& registryKey, RegistryStore* store = nullptr);
    // Writes the list back.
    ~TBRNMRU();
    TBRNMRU(const TBRNMRU&) = delete;
    TBRNMRU& operator=(const TBRNMRU&) = delete;

    QString RegistryKey;
    int MaxCount = 10;
    QMenu* MenuItem = nullptr;
    std::function<void(TBRNMRU* sender, const QString& fileName)> OnClick;
    // The file stored under index 0 when the list was loaded ("" when none).
    QString FirstFile;

    // Puts the file first; an entry of the same name (exact, case-sensitive)
    // goes; entries beyond MaxCount are dropped from the end.
    void AddFile(const QString& fileName);
    // The newest entry, nullptr when the list is empty.
    QAction* GetFirstItem() const;
    void EnableAll();
    // Appends the entries' file names, newest first.
    void GetFiles(QStringList& list) const;
    QStringList Files() const;
    // Choosing an entry: raises EBRNException "Cannot find file "<name>"."
    // when the file is gone (the entry stays), else fires OnClick.
    void ClickEntry(QAction* entry);

    void LoadFromRegistry();
    void SaveToRegistry();

    // The file name an entry stands for (kept apart from its shown caption,
    // so names holding "&" come back intact).
    static QString EntryFileName(const QAction* entry);

private:
    QList<QAction*> entries() const;
    RegistryStore* m_store;
};

// Checked of every direct entry of a menu.
void SetMenuItemsChecked(QMenu* menu, bool value);
// Enabled of every control of a tool bar.
void SetToolBarEnabled(QToolBar* toolBar, bool value);
// Enabled of every entry below the menu, at every depth; the menu itself keeps its state.
void SetMenuItemEnabledDeep(QMenu* menu, bool value);
// SetMenuItemEnabledDeep for each top-level menu of a menu bar.
void SetMainMenuEnabled(QMenuBar* menuBar, bool value);
// Frees the direct entries, last first.
void FreeMenuSubItems(QMenu* menu);
// Frees all entries, depth first, last first.
void FreeMenuSubItemsDeep(QMenu* menu);
// Replaces the entries of Target by copies of Source's (caption, shortcut,
// checked and enabled state, and the same handler), recursively, each named
// "<source name>_copy_<target name>".
void CopyMenuItems(QMenu* source, QMenu* target);
