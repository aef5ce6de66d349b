/*
 * Keeps the ordered list of diagrams and moves their drawn objects between diagrams, text and
 * folders. The list owns its diagrams; each reports back through callbacks set when it is added,
 * and releasing one takes it out of the list. A drawn object stands for a model object that is
 * found by ID through callbacks, and AddControlForObject allows one control per object on a
 * diagram. Loading needs a fixed order: preferences, diagrams, their objects, then
 * ApplyDisplayPreferences. m_loading and m_clearing mute reactions that fit only single changes.
 */
#include "project/BRNDiagrams.h"

#include "diagram/core/DGEntityControl.h"
#include "foundation/gfx/Colors.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/TaggedText.h"
#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSubCategory.h"
#include "model/zGroupbox.h"
#include "model/zTextArea.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QFileInfo>

#include <algorithm>
#include <limits>

// SaveToText writes the groups in this order. A drawn object whose type tag is not listed here is
// left out of the saved text.
const std::vector<std::pair<QString, QString>>& DiagramControlGroups()
{
    // Group tag and the type tag of the drawn objects it holds.
    static const std::vector<std::pair<QString, QString>> groups{
        {QStringLiteral("ENTITYCONTROLS"), QStringLiteral("ENTC")},
        {QStringLiteral("SUBCATEGORYCONTROLS"), QStringLiteral("SUBCATC")},
        {QStringLiteral("TEXTAREACONTROLS"), QStringLiteral("TEXTC")},
        {QStringLiteral("STAMPCONTROLS"), QStringLiteral("STAMPC")},
        {QStringLiteral("GROUPBOXESCONTROLS"), QStringLiteral("GROUPBOXC")},
        {QStringLiteral("RELATIONSHIPCONNECTORS"), QStringLiteral("RELC")},
        {QStringLiteral("SUBCATEGORYCONNECTORS"), QStringLiteral("SUBCATEGORYCONNECTOR")}};
    return groups;
}

const std::vector<TDiagramObjectFolder>& DiagramObjectFolders()
{
    // LoadFromFolder reads the folders in this order, so the connector kinds stand after the
    // controls they join. The type tag selects the objects to save and finds the element when
    // reading; the last text only starts the file name.
    static const std::vector<TDiagramObjectFolder> folders{
        {QStringLiteral("ENTC"), QStringLiteral("entitycontrols"), QStringLiteral("entc")},
        {QStringLiteral("SUBCATC"), QStringLiteral("subcategorycontrols"), QStringLiteral("subcatc")},
        {QStringLiteral("TEXTC"), QStringLiteral("textareacontrols"), QStringLiteral("textareac")},
        {QStringLiteral("STAMPC"), QStringLiteral("stampcontrols"), QStringLiteral("stampc")},
        {QStringLiteral("GROUPBOXC"), QStringLiteral("groupboxcontrols"), QStringLiteral("groupboxc")},
        {QStringLiteral("RELC"), QStringLiteral("relationshipconnectors"), QStringLiteral("relc")},
        {QStringLiteral("SUBCATEGORYCONNECTOR"), QStringLiteral("subcategoryconnectors"),
         QStringLiteral("subcatconn")}};
    return folders;
}

QString SafeFileNamePart(const QString& id)
{
    QString base = id;
    for (QChar& c : base) {
        // Only ASCII letters and digits, "-", "_" and the blank pass, so an accented letter is
        // replaced as well. "Ab{7}" gives "Ab_7_".
        const ushort u = c.unicode();
        const bool safe = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                          u == '_' || u == ' ';
        if (!safe)
            c = QLatin1Char('_');
    }
    // An empty ID, or one of nothing but blanks, would leave no usable file name.
    if (base.trimmed().isEmpty())
        base = QStringLiteral("_");
    return base;
}

QString UniqueFolderFileName(const QString& base, QSet<QString>& taken)
{
    QString fileName = base + QStringLiteral(".xml");
    // The set holds lower-case names while the returned name keeps its case. With "e_1.xml" taken,
    // the base "E_1" gives "E_1_2.xml"; the plain name counts as the first, so numbering starts at
    // 2.
    for (int n = 2; taken.contains(fileName.toLower()); ++n)
        fileName = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".xml");
    taken.insert(fileName.toLower());
    return fileName;
}

TBRNDiagrams::TBRNDiagrams() = default;

TBRNDiagrams::~TBRNDiagrams()
{
    m_clearing = true;
    while (!m_items.empty()) {
        TBRNDiagram* d = m_items.back();
        m_items.pop_back();
        // Without this callback released does not run, so no other diagram is activated and
        // OnDiagramDeleted is not called while the list is being destroyed.
        d->OnReleased = nullptr;
        delete d;
    }
}

