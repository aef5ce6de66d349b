// The diagram's popups, the format commands of "F&ormat" and the clipboard
// commands of the main window.
#include "app/TFormMainPopup.h"

#include "app/PickColor.h"
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/ClipboardText.h"
#include "app/core/FormatCommands.h"
#include "app/core/ObjectCommands.h"
#include "app/core/PopupItems.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGObject.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmExtendedEditor.h"
#include "foundation/BRNException.h"
#include "foundation/gfx/QtGfx.h"
#include "model/DataDictionaryHelpers.h"
#include "model/zDatabaseObject.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>

#include <optional>

// Builds the diagram's two popup menus and carries out their commands, along with the main
// window's clipboard and format commands. PreparePopup fits the object popup to the clicked object
// and keeps its ID and its diagram's ID; a handler that runs later finds the object again through
// PopupObject or popupTarget. Most popup items run through Guarded and then afterChange, which
// repaints the view and refreshes the command state. The window's own format commands use the same
// Format functions, but hand them the active diagram without an object.
QString MenuCaptionOf(const QString& name) { return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")); }

namespace {

TFont popup_FromQFont(const QFont& f, const TFont& base)
{
    // Starting from the base font keeps whatever else TFont holds, since just the name, size and
    // style are overwritten.
    TFont font = base;
    font.Name = f.family();
    // QFont::pointSize gives -1 for a font sized in pixels. With a base size of 8, such a font
    // keeps 8 instead of becoming -1.
    font.Size = f.pointSize() > 0 ? f.pointSize() : base.Size;
    // The styles are bit flags joined with OR: bold and italic together give fsBold | fsItalic,
    // and a plain font gives 0.
    font.Style = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
                 (f.strikeOut() ? fsStrikeOut : 0);
    return font;
}

// The font dialog on a font; nullopt when cancelled.
std::optional<TFont> popup_PickFont(const TFont& font)
{
    QFontDialog dialog(ToQFont(font), AppMainForm());
    // Has Qt show its own font dialog instead of the platform's; the option must be set before the
    // dialog is shown.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return std::nullopt;
    // The starting font is passed again as the base, so what the dialog cannot express survives
    // the round trip.
    return popup_FromQFont(dialog.selectedFont(), font);
}

// The font the "F&ormat" font dialog showed last.
TFont& popup_LastFormatFont()
{
    // Made on the first call and kept until the program ends. It is returned by reference so that
    // mnuFormatFontClick can store the accepted font; a cancelled dialog leaves it alone.
    static TFont font;
    return font;
}

} // namespace

// The window is the QObject parent, so it deletes this object with itself. build() copies actions
// from the window's menus, so those menus must exist before this constructor runs.
TMainPopup::TMainPopup(TFormMain& window) : QObject(&window), m_window(window)
{
    build();
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, [this] { clipboardChanged(); });
    // The dataChanged signal tells of later changes only, so the clipboard's present content is
    // read once here. The flag is set directly, without a command state update.
    ClipboardHasObjects = HasClipboardObjects(clipboard->text());
}

TMainPopup::~TMainPopup() = default;

// Updates the window's commands only when the answer flips. Copying one plain text after another
// leaves the flag false and returns early, so a busy clipboard does not cause repeated refreshes.
void TMainPopup::clipboardChanged()
{
    const bool has = HasClipboardObjects(QGuiApplication::clipboard()->text());
    if (has == ClipboardHasObjects)
        return;
    ClipboardHasObjects = has;
    m_window.UpdateCommandState();
}

// Adds one menu entry and wires it to a member function. The name becomes the object name by which
// PreparePopup shows, hides and checks the entry, so it must match the names used by
// ComputePopupItems. With a null handler the entry is made but does nothing when clicked.
QAction* TMainPopup::item(QMenu* menu, const char* name, const QString& caption, void (TMainPopup::*handler)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler] { run(handler); });
    return a;
}

// Common path of the entries made by item(). afterChange comes after the guarded call, so the
// refresh also happens when the handler returned early without doing anything.
void TMainPopup::run(void (TMainPopup::*handler)())
{
    m_window.Guarded([this, handler] { (this->*handler)(); });
    afterChange();
}

void TMainPopup::afterChange()
{
    // There may be no active view, in which case just the command state is refreshed.
    if (TDGPanelView* view = m_window.ActiveView())
        view->update();
    m_window.UpdateCommandState();
}

