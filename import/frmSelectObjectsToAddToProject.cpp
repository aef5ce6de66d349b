/*
 * Lets the user thin out an imported dictionary: each kind of object has a tab with a check list,
 * and what is left unchecked on OK is deleted from the dictionary. The constructor builds the
 * empty pages, PrepareShow fills and checks them, and ApplyOK saves the filter histories and then
 * deletes. Pages, the tabs and the arrays in PrepareShow share one order of kinds and are matched
 * by index. The lists hold plain pointers to the dictionary's objects, so the dictionary has to
 * stay alive while the dialog is in use.
 */
#include "import/frmSelectObjectsToAddToProject.h"

#include "foundation/RegistryStore.h"
#include "import/core/ImportOptions.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "ui/DialogRunner.h"
#include "ui/brennholtctrls.h"
#include "ui/zFilteredListBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the text of a list row. A database object appears with its qualified name, without quotes;
// any other named object has only its plain name to show.
QString selectobjects_DisplayName(TBRNNamedObject* object)
{
    if (const auto* dbObject = dynamic_cast<const TBRNDatabaseObject*>(object))
        return dbObject->GetUnquotedQualifiedName();
    return object->GetName();
}

QToolButton* selectobjects_Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TFormSelectObjectsToAddToProject::TFormSelectObjectsToAddToProject(QWidget* owner, TBRNDataDictionary* dictionary)
    : TFormSTDDialog(owner), m_dictionary(dictionary)
{
    setObjectName(QStringLiteral("FormSelectObjectsToAddToProject"));
    setWindowTitle(QStringLiteral("Select objects to add to your project"));
    SetSizeable(true);
    auto* layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(8, 8, 8, 8);
    lInfo = new QLabel(QStringLiteral("Please select the objects you want to add to your project. Please note that "
                                      "default all objects are selected. This list displays tables, procedures and "
                                      "views. Triggers etc are added automatically when the table (owner) is "
                                      "selected."),
                       pMain);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    PageControl = new QTabWidget(pMain);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    // The order of these rows fixes the tab indexes. A further kind also needs its place in the
    // objects and shown arrays of PrepareShow and in the two loops there that count to 4.
    const struct {
        const char* Caption;
        const char* Prefix;
        const char* RegistryValue;
    } kinds[] = {{"Tables", "Tables", "tablesfilter"},
                 {"Views", "Views", "viewsfilter"},
                 {"Procedures", "Procedures", "proceduresfilter"},
                 {"Sequences", "Sequences", "sequencesfilter"}};
    for (const auto& kind : kinds) {
        // The prefix gives the widgets their object names: "Tables" leads to tsTables,
        // cbTablesFilter, sbTablesSelectAll and lbTables.
        const QString prefix = QString::fromLatin1(kind.Prefix);
        TKindPage page;
        page.RegistryValue = QString::fromLatin1(kind.RegistryValue);
        page.Tab = new QWidget;
        page.Tab->setObjectName(QStringLiteral("ts") + prefix);
        auto* tab = new QVBoxLayout(page.Tab);
        tab->setContentsMargins(6, 6, 6, 6);
        auto* filterRow = new QHBoxLayout;
        page.Filter = new TBRNLabeledFilterComboBox(page.Tab);
        page.Filter->setObjectName(QStringLiteral("cb") + prefix + QStringLiteral("Filter"));
        page.FilterButton = selectobjects_Button(page.Tab, QStringLiteral("sb") + prefix + QStringLiteral("Filter"),
                                                 QStringLiteral("Filter"));
        page.SelectAll = selectobjects_Button(page.Tab, QStringLiteral("sb") + prefix + QStringLiteral("SelectAll"),
                                              QStringLiteral("Select all"));
        page.DeselectAll = selectobjects_Button(
            page.Tab, QStringLiteral("sb") + prefix + QStringLiteral("DeselectAll"), QStringLiteral("Deselect all"));
        // Room for the box's own caption ("Filter:"), which stands left of it.
        filterRow->addSpacing(page.Filter->BoundLabel()->sizeHint().width() + page.Filter->LabelSpacing());
        filterRow->addWidget(page.Filter, 1);
        filterRow->addWidget(page.FilterButton);
        filterRow->addSpacing(12);
        filterRow->addWidget(page.SelectAll);
        filterRow->addWidget(page.DeselectAll);
        tab->addLayout(filterRow);
        page.List = new TBRNFilteredListBox(page.Tab);
        page.List->setObjectName(QStringLiteral("lb") + prefix);
        tab->addWidget(page.List, 1);
        page.SelectedLabel = new QLabel(page.Tab);
        page.SelectedLabel->setObjectName(QStringLiteral("l") + prefix + QStringLiteral("Selected"));
        page.FilterLabel = new QLabel(page.Tab);
        page.FilterLabel->setObjectName(QStringLiteral("l") + prefix + QStringLiteral("Filter"));
        tab->addWidget(page.SelectedLabel);
        tab->addWidget(page.FilterLabel);
        // The list gets pointers to its two labels and the filter box a pointer to its list. All
        // of them are children of the same tab, so they are destroyed together.
        page.List->SelectedLabel = page.SelectedLabel;
        page.List->ExcludedLabel = page.FilterLabel;
        page.Filter->FilteredListBox = page.List;
        // The lambdas below capture these pointers by value, because page is a local of the loop
        // and gone by the time a button is clicked.
        TBRNFilteredListBox* list = page.List;
        TBRNLabeledFilterComboBox* filter = page.Filter;
        connect(page.FilterButton, &QToolButton::clicked, this, [filter] { filter->Click(); });
        connect(page.SelectAll, &QToolButton::clicked, this, [list] { list->CheckAll(); });
        connect(page.DeselectAll, &QToolButton::clicked, this, [list] { list->UncheckAll(); });
        // Ticking a row by hand emits itemChanged, so the count follows single clicks as well as
        // the two buttons.
        connect(list, &QListWidget::itemChanged, this, [list] { list->UpdateCheckedCount(); });
        PageControl->addTab(page.Tab, QString::fromLatin1(kind.Caption));
        Pages.append(page);
    }
    resize(600, 520);
}

