/*
 * Edits the name, note and to-do text of a subcategory and offers buttons leading to its parent
 * and children. The constructor builds the pages, then finds the related objects through the
 * connections in the owning dictionary, and throws unless there is exactly one usable parent.
 * EditSubCategory catches that, reports it and shows no dialog. The three texts are copied in by
 * PrepareShow and back by ApplyOK, while the object buttons act at once through OnEditObject,
 * which is set after construction.
 */
#include "editors/frmSubCategory.h"

#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/zDataDictionary.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Climbs the chain of owners, starting above the object itself, until a dictionary turns up. The
// result is null for a null object, or when the chain ends or reaches an owner that is not a named
// object.
TBRNDataDictionary* frmsubcategory_Dictionary(TBRNNamedObject* object)
{
    for (TBRNPersistent* o = object ? object->Owner : nullptr; o;) {
        if (auto* d = dynamic_cast<TBRNDataDictionary*>(o))
            return d;
        auto* named = dynamic_cast<TBRNNamedObject*>(o);
        o = named ? named->Owner : nullptr;
    }
    return nullptr;
}

// The names (upper case) borne by more than one object of the dictionary.
QStringList frmsubcategory_SharedNames(const TBRNDataDictionary& dictionary)
{
    // Counting in upper case makes "Order" and "ORDER" one name with a count of 2. The hash gives
    // the result no fixed order, which is enough for the lookups done with it.
    QHash<QString, int> count;
    for (TBRNNamedObject* o : dictionary.Items())
        ++count[o->GetName().toUpper()];
    QStringList shared;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > 1)
            shared << it.key();
    return shared;
}

} // namespace

TFormSubCategory::TFormSubCategory(TBRNSubCategory* subCategory, QWidget* owner) : TFormSTD(owner), m_sub(subCategory)
{
    setObjectName(QStringLiteral("FormSubCategory"));
    setWindowTitle(QStringLiteral("Edit subcategory : ") + (m_sub ? m_sub->GetName() : QString()));
    bHelp->hide();
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* lName = new QLabel(QStringLiteral("Subcategory name:"), general);
    lName->move(8, 12);
    eName = new QLineEdit(general);
    eName->setObjectName(QStringLiteral("eName"));
    eName->setGeometry(8, 30, 300, eName->sizeHint().height());
    lName->setBuddy(eName);
    gbParent = new QGroupBox(QStringLiteral("Parent: "), general);
    gbParent->setObjectName(QStringLiteral("gbParent"));
    gbParent->setGeometry(8, 64, 300, 50);
    gbChildren = new QGroupBox(QStringLiteral("Children: "), general);
    gbChildren->setObjectName(QStringLiteral("gbChildren"));
    gbChildren->setGeometry(8, 122, 300, 24);
    PageControl->addTab(general, QStringLiteral("&General"));

    memNote = new QPlainTextEdit;
    memNote->setObjectName(QStringLiteral("memNote"));
    PageControl->addTab(memNote, QStringLiteral("&Note"));
    memToDo = new QPlainTextEdit;
    memToDo->setObjectName(QStringLiteral("memToDo"));
    PageControl->addTab(memToDo, QStringLiteral("&To Do"));
    // Connected after the tabs are added, so the switch from no page to the first one during
    // building does not move the focus.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { focusPage(); });

    if (!m_sub)
        return;
    TBRNDataDictionary* dictionary = frmsubcategory_Dictionary(m_sub);
    // Without a dictionary this list stays empty, and the parent check below then throws.
    QList<TBRNNamedObject*> connections;
    if (dictionary)
        dictionary->GetSubCategoryConnections(connections);
    QList<TBRNSubCategoryConnection*> parents;
    QList<TBRNSubCategoryConnection*> children;
    for (TBRNNamedObject* o : connections) {
        auto* c = dynamic_cast<TBRNSubCategoryConnection*>(o);
        if (!c)
            continue;
        // The subcategory's place in the connection tells the direction: where it is the child,
        // the other end is its parent, and the other way round.
        if (c->ChildObjectID == m_sub->ID)
            parents << c;
        if (c->ParentObjectID == m_sub->ID)
            children << c;
    }
    // The size is tested first because front() needs a non-empty list. A single connection whose
    // parent object cannot be found counts as corrupt too.
    if (parents.size() != 1 || !parents.front()->GetParentObject())
        throw EBRNException(QStringLiteral("Sub-Category \"") + m_sub->GetName() +
                            QStringLiteral("\" is corrupt. The Sub Category must have and can only have one parent "
                                           "entity."));
    const QStringList shared = dictionary ? frmsubcategory_SharedNames(*dictionary) : QStringList();
    ParentButton = addButton(gbParent, parents.front()->GetParentObject(), 16, shared);
    // Advances only for a child that is found, so a missing one leaves no gap: the buttons start
    // at 16, 46, 76 and so on.
    int position = 0;
    for (TBRNSubCategoryConnection* c : children)
        if (TBRNNamedObject* child = c->GetChildObject())
            ChildButtons << addButton(gbChildren, child, 16 + 30 * position++, shared);
    const int n = int(ChildButtons.size());
    // With three children the group becomes 30 * 3 + 24 = 114 high and the dialog 30 * 3 + 226 =
    // 316.
    gbChildren->resize(gbChildren->width(), 30 * n + 24);
    // The client area: the content panel and the button row of 41.
    resize(330, 30 * n + 226);
    // Its height follows the children: a stored size never overrides it.
    SetSizeable(false);
}