// Makes both menus once, in the constructor. Object names matter more than captions here, because
// PreparePopup and the window's Menu lookup go by name; renaming an entry cuts it off from its
// visibility and check rules.
void TMainPopup::build()
{
    using P = TMainPopup;
    // The object popup; every item is hidden until the popup opens on an object.
    QMenu* m = new QMenu(&m_window);
    m->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu = m;
    item(m, "puPropertiesClick", QStringLiteral("Properties..."), &P::puPropertiesClick);
    item(m, "puEditTextClick", QStringLiteral("Edit text..."), &P::puEditTextClick);
    item(m, "puAttributesClick", QStringLiteral("Attributes..."), &P::puAttributesClick);
    item(m, "puTriggersClick", QStringLiteral("Triggers..."), &P::puTriggersClick);
    item(m, "puIndexesClick", QStringLiteral("Indexes..."), &P::puIndexesClick);
    item(m, "puWordWrapClick", QStringLiteral("Word wrap"), &P::puWordWrapClick)->setCheckable(true);
    // Makes a submenu with one checkable entry per value. Both Padding and Rounded take their
    // numbers from PopupPaddingValues; they differ in the function that names the entries and the
    // one that applies the value.
    const auto valueMenu = [&](const char* menuName, const QString& caption, QString (*itemName)(int),
                               void (*apply)(const TFormatTarget&, int)) {
        QMenu* sub = m->addMenu(caption);
        sub->setObjectName(QLatin1String(menuName));
        const QList<int>& values = PopupPaddingValues();
        for (int i = 0; i < values.size(); ++i) {
            QAction* a = sub->addAction(QString::number(values[i]));
            // The object name is made from the position in the list, not from the value, while the
            // click handler applies the value.
            a->setObjectName(itemName(i));
            a->setCheckable(true);
            const int value = values[i];
            // The outer lambda copies what it needs, because valueMenu's parameters and the loop's
            // variables are gone by the time of a click.
            connect(a, &QAction::triggered, this, [this, apply, value] {
                m_window.Guarded([&] { apply(popupTarget(), value); });
                afterChange();
            });
        }
    };
    valueMenu("puPadding", QStringLiteral("Padding"), &PopupPaddingItem, &FormatPadding);
    valueMenu("puRounded", QStringLiteral("Rounded"), &PopupRoundedItem, &FormatRounded);
    m->addSeparator()->setObjectName(QStringLiteral("puSep1"));
    item(m, "puCopyClick", QStringLiteral("Copy"), &P::puCopyClick);
    item(m, "puCopyAsImageClick", QStringLiteral("Copy as image"), &P::puCopyAsImageClick);
    item(m, "puDeleteClick", QStringLiteral("Delete"), &P::puDeleteClick);
    item(m, "puDuplicateClick", QStringLiteral("Duplicate"), &P::puDuplicateClick);
    item(m, "puCopyAttributesClick", QStringLiteral("Copy attributes..."), &P::puCopyAttributesClick);
    m->addSeparator()->setObjectName(QStringLiteral("puSep2"));
    QMenu* sub = m->addMenu(QStringLiteral("Table SQL"));
    sub->setObjectName(QStringLiteral("puTableSQL"));
    item(sub, "puTableSQLSelectClick", QStringLiteral("Select"), &P::puTableSQLSelectClick);
    item(sub, "puTableSQLInsertClick", QStringLiteral("Insert"), &P::puTableSQLInsertClick);
    item(sub, "puTableSQLUpdateClick", QStringLiteral("Update"), &P::puTableSQLUpdateClick);
    m->addSeparator()->setObjectName(QStringLiteral("puSep3"));

    QMenu* format = m->addMenu(QStringLiteral("Format"));
    format->setObjectName(QStringLiteral("puFormat"));
    item(format, "puAutoSizeClick", QStringLiteral("Auto size"), &P::puAutoSizeClick)->setCheckable(true);
    item(format, "puColorClick", QStringLiteral("Color..."), &P::puColorClick);
    item(format, "puLineColorClick", QStringLiteral("Line color..."), &P::puLineColorClick);
    sub = format->addMenu(QStringLiteral("Line style"));
    sub->setObjectName(QStringLiteral("puLineStyle"));
    item(sub, "puSolidClick", QStringLiteral("Solid"), &P::puSolidClick)->setCheckable(true);
    item(sub, "puDashClick", QStringLiteral("Dash"), &P::puDashClick)->setCheckable(true);
    item(sub, "puDotClick", QStringLiteral("Dot"), &P::puDotClick)->setCheckable(true);
    item(sub, "puDashDotClick", QStringLiteral("Dash dot"), &P::puDashDotClick)->setCheckable(true);
    sub = format->addMenu(QStringLiteral("Line width"));
    sub->setObjectName(QStringLiteral("puLineWidth"));
    // Both ends are included, so the entries are 0, 1, 2, 3 and 4, and the caption is the very
    // width handed to FormatLineWidth.
    for (int width = 0; width <= 4; ++width) {
        QAction* a = sub->addAction(QString::number(width));
        a->setObjectName(PopupLineWidthItem(width));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, width] {
            m_window.Guarded([&] { FormatLineWidth(popupTarget(), width); });
            afterChange();
        });
    }
    item(format, "puFontClick", QStringLiteral("Font..."), &P::puFontClick);
    item(format, "puTransparencyClick", QStringLiteral("Transparency"), &P::puTransparencyClick)->setCheckable(true);
    item(format, "puAttributeDisplaySettingsClick", QStringLiteral("Attribute color settings..."),
         &P::puAttributeDisplaySettingsClick);
    item(format, "puShowhideattributesClick", QStringLiteral("Show/hide attributes..."), &P::puShowhideattributesClick);
    item(format, "puRecalculateSizeClick", QStringLiteral("Recalculate size"), &P::puRecalculateSizeClick);
    sub = format->addMenu(QStringLiteral("Alignment"));
    sub->setObjectName(QStringLiteral("puAlignment"));
    item(sub, "puLeftClick", QStringLiteral("Left"), &P::puLeftClick)->setCheckable(true);
    item(sub, "puRightClick", QStringLiteral("Right"), &P::puRightClick)->setCheckable(true);
    item(sub, "puCenterClick", QStringLiteral("Center"), &P::puCenterClick)->setCheckable(true);
    // This submenu has the same caption as the one before it. The object names puAlignment and
    // puGroupBoxAlignment are what let PreparePopup treat the two separately.
    sub = format->addMenu(QStringLiteral("Alignment"));
    sub->setObjectName(QStringLiteral("puGroupBoxAlignment"));
    item(sub, "puLeftTopClick", QStringLiteral("Left top"), &P::puLeftTopClick);
    item(sub, "puRightTopClick", QStringLiteral("Right top"), &P::puRightTopClick);
    item(sub, "puCenterTopClick", QStringLiteral("Center top"), &P::puCenterTopClick);
    item(sub, "puLeftBottomClick", QStringLiteral("Left bottom"), &P::puLeftBottomClick);
    item(sub, "puRightBottomClick", QStringLiteral("Right bottom"), &P::puRightBottomClick);
    item(sub, "puCenterbottomClick", QStringLiteral("Center bottom"), &P::puCenterbottomClick);
    sub = format->addMenu(QStringLiteral("Level"));
    sub->setObjectName(QStringLiteral("puLevel"));
    item(sub, "puBringtofrontClick", QStringLiteral("Bring to front"), &P::puBringtofrontClick);
    item(sub, "puSendtobackClick", QStringLiteral("Send to back"), &P::puSendtobackClick);

    item(m, "puHideRelationshipClick", QStringLiteral("Hide relationship"), &P::puHideRelationshipClick);
    item(m, "puStraightenClick", QStringLiteral("Straighten"), &P::puStraightenClick);
    sub = m->addMenu(QStringLiteral("Routing"));
    sub->setObjectName(QStringLiteral("puRouting"));
    // The position in this list is the number passed to FormatRouting: 0 for Auto, 1 for C-style,
    // 2 for U-style. Reordering the captions would change what each entry does.
    const QStringList routings{QStringLiteral("Auto"), QStringLiteral("C-style"), QStringLiteral("U-style")};
    for (int routing = 0; routing < routings.size(); ++routing) {
        QAction* a = sub->addAction(routings[routing]);
        a->setObjectName(PopupRoutingItem(routing));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, routing] {
            m_window.Guarded([&] { FormatRouting(popupTarget(), routing); });
            afterChange();
        });
    }

    // "Select" and "Highlight" share the Edit menu's actions.
    const auto shared = [&](QMenu* into, const char* name, const QString& caption, const QString& source) {
        // The same QAction objects are put into a second menu, so their enabled state and their
        // handlers are shared and no wiring is needed here. The list is copied once; entries added
        // to the Edit menu later do not show up in it.
        QMenu* s = into->addMenu(caption);
        s->setObjectName(QLatin1String(name));
        // Select all is looked up by its own name and placed first, and just for the menu built
        // from mnuSelect; Highlight gets its source's actions alone.
        if (QAction* all = m_window.Action(QStringLiteral("mnuSelectAllClick")); all && source == QLatin1String("mnuSelect"))
            s->addAction(all);
        if (QMenu* edit = m_window.Menu(source))
            s->addActions(edit->actions());
        return s;
    };
    shared(m, "puSelect", QStringLiteral("Select"), QStringLiteral("mnuSelect"));
    shared(m, "puHighlight", QStringLiteral("Highlight"), QStringLiteral("mnuHighlight"));
    m->addSeparator()->setObjectName(QStringLiteral("puSep4"));
    sub = m->addMenu(QStringLiteral("Related objects"));
    // The submenus for related objects and for diagrams stay empty here; PreparePopup fills them
    // for the clicked object.
    sub->setObjectName(QStringLiteral("puRelatedObjects"));
    sub = m->addMenu(QStringLiteral("In diagrams"));
    sub->setObjectName(QStringLiteral("puInDiagrams"));

    // The diagram popup: "Diagram" copies the main menu's "&Diagram" when it
    // opens; "Select" and "Highlight" are the Edit menu's.
    QMenu* d = new QMenu(&m_window);
    d->setObjectName(QStringLiteral("PopupDiagramWindow"));
    PopupDiagramWindow = d;
    QMenu* diagram = d->addMenu(QStringLiteral("Diagram"));
    diagram->setObjectName(QStringLiteral("pdDiagram"));
    connect(d, &QMenu::aboutToShow, this, [this, diagram] {
        // QMenu::clear deletes only actions that the menu itself owns. The ones here belong
        // elsewhere, so they are just taken out and the current ones put in, which keeps up with
        // changes to the main menu.
        diagram->clear();
        if (QMenu* main = m_window.Menu(QStringLiteral("mnuDiagram")))
            diagram->addActions(main->actions());
    });
    // A first fill, so that the submenu already has its entries before aboutToShow has fired for
    // the first time.
    if (QMenu* main = m_window.Menu(QStringLiteral("mnuDiagram")))
        diagram->addActions(main->actions());
    d->addSeparator();
    shared(d, "pdSelect", QStringLiteral("Select"), QStringLiteral("mnuSelect"));
    shared(d, "pdHighlight", QStringLiteral("Highlight"), QStringLiteral("mnuHighlight"));
}