TBRNDiagram* TBRNDiagrams::AddDiagram()
{
    auto* d = new TBRNDiagram();
    d->SharedPreferences = &DisplayPreferences;
    // The name is set before OnNameChange is attached, so the first name is not announced as a
    // rename. The new diagram is not in the list yet and cannot clash with itself.
    d->SetDiagramName(MakeUniqueName(QStringLiteral("Diagram_"), true));
    d->OnNameChange = [this](TBRNDiagram* diagram, const QString& newName, const QString& oldName) {
        // A diagram reading its stored name is not a rename.
        if (OnDiagramNameChange && !m_loading)
            OnDiagramNameChange(diagram, newName, oldName);
    };
    d->OnReleased = [this](TBRNDiagram* diagram) { released(diagram); };
    // The forwarding callbacks look up the handler at the moment of the call, so a handler
    // assigned after the diagram was added still works.
    d->OnObjectLoaded = [this](TDGObject* o) {
        if (OnObjectLoaded)
            OnObjectLoaded(o);
    };
    d->OnIsAttributeHidden = [this](TBRNDiagram* diagram, TBRNAttribute* a, bool& hidden) {
        if (OnIsAttributeHidden)
            OnIsAttributeHidden(diagram, a, hidden);
    };
    d->OnGetLabelColor = [this](TBRNDiagram* diagram, const QString& label) {
        return OnGetLabelColor ? OnGetLabelColor(diagram, label) : TColor(clMedGray);
    };
    d->DiagramID = GenerateObjectId();
    d->Position = int(m_items.size());
    m_items.push_back(d);
    // Handlers find the diagram in the list with its name, ID and position set, but not active
    // yet.
    if (OnDiagramAdded)
        OnDiagramAdded(d);
    SetActiveDiagram(d);
    return d;
}

TBRNDiagram* TBRNDiagrams::AddMainDiagram()
{
    TBRNDiagram* d = AddDiagram();
    // AddDiagram has already called OnDiagramAdded and OnActiveDiagramChange, so their handlers
    // met this diagram under its "Diagram_" name and before it was marked as main.
    d->SetDiagramName(QStringLiteral("Main Diagram"));
    d->IsMainDiagram = true;
    return d;
}

// Unlike AddDiagram, this generates no ID, does not make the name unique, does not activate the
// diagram and calls no handler for its arrival or release. The diagram still stands in the list,
// so loops over all diagrams, saving included, meet it until it is released.
TBRNDiagram* TBRNDiagrams::AddTemporaryDiagram()
{
    auto* d = new TBRNDiagram();
    d->SharedPreferences = &DisplayPreferences;
    d->SetDiagramName(QStringLiteral("tmpdiagram"));
    // Leaving the list is all its release does.
    d->OnReleased = [this](TBRNDiagram* diagram) {
        auto it = std::find(m_items.begin(), m_items.end(), diagram);
        if (it != m_items.end())
            m_items.erase(it);
    };
    d->Position = int(m_items.size());
    m_items.push_back(d);
    return d;
}

void TBRNDiagrams::MoveDiagram(int from, int to)
{
    const int count = int(m_items.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    TBRNDiagram* d = m_items[size_t(from)];
    // The target index counts after the removal, so the diagram ends up exactly there: moving 0 to
    // 2 in A B C D gives B C A D, and moving 3 to 1 gives A D B C. All positions are then
    // rewritten to match the indexes.
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, d);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->Position = int(i);
}

void TBRNDiagrams::GetDiagramNames(QStringList& names) const
{
    for (TBRNDiagram* d : m_items)
        names << d->Name();
}

void TBRNDiagrams::RefreshObjectControls(const TBRNNamedObject* object)
{
    if (!object)
        return;
    std::vector<TDGObject*> list;
    GetControlsOfObject(object->ID, list);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto* e = dynamic_cast<TDGEntityControl*>(*it))
            e->RefreshAttributes();
}

// Runs when a diagram made by AddDiagram reports its release. The diagram leaves the list first,
// so that GetMainDiagram cannot find it. OnDiagramDeleted comes last, when the list and both
// active pointers no longer refer to it.
void TBRNDiagrams::released(TBRNDiagram* diagram)
{
    auto it = std::find(m_items.begin(), m_items.end(), diagram);
    if (it != m_items.end())
        m_items.erase(it);
    if (diagram == PreviousActiveDiagram)
        PreviousActiveDiagram = nullptr;
    if (diagram == ActiveDiagram) {
        // While Clear runs, the main diagram is not activated, as it is about to be released
        // itself.
        TBRNDiagram* main = m_clearing ? nullptr : GetMainDiagram();
        // SetActiveDiagram copies ActiveDiagram into PreviousActiveDiagram, so it is emptied
        // first; otherwise the released diagram would come back as the previous one.
        ActiveDiagram = nullptr;
        SetActiveDiagram(main == diagram ? nullptr : main);
        if (PreviousActiveDiagram == diagram)
            PreviousActiveDiagram = nullptr;
    }
    if (OnDiagramDeleted)
        OnDiagramDeleted(diagram);
}

