/*
 * Keeps a recent-files list whose entries live in the menu itself: an action belongs to the list
 * when it carries the file property, and menu order is list order. Loading feeds the stored names
 * through AddFile, and the destructor writes what the menu then holds back to the store, so the
 * menu must outlive the object. A chosen entry goes through ClickEntry to OnClick. The free
 * functions at the end switch, free and copy menu items and share no state with the list.
 */
#include "ui/BRNMRU.h"

#include "foundation/BRNException.h"
#include "foundation/RegistryStore.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {
// Marks an action as a list entry and holds its file name; actions without it can share the menu
// and are left alone by the list.
constexpr const char* kFileProperty = "tarvikMRUFile";

QString menuCaption(const QString& fileName)
{
    // Shown unchanged: no automatic hot keys, and "&" is a plain character.
    QString caption = fileName;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}
} // namespace

TBRNMRU::TBRNMRU(QMenu* menuItem, const QString& registryKey, RegistryStore* store)
    : RegistryKey(registryKey), MenuItem(menuItem), m_store(store ? store : &RegistryStore::instance())
{
    // Default member values are set before this runs, so the load works with MaxCount 10; a limit
    // set later takes effect at the next AddFile.
    LoadFromRegistry();
}

TBRNMRU::~TBRNMRU()
{
    // An exception that left a destructor would end the program.
    try {
        SaveToRegistry();
    } catch (const std::exception&) {
        // shutting down: an unwritable registry loses only the list
    }
}

QList<QAction*> TBRNMRU::entries() const
{
    QList<QAction*> out;
    for (QAction* a : MenuItem->actions())
        if (a->property(kFileProperty).isValid())
            out << a;
    return out;
}

QString TBRNMRU::EntryFileName(const QAction* entry) { return entry->property(kFileProperty).toString(); }

void TBRNMRU::AddFile(const QString& fileName)
{
    auto* entry = new QAction(menuCaption(fileName), MenuItem);
    entry->setProperty(kFileProperty, fileName);
    // ClickEntry throws for a missing file, and an exception must not pass from a slot into Qt's
    // event loop.
    QObject::connect(entry, &QAction::triggered, MenuItem, [this, entry] {
        try {
            ClickEntry(entry);
        } catch (const std::exception&) {
            // reported by the caller that chose the entry through ClickEntry
        }
    });
    // The old entries are listed before the insert, so the duplicate test below cannot hit the new
    // action. With no entries yet, the null position appends at the end of the menu. Example:
    // entries a, b, c and AddFile("b") give b, a, b, c, then b, a, c.
    const QList<QAction*> before = entries();
    MenuItem->insertAction(before.isEmpty() ? nullptr : before.first(), entry);
    for (QAction* a : before)
        if (EntryFileName(a) == fileName) {
            MenuItem->removeAction(a);
            delete a;
        }
    // Listed again because a duplicate may have gone: with ten entries, adding a known name leaves
    // ten, while an eleventh name pushes out the oldest.
    QList<QAction*> now = entries();
    while (now.size() > MaxCount) {
        QAction* last = now.takeLast();
        MenuItem->removeAction(last);
        delete last;
    }
}

QAction* TBRNMRU::GetFirstItem() const
{
    const QList<QAction*> e = entries();
    return e.isEmpty() ? nullptr : e.first();
}

void TBRNMRU::EnableAll()
{
    for (QAction* a : entries())
        a->setEnabled(true);
}

void TBRNMRU::GetFiles(QStringList& list) const
{
    for (QAction* a : entries())
        list << EntryFileName(a);
}

QStringList TBRNMRU::Files() const
{
    QStringList list;
    GetFiles(list);
    return list;
}

void TBRNMRU::ClickEntry(QAction* entry)
{
    const QString name = EntryFileName(entry);
    if (!QFileInfo::exists(name))
        throw EBRNException(QStringLiteral("Cannot find file \"%1\".").arg(name));
    if (OnClick)
        OnClick(this, name);
}