// --- Opening ----------------------------------------------------------------------

void TMainPopup::ObjectPopup(TDGObject* object, const QPoint& at)
{
    // No object means the click was for the diagram itself, and the remembered popup object is
    // left untouched.
    if (!object) {
        PopupDiagramWindow->popup(at);
        return;
    }
    PreparePopup(object);
    // QMenu::popup returns at once, without waiting for a choice. The handlers therefore run after
    // this function has ended, which is why PreparePopup must store what they need first.
    PopupMenu->popup(at);
}

// Sets up PopupMenu for an object without showing it. The item rules come from ComputePopupItems
// as two sets of names, visible and checked, and are then applied to the whole menu tree.
void TMainPopup::PreparePopup(TDGObject* object)
{
    TBRNProject* project = m_window.Projects()->GetActiveProject();
    TBRNDiagram* diagram = project ? project->GetActiveDiagram() : nullptr;
    const TBRNDatabaseSettings* target = project ? project->DataDictionary->DatabaseSettings.get() : nullptr;
    const TPopupItems items = ComputePopupItems(PopupItemsInputOf(object, target));
    // Every item by name: shown or hidden, checked or not.
    const auto apply = [&](QAction* a, const QString& name) {
        // Entries without a "pu" name are left as they are, such as Select all, which is borrowed
        // from the window under an "mnu" name.
        if (!name.startsWith(QLatin1String("pu")))
            return;
        // Visibility is changed just for names listed in PopupObjectItems; other entries keep the
        // state they have.
        if (PopupObjectItems().contains(name))
            a->setVisible(items.Visible.contains(name));
        // setChecked does not emit triggered, so putting the marks right here does not run the
        // format commands. It also overwrites the mark Qt flipped at the last click, so the marks
        // follow the object again.
        if (a->isCheckable())
            a->setChecked(items.Checked.contains(name));
    };
    // A std::function is used because the lambda has to call itself for nested submenus, such as
    // Format and then Line style.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (QMenu* sub = a->menu()) {
                // A submenu's name sits on the QMenu, not on the action that opens it, so the name
                // is read from the one and the visibility set on the other.
                apply(a, sub->objectName());
                walk(sub);
            } else {
                apply(a, a->objectName());
            }
        }
    };
    walk(PopupMenu);
    // IDs are kept instead of pointers, since the object may be deleted between opening the menu
    // and the click. A null object leaves both the ID and the connector flag empty, so PopupObject
    // then gives null.
    m_popupID = object ? object->GetObjectID() : QString();
    m_popupDiagramID = diagram ? diagram->DiagramID : QString();
    m_popupIsConnector = object && object->AsConnector();
    TBRNNamedObject* model = object ? object->ModelObject() : nullptr;
    // The lists are built after the walk and only for entries that are visible. Otherwise
    // RelatedIDs or DiagramIDs keep what an earlier opening put there.
    if (model && items.Visible.contains(QStringLiteral("puRelatedObjects")))
        BuildRelatedObjectsMenu(model, m_window.Menu(QStringLiteral("puRelatedObjects")));
    if (model && items.Visible.contains(QStringLiteral("puInDiagrams")))
        BuildInDiagramsMenu(model, m_window.Menu(QStringLiteral("puInDiagrams")));
}