QPushButton* TFormSubCategory::addButton(QGroupBox* group, TBRNNamedObject* object, int top,
                                         const QStringList& sharedNames)
{
    QString caption = object->GetName();
    // The schema is added only when the name alone would be ambiguous: a shared "Customer" in
    // schema "dbo" reads "Customer (dbo)". The comparison uses upper case because the shared names
    // are kept that way.
    if (sharedNames.contains(caption.toUpper()))
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object))
            caption += QStringLiteral(" (") + db->SchemaName + QLatin1Char(')');
    auto* button = new QPushButton(caption, group);
    button->setObjectName(QStringLiteral("bObject_") + object->ID);
    // An auto-default button would take the Enter key when focused, opening another editor instead
    // of confirming this dialog.
    button->setAutoDefault(false);
    // Leaves 50 pixels beyond the text and centres the button: a 90 pixel caption in a group 300
    // wide gives a width of 140 and a left edge of 80.
    const int width = QFontMetrics(button->font()).horizontalAdvance(caption) + 50;
    button->setGeometry((group->width() - width) / 2, top, width, 25);
    // The click handler keeps the ID, not the pointer, and looks the object up each time. An
    // object removed while the dialog is open is then simply not found.
    const QString id = object->ID;
    connect(button, &QPushButton::clicked, this, [this, id] {
        TBRNDataDictionary* dictionary = frmsubcategory_Dictionary(m_sub);
        TBRNNamedObject* target = dictionary ? dictionary->FindByID(id) : nullptr;
        if (target && OnEditObject)
            OnEditObject(target, 1);
    });
    return button;
}

void TFormSubCategory::PrepareShow()
{
    if (!m_sub)
        return;
    eName->setText(m_sub->GetName());
    memNote->setPlainText(m_sub->Note);
    memToDo->setPlainText(m_sub->ToDo);
}

void TFormSubCategory::focusPage()
{
    // The numbers follow the order of the addTab calls in the constructor, so a new or moved page
    // has to be matched here.
    switch (PageControl->currentIndex()) {
    case 1:
        memNote->setFocus();
        break;
    case 2:
        memToDo->setFocus();
        break;
    default:
        eName->setFocus();
    }
}

void TFormSubCategory::AfterShow() { focusPage(); }

// Until this runs, the typed texts live only in the controls, so cancelling leaves these three
// fields unchanged.
void TFormSubCategory::ApplyOK()
{
    if (!m_sub)
        return;
    m_sub->SetName(eName->text());
    m_sub->ToDo = memToDo->toPlainText();
    m_sub->Note = memNote->toPlainText();
}

bool EditSubCategory(TBRNNamedObject* subCategory, const std::function<void(TBRNNamedObject*, int)>& editObject)
{
    auto* sub = dynamic_cast<TBRNSubCategory*>(subCategory);
    if (!sub)
        return false;
    // Declared outside the try block so that the form outlives it. Only construction is covered by
    // the catch; an exception raised while the dialog runs is not handled here.
    std::unique_ptr<TFormSubCategory> form;
    try {
        form = std::make_unique<TFormSubCategory>(sub, AppMainForm());
    } catch (const EBRNException& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
    // Must be set before the dialog runs. With the default empty function, the object buttons do
    // nothing.
    form->OnEditObject = editObject;
    return RunModal(*form, QDialog::Rejected) == QDialog::Accepted;
}