RegistryStore& TFormSelectObjectsToAddToProject::store() const { return Store ? *Store : FormsRegistryStore(); }

void TFormSelectObjectsToAddToProject::PrepareShow()
{
    // 1. The filter histories.
    const QString key = SelectObjectsRegistryKey();
    for (TKindPage& page : Pages) {
        // A history that is absent or cannot be read counts as empty, and the dialog opens all the
        // same.
        std::optional<QString> history;
        try {
            history = store().tryReadString(key, page.RegistryValue);
        } catch (const ERegistryError&) {
            history.reset();
        }
        page.Filter->SetFilterHistory(history.value_or(QString()));
        page.Filter->setCurrentIndex(0);
    }
    // 2. The objects of each kind.
    if (m_dictionary) {
        QList<TBRNNamedObject*> objects[4];
        m_dictionary->GetEntities(objects[0]);
        m_dictionary->GetViews(objects[1]);
        m_dictionary->GetProcedures(objects[2]);
        m_dictionary->GetSequences(objects[3]);
        for (int k = 0; k < 4; ++k) {
            TBRNFilteredListBox* list = Pages[k].List;
            // The list is emptied first so that a second show does not enter the objects twice.
            list->AllItems.clear();
            list->AllItems.reserve(objects[k].size());
            // The object pointer travels with its name, so ApplyOK gets the objects back without
            // searching by name.
            for (TBRNNamedObject* object : objects[k])
                list->AllItems.append({selectobjects_DisplayName(object), object});
        }
    }
    // 3. Only the kinds the target supports.
    const TBRNDatabaseSettings* settings = m_dictionary ? m_dictionary->DatabaseSettings.get() : nullptr;
    // Without a dictionary or its settings only the tables tab stays visible.
    const bool shown[4] = {true, settings && settings->enableviews, settings && settings->enableprocedures,
                           settings && settings->enablesequences};
    for (int k = 0; k < 4; ++k)
        PageControl->setTabVisible(k, shown[k]);
    // 4. Filtered and all checked; tables first.
    for (TKindPage& page : Pages) {
        // This runs for the hidden tabs too. Their objects end up checked, so OK does not delete
        // objects of a kind the user could not see.
        page.List->FilterText.clear();
        page.List->ApplyFilter();
        page.List->CheckAll();
    }
    PageControl->setCurrentIndex(0);
}

void TFormSelectObjectsToAddToProject::ApplyOK()
{
    // 1. The filter histories.
    const QString key = SelectObjectsRegistryKey();
    for (const TKindPage& page : Pages)
        store().writeString(key, page.RegistryValue, page.Filter->GetFilterHistory());
    if (!m_dictionary)
        return;
    // 2. Every object not shown checked, hidden ones included.
    QStringList ids;
    // The ids of all pages are gathered first and deleted in one call, so no list is asked for
    // objects after some of them are gone.
    for (const TKindPage& page : Pages) {
        QList<TBRNNamedObject*> unchecked;
        page.List->GetUncheckedObjects(unchecked);
        for (TBRNNamedObject* object : unchecked)
            if (object)
                ids.append(object->ID);
    }
    // 3.
    DeleteObjectsLeftOut(*m_dictionary, ids);
}

// The dictionary may have lost objects when this returns true. After a cancel it is still
// complete, and the caller decides what to do with it.
bool ShowSelectObjectsToAddToProject(TBRNDataDictionary* dictionary)
{
    TFormSelectObjectsToAddToProject form(nullptr, dictionary);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