// Finds the clicked object again by its IDs in the project active now. It searches the diagram
// that was active when the popup was prepared, even if another has been activated since, and gives
// null once the object, diagram or project is gone.
TDGObject* TMainPopup::PopupObject() const
{
    TBRNProject* project = m_window.Projects()->GetActiveProject();
    if (!project || m_popupID.isEmpty())
        return nullptr;
    TBRNDiagram* diagram = project->Diagrams->FindByID(m_popupDiagramID);
    return diagram ? diagram->FindObjectByID(m_popupID) : nullptr;
}

// Gathers what a Format function needs for the popup's object. It throws when the object is gone,
// so handlers can use target.Object without a check; they rely on being called through Guarded.
TFormatTarget TMainPopup::popupTarget() const
{
    TFormatTarget target;
    target.Object = PopupObject();
    if (!target.Object)
        throw EBRNException(QStringLiteral("The object is no longer on the diagram."));
    target.Diagram = dynamic_cast<TBRNDiagram*>(target.Object->Diagram);
    target.Undo = m_window.UndoList();
    return target;
}

// --- Lists ----------------------------------------------------------------------------

void TMainPopup::BuildRelatedObjectsMenu(TBRNNamedObject* object, QMenu* menu)
{
    if (!menu || !object)
        return;
    menu->clear();
    // The click handlers carry an index into this list, so menu and list must be emptied and
    // refilled together.
    RelatedIDs.clear();
    CurrentObjectID = object->ID;
    TBRNProject* project = m_window.Projects()->GetActiveProject();
    if (!project)
        return;
    TBRNDataDictionary& dd = *project->DataDictionary;
    QList<TBRNNamedObject*> connections;
    // The connections are fetched once and serve both the child and the parent pass below.
    dd.GetConnections(connections);
    QString parentID;
    QString childID;
    // For a connection, the related objects are its own two ends, whose IDs are filled in here.
    // For other objects, children and parents are searched among the connections.
    const bool isConnection = object->GetConnectionEnds(parentID, childID);
    const auto add = [&](bool children, const QString& suffix) {
        QList<TBRNNamedObject*> list;
        if (isConnection) {
            if (TBRNNamedObject* end = dd.FindByID(children ? childID : parentID))
                list.append(end);
        } else if (children) {
            GetChildEntities(object->ID, connections, list);
        } else {
            GetParentEntities(object->ID, connections, list);
        }
        // Duplicates are dropped within one pass only. A table linked twice to the same child
        // shows it once, while an object that is both child and parent is listed under each
        // heading.
        QStringList met;
        for (TBRNNamedObject* o : list) {
            auto* db = dynamic_cast<TBRNDatabaseObject*>(o);
            if (!db || met.contains(o->ID))
                continue;
            met << o->ID;
            // The index runs on across both passes: with two children at 0 and 1, the first parent
            // gets 2. It is taken before the append, so it equals the new ID's position.
            const int index = int(RelatedIDs.size());
            RelatedIDs << o->ID;
            // Doubling the ampersand keeps Qt from reading it as a shortcut mark: a table named
            // R&D becomes R&&D and is shown as R&D. The suffix is added after that step.
            QAction* a = menu->addAction(MenuCaptionOf(db->GetUnquotedQualifiedName()) + suffix);
            a->setData(index);
            connect(a, &QAction::triggered, this, [this, index] {
                m_window.Guarded([&] { DoClickRelatedObjectMenu(index); });
                afterChange();
            });
        }
    };
    add(true, QStringLiteral(" (Child)"));
    add(false, QStringLiteral(" (Parent)"));
    // The disabled line stands in for an empty submenu; it has no handler and no entry in
    // RelatedIDs.
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("[There are no related objects]"))->setEnabled(false);
}