void TBRNMRU::LoadFromRegistry()
{
    const QString base = RegistryKey + QStringLiteral("\\MRU\\Menu");
    // Runs from the highest index down because AddFile puts each name on top: with a under 0 and b
    // under 1, b is added first, then a, which leaves a, b. Missing and blank names add no entry.
    for (int n = MaxCount - 1; n >= 0; --n) {
        QString name;
        try {
            name = m_store->tryReadString(base + QString::number(n), QStringLiteral("FileName")).value_or(QString());
        } catch (const std::exception&) {
            // an entry of another type or an unreadable store: no entry
        }
        if (!name.trimmed().isEmpty())
            AddFile(name);
        // Index 0 is read last. An unreadable value leaves the name empty, so FirstFile is then
        // empty even if higher indices hold files.
        if (n == 0)
            FirstFile = name;
    }
}

void TBRNMRU::SaveToRegistry()
{
    const QString base = RegistryKey + QStringLiteral("\\MRU\\Menu");
    const QStringList files = Files();
    for (int i = 0; i < files.size(); ++i)
        m_store->writeString(base + QString::number(i), QStringLiteral("FileName"), files[i]);
}

// --- Menu functions ---------------------------------------------------------

void SetMenuItemsChecked(QMenu* menu, bool value)
{
    for (QAction* a : menu->actions())
        a->setChecked(value);
}

void SetToolBarEnabled(QToolBar* toolBar, bool value)
{
    for (QAction* a : toolBar->actions())
        a->setEnabled(value);
}

void SetMenuItemEnabledDeep(QMenu* menu, bool value)
{
    for (QAction* a : menu->actions()) {
        a->setEnabled(value);
        if (QMenu* sub = a->menu())
            SetMenuItemEnabledDeep(sub, value);
    }
}

void SetMainMenuEnabled(QMenuBar* menuBar, bool value)
{
    // Actions without a submenu are passed over, and the top-level actions keep their own state.
    for (QAction* a : menuBar->actions())
        if (QMenu* sub = a->menu())
            SetMenuItemEnabledDeep(sub, value);
}

void FreeMenuSubItems(QMenu* menu)
{
    QList<QAction*> actions = menu->actions();
    while (!actions.isEmpty()) {
        QAction* a = actions.takeLast();
        menu->removeAction(a);
        // An action with another parent is only detached, as its owner deletes it. That includes
        // the action of a submenu, which belongs to the submenu.
        if (a->parent() == menu)
            delete a;
    }
}

void FreeMenuSubItemsDeep(QMenu* menu)
{
    QList<QAction*> actions = menu->actions();
    while (!actions.isEmpty()) {
        QAction* a = actions.takeLast();
        menu->removeAction(a);
        // A submenu is emptied whoever owns it, but deleted only when this menu is its parent.
        if (QMenu* sub = a->menu()) {
            FreeMenuSubItemsDeep(sub);
            if (sub->parent() == menu) {
                delete sub;  // takes its menu action with it
                continue;
            }
        }
        if (a->parent() == menu)
            delete a;
    }
}

void CopyMenuItems(QMenu* source, QMenu* target)
{
    FreeMenuSubItemsDeep(target);
    for (QAction* a : source->actions()) {
        // Nested names build on the copied submenu's name: "Open" in submenu "File", copied to
        // "Popup", becomes "Open_copy_File_copy_Popup". The copy must therefore have its name
        // before the recursive call.
        const QString name = a->objectName() + QStringLiteral("_copy_") + target->objectName();
        if (QMenu* sub = a->menu()) {
            auto* copy = new QMenu(a->text(), target);
            copy->setObjectName(name);
            copy->setEnabled(a->isEnabled());
            CopyMenuItems(sub, copy);
            target->addMenu(copy);
            continue;
        }
        if (a->isSeparator()) {
            target->addSeparator()->setObjectName(name);
            continue;
        }
        auto* copy = new QAction(a->text(), target);
        copy->setObjectName(name);
        copy->setShortcut(a->shortcut());
        // Checkable comes before checked, because a check state has meaning only on a checkable
        // action.
        copy->setCheckable(a->isCheckable());
        copy->setChecked(a->isChecked());
        copy->setEnabled(a->isEnabled());
        // The copy has no handler of its own: it triggers the source action, which must still
        // exist for the copy to do anything. Caption and states are taken once and do not follow
        // later changes of the source.
        QObject::connect(copy, &QAction::triggered, a, &QAction::trigger);
        target->addAction(copy);
    }
}