void TBRNDiagrams::Clear()
{
    m_clearing = true;
    try {
        // The loop ends only because each Release takes its diagram out of m_items through
        // OnReleased.
        while (!m_items.empty())
            m_items.back()->Release();
    } catch (...) {
        // If the flag stayed set after a failure, later releases of the active diagram would no
        // longer switch to the main one.
        m_clearing = false;
        throw;
    }
    m_clearing = false;
    const TBRNDisplayPreferences defaults;
    DisplayPreferences.Assign(&defaults);
    ActiveDiagram = nullptr;
    PreviousActiveDiagram = nullptr;
}

TBRNDiagram* TBRNDiagrams::GetMainDiagram() const
{
    for (TBRNDiagram* d : m_items)
        if (d->IsMainDiagram)
            return d;
    return nullptr;
}

// Both pointers are set before the handler runs, so it can read the old and the new diagram.
// Activating the diagram that is already active makes it the previous one too and calls the
// handler again.
void TBRNDiagrams::SetActiveDiagram(TBRNDiagram* diagram)
{
    PreviousActiveDiagram = ActiveDiagram;
    ActiveDiagram = diagram;
    if (OnActiveDiagramChange)
        OnActiveDiagramChange(diagram);
}

TBRNDiagram* TBRNDiagrams::FindByName(const QString& name) const
{
    for (TBRNDiagram* d : m_items)
        if (d->Name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

TBRNDiagram* TBRNDiagrams::FindByID(const QString& id) const
{
    for (TBRNDiagram* d : m_items)
        if (d->DiagramID == id)
            return d;
    return nullptr;
}

// Pass the diagram being renamed to leave it out of the comparison, so that it may keep its name
// or change only its case. With nullptr all diagrams count.
bool TBRNDiagrams::IsNameUnique(const QString& name, const TBRNDiagram* diagram) const
{
    for (TBRNDiagram* d : m_items)
        if (d != diagram && d->Name().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

// Takes the lowest free number, so gaps are filled: with "Diagram_1" and "Diagram_3" present the
// answer is "Diagram_2". When withNumber is false, the bare base is tried first.
QString TBRNDiagrams::MakeUniqueName(const QString& base, bool withNumber) const
{
    if (!withNumber && IsNameUnique(base, nullptr))
        return base;
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (IsNameUnique(candidate, nullptr))
            return candidate;
    }
}

void TBRNDiagrams::GetAllObjects(std::vector<TDGObject*>& list) const
{
    for (TBRNDiagram* d : m_items)
        d->GetAllObjects(list);
}

int TBRNDiagrams::CountObjects() const
{
    int n = 0;
    for (TBRNDiagram* d : m_items)
        n += d->ControlCount() + d->ConnectorCount();
    return n;
}

// A null answer means that nothing was added, also when the object is already drawn there.
// LoadDiagramObject relies on this to skip repeated elements.
TDGObject* TBRNDiagrams::AddControlForObject(TBRNNamedObject* object, TBRNDiagram* diagram)
{
    if (!diagram || !object || diagram->ContainsObject(object->ID))
        return nullptr;
    return CreateControlForObject(diagram, object);
}

TDGObject* TBRNDiagrams::CopyControlToDiagram(TDGObject* control, TBRNDiagram* diagram)
{
    if (!control || !diagram)
        return nullptr;
    // Both tests come before anything is created: the control's ID must lead to a model object,
    // and the target must not draw that object yet.
    TBRNNamedObject* object = FindModelObject(control->GetObjectID());
    if (!object || diagram->ContainsObject(object->ID))
        return nullptr;
    const QString saved = control->SaveToText();
    TDGObject* copy = CreateControlForObject(diagram, object);
    if (!copy)
        return nullptr;
    {
        // The block ends the life of notReady before Changed is called, so the change is reported
        // only once the copy has all its properties.
        TDGNotReady notReady(copy);
        copy->ReadProperties(saved);
        // A connector that is hidden on its source diagram is shown on the target.
        if (TDGConnector* k = copy->AsConnector())
            k->Hidden = false;
    }
    copy->Changed();
    return copy;
}

void TBRNDiagrams::CopyControlsToDiagram(const std::vector<TDGObject*>& list, TBRNDiagram* diagram)
{
    if (!diagram)
        return;
    for (TDGObject* o : list)
        CopyControlToDiagram(o, diagram);
}

TDGObject* TBRNDiagrams::CopyToMainDiagram(TDGObject* control)
{
    if (!control)
        return nullptr;
    // Text areas, stamps and group boxes are not copied to the main diagram. If there is no main
    // diagram, CopyControlToDiagram receives null and answers null.
    TBRNNamedObject* m = control->ModelObject();
    if (dynamic_cast<TBRNTextArea*>(m) || dynamic_cast<TBRNStamp*>(m) || dynamic_cast<TBRNGroupbox*>(m))
        return nullptr;
    return CopyControlToDiagram(control, GetMainDiagram());
}

bool TBRNDiagrams::IsObjectOnAnyDiagram(const QString& id) const
{
    for (TBRNDiagram* d : m_items)
        if (d->ContainsObject(id))
            return true;
    return false;
}

// Appends to the list without clearing it, with at most one control from each diagram.
void TBRNDiagrams::GetControlsOfObject(const QString& id, std::vector<TDGObject*>& list) const
{
    for (TBRNDiagram* d : m_items)
        if (TDGObject* o = d->FindObjectByID(id))
            list.push_back(o);
}

TBRNNamedObject* TBRNDiagrams::FindModelObject(const QString& id) const
{
    return OnFindObject ? OnFindObject(id) : nullptr;
}

// Takes the ID as it is written in the loaded text, which has a callback of its own beside the one
// for current IDs. Without that callback nothing is found, and so no drawn object is loaded.
TBRNNamedObject* TBRNDiagrams::FindModelObjectByLoadedID(const QString& id) const
{
    return OnFindObjectByLoadedID ? OnFindObjectByLoadedID(id) : nullptr;
}

// Works in two passes. The first brings to the main diagram the entities, connections and
// subcategories that other diagrams draw. The second matches the connectors of each other diagram
// to the ends drawn there and copies missing ones from the main diagram, so it needs the first
// pass done. Without a main diagram nothing happens.
void TBRNDiagrams::SynchronizeWithMainDiagram(TBRNDataDictionary& dictionary)
{
    TBRNDiagram* main = GetMainDiagram();
    if (!main)
        return;
    QList<TBRNNamedObject*> shown;
    // Entities are listed before connections, so the ends of a connector reach the main diagram
    // before the connector does.
    dictionary.GetEntities(shown);
    QList<TBRNNamedObject*> connections;
    dictionary.GetConnections(connections);
    shown += connections;
    QList<TBRNNamedObject*> subcategories;
    dictionary.GetSubCategories(subcategories);
    shown += subcategories;
    for (TBRNNamedObject* o : shown) {
        if (main->ContainsObject(o->ID))
            continue;
        // The loop does not stop at the first hit. Later copies are refused because the main
        // diagram then holds the object, so the first diagram in list order supplies the layout.
        for (TBRNDiagram* d : m_items)
            if (d != main)
                if (TDGObject* c = d->FindObjectByID(o->ID))
                    CopyToMainDiagram(c);
    }
    for (TBRNDiagram* d : m_items) {
        if (d == main)
            continue;
        std::vector<TDGObject*> collected;
        for (TBRNNamedObject* o : connections) {
            auto* connection = dynamic_cast<TBRNConnection*>(o);
            if (!connection)
                continue;
            // With A and B drawn, a missing connector A-B is collected from the main diagram; with
            // only A drawn, an existing connector A-B is deleted.
            const bool ends =
                d->ContainsObject(connection->ParentObjectID) && d->ContainsObject(connection->ChildObjectID);
            if (TDGObject* k = d->FindObjectByID(o->ID)) {
                if (!ends)
                    k->Delete();
            } else if (ends) {
                if (TDGObject* mk = main->FindObjectByID(o->ID))
                    collected.push_back(mk);
            }
        }
        CopyControlsToDiagram(collected, d);
    }
}

void TBRNDiagrams::ApplyDisplayPreferences()
{
    static const char* const paperNames[] = {"LETTER", "LEGAL", "EXECUTIVE", "A3", "A4",   "A5", "STATEMENT",
                                             "10x14",  "11x17", "NOTE",      "A2", "A1",   "A0", "Custom"};
    const TBRNDisplayPreferences& p = DisplayPreferences;
    // Text that is not a whole number gives the fallback here, whereas strict below ends the whole
    // update with an exception.
    auto number = [&](const char* key, int fallback) {
        bool ok = false;
        const int v = p.GetValue(QLatin1String(key)).trimmed().toInt(&ok);
        return ok ? v : fallback;
    };
    // A number that must be whole: anything else names the preference.
    auto strict = [&](const char* key) {
        const QString value = p.GetValue(QLatin1String(key));
        bool ok = false;
        const int v = value.trimmed().toInt(&ok);
        if (!ok)
            throw EBRNException(QStringLiteral("The display preference %1 holds \"%2\", which is not a whole number.")
                                    .arg(QLatin1String(key), value));
        return v;
    };
    std::vector<TDGObject*> all;
    GetAllObjects(all);
    // The controls are not ready during the whole update and are made ready again on both ways
    // out, so an exception cannot leave them stuck. Values set before the exception stay.
    for (TDGObject* o : all)
        o->Ready = false;
    try {
        TFont nameFont, pkFont, fkFont, attrFont;
        // The fonts are read once for all controls. A font or indicator that the preferences do
        // not hold leaves the control's own value in place.
        const bool hasName = p.ReadFont(QStringLiteral("EntNameFont"), nameFont);
        const bool hasPK = p.ReadFont(QStringLiteral("EntPKFont"), pkFont);
        const bool hasFK = p.ReadFont(QStringLiteral("EntFKFont"), fkFont);
        const bool hasAttr = p.ReadFont(QStringLiteral("EntAttrFont"), attrFont);
        auto has = [&](const char* key) { return p.IndexOf(QLatin1String(key)) >= 0; };
        for (TDGObject* o : all) {
            auto* e = dynamic_cast<TDGEntityControl*>(o);
            if (!e)
                continue;
            if (hasName)
                e->NameFont = nameFont;
            if (hasPK)
                e->PKFont = pkFont;
            if (hasFK)
                e->FKFont = fkFont;
            if (hasAttr)
                e->Font = attrFont;
            if (has("PKIndicator"))
                e->PKIndicator = p.GetValue(QStringLiteral("PKIndicator"));
            if (has("FKIndicator"))
                e->FKIndicator = p.GetValue(QStringLiteral("FKIndicator"));
            if (has("PFIndicator"))
                e->PFIndicator = p.GetValue(QStringLiteral("PFIndicator"));
            if (has("NotNullIndicator"))
                e->NotNullIndicator = p.GetValue(QStringLiteral("NotNullIndicator"));
            if (has("UseIndicatorLine"))
                e->UseIndicatorLine = p.ReadBool(QStringLiteral("UseIndicatorLine"));
            if (has("IndicatorBitmaps"))
                e->IndicatorBitmaps = strict("IndicatorBitmaps");
            if (has("IndicatorPosition"))
                e->IndicatorPosition = strict("IndicatorPosition");
        }
        // The tables are recomputed once, with the fonts and indicators above.
        for (TBRNDiagram* d : m_items) {
            d->SetPaperOrientation(
                p.GetValue(QStringLiteral("PAPERORIENTATION")).compare(QLatin1String("LANDSCAPE"), Qt::CaseInsensitive) == 0
                    ? 1
                    : 0);
            // The index in paperNames is the number passed on: "letter" gives 0 and "Custom" gives
            // 13. An unknown or empty name keeps 4, which is A4. The order of the table therefore
            // matters, and the loop bound must equal its length.
            int size = 4;
            const QString paper = p.GetValue(QStringLiteral("PAPERSIZE"));
            for (int i = 0; i < 14; ++i)
                if (paper.compare(QLatin1String(paperNames[i]), Qt::CaseInsensitive) == 0)
                    size = i;
            d->SetPaperSize(size);
            d->CustomPaperWidth = number("CUSTOMPAPERWIDTH", 212);
            d->CustomPaperHeight = number("CUSTOMPAPERHEIGHT", 279);
            d->HighlightMode = number("HIGHLIGHTMODE", 0);
            d->ApplyDisplaySettings();
        }
    } catch (...) {
        for (TDGObject* o : all)
            o->Ready = true;
        throw;
    }
    for (TDGObject* o : all)
        o->Ready = true;
}

// The text holds the preferences, one DIAGRAM block per diagram and then the CONTROLS block.
// LoadFromText depends on this order, as it looks for diagrams only up to CONTROLS. Drawn objects
// of all diagrams are pooled by kind, so on loading the DIAGRAMID in each element decides where it
// goes.
QString TBRNDiagrams::SaveToText() const
{
    QString text = DisplayPreferences.GetAsXML(QStringLiteral("DisplayPreferences"));
    for (TBRNDiagram* d : m_items)
        text += WriteXMLBlock(QStringLiteral("DIAGRAM"), d->SaveToText());
    QString controls;
    for (const auto& [group, tag] : DiagramControlGroups()) {
        QString inner;
        for (TBRNDiagram* d : m_items) {
            std::vector<TDGObject*> list;
            d->GetAllObjects(list);
            for (TDGObject* o : list) {
                if (o->TypeTag != tag)
                    continue;
                inner += o->SaveToText();
                if (OnSaveProgress)
                    OnSaveProgress.Emit(1);
            }
        }
        controls += WriteXMLBlock(group, inner);
    }
    text += WriteXMLBlock(QStringLiteral("CONTROLS"), controls);
    return WriteXMLBlock(QStringLiteral("DIAGRAMS"), text);
}

// Adds to the diagrams already in the list and does not clear them first. Each diagram read passes
// through AddDiagram, so it gets the usual callbacks and becomes active in its turn.
void TBRNDiagrams::LoadFromText(const QString& text)
{
    {
        int position = 1;
        if (text.contains(QLatin1String("<DisplayPreferences>"), Qt::CaseInsensitive))
            DisplayPreferences.LoadFromXML(GetXMLTagValue(QStringLiteral("DisplayPreferences"), position, text));
    }
    // A preference that is a number by default must still be one, before
    // any control reads it.
    const TBRNDisplayPreferences defaults;
    // The defaults tell which preferences are numeric: a key whose default is a whole number is
    // tested, the others are passed over. A bad value raises before the first diagram is added.
    for (int i = 0; i < defaults.GetCount(); ++i) {
        const QString& key = defaults.Names().at(i);
        bool ok = false;
        defaults.Values().at(i).toInt(&ok);
        if (!ok)
            continue;
        const QString value = DisplayPreferences.GetValue(key);
        value.trimmed().toInt(&ok);
        if (!ok)
            throw EBRNException(QStringLiteral("The display preference %1 holds \"%2\", which is not a whole number.")
                                    .arg(key, value));
    }
    // Only the part before CONTROLS holds DIAGRAM blocks.
    qsizetype controlsAt = text.indexOf(QLatin1String("<CONTROLS>"));
    // Without a CONTROLS block the search for diagrams covers the whole text, and
    // LoadDiagramObjects below receives an empty one.
    if (controlsAt < 0)
        controlsAt = text.size();
    qsizetype from = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    while (FindXMLTagRange(QStringLiteral("DIAGRAM"), from, text, controlsAt, begin, end)) {
        TBRNDiagram* d = AddDiagram();
        // The flag must drop again on both ways out, or later renames would go unannounced.
        m_loading = true;
        try {
            d->LoadFromText(text.mid(begin, end - begin));
        } catch (...) {
            m_loading = false;
            throw;
        }
        m_loading = false;
    }
    // The diagrams must have read their stored IDs by now: with a null diagram, each element looks
    // up its own by DIAGRAMID.
    LoadDiagramObjects(text.mid(controlsAt), nullptr, false);
    ApplyDisplayPreferences();
}

// Cuts the elements out by searching for the exact tags, with one run over the text per kind. An
// element ends at the first closing tag of its kind, and an opening tag without one ends the
// search for that kind. Progress is counted in characters, tags included.
void TBRNDiagrams::LoadDiagramObjects(const QString& text, TBRNDiagram* diagram, bool select)
{
    // Entities first, so that connectors find their end controls.
    static const char* const order[] = {"ENTC", "TEXTC", "SUBCATC", "RELC", "GROUPBOXC", "SUBCATEGORYCONNECTOR",
                                        "STAMPC", "VIEWC"};
    for (const char* t : order) {
        const QString tag = QLatin1String(t);
        const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
        const QString close = QLatin1String("</") + tag + QLatin1Char('>');
        qsizetype at = 0;
        for (;;) {
            const qsizetype s = text.indexOf(open, at);
            if (s < 0)
                break;
            const qsizetype e = text.indexOf(close, s + open.size());
            if (e < 0)
                break;
            const QString element = text.mid(s, e + close.size() - s);
            at = e + close.size();
            if (OnLoadProgress)
                OnLoadProgress.Emit(element.size());
            LoadDiagramObject(element, diagram, select);
        }
    }
}

// Answers null and adds nothing when the ID is missing, the model object or the diagram is not
// found, or the object is already drawn there.
TDGObject* TBRNDiagrams::LoadDiagramObject(const QString& element, TBRNDiagram* diagram, bool select)
{
    const QString id = ReadXMLTag(QStringLiteral("ID"), element);
    if (id.isEmpty())
        return nullptr;
    TBRNNamedObject* object = FindModelObjectByLoadedID(id);
    if (!object)
        return nullptr;
    if (!diagram)
        diagram = FindByID(ReadXMLTag(QStringLiteral("DIAGRAMID"), element));
    if (!diagram)
        return nullptr;
    TDGObject* control = AddControlForObject(object, diagram);
    if (!control)
        return nullptr;
    control->ReadProperties(element);
    // With select, a group box is shifted by 10 both ways, from 100, 50 to 110, 60 for example.
    // The selection is cleared for each element, so after a text with several elements only the
    // last one loaded remains selected.
    if (select) {
        if (TDGControl* c = control->AsControl(); c && control->TypeTag == QLatin1String("GROUPBOXC")) {
            c->Left += 10;
            c->Top += 10;
        }
        control->Changed();
        diagram->Selection.Clear();
        diagram->SelectObject(control, true);
    }
    return control;
}

namespace {
// An empty name gives the folder with a closing slash, the form in which folders go to
// ListFilesOnly: "p/diagrams" becomes "p/diagrams/".
QString diagrams_Join(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return QString(folder + name);
    return QString(folder + QLatin1Char('/') + name);
}
} // namespace

// For the name "P", a diagram "D1" and an entity "E1" the files are "P.ddp", "diagrams/D1.xml" and
// "diagrams/diagramobjects/entitycontrols/entc-D1-E1.xml".
void TBRNDiagrams::SaveToFolder(const QString& folder, const QString& name, QStringList* written)
{
    WriteXMLFile(DisplayPreferences.GetAsXML(QStringLiteral("DisplayPreferences")),
                 diagrams_Join(folder, name + QStringLiteral(".ddp")), true, written);
    const QString diagramsFolder = diagrams_Join(folder, QStringLiteral("diagrams"));
    QDir().mkpath(diagramsFolder);
    // IDs that differ only in characters a file name cannot hold ("E.1",
    // "E_1") give the same safe name: every file name of a folder is made
    // unique (ignoring case, for systems that ignore it), so no object or
    // diagram overwrites another. Files are read by their content, not by
    // their names.
    QSet<QString> diagramFiles;
    QHash<const TBRNDiagram*, QString> diagramNames;
    for (TBRNDiagram* d : m_items) {
        const QString file = UniqueFolderFileName(SafeFileNamePart(d->DiagramID), diagramFiles);
        // Cutting off the four characters of ".xml" leaves the unique name, which the object files
        // then carry. Two diagrams whose IDs both turn into "D_1" thus use "D_1" and "D_1_2".
        diagramNames.insert(d, file.chopped(4));
        WriteXMLFile(WriteXMLBlock(QStringLiteral("DIAGRAM"), d->SaveToText()), diagrams_Join(diagramsFolder, file),
                     true, written);
    }
    for (const TDiagramObjectFolder& kind : DiagramObjectFolders()) {
        const QString objectsFolder = diagrams_Join(diagramsFolder, QStringLiteral("diagramobjects/") + kind.Folder);
        QDir().mkpath(objectsFolder);
        // One set serves all diagrams here, because their objects of one kind share a folder.
        QSet<QString> objectFiles;
        for (TBRNDiagram* d : m_items) {
            std::vector<TDGObject*> list;
            d->GetAllObjects(list);
            const QString diagramPart = kind.Prefix + QLatin1Char('-') + diagramNames.value(d) + QLatin1Char('-');
            for (TDGObject* o : list) {
                if (o->TypeTag != kind.TypeTag)
                    continue;
                const QString file = UniqueFolderFileName(diagramPart + SafeFileNamePart(o->GetObjectID()), objectFiles);
                WriteXMLFile(o->SaveToText(), diagrams_Join(objectsFolder, file), true, written);
                if (OnSaveProgress)
                    OnSaveProgress.Emit(1);
            }
        }
    }
}

// A diagram or object file that raises a standard exception goes to failed, and loading continues
// with the next one. The preferences are read and applied outside these guards, so an exception
// there ends the whole load.
void TBRNDiagrams::LoadFromFolder(const QString& folder, const QString& name, QStringList* failed,
                                  QStringList* loaded)
{
    const QString ddp = diagrams_Join(folder, name + QStringLiteral(".ddp"));
    if (QFileInfo(ddp).isFile()) {
        const QString text = LoadTextFileExact(ddp);
        int position = 1;
        if (text.contains(QLatin1String("<DisplayPreferences>"), Qt::CaseInsensitive))
            DisplayPreferences.LoadFromXML(GetXMLTagValue(QStringLiteral("DisplayPreferences"), position, text));
    }
    // The path is listed whether or not the file exists.
    if (loaded)
        loaded->append(ddp);
    const QString diagramsFolder = diagrams_Join(folder, QStringLiteral("diagrams"));
    QStringList files;
    if (QFileInfo(diagramsFolder).isDir())
        ListFilesOnly(diagrams_Join(diagramsFolder, QString()), QStringLiteral("*.xml"), files);
    // The diagrams take their places by their stored position, not by the
    // order of their file names (IDs).
    struct TDiagramFile {
        QString File;
        QString Element;
        int Position = 0;
    };
    std::vector<TDiagramFile> diagramFiles;
    for (const QString& file : files) {
        // All diagram files are read before the first diagram is created, since AddDiagram gives
        // out places in order of arrival.
        try {
            const QString text = LoadTextFileExact(file);
            CheckXMLIntact(text, file);
            int position = 1;
            QString element;
            if (!FindXMLTagValue(QStringLiteral("DIAGRAM"), position, text, element))
                throw EBRNException(QStringLiteral("The file \"%1\" holds no diagram.").arg(file));
            bool ok = false;
            const int posnr = ReadXMLTag(QStringLiteral("POSNR"), element).trimmed().toInt(&ok);
            // A missing or unreadable position sorts last: 2, none and 0 come out as 0, 2, none.
            // The sort is stable, so equal positions keep the order of the file list.
            diagramFiles.push_back({file, element, ok ? posnr : std::numeric_limits<int>::max()});
        } catch (const std::exception&) {
            if (failed)
                failed->append(file);
        }
    }
    std::stable_sort(diagramFiles.begin(), diagramFiles.end(),
                     [](const TDiagramFile& a, const TDiagramFile& b) { return a.Position < b.Position; });
    for (const TDiagramFile& entry : diagramFiles) {
        TBRNDiagram* d = nullptr;
        try {
            d = AddDiagram();
            m_loading = true;
            try {
                d->LoadFromText(entry.Element);
            } catch (...) {
                m_loading = false;
                throw;
            }
            m_loading = false;
            if (loaded)
                loaded->append(entry.File);
        } catch (const std::exception&) {
            if (failed)
                failed->append(entry.File);
            // A diagram that failed while reading is released, which also takes it off the list. A
            // further exception is swallowed here so that the remaining files are still read.
            if (d) {
                try {
                    d->Release();
                } catch (...) {
                }
            }
        }
    }
    for (const TDiagramObjectFolder& kind : DiagramObjectFolders()) {
        QStringList objectFiles;
        const QString objectsFolder =
            diagrams_Join(diagramsFolder, QStringLiteral("diagramobjects/") + kind.Folder + QLatin1Char('/'));
        if (QFileInfo(objectsFolder).isDir())
            ListFilesOnly(objectsFolder, QStringLiteral("*.xml"), objectFiles);
        for (const QString& file : objectFiles) {
            TDGObject* control = nullptr;
            try {
                const QString text = LoadTextFileExact(file);
                CheckXMLIntact(text, file);
                const QString open = QLatin1Char('<') + kind.TypeTag + QLatin1Char('>');
                // Anything before the opening tag, such as an XML declaration, is cut off. If the
                // tag is not found, the whole text is tried.
                const qsizetype at = text.indexOf(open);
                control = LoadDiagramObject(at >= 0 ? text.mid(at) : text, nullptr, false);
                if (OnLoadProgress)
                    OnLoadProgress.Emit(1);
                // A control whose diagram or object was not read (its file
                // failed) is not counted as read: the next save leaves its
                // file alone instead of deleting it.
                if (loaded && control)
                    loaded->append(file);
            } catch (const std::exception&) {
                if (failed)
                    failed->append(file);
                if (control) {
                    try {
                        control->Delete();
                    } catch (...) {
                    }
                }
            }
        }
    }
    // Comes last so that the preferences reach the controls just read and override the matching
    // values from their own files.
    ApplyDisplayPreferences();
}

// Objects that the source does not draw, or that the target already draws, are passed over
// silently. The layout of each copy comes from its control on the source diagram.
void CopyObjectsToDiagram(TBRNDiagrams& diagrams, const std::vector<TBRNNamedObject*>& objects,
                          TBRNDiagram* source, TBRNDiagram* target)
{
    if (!source || !target || source == target)
        return;
    std::vector<TDGObject*> controls;
    for (TBRNNamedObject* m : objects) {
        if (!m || target->ContainsObject(m->ID))
            continue;
        if (TDGObject* c = source->FindObjectByID(m->ID))
            controls.push_back(c);
    }
    diagrams.CopyControlsToDiagram(controls, target);
}

void CopySelectionToDiagram(TBRNDiagrams& diagrams, TBRNDataDictionary& dictionary, TBRNDiagram* source,
                            TBRNDiagram* target)
{
    if (!source || !target)
        return;
    std::vector<TBRNNamedObject*> selected;
    // Only entities and subcategories are copied directly. Connectors arrive through
    // SynchronizeWithMainDiagram, which needs a main diagram and adds those with both ends on the
    // target: choosing the connected entities A and B brings A and B first and then the connector
    // A-B.
    source->GetSelectedModelObjects(selected, true);
    std::vector<TBRNNamedObject*> objects;
    for (TBRNNamedObject* m : selected)
        if (dynamic_cast<TBRNEntity*>(m) || dynamic_cast<TBRNSubCategory*>(m))
            objects.push_back(m);
    // When source and target are the same diagram this copies nothing, but the synchronization
    // after it still runs.
    CopyObjectsToDiagram(diagrams, objects, source, target);
    diagrams.SynchronizeWithMainDiagram(dictionary);
}