void TMainPopup::BuildInDiagramsMenu(TBRNNamedObject* object, QMenu* menu)
{
    if (!menu || !object)
        return;
    menu->clear();
    DiagramIDs.clear();
    // Kept for the clicks on this submenu, which select this object in the chosen diagram or
    // manage where it occurs.
    CurrentObjectID = object->ID;
    TBRNProject* project = m_window.Projects()->GetActiveProject();
    if (!project)
        return;
    for (TBRNDiagram* d : project->Diagrams->Items()) {
        // Only diagrams that show the object are listed, the active one included, and the index
        // counts the listed ones: if the first of three diagrams lacks it, the second gets index
        // 0.
        if (!d->FindObjectByID(object->ID))
            continue;
        const int index = int(DiagramIDs.size());
        DiagramIDs << d->DiagramID;
        QAction* a = menu->addAction(MenuCaptionOf(d->Name()));
        a->setData(index);
        connect(a, &QAction::triggered, this, [this, index] {
            m_window.Guarded([&] { DoClickInDiagramsMenu(index); });
            afterChange();
        });
    }
    menu->addSeparator()->setData(-1);
    QAction* manage = menu->addAction(QStringLiteral("Manage occurrences in diagrams..."));
    manage->setObjectName(QStringLiteral("puManageDiagramOccurrencesClick"));
    // The entry can be used only when the application has installed the dialog's function; the
    // click handler checks the same again.
    manage->setEnabled(bool(AppDialogs().ManageDiagramOccurrences));
    connect(manage, &QAction::triggered, this, [this] {
        m_window.Guarded([&] { DoClickManageDiagramOccurrencesMenu(); });
        afterChange();
    });
}

// Selects the related object, staying on the active diagram if it is shown there. Otherwise it
// switches to the main diagram first. An index outside the list does nothing.
void TMainPopup::DoClickRelatedObjectMenu(int index)
{
    TBRNProject* p = m_window.Projects()->GetActiveProject();
    if (!p || index < 0 || index >= RelatedIDs.size())
        return;
    const QString id = RelatedIDs.at(index);
    TBRNDiagram* d = p->GetActiveDiagram();
    if (!d || !d->FindObjectByID(id)) {
        // The new diagram is made active before the window shows it and the panels are bound,
        // since both work from the active diagram or project. The pointer is then read anew, as it
        // still names the old diagram.
        p->Diagrams->SetActiveDiagram(p->Diagrams->GetMainDiagram());
        m_window.ShowActiveDiagram();
        m_window.BindPanels();
        d = p->GetActiveDiagram();
    }
    if (d) {
        // Clearing first leaves the related object as the sole selection instead of adding it to
        // the old one.
        d->Selection.Clear();
        d->SelectObjectByID(id);
    }
}

void TMainPopup::DoClickInDiagramsMenu(int index)
{
    TBRNProject* p = m_window.Projects()->GetActiveProject();
    if (!p || index < 0 || index >= DiagramIDs.size())
        return;
    TBRNDiagram* target = p->Diagrams->FindByID(DiagramIDs.at(index));
    if (!target)
        return;
    // Switching and rebinding are skipped when the diagram is already the active one; just the
    // selection changes then.
    if (target != p->GetActiveDiagram()) {
        p->Diagrams->SetActiveDiagram(target);
        m_window.ShowActiveDiagram();
        m_window.BindPanels();
    }
    target->Selection.Clear();
    target->SelectObjectByID(CurrentObjectID);
}

void TMainPopup::DoClickManageDiagramOccurrencesMenu()
{
    TBRNProject* p = m_window.Projects()->GetActiveProject();
    if (!p || !AppDialogs().ManageDiagramOccurrences)
        return;
    TBRNNamedObject* object = p->DataDictionary->FindByID(CurrentObjectID);
    if (!object)
        return;
    // The names serve both ways: they go in as the diagrams that show the object now, and after
    // the dialog is accepted they are read as the diagrams that should show it.
    QStringList names;
    for (TBRNDiagram* d : p->Diagrams->Items())
        if (d->FindObjectByID(object->ID))
            names << d->Name();
    if (!AppDialogs().ManageDiagramOccurrences(object, names))
        return;
    TBRNDiagram* main = p->Diagrams->GetMainDiagram();
    // The scope groups the changes to all the diagrams into one undo action; it is dropped at the
    // end if nothing was changed.
    TUndoActionScope action(m_window.UndoList(), QStringLiteral("add object to diagram"));
    bool changed = false;
    // The loop runs over its own copy of the list, so it does not depend on the project's list
    // staying unchanged meanwhile.
    const std::vector<TBRNDiagram*> diagrams = p->Diagrams->Items();
    for (TBRNDiagram* d : diagrams) {
        // The main diagram is left out because it is the source the object is copied from;
        // unticking it has no effect here.
        if (d == main)
            continue;
        TDGObject* shown = d->FindObjectByID(object->ID);
        const bool chosen = names.contains(d->Name());
        if (!chosen && shown) {
            // The deletion is recorded while the object still exists. Only differences are acted
            // on: a diagram that shows the object and stays chosen is left alone.
            m_window.UndoList()->RecordDelete(shown);
            shown->Delete();
            changed = true;
        } else if (chosen && !shown && main) {
            CopyObjectsToDiagram(*p->Diagrams, {object}, main, d);
            // An addition can be recorded only after the copy, so the new object is looked up in
            // the target diagram by the model object's ID.
            if (TDGObject* added = d->FindObjectByID(object->ID))
                m_window.UndoList()->RecordAdd(added);
            changed = true;
        }
    }
    if (changed)
        p->Diagrams->SynchronizeWithMainDiagram(*p->DataDictionary);
    else
        action.Drop();
    m_window.BindPanels();
}

// --- Object commands ---------------------------------------------------------------------

void TMainPopup::editPopupObject(int page)
{
    TDGObject* o = PopupObject();
    if (o && o->ModelObject())
        m_window.Commands()->EditObject(o->ModelObject(), page);
    m_window.BindPanels();
}

void TMainPopup::puPropertiesClick() { editPopupObject(0); }
void TMainPopup::puEditTextClick() { editPopupObject(0); }
void TMainPopup::puAttributesClick() { editPopupObject(1); }
void TMainPopup::puIndexesClick() { editPopupObject(2); }
void TMainPopup::puTriggersClick() { editPopupObject(3); }

void TMainPopup::puCopyClick()
{
    // The check matters, because Copy takes null as well: the Edit menu passes it when no single
    // object is meant.
    if (TDGObject* o = PopupObject())
        Copy(o);
}

// The selection's picture, as the Edit menu's "Copy as image" makes it.
void TMainPopup::puCopyAsImageClick() { m_window.CopyDiagramAsImage(); }

void TMainPopup::puDeleteClick()
{
    if (TDGObject* o = PopupObject()) {
        m_window.Commands()->DeleteSelectionCommand(o);
        m_window.BindPanels();
    }
}

void TMainPopup::puDuplicateClick()
{
    if (TDGObject* o = PopupObject())
        Duplicate(o);
}

void TMainPopup::puCopyAttributesClick()
{
    TDGObject* o = PopupObject();
    auto* entity = o ? dynamic_cast<TBRNEntity*>(o->ModelObject()) : nullptr;
    if (entity && AppDialogs().ShowCopyAttributesDialog)
        AppDialogs().ShowCopyAttributesDialog(entity);
    m_window.BindPanels();
}

// Shows one SQL template of the popup's table in a text window, with kind 0 for select, 1 for
// insert and 2 for update. Objects whose model is not a TBRNEntity are passed over silently.
void TMainPopup::tableSQL(int kind, const QString& caption)
{
    TDGObject* o = PopupObject();
    auto* entity = o ? dynamic_cast<TBRNEntity*>(o->ModelObject()) : nullptr;
    if (entity)
        EditTextInWindow(entity->GetSQLTemplate(kind), caption);
}

void TMainPopup::puTableSQLSelectClick() { tableSQL(0, QStringLiteral("SQL for Select")); }
void TMainPopup::puTableSQLInsertClick() { tableSQL(1, QStringLiteral("SQL for Insert")); }
void TMainPopup::puTableSQLUpdateClick() { tableSQL(2, QStringLiteral("SQL for Update")); }

void TMainPopup::puRecalculateSizeClick() { FormatRecalculateSize(popupTarget()); }
void TMainPopup::puAutoSizeClick() { FormatToggleAutoSize(popupTarget()); }

void TMainPopup::puColorClick()
{
    const TFormatTarget target = popupTarget();
    // A fill colour needs a control with a brush, so an object that is not a control ends the
    // command before the dialog opens.
    TDGControl* c = target.Object->AsControl();
    if (!c)
        return;
    // Cancel changes nothing and records nothing.
    if (const std::optional<TColor> color = PickColorOrCancel(c->Brush.Color))
        FormatFillColor(target, *color);
}

void TMainPopup::puLineColorClick()
{
    const TFormatTarget target = popupTarget();
    // Unlike the fill, the pen belongs to the object itself, so no control is needed. The dialog
    // starts from the present line colour.
    if (const std::optional<TColor> color = PickColorOrCancel(target.Object->Pen.Color))
        FormatLineColor(target, *color);
}

// The numbers are the line styles FormatLineStyle takes, in menu order from 0 for solid to 3 for
// dash dot. The window's own style commands use the same ones.
void TMainPopup::puSolidClick() { FormatLineStyle(popupTarget(), 0); }
void TMainPopup::puDashClick() { FormatLineStyle(popupTarget(), 1); }
void TMainPopup::puDotClick() { FormatLineStyle(popupTarget(), 2); }
void TMainPopup::puDashDotClick() { FormatLineStyle(popupTarget(), 3); }

void TMainPopup::puFontClick()
{
    const TFormatTarget target = popupTarget();
    // The dialog starts from the object's own font, whereas the window's font command starts from
    // the one accepted there last.
    if (const std::optional<TFont> font = popup_PickFont(target.Object->Font))
        FormatFont(target, *font);
}

void TMainPopup::puTransparencyClick() { FormatToggleTransparency(popupTarget()); }
void TMainPopup::puWordWrapClick() { FormatToggleWordWrap(popupTarget()); }
void TMainPopup::puLeftClick() { FormatTextAlignment(popupTarget(), 0); }
void TMainPopup::puRightClick() { FormatTextAlignment(popupTarget(), 1); }
void TMainPopup::puCenterClick() { FormatTextAlignment(popupTarget(), 2); }
// The first number is the row, 0 for top and 1 for bottom; the second is the side, 0 left, 1
// right, 2 center. Center bottom is therefore 1, 2.
void TMainPopup::puLeftTopClick() { FormatGroupBoxAlignment(popupTarget(), 0, 0); }
void TMainPopup::puRightTopClick() { FormatGroupBoxAlignment(popupTarget(), 0, 1); }
void TMainPopup::puCenterTopClick() { FormatGroupBoxAlignment(popupTarget(), 0, 2); }
void TMainPopup::puLeftBottomClick() { FormatGroupBoxAlignment(popupTarget(), 1, 0); }
void TMainPopup::puRightBottomClick() { FormatGroupBoxAlignment(popupTarget(), 1, 1); }
void TMainPopup::puCenterbottomClick() { FormatGroupBoxAlignment(popupTarget(), 1, 2); }
void TMainPopup::puBringtofrontClick() { FormatZOrder(popupTarget(), true); }
void TMainPopup::puSendtobackClick() { FormatZOrder(popupTarget(), false); }
void TMainPopup::puStraightenClick() { FormatStraighten(popupTarget()); }
void TMainPopup::puHideRelationshipClick() { FormatHideRelationship(popupTarget()); }

void TMainPopup::puAttributeDisplaySettingsClick()
{
    if (TDGObject* o = PopupObject(); o && AppDialogs().ShowAttributeColorsDialog)
        AppDialogs().ShowAttributeColorsDialog(o);
}

void TMainPopup::puShowhideattributesClick()
{
    if (TDGObject* o = PopupObject(); o && AppDialogs().ShowHideAttributesDialog)
        AppDialogs().ShowHideAttributesDialog(o);
}

// --- Clipboard ----------------------------------------------------------------------------

void TMainPopup::Copy(TDGObject* control)
{
    TBRNProject* p = m_window.Projects()->GetActiveProject();
    if (!p)
        return;
    // CopyBuffer keeps the objects' text itself, while the clipboard gets the form ClipboardTextOf
    // makes of it.
    CopyBuffer = CopyObjectsToText(*p, p->GetActiveDiagram(), control);
    QGuiApplication::clipboard()->setText(ClipboardTextOf(CopyBuffer));
    // Called directly so that the flag is right as soon as Copy returns. If the clipboard's signal
    // also arrives, the second call finds nothing changed and returns.
    clipboardChanged();
}

void TMainPopup::Paste()
{
    TBRNProject* p = m_window.Projects()->GetActiveProject();
    if (!p || !p->GetActiveDiagram())
        return;
    // The objects' text is taken out of the clipboard's text; an empty result means there is
    // nothing to paste, and CopyBuffer keeps its old content.
    const QString text = GetClipboardObjectsText(QGuiApplication::clipboard()->text());
    if (text.isEmpty())
        return;
    CopyBuffer = text;
    // The destructor binds the panels again on leaving the function, also when PasteObjectsText
    // throws partway and the exception passes through.
    struct TRebuild {
        TFormMain& w;
        ~TRebuild() { w.BindPanels(); }
    } rebuild{m_window};
    PasteObjectsText(*p, m_window.UndoList(), text);
}

void TMainPopup::Duplicate(TDGObject* control)
{
    TBRNProject* p = m_window.Projects()->GetActiveProject();
    if (!p || !p->GetActiveDiagram())
        return;
    // Without a control the selection is meant, so an empty selection ends the command before the
    // buffer is overwritten.
    if (!control && p->GetActiveDiagram()->Selection.Count() == 0)
        return;
    // Duplicating goes through a buffer of its own, so the clipboard and CopyBuffer keep what the
    // user copied before.
    DuplicateBuffer = CopyObjectsToText(*p, p->GetActiveDiagram(), control);
    struct TRebuild {
        TFormMain& w;
        ~TRebuild() { w.BindPanels(); }
    } rebuild{m_window};
    DuplicateObjectsText(*p, m_window.UndoList(), DuplicateBuffer);
}

// --- The window's Edit and "F&ormat" commands ----------------------------------------------

namespace {

// Makes the target for the window's format commands. Object is not filled in here, unlike in
// popupTarget, and Diagram may be null, so the commands that open a dialog check it first.
TFormatTarget popup_SelectionTarget(TFormMain& w)
{
    TFormatTarget target;
    target.Diagram = GetActiveDiagram();
    target.Undo = w.UndoList();
    return target;
}

} // namespace

void TFormMain::mnuCopyClick()
{
    if (m_popup)
        m_popup->Copy(nullptr);
}

void TFormMain::mnuPasteClick()
{
    if (m_popup)
        m_popup->Paste();
    // These menu commands do not pass through TMainPopup::run, so they repaint the view and
    // refresh the commands themselves.
    if (m_activeView)
        m_activeView->update();
    UpdateCommandState();
}

void TFormMain::mnuDuplicateClick()
{
    if (m_popup)
        m_popup->Duplicate(nullptr);
    if (m_activeView)
        m_activeView->update();
    UpdateCommandState();
}

void TFormMain::mnuFormatColorClick()
{
    const TFormatTarget target = popup_SelectionTarget(*this);
    // Without a diagram the command ends before asking for a colour that could not be applied.
    if (!target.Diagram)
        return;
    // Cancel leaves the selection as it was.
    if (const std::optional<TColor> color = PickColorOrCancel(kGfxWhite))
        FormatFillColor(target, *color);
    UpdateCommandState();
}

void TFormMain::mnuFormatLineColorClick()
{
    const TFormatTarget target = popup_SelectionTarget(*this);
    if (!target.Diagram)
        return;
    if (const std::optional<TColor> color = PickColorOrCancel(kGfxWhite))
        FormatLineColor(target, *color);
    UpdateCommandState();
}

void TFormMain::mnuFormatFontClick()
{
    const TFormatTarget target = popup_SelectionTarget(*this);
    if (!target.Diagram)
        return;
    if (const std::optional<TFont> font = popup_PickFont(popup_LastFormatFont())) {
        // The accepted font is stored before it is applied, so the next dialog starts from it even
        // if the selection then turns out to take no change.
        popup_LastFormatFont() = *font;
        FormatFont(target, *font);
    }
    UpdateCommandState();
}

void TFormMain::mnuFormatLineWidthClick(int position)
{
    FormatLineWidth(popup_SelectionTarget(*this), position);
    UpdateCommandState();
}

void TFormMain::mnuFormatSolidClick()
{
    FormatLineStyle(popup_SelectionTarget(*this), 0);
    UpdateCommandState();
}

void TFormMain::mnuFormatDashClick()
{
    FormatLineStyle(popup_SelectionTarget(*this), 1);
    UpdateCommandState();
}

void TFormMain::mnuFormatDotClick()
{
    FormatLineStyle(popup_SelectionTarget(*this), 2);
    UpdateCommandState();
}

void TFormMain::mnuFormatDashDotClick()
{
    FormatLineStyle(popup_SelectionTarget(*this), 3);
    UpdateCommandState();
}

void TFormMain::mnuTransparencyOnClick()
{
    // The menu has separate commands for on and off, so the state is set outright here, where the
    // popup's single entry toggles it.
    FormatTransparency(popup_SelectionTarget(*this), true);
    UpdateCommandState();
}

void TFormMain::mnuTransparencyOffClick()
{
    FormatTransparency(popup_SelectionTarget(*this), false);
    UpdateCommandState();
}

void TFormMain::mnuFormatStraightenAllClick()
{
    // Works on the whole active diagram instead of a format target, so it takes the diagram and
    // the undo list directly.
    FormatStraightenAll(GetActiveDiagram(), UndoList());
    if (m_activeView)
        m_activeView->update();
    UpdateCommandState();
}
