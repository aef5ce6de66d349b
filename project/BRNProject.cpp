/*
 * Holds a project's settings, model, diagrams, labels and archived versions together and moves
 * them to and from disk, as one tagged file or as a folder of files. OpenFile finds the format,
 * has older files converted to a temporary copy, and lets LoadFromText fill the parts; Save goes
 * the opposite way. The constructor ties the events of model and diagrams to the project, and
 * loading mutes some of them. Loads and saves share one set of progress counters, fed only while
 * their wiring lives. The model must be filled before the diagrams and outlive them, since
 * controls refer to model objects.
 */
#include "project/BRNProject.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGMath.h"
#include "foundation/gfx/Colors.h"
#include "foundation/BRNException.h"
#include "foundation/SaveBatch.h"
#include "foundation/Services.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/QtGfx.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/SLDatatypes.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"
#include "model/ObjectKinds.h"
#include "foundation/FileUtils.h"
#include "project/BRNFileConverter.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

// ---------------------------------------------------------------------------
// Project

TBRNProject::TBRNProject()
    : ProjectSettings(std::make_unique<TBRNProjectSettings>()), Labels(std::make_unique<TBRNLabels>()),
      DataDictionary(std::make_unique<TBRNDataDictionary>()), Diagrams(std::make_unique<TBRNDiagrams>()),
      OldVersions(std::make_unique<TBRNOldVersions>())
{
    TBRNDataDictionary& dd = *DataDictionary;
    // The connections are kept in a member because they end when their objects do.
    m_dictionaryConnections.push_back(dd.OnObjectNameChange.Connect([this](TBRNNamedObject* o) {
        if (OnObjectNameChange)
            OnObjectNameChange(o);
    }));
    m_dictionaryConnections.push_back(dd.OnObjectAdded.Connect([this](TBRNNamedObject* o) { ApplyNameTemplates(o); }));
    m_dictionaryConnections.push_back(dd.OnObjectChange.Connect([this](TBRNNamedObject* o) { DoObjectChange(o); }));
    dd.OnRemoved = [this](TBRNNamedObject* o) { DoObjectRemoved(o); };
    m_dictionaryConnections.push_back(
        dd.OnBeforeObjectChange.Connect([this](TBRNNamedObject* o) { DoEntityChanging(o); }));

    TBRNDiagrams& ds = *Diagrams;
    // A plain pointer: the project owns the labels, which is why the destructor releases them
    // after the diagrams.
    ds.Labels = Labels.get();
    ds.OnActiveDiagramChange = [this](TBRNDiagram* d) {
        // The delete handler is set on a diagram when it becomes active, so removals are reported
        // for diagrams that have been active. A null diagram is passed on to the listener but gets
        // no handler.
        if (d)
            d->OnObjectDelete = [this](TDGObject* o) {
                if (OnObjectRemoved)
                    OnObjectRemoved(o);
            };
        if (OnActiveDiagramChange)
            OnActiveDiagramChange(d);
    };
    ds.OnDiagramNameChange = [this](TBRNDiagram* d, const QString& n, const QString& o) {
        DoDiagramNameChange(d, n, o);
    };
    ds.OnDiagramDeleted = [this](TBRNDiagram* d) {
        if (OnDiagramDeleted)
            OnDiagramDeleted(d);
    };
    ds.OnObjectLoaded = [](TDGObject* o) {
        // A control is brought up to date as soon as it is read, and its connectors are then laid
        // to its new bounds. LoadFromText switches this handler off while it runs.
        o->Changed();
        if (TDGControl* c = o->AsControl())
            c->RefreshConnectors();
    };
    ds.OnDiagramAdded = [this](TBRNDiagram* d) {
        if (OnDiagramAdded)
            OnDiagramAdded(d);
    };
    ds.OnIsAttributeHidden = [this](TBRNDiagram* d, TBRNAttribute* a, bool& hidden) {
        hidden = IndexOfHidingRule(d, static_cast<TBRNNamedObject*>(a)->GetName()) >= 0;
    };
    ds.OnGetLabelColor = [this](TBRNDiagram*, const QString& name) {
        const TBRNLabel* label = Labels ? Labels->FindLabelByName(name) : nullptr;
        // A name without a label still needs a colour to be drawn with, hence the grey.
        return label ? label->GetColor() : TColor(clMedGray);
    };
    ds.OnFindObject = [this](const QString& id) { return DataDictionary->FindByID(id); };
    // Objects read from a project file keep their IDs: the indexed look-up
    // by ID finds them. Copies (paste) are found by the IDs they were
    // copied with.
    ds.OnFindObjectByLoadedID = [this](const QString& id) {
        return m_readingFile ? DataDictionary->FindByID(id) : DataDictionary->FindByOriginalID(id);
    };

    // Sets the defaults before the change handler below exists.
    ProjectSettings->SetProjectDefaults();
    // Only now, so that setting the defaults updates no stamp.
    ProjectSettings->OnChange = [this](TBRNProjectSettings*) { UpdateStamps(); };
}

TBRNProject::~TBRNProject()
{
    // Controls refer to model objects: the diagrams go first.
    Diagrams.reset();
    DataDictionary.reset();
    ProjectSettings.reset();
    Labels.reset();
}

void TBRNProject::SetFileName(const QString& name)
{
    // An unchanged name stops here, so listeners hear of real changes only. The name is also
    // mirrored in the common settings, which are saved with the project.
    if (name == m_fileName)
        return;
    m_fileName = name;
    ProjectSettings->CommonSettings.SetValue(QStringLiteral("PROJECTFILENAME"), name);
    if (OnFileNameChange)
        OnFileNameChange(this);
}

QString TBRNProject::GetProjectName() const
{
    // Only the last extension is cut: "shop.v2.tvk" gives "shop.v2". In a folder project this name
    // also forms the name of the settings file.
    return QFileInfo(m_fileName).completeBaseName();
}

int TBRNProject::GetRepositoryVersionNumber() const
{
    // An empty or unreadable number gives -1, so that a stored 0 stays distinguishable from no
    // number.
    bool ok = false;
    const int n = ProjectSettings->RepositorySettings.GetValue(QStringLiteral("REPOSITORYVERSIONNUMBER")).trimmed().toInt(&ok);
    return ok ? n : -1;
}

QString TBRNProject::GetCommonSetting(const char* name) const
{
    return ProjectSettings->CommonSettings.GetValue(QLatin1String(name));
}

void TBRNProject::SetCommonSetting(const char* name, const QString& value)
{
    ProjectSettings->CommonSettings.SetValue(QLatin1String(name), value);
}

QString TBRNProject::GetRepositoryLatestVersionDate() const
{
    const QString text =
        ProjectSettings->RepositorySettings.GetValue(QStringLiteral("REPOSITORYGETLATESTVERSIONDATE")).trimmed();
    if (text.isEmpty())
        return QString();
    // The stored text is tried first as date and time, then by its first ten characters as a date
    // alone. If neither is valid the result is empty, otherwise it is in the short form of the
    // user's locale.
    QDate date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
    if (!date.isValid())
        date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : QString();
}

TSLDatatypes* TBRNProject::GetDataTypes() const
{
    return DataDictionary->DataTypes.get();
}

// Runs for each object added to the model. The defaults are filled in before OnNewObject is
// raised, so its listeners see the finished object.
void TBRNProject::ApplyNameTemplates(TBRNNamedObject* object)
{
    ApplyDefaultNameTemplates(object, ProjectSettings->NameTemplates);
    if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
        const TBRNDatabaseSettings* s = DataDictionary->DatabaseSettings.get();
        const TBRNSettingsList& common = ProjectSettings->CommonSettings;
        // The two defaults differ when empty: table options are taken over even then, while an
        // empty schema name leaves the entity's own in place.
        if (s && s->enabletableoptions)
            entity->TableOptions = common.GetValue(QStringLiteral("DEFTABLEOPTIONS"));
        const QString schema = ProjectSettings->NameTemplates.GetValue(QStringLiteral("DEFAULTSCHEMANAME"));
        if (s && s->enableschemas && !schema.isEmpty())
            entity->SchemaName = schema;
    }
    if (OnNewObject)
        OnNewObject(object);
}

// The model object leaves together with its controls on all diagrams. The controls are collected
// first and deleted from the last to the first, and only then do the listeners hear of the object
// itself.
void TBRNProject::DoObjectRemoved(TBRNNamedObject* object)
{
    std::vector<TDGObject*> controls;
    Diagrams->GetControlsOfObject(object->ID, controls);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        (*it)->Delete();
    if (OnModelObjectRemoved)
        OnModelObjectRemoved(object);
    if (OnObjectRemoved)
        OnObjectRemoved(object);
}

// Every control showing the object is refreshed first. During loading it ends there, because the
// ends of a relationship may not be there yet.
void TBRNProject::DoObjectChange(TBRNNamedObject* object)
{
    std::vector<TDGObject*> controls;
    Diagrams->GetControlsOfObject(object->ID, controls);
    for (TDGObject* c : controls) {
        c->Changed();
        if (TDGControl* control = c->AsControl())
            control->RefreshConnectors();
    }
    // A relationship's change may change its tables (key columns, their
    // indicators): both ends run their own change step, parent first.
    if (DataDictionary->Loading)
        return;
    if (auto* connection = dynamic_cast<TBRNConnection*>(object)) {
        if (TBRNNamedObject* parent = connection->GetParentObject())
            parent->DoChange();
        if (TBRNNamedObject* child = connection->GetChildObject())
            child->DoChange();
    }
}

void TBRNProject::DoEntityChanging(TBRNNamedObject* object)
{
    if (OnEntityChanging && object)
        OnEntityChanging(object);
}

// Hiding rules can be tied to a diagram by its name, so they have to follow a rename or they would
// stop working.
void TBRNProject::DoDiagramNameChange(TBRNDiagram* diagram, const QString& newName, const QString& oldName)
{
    if (OnDiagramNameChange)
        OnDiagramNameChange(diagram);
    // With the brackets only the whole name matches: renaming Main to Sales turns "[Main].ID" into
    // "[Sales].ID" and leaves "[Main 2].ID" alone.
    const QString from = QLatin1Char('[') + oldName + QLatin1Char(']');
    const QString to = QLatin1Char('[') + newName + QLatin1Char(']');
    for (QString& rule : ProjectSettings->RulesForHidingAttributes)
        rule.replace(from, to, Qt::CaseInsensitive);
}

// Returns the position of the rule that hides the attribute, or -1. A rule without a diagram, such
// as "ID", holds everywhere and is looked for first; then comes the form tied to this diagram,
// such as "[Main].ID". Without a diagram only the first search is made.
int TBRNProject::IndexOfHidingRule(const TBRNDiagram* diagram, const QString& attributeName) const
{
    const QStringList& rules = ProjectSettings->RulesForHidingAttributes;
    for (int i = 0; i < rules.size(); ++i)
        if (rules.at(i).compare(attributeName, Qt::CaseInsensitive) == 0)
            return i;
    if (!diagram)
        return -1;
    const QString scoped = QLatin1Char('[') + diagram->Name() + QLatin1String("].") + attributeName;
    for (int i = 0; i < rules.size(); ++i)
        if (rules.at(i).compare(scoped, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TBRNProject::UpdateStamps()
{
    // The destructor releases the model before the settings, so a change reported by the settings
    // in between finds no model here.
    if (!DataDictionary)
        return;
    const TBRNSettingsList& common = ProjectSettings->CommonSettings;
    QList<TBRNNamedObject*> stamps;
    DataDictionary->AddObjectsOfClass(ClassOf<TBRNStamp>(), stamps);
    if (stamps.isEmpty())
        return;
    // Looked up once and only if there are stamps, since the name is the same for all of them.
    const QString dbms = TargetDatabases().GetNameById(DataDictionary->GetDBID());
    for (TBRNNamedObject* o : stamps) {
        auto* stamp = dynamic_cast<TBRNStamp*>(o);
        if (!stamp)
            continue;
        stamp->ProjectName = GetProjectName();
        stamp->Created = GetCreated();
        stamp->Modified = GetModified();
        stamp->Author = common.GetValue(QStringLiteral("Author"));
        stamp->Copyright = common.GetValue(QStringLiteral("CopyRight"));
        stamp->DBMSName = dbms;
        // Tells the controls that show the stamp to redraw. LoadFromText therefore calls this
        // method after its mutes have ended.
        stamp->DoChange();
    }
}

// Changes the name where objects and diagrams carry it and keeps its position in their lists. The
// project's own label list is not touched here.
void TBRNProject::RenameLabel(const QString& oldLabel, const QString& newLabel)
{
    QList<TBRNNamedObject*> all;
    DataDictionary->GetAllObjects(all);
    for (TBRNNamedObject* o : all) {
        const qsizetype i = o->Labels.indexOf(oldLabel);
        if (i >= 0)
            o->Labels[i] = newLabel;
    }
    for (TBRNDiagram* d : Diagrams->Items()) {
        const qsizetype i = d->Labels.indexOf(oldLabel);
        if (i >= 0)
            d->Labels[i] = newLabel;
    }
}

void TBRNProject::RemoveLabel(const QString& label)
{
    QList<TBRNNamedObject*> all;
    DataDictionary->GetAllObjects(all);
    for (TBRNNamedObject* o : all)
        o->Labels.removeAll(label);
    for (TBRNDiagram* d : Diagrams->Items())
        d->RemoveLabel(label);
}

void TBRNProject::RefreshAllDiagrams()
{
    for (TBRNDiagram* d : Diagrams->Items())
        RefreshDiagramControls(d);
}

// Creates a model object and its control on the given diagram. The result is null if the diagram
// is not one of this project's or the model makes no object.
TBRNNamedObject* TBRNProject::AddNewObject(TBRNNamedObjectClass cls, TBRNDiagram* diagram, int x, int y,
                                           const QString& parentID, const QString& childID)
{
    const auto& items = Diagrams->Items();
    // The pointer is compared with the project's diagrams and not followed, so nothing is created
    // for a diagram that is gone.
    if (!diagram || std::find(items.begin(), items.end(), diagram) == items.end())
        return nullptr;
    TBRNNamedObject* object = DataDictionary->AddNew(cls);
    if (!object)
        return nullptr;
    if (auto* connection = dynamic_cast<TBRNConnection*>(object)) {
        // Both ends must be set before the name is made and before the control is added, as both
        // steps depend on them.
        connection->SetParentObjectID(parentID);
        connection->SetChildObjectID(childID);
        // Its name follows from its ends: it must not be another object's.
        DataDictionary->MakeTemplatedNamesUnique({object});
    }
    // If no control can be made, the object stays in the model all the same and is returned.
    if (TDGObject* control = Diagrams->AddControlForObject(object, diagram)) {
        if (TDGControl* c = control->AsControl()) {
            c->Left = x;
            c->Top = y;
        }
        control->Changed();
        // Copied last, so that the copy on the main diagram starts from the final position.
        Diagrams->CopyToMainDiagram(control);
    }
    return object;
}

// Writes the model elements first and the controls after them, the order in which PasteFromText
// needs them. Objects without a control on the diagram contribute their element only, and so do
// all of them if no diagram is given.
QString TBRNProject::CopyToText(const QList<TBRNNamedObject*>& objects, TBRNDiagram* diagram) const
{
    QString text;
    for (const TBRNNamedObject* o : objects)
        text += o->WriteElement();
    if (diagram)
        for (const TBRNNamedObject* o : objects)
            if (const TDGObject* control = diagram->FindObjectByID(o->ID))
                text += control->SaveToText();
    return text;
}

void TBRNProject::PasteFromText(const QString& text, TBRNDiagram* diagram, bool withConnections)
{
    if (!diagram)
        return;
    diagram->BeginUpdate();
    try {
        // Pasted objects are found by the IDs they were copied with. What an earlier paste left
        // there has to go, or controls could attach to the objects of that paste.
        DataDictionary->ClearLoadedIDs();
        DataDictionary->LoadObjects(text, true, withConnections);
        // Needs the model objects of the line before: each control looks up its object while it is
        // read.
        Diagrams->LoadDiagramObjects(text, diagram, true);
        Diagrams->SynchronizeWithMainDiagram(*DataDictionary);
    } catch (...) {
        // BeginUpdate and EndUpdate must stay paired, so the failing way closes the update as well
        // before the exception goes on.
        diagram->EndUpdate();
        throw;
    }
    diagram->EndUpdate();
}

// Gives a control to each entity, relationship and text area that no diagram shows. ids receives
// the entities and relationships placed, not the text areas.
void TBRNProject::AddUnplacedObjectsToDiagram(TBRNDiagram* diagram, QStringList& ids)
{
    if (!diagram)
        return;
    const bool isMain = diagram == Diagrams->GetMainDiagram();
    // copy asks for a second control on the main diagram, which is skipped when the target is that
    // diagram itself; record asks for the ID to be returned.
    auto pass = [&](const QList<TBRNNamedObject*>& list, int left, int top, bool copy, bool record) {
        for (TBRNNamedObject* o : list) {
            if (Diagrams->IsObjectOnAnyDiagram(o->ID))
                continue;
            TDGObject* control = Diagrams->AddControlForObject(o, diagram);
            if (!control)
                continue;
            if (TDGControl* c = control->AsControl()) {
                c->Left = left;
                c->Top = top;
                c->Changed();
            }
            if (copy && !isMain)
                Diagrams->CopyToMainDiagram(control);
            if (record)
                ids << o->ID;
        }
    };
    QList<TBRNNamedObject*> list;
    DataDictionary->GetEntities(list);
    // Entities come before relationships, which are drawn between them. New entities all land at
    // 100, 100 for the user to spread out.
    pass(list, 100, 100, true, true);
    list.clear();
    DataDictionary->GetRelationships(list);
    pass(list, 0, 0, true, true);
    list.clear();
    DataDictionary->GetTextAreas(list);
    pass(list, 10, 10, false, false);
}

void TBRNProject::DoLoadProgress(qint64 step)
{
    stepProgress(step, OnLoadProgress, QStringLiteral("Opening project: %1%"));
}

void TBRNProject::DoSaveProgress(qint64 step)
{
    stepProgress(step, OnSaveProgress, QStringLiteral("Saving project: %1%"));
}

// Shared by loading and saving. It reports only when the rounded percentage changes: with a
// maximum of 1000, the positions 246 to 254 all give 25 and cause one report.
void TBRNProject::stepProgress(qint64 step, const TEvent<TBRNProject*, int>& event, const QString& caption)
{
    ProgressPosition += step;
    // A maximum of 0 means that the amount of work is unknown; the position still counts on, but
    // there is nothing to divide by.
    if (ProgressMax == 0)
        return;
    const int percent = int(std::nearbyint(double(ProgressPosition) / double(ProgressMax) * 100.0));
    if (percent == LastPercent)
        return;
    LastPercent = percent;
    // A listener takes the place of the standard display. The code that ends a load or save hides
    // that display on the same condition.
    if (event)
        event.Emit(this, percent);
    else
        UserServices().ShowProgress(caption.arg(percent), percent);
}

// The parts' steps count towards the project's progress while the returned
// connections live; other listeners of the parts are left alone.
std::vector<TEventConnection> TBRNProject::wireProgress()
{
    std::vector<TEventConnection> connections;
    connections.push_back(
        DataDictionary->OnSaveProgress.Connect([this](TBRNPersistent*, qint64 step) { DoSaveProgress(step); }));
    connections.push_back(
        DataDictionary->OnProgress.Connect([this](TBRNPersistent*, qint64 step) { DoLoadProgress(step); }));
    connections.push_back(Diagrams->OnLoadProgress.Connect([this](qint64 step) { DoLoadProgress(step); }));
    connections.push_back(Diagrams->OnSaveProgress.Connect([this](qint64 step) { DoSaveProgress(step); }));
    return connections;
}

namespace {
// Puts back what it saved when it goes away, also on an exception.
template <class T>
class TRestore {
public:
    // Besides saving the value, this clears the field: a callback is silent from here on, and a
    // bool is false until it is set. The field must outlive this object.
    explicit TRestore(T& field) : m_field(field), m_saved(field) { m_field = T(); }
    ~TRestore() { m_field = m_saved; }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& m_field;
    T m_saved;
};

// Holds the project's connections to its parts' progress for one load or
// save, and calls done after they have ended, also on an exception.
class TProgressWiring {
public:
    // done has to hold a function and must not throw, since the destructor calls it.
    TProgressWiring(std::vector<TEventConnection> connections, std::function<void()> done)
        : m_connections(std::move(connections)), m_done(std::move(done))
    {
    }
    ~TProgressWiring()
    {
        // The connections end first; a step arriving after done would bring the progress display
        // back.
        m_connections.clear();
        m_done();
    }
    TProgressWiring(const TProgressWiring&) = delete;
    TProgressWiring& operator=(const TProgressWiring&) = delete;

private:
    std::vector<TEventConnection> m_connections;
    std::function<void()> m_done;
};

// Version is compared as text with what DetectFileFormatVersion returns. Suffix is appended
// directly to the base name of the file, which is why it starts with a space or a hyphen.
struct TFormatRow {
    const char* Version;
    const char* Description;
    const char* Suffix;
};
constexpr TFormatRow kFormatRows[] = {
    {"120", "version 11, 12 or 13", "-oldformat120.tvk"},
    {"60", "version 11.1 or lower", "-oldformat60.tvk"},
    {"51", "version 5", " tarvikv5.tvk"},
    {"41", "version 4 (or 5)", " tarvikv4.tvk"},
    {"40", "version 4", " tarvikv4.tvk"},
    {"30", "version 3", " tarvikv3.tvk"},
    {"20", "version 2", " tarvikv2.tvk"},
};
} // namespace

// A version that is not in the table, such as the current one, gives an empty text here and in
// GetBackupSuffix.
QString TBRNProject::GetFileVersionDescription() const
{
    for (const TFormatRow& row : kFormatRows)
        if (FileFormatVersion == QLatin1String(row.Version))
            return QLatin1String(row.Description);
    return QString();
}

QString TBRNProject::GetBackupSuffix() const
{
    for (const TFormatRow& row : kFormatRows)
        if (FileFormatVersion == QLatin1String(row.Version))
            return QLatin1String(row.Suffix);
    return QString();
}

// Replaces the whole content of the project, either from the text or, with fromFolder, from the
// project's folder, in which case the text is not read. What was there is cleared before reading,
// so a failed load does not bring it back.
void TBRNProject::LoadFromText(const QString& text, bool applyMandatoryParents, bool fromFolder)
{
    // The diagrams go first: their controls refer to the model objects.
    Diagrams->Clear();
    DataDictionary->Clear();
    Labels->Clear();
    ProgressPosition = 0;
    {
        // Reading is not editing: nobody hears of names, additions or changes.
        const TEventMute nameChange = DataDictionary->OnObjectNameChange.Mute();
        const TEventMute added = DataDictionary->OnObjectAdded.Mute();
        const TEventMute changed = DataDictionary->OnObjectChange.Mute();
        TRestore<std::function<void(TDGObject*)>> loaded(Diagrams->OnObjectLoaded);
        // The text's length serves as the amount of work; LoadFromFolder replaces it by a count of
        // files.
        ProgressMax = text.size();
        TRestore<bool> reading(m_readingFile);
        // The line above has just set it to false and puts the old value back on leaving. While it
        // is true, controls find their objects by the IDs in the file.
        m_readingFile = true;
        if (fromFolder)
            LoadFromFolder(GetProjectFolder());
        else
            ReadVersionText(text, ProjectSettings.get(), Labels.get(), Diagrams.get(), DataDictionary.get());
        if (applyMandatoryParents)
            DataDictionary->ApplyMandatoryParents();
    }
    // A project always has a main diagram.
    if (!Diagrams->GetMainDiagram()) {
        // The active diagram is remembered because adding a main diagram can change it. If
        // diagrams exist, the first one is made the main one; only an empty project gets a new
        // one.
        TBRNDiagram* active = Diagrams->ActiveDiagram;
        if (Diagrams->Count() > 0)
            Diagrams->Get(0)->IsMainDiagram = true;
        else
            Diagrams->AddMainDiagram();
        if (active)
            Diagrams->SetActiveDiagram(active);
    }
    // Outside the block on purpose: the mutes have ended, so the stamps' changes reach their
    // controls.
    UpdateStamps();
    if (OnLoaded)
        OnLoaded(this);
}

// Opens a single file or a folder project into this object. The name is set first, because it
// decides between the two forms, and it stays set if the open fails.
void TBRNProject::OpenFile(const QString& fileName)
{
    FileList.clear();
    FailedFiles.clear();
    InterruptedSaveFiles.clear();
    // The name to read from. A conversion changes it to that of the converted file, while fileName
    // remains the project's name.
    QString source = fileName;
    ConflictFiles.clear();
    SetFileName(fileName);
    FileFormatVersion = DetectFileFormatVersion(fileName);
    if (FileFormatVersion != QLatin1String(CurrentFileFormatVersion)) {
        if (FileFormatVersion.isEmpty()) {
            // A file that cannot be read says so, rather than blaming its format.
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                throw EBRNException(QStringLiteral("Cannot read file \"%1\": %2.").arg(fileName, file.errorString()));
            throw EBRNException(QStringLiteral("Unsupported file format."));
        }
        // A file newer than 140 is not converted but read as it stands, after a warning.
        if (FileFormatVersion.toInt() > 140) {
            if (OnNewerFileVersion)
                OnNewerFileVersion(this);
            else
                ShowInfoMessage(QStringLiteral("Warning: The project you're trying to open was created with a newer "
                                               "version of Tarvik. Tarvik will try to open the project."));
        } else {
            // Serves the wording of the question only; the converter takes care of the backup.
            const QString backup = MakeBackupName(fileName, GetBackupSuffix());
            const QString question =
                QStringLiteral("This is a project file for Tarvik for Databases %1 and needs to be converted.\r\n\r\n"
                               "For your convenience, a backup of the (original) file will be created. "
                               "The original file \"%2\" will be saved as \"%3\".\r\n\r\n"
                               "Please note that when you save the converted project, the project can't be opened "
                               "in an older version of Tarvik for Databases anymore.\r\n\r\nDo you wish to continue?")
                    .arg(GetFileVersionDescription(), fileName, backup);
            // The handler has no result that is looked at: to refuse the conversion it has to
            // throw, as the branch without a handler does.
            if (OnConfirmConversion)
                OnConfirmConversion(this, question);
            else if (!AskYesNo(question))
                throw EBRNException(QStringLiteral("User pressed cancel. Project not opened or converted."));
            if (OnConversionStart)
                OnConversionStart(this);
            try {
                TBRNFileConverter converter(this);
                converter.OnSelectOldFormatTarget = OnSelectOldFormatTarget;
                converter.Convert(source);
            } catch (...) {
                // The end is reported on the failing way too, so each OnConversionStart is
                // followed by one OnConversionEnd.
                if (OnConversionEnd)
                    OnConversionEnd(this);
                throw;
            }
            if (OnConversionEnd)
                OnConversionEnd(this);
        }
    }
    // The converted file is ours alone: removed however the open ends.
    struct TRemoveConverted {
        QString Name;
        QString Original;
        ~TRemoveConverted()
        {
            // The two names differ only after a conversion, so the user's own file is not removed.
            // The object is made after the conversion, when source has its final value.
            if (Name != Original && QFileInfo::exists(Name))
                QFile::remove(Name);
        }
    } removeConverted{source, fileName};
    ProjectSettings->CommonSettings.SetValue(QStringLiteral("PROJECTFILENAME"), fileName);
    const bool folder = IsFolderProject();
    // A folder project has no single text to read, so LoadFromText gets an empty one and goes to
    // the folder.
    const QString current = folder ? QString() : ReadCurrentVersionText(source);
    {
        TProgressWiring wiring(wireProgress(), [this] {
            // The display was shown only if nobody listened, so only then is there something to
            // hide.
            if (!OnLoadProgress)
                UserServices().HideProgress();
        });
        // No percentage has this value, so the first report goes out even if it is 0.
        LastPercent = -1;
        LoadFromText(current, false, folder);
        // Read from the converted file, so that the archived versions are in the current form too.
        OldVersions->LoadFromFile(source);
    }
    // Save sets this mark; a project that has just been opened starts without it.
    ProjectSettings->RepositorySettings.Delete(QStringLiteral("REPOSITORYPROJECTCHANGED"));
    TDGRelationsScope relations(DataDictionary.get());
    Diagrams->SynchronizeWithMainDiagram(*DataDictionary);
    // A newer file also has a different version but was not converted. The comparison of names
    // tells the two apart.
    if (FileFormatVersion != QLatin1String(CurrentFileFormatVersion) && source != fileName) {
        if (OnConverted)
            OnConverted(this);
    }
    QStringList ids;
    // LoadFromText has seen to it that a main diagram exists. Objects without a control on any
    // diagram become visible there.
    AddUnplacedObjectsToDiagram(Diagrams->GetMainDiagram(), ids);
}

// Writes the project under its current name. It does not mark the state as saved: MarkSaved has to
// follow, because the settings changed here are part of the compared state.
void TBRNProject::Save()
{
    TBRNSettingsList& common = ProjectSettings->CommonSettings;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The settings must be complete before they are written below. The creation date is filled in
    // only if it is missing, so later saves keep it.
    common.SetValue(QStringLiteral("Modified"), today);
    if (common.GetValue(QStringLiteral("Created")).isEmpty())
        common.SetValue(QStringLiteral("Created"), today);
    common.SetValue(QStringLiteral("FileFormatVersion"), QLatin1String(CurrentFileFormatVersion));
    common.SetValue(QStringLiteral("PROJECTFILENAME"), m_fileName);
    // Only a project with a repository version number carries the mark of being changed since.
    if (!ProjectSettings->RepositorySettings.GetValue(QStringLiteral("REPOSITORYVERSIONNUMBER")).trimmed().isEmpty())
        ProjectSettings->RepositorySettings.SetValue(QStringLiteral("REPOSITORYPROJECTCHANGED"), QStringLiteral("1"));

    ProgressPosition = 0;
    LastPercent = -1;
    const qint64 n = Diagrams->CountObjects() + DataDictionary->Count();
    // One twentieth is added for the closing steps of a folder save: 1000 objects give a maximum
    // of 1050, from which SaveToFolder works the share out again.
    ProgressMax = n + qint64(std::nearbyint(double(n) * 0.05));
    TProgressWiring wiring(wireProgress(), [this] {
        if (!OnSaveProgress)
            UserServices().HideProgress();
    });
    FileFormatVersion = QLatin1String(CurrentFileFormatVersion);
    if (IsFolderProject()) {
        SaveToFolder(GetProjectFolder());
        try {
            // The settings and objects are already in place at this point, so a picture that fails
            // is passed over.
            SaveDiagramThumbnail(GetActiveDiagram(), m_fileName + QStringLiteral(".bmp"));
        } catch (...) {
        }
        return;
    }
    // Written beside the file and then put in its place: a failed save
    // leaves the previous file whole. Each part of the VERSION element is
    // written as soon as it is made, so a large model's text is never
    // joined into one copy.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(m_fileName, file.errorString()));
    auto write = [&](const QByteArray& bytes) {
        // A short write, on a full disk for instance, throws before the commit, and the unfinished
        // file is then discarded.
        if (file.write(bytes) != bytes.size())
            throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(m_fileName, file.errorString()));
    };
    // The same bytes as BuildProjectFileBytes of the trimmed BuildVersionText.
    write(QByteArray(XMLFileHeader) + "<tarvik>\r\n<VERSION>");
    // The order of settings, model, diagrams and labels matches BuildVersionText and has to be
    // changed in both places together.
    write(TaggedTextToBytes(ProjectSettings->SaveToText()));
    write(TaggedTextToBytes(DataDictionary->SaveToText()));
    write(TaggedTextToBytes(Diagrams->SaveToText()));
    write(TaggedTextToBytes(Labels->SaveToText()));
    write("\r\n</VERSION>");
    // Runs before the commit, while the name still stands for the previous file on disk.
    OldVersions->SaveTo(m_fileName, &file);
    write("\r\n</tarvik>");
    // Up to here the previous file is untouched; this call puts the new one in its place.
    if (!file.commit())
        throw EBRNException(QStringLiteral("Cannot write the file \"%1\": %2").arg(m_fileName, file.errorString()));
    // The picture is a convenience: a failure there does not fail the save.
    try {
        SaveDiagramThumbnail(GetActiveDiagram(), m_fileName + QStringLiteral(".bmp"));
    } catch (...) {
    }
}

// Draws the diagram into a picture of 220 by 120 pixels. It returns false without a diagram or if
// the file cannot be written, and the callers ignore that. A diagram without objects gives a plain
// background.
bool SaveDiagramThumbnail(TBRNDiagram* diagram, const QString& fileName)
{
    if (!diagram)
        return false;
    constexpr int kWidth = 220;
    constexpr int kHeight = 120;
    QImage thumbnail(kWidth, kHeight, QImage::Format_RGB32);
    thumbnail.fill(ToQColor(diagram->GetBackgroundColor()));
    if (diagram->ControlCount() + diagram->ConnectorCount() > 0) {
        const int left = diagram->GetObjectsLeft(false);
        const int top = diagram->GetObjectsTop(false);
        // At least 1, as both values are divisors below; a single flat line would otherwise give
        // 0.
        const int width = std::max(1, diagram->GetObjectsRight(false, false) - left);
        const int height = std::max(1, diagram->GetObjectsBottom(false, false) - top);
        // Painted at full size, so that the texts lay out as on screen, and
        // then smoothed down; a large diagram at no more than kLongest pixels
        // along its longer side, and never below twice the thumbnail's scale.
        constexpr int kLongest = 2400;
        const double fit = std::min(double(kWidth) / width, double(kHeight) / height);
        int zoom = 100;
        // A used area of 4800 by 2400 is over the limit: twice the thumbnail's scale would be 10
        // percent and the longest side allows 50, so it is painted at 50. Smaller diagrams keep
        // 100.
        if (std::max(width, height) > kLongest)
            zoom = std::clamp(std::max(int(std::ceil(200.0 * fit)), kLongest * 100 / std::max(width, height)), 1,
                              100);
        // The outlines of the outermost boxes lie on the last row and column
        // of the used area: a margin all round keeps them in the picture.
        const int margin = std::max(4, DGScale(10, zoom));
        QImage image(DGScale(width, zoom) + 2 * margin + 1, DGScale(height, zoom) + 2 * margin + 1,
                     QImage::Format_RGB32);
        image.fill(ToQColor(diagram->GetBackgroundColor()));
        {
            // The inner block ends the painter before the image is read for scaling.
            QPainter painter(&image);
            painter.translate(margin, margin);
            TQtCanvas canvas(painter);
            PaintDiagramToCanvas(diagram, canvas, false, zoom, false, false, false);
        }
        const QImage scaled = image.scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&thumbnail);
        // The aspect ratio is kept, so one direction may leave room, which is split evenly: a
        // height of 110 gives an offset of 5 from the top.
        painter.drawImage((kWidth - scaled.width()) / 2, (kHeight - scaled.height()) / 2, scaled);
    }
    QSaveFile file(fileName);
    // The format is named because a device, unlike a file name, does not tell it. Leaving without
    // the commit keeps an earlier picture.
    if (!file.open(QIODevice::WriteOnly) || !thumbnail.save(&file, "BMP"))
        return false;
    return file.commit();
}

// ---------------------------------------------------------------------------
// Project list

TBRNProjects::~TBRNProjects()
{
    // Projects go one by one from the back, so the one at the front is the last to be destroyed.
    while (!m_items.empty())
        m_items.pop_back();
}

TBRNProject* TBRNProjects::NewProject()
{
    auto project = std::make_unique<TBRNProject>();
    // Named before it enters the list, so no listener of the list meets a project without a name.
    project->SetFileName(QLatin1String(NewProjectFileName));
    // The front is the place from which CloseActiveProject takes its project. The list owns it,
    // and the pointer returned stays valid until the project is closed.
    m_items.insert(m_items.begin(), std::move(project));
    if (OnChange)
        OnChange(this);
    return m_items.front().get();
}

void TBRNProjects::CloseActiveProject()
{
    if (m_items.empty())
        return;
    if (OnBeforeClose)
        OnBeforeClose(this);
    // The project is taken out of the list before it is destroyed, so code that runs during its
    // destruction no longer finds it there. OnBeforeClose has been raised while it was still
    // listed.
    std::unique_ptr<TBRNProject> project = std::move(m_items.front());
    m_items.erase(m_items.begin());
    project.reset();
    if (OnChange)
        OnChange(this);
}

namespace {
// Not owned: whoever registers the list also has to clear it before the list goes away. Until then
// it is null, and the functions below answer with null or 0.
TBRNProjects* g_projects = nullptr;
}

TBRNProjects* GetProjects() { return g_projects; }
void SetProjects(TBRNProjects* projects) { g_projects = projects; }

TBRNProject* GetActiveProject() { return g_projects ? g_projects->GetActiveProject() : nullptr; }

TBRNDataDictionary* GetActiveDataDictionary()
{
    TBRNProject* p = GetActiveProject();
    return p ? p->DataDictionary.get() : nullptr;
}

TBRNDiagram* GetActiveDiagram()
{
    TBRNProject* p = GetActiveProject();
    return p ? p->GetActiveDiagram() : nullptr;
}

int GetActiveDiagramMouseDownX()
{
    const TBRNDiagram* d = GetActiveDiagram();
    // Without a diagram the result is 0, which is also a possible position; callers that care have
    // to ask for the diagram first.
    return d ? d->PressPoint.X : 0;
}

int GetActiveDiagramMouseDownY()
{
    const TBRNDiagram* d = GetActiveDiagram();
    return d ? d->PressPoint.Y : 0;
}

// ---------------------------------------------------------------------------
// File

QString BuildVersionText(const QString& versionInfo, TBRNProjectSettings* settings,
                         const TBRNDataDictionary* dictionary, const TBRNDiagrams* diagrams,
                         const TBRNLabels* labels)
{
    // One text built in place: a large model is not copied part by part.
    QString text = QStringLiteral("\r\n<VERSION>");
    // Present for versions that carry information of their own; the change tracking passes an
    // empty text and so gets no such block. Parts given as null are left out in the same way.
    if (!versionInfo.isEmpty())
        text += WriteXMLBlock(QStringLiteral("VERSIONINFO"), versionInfo);
    if (settings)
        text += settings->SaveToText();
    if (dictionary)
        text += dictionary->SaveToText();
    if (diagrams)
        text += diagrams->SaveToText();
    if (labels)
        text += labels->SaveToText();
    text += QStringLiteral("\r\n</VERSION>");
    return text;
}

// Fills only the parts that are passed; null leaves a part unread. Diagrams, model and labels are
// emptied before they are read, while settings keep their values if the text has none.
void ReadVersionText(const QString& text, TBRNProjectSettings* settings, TBRNLabels* labels,
                     TBRNDiagrams* diagrams, TBRNDataDictionary* dictionary)
{
    // The positions in this list are the indexes used below: 0 settings, 1 model, 2 diagrams, 3
    // labels.
    const QStringList names{QStringLiteral("PROJECTSETTINGS"), QStringLiteral("DATADICT"),
                            QStringLiteral("DIAGRAMS"), QStringLiteral("LABELS")};
    // The model checks its own element when only it is read; otherwise the
    // whole text is checked in the pass that finds its parts, so that no
    // element of settings, diagrams or labels whose tags were changed is read
    // as something else or left out unnoticed.
    QList<XMLFirstElement> found;
    if (settings || diagrams || labels)
        CheckXMLIntact(text, QStringLiteral("The project text"), QString(), names, found);
    else
        found = FindFirstXMLElements(names, text);
    auto part = [&](int i) {
        // Gives the content without its tags, or an empty text for an element that is not there.
        return found[i].Found ? text.mid(found[i].Begin, found[i].End - found[i].Begin) : QString();
    };
    if (settings && found[0].Found)
        settings->LoadFromText(part(0));
    // The old controls refer to the old model objects, so they go before the model is emptied.
    if (diagrams)
        diagrams->Clear();
    if (dictionary) {
        dictionary->Clear();
        // The model reads its whole element, tags included: a text without
        // them is refused as damaged.
        QString element = text;
        if (found[1].Found) {
            // The positions found enclose the content only. The opening tag is searched backwards
            // from its start and the closing tag forwards from its end, to get the element whole.
            const qsizetype open = text.lastIndexOf(QLatin1String("<DATADICT>"), found[1].Begin, Qt::CaseInsensitive);
            const qsizetype close = text.indexOf(QLatin1String("</DATADICT>"), found[1].End, Qt::CaseInsensitive);
            if (open >= 0 && close >= 0)
                element = text.mid(open, close + qsizetype(sizeof("</DATADICT>") - 1) - open);
        }
        dictionary->LoadFromText(element);
    }
    if (diagrams) {
        diagrams->Clear();
        // The relationships of every entity looked up once for all controls.
        std::optional<TDGRelationsScope> relations;
        // Made after the model has been read, as it would otherwise gather relationships that are
        // not there yet. It ends with this block.
        if (dictionary)
            relations.emplace(dictionary);
        diagrams->LoadFromText(part(2));
    }
    if (labels) {
        labels->Clear();
        labels->LoadFromText(part(3));
    }
}

// Reads the first VERSION element, which is the current model; the archived ones follow it. A
// missing file or element gives an empty text, but a file that cannot be opened is an error.
QString ReadCurrentVersionText(const QString& fileName)
{
    qint64 start = 0;
    qint64 end = 0;
    if (!QFileInfo::exists(fileName) || !FindXMLElementInFile(fileName, start, end, QStringLiteral("VERSION")))
        return QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBRNException(QStringLiteral("Cannot read the file \"%1\": %2").arg(fileName, file.errorString()));
    file.seek(start);
    // end is the last byte that belongs to the content, hence the 1: from 10 to 19 there are 10
    // bytes. Latin-1 maps each byte to one character, so nothing is lost or joined here.
    return QString::fromLatin1(file.read(end - start + 1));
}

// Returns the archived versions as the bytes they have in the file, so that they can be written
// again without being decoded. A file without any gives an empty result.
QByteArray ReadArchivedVersionBytes(const QString& fileName)
{
    qint64 start = 0;
    qint64 end = 0;
    if (!QFileInfo::exists(fileName) || !FindXMLElementInFile(fileName, start, end, QStringLiteral("VERSION")))
        return QByteArray();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBRNException(QStringLiteral("Cannot read the file \"%1\": %2").arg(fileName, file.errorString()));
    // `end` is the last byte of the current version's content: its closing
    // tag follows.
    file.seek(end + 1 + qint64(sizeof("</VERSION>") - 1));
    QByteArray rest = file.readAll();
    const qsizetype close = rest.lastIndexOf("</tarvik>");
    if (close >= 0)
        rest.truncate(close);
    // BuildProjectFileBytes adds its own line break before the closing tag, so without this
    // trimming empty lines would pile up with each round.
    while (!rest.isEmpty() && (rest.back() == '\r' || rest.back() == '\n' || rest.back() == ' ' || rest.back() == '\t'))
        rest.chop(1);
    return rest.contains("<VERSION>") ? rest : QByteArray();
}

// Searches the whole file, because a file may hold versions of several formats. An empty result
// means that the file cannot be opened or has none of the known marks; OpenFile tells these cases
// apart.
QString DetectFileFormatVersion(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    static const QByteArray tag("<FILEFORMATVERSION>");
    static const char* const rows[] = {"140", "120", "60", "51", "41", "40"};
    bool found[6] = {};
    bool version3 = false;
    qint64 newer = 0;
    bool version2 = false;
    QByteArray tail;
    bool first = true;
    constexpr qint64 kBlock = 1 << 16;
    constexpr int kOverlap = 40;
    while (!file.atEnd()) {
        // The last 40 bytes of a block are put before the next one, so a tag cut at the border is
        // seen whole. A tag seen twice does no harm, as only flags are set.
        const QByteArray block = tail + file.read(kBlock);
        if (first) {
            const qsizetype at = block.indexOf("***VERSION***");
            // The oldest format has its marker at the very start, at offset 9 at the latest, so
            // only the first block is tested for it.
            version2 = at >= 0 && at <= 9;
            first = false;
        }
        for (qsizetype at = block.indexOf(tag); at >= 0; at = block.indexOf(tag, at + 1)) {
            qsizetype k = at + tag.size();
            QByteArray digits;
            // Only the digits up to the first other character count: "3.0" gives "3", which
            // matches no row, and such files are recognised by other tags.
            while (k < block.size() && std::isdigit(static_cast<unsigned char>(block.at(k))))
                digits += block.at(k++);
            if (k == block.size() && !file.atEnd())
                continue; // cut by the block end: seen again with the overlap
            for (int r = 0; r < 6; ++r)
                if (digits.startsWith(rows[r]))
                    found[r] = true;
            bool ok = false;
            const qint64 number = digits.toLongLong(&ok);
            if (ok && number > 140 && newer == 0)
                newer = number;
        }
        if (block.contains("<FILEFORMATVERSIONNUMBER>") || block.contains("<TARVIKVERSIONNUMBER>"))
            version3 = true;
        tail = block.right(kOverlap);
    }
    // The current format wins over all others, so a current file with older archived versions is
    // not converted. Next comes a newer format, then the older ones from the highest down.
    if (found[0])
        return QStringLiteral("140");
    if (newer > 0)
        return QString::number(newer);
    for (int r = 1; r < 6; ++r)
        if (found[r])
            return QLatin1String(rows[r]);
    if (version3)
        return QStringLiteral("30");
    if (version2)
        return QStringLiteral("20");
    return QString();
}

// Builds a free name beside the file, but creates nothing. "shop.tvk" with the suffix "
// tarvikv4.tvk" becomes "shop tarvikv41.tvk", and if that exists "shop tarvikv42.tvk".
QString MakeBackupName(const QString& fileName, const QString& suffix)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QFileInfo suffixed(info.completeBaseName() + suffix);
    const QString base = suffixed.completeBaseName();
    const QString ext = suffixed.suffix().isEmpty() ? QString() : QLatin1Char('.') + suffixed.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = folder + base + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// archivedVersions goes in unchanged and is expected in the form that ReadArchivedVersionBytes
// returns, without the closing tag of the file.
QByteArray BuildProjectFileBytes(const QString& versionText, const QByteArray& archivedVersions)
{
    QByteArray bytes = QByteArray(XMLFileHeader) + "<tarvik>\r\n";
    bytes += TaggedTextToBytes(versionText);
    bytes += archivedVersions;
    bytes += "\r\n</tarvik>";
    return bytes;
}

// ---------------------------------------------------------------------------
// Folder-based project

namespace {
QString project_Join(const QString& folder, const QString& name)
{
    // With an empty name this just makes sure of the closing slash: both "a" and "a/" give "a/".
    if (folder.endsWith(QLatin1Char('/')))
        return QString(folder + name);
    return QString(folder + QLatin1Char('/') + name);
}

// The files a merge can leave markers in; pictures and other files are not
// searched (a thumbnail's grey pixels can spell the marker).
bool project_IsProjectTextFile(const QString& fileName)
{
    static const char* const exts[] = {".tvkproj", ".dds", ".ddp", ".xml"};
    for (const char* ext : exts)
        if (fileName.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

// Searches block by block, so a large file is not held in memory. A file that cannot be opened
// counts as one without markers here.
bool project_FileHoldsConflict(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray marker("<<<<<<<");
    QByteArray tail;
    while (!file.atEnd()) {
        const QByteArray block = tail + file.read(1 << 16);
        if (block.contains(marker))
            return true;
        // One byte less than the marker is carried over: enough to find a marker across two
        // blocks, too little to hold a whole one.
        tail = block.right(marker.size() - 1);
    }
    return false;
}
} // namespace

// The extension alone decides, in upper or lower case; the disk is not looked at.
bool TBRNProject::IsFolderProject() const { return m_fileName.endsWith(QLatin1String(".tvkproj"), Qt::CaseInsensitive); }

QString TBRNProject::GetProjectFolder() const { return QFileInfo(m_fileName).absolutePath() + QLatin1Char('/'); }

// Creates the folder and the subfolders that are missing, and leaves existing ones as they are.
// Loading calls it too, so an incomplete folder can be opened.
void TBRNProject::EnsureProjectFolders(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw EBRNException(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    QStringList folders;
    GetProjectFolderList(folders);
    for (const QString& sub : folders) {
        const QString path = project_Join(folder, sub);
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
            throw EBRNException(QStringLiteral("Cannot create the folder \"%1\".").arg(path));
    }
}

// Fills ConflictFiles and returns their number. It adds to ProgressMax, so the caller has to set
// that first.
int TBRNProject::CountMergeConflicts(const QString& folder)
{
    ConflictFiles.clear();
    QStringList files;
    ListFilesRecursive(project_Join(folder, QString()), QStringLiteral("*.*"), files);
    // One step stands for three files: six files add 2 and are counted at the indexes 0 and 3.
    ProgressMax += files.size() / 3;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i % 3 == 0)
            DoLoadProgress(1);
        if (project_IsProjectTextFile(files.at(i)) && project_FileHoldsConflict(files.at(i)))
            ConflictFiles.append(files.at(i));
    }
    return int(ConflictFiles.size());
}

void TBRNProject::LoadFromFolder(const QString& folderName)
{
    const QString folder = project_Join(folderName, QString());
    EnsureProjectFolders(folder);
    ProgressMax = CountFilesRecursive(folder, QStringLiteral("*.xml"));
    const int conflicts = CountMergeConflicts(folder);
    // Thrown before any part is read. ConflictFiles keeps the names for whoever catches it.
    if (conflicts > 0)
        throw ELoadFileMergeConflicts(conflicts);
    // A save that ended half-way left its journal: the folder may hold files
    // of two saves. The user is told which files and decides; nothing is
    // removed.
    InterruptedSaveFiles = TSaveBatch::UnfinishedSaveFiles(folder);
    if (TSaveBatch::HasUnfinishedSave(folder)) {
        const QString question = InterruptedSaveQuestion(folder, InterruptedSaveFiles);
        // As with the conversion, a handler refuses by throwing; if it returns, the folder is read
        // as it is.
        if (OnInterruptedSave)
            OnInterruptedSave(this, question);
        else if (!AskYesNo(question))
            throw EBRNException(QStringLiteral("Project not opened."));
    }
    QStringList loaded;
    QStringList failed;
    const QString name = GetProjectName();
    const QString settingsFile = project_Join(folder, name + QStringLiteral(".tvkproj"));
    const QString settingsText = QFileInfo(settingsFile).isFile() ? LoadTextFileExact(settingsFile) : QString();
    CheckXMLIntact(settingsText, QStringLiteral("The project settings file \"%1\"").arg(settingsFile));
    ProjectSettings->LoadFromText(settingsText);
    loaded.append(settingsFile);
    DataDictionary->LoadFromFolderProject(folder, name, &failed, &loaded);
    // The model is put in order before the diagrams are read, because their controls look up its
    // objects and relationships.
    DataDictionary->RepairDuplicateAttributeIDs();
    DataDictionary->ConvertOldGroupboxes();
    DataDictionary->RefreshRelationships();
    DataDictionary->UpdateUserDefinedPropertyCounts();
    {
        TDGRelationsScope relations(DataDictionary.get());
        Diagrams->LoadFromFolder(folder, name, &failed, &loaded);
    }
    Labels->LoadFromFolder(okLabel, project_Join(folder, ObjectKindProjectFolder(okLabel)), &failed, &loaded);
    loaded.sort(Qt::CaseInsensitive);
    // SaveToFolder compares this list with the files it writes, to find those whose objects are
    // gone.
    FileList = loaded;
    FailedFiles = failed;
    if (!failed.isEmpty()) {
        // The files stay where they are: the user can mend and reopen them.
        const QString message =
            QStringLiteral("%1 file(s) of the project could not be read and were left out:\r\n%2")
                .arg(failed.size())
                .arg(failed.join(QStringLiteral("\r\n")));
        if (OnLoadMessage)
            OnLoadMessage(this, message);
        else
            ShowInfoMessage(message);
    }
}

QString TBRNProject::InterruptedSaveQuestion(const QString& folder, const QStringList& files)
{
    // Keeps the question readable: of 23 files 20 are listed, followed by "... and 3 more".
    constexpr int kShown = 20;
    QString list;
    for (qsizetype i = 0; i < files.size() && i < kShown; ++i)
        list += QDir::toNativeSeparators(files.at(i)) + QStringLiteral("\r\n");
    if (files.size() > kShown)
        list += QStringLiteral("... and %1 more\r\n").arg(files.size() - kShown);
    // The three values are filled in by one call, so a percent sign and digit in a folder name is
    // not taken for a place to fill.
    return QStringLiteral("The last save of the project in \"%1\" was interrupted before it was complete. The project "
                          "may hold files of two different saves. The save was writing or deleting %2 file(s):"
                          "\r\n\r\n%3\r\nDo you want to open the project as it is?")
        .arg(QDir::toNativeSeparators(folder), QString::number(files.size()), list);
}

void TBRNProject::SaveToFolder(const QString& folderName)
{
    const QString folder = project_Join(folderName, QString());
    EnsureProjectFolders(folder);
    // The changed files are written aside and put in place together at the
    // end (see TSaveBatch): a save that stops half-way is recognised at the
    // next open, and no file is ever left half-written.
    TSaveBatch batch(folder);
    batch.Begin();
    // Each writer has to enter all files that belong to the project, even those it finds
    // unchanged: a file of FileList that is missing here is deleted below.
    QStringList written;
    const QString name = GetProjectName();
    WriteXMLFile(ProjectSettings->SaveToText(), project_Join(folder, name + QStringLiteral(".tvkproj")), true,
                 &written);
    DataDictionary->SaveToFolderProject(folder, name, &written);
    Diagrams->SaveToFolder(folder, name, &written);
    // Works the added twentieth out again and takes a fifth of it for each closing step: with a
    // maximum of 1050 that is 50 / 5 = 10.
    const qint64 b = (ProgressMax - qint64(std::nearbyint(double(ProgressMax) / 1.05))) / 5;
    DoSaveProgress(b);
    Labels->SaveToFolder(okLabel, project_Join(folder, ObjectKindProjectFolder(okLabel)), &written);
    DoSaveProgress(b);
    // Only now, with every new file in place, do the files of objects that
    // are gone leave; and only files of this folder (after a save under a new
    // name the previous folder keeps all of its files).
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    QSet<QString> kept;
    // Both sides are compared as absolute paths, so different spellings of one file do not make it
    // look stale.
    for (const QString& file : written)
        kept.insert(QFileInfo(file).absoluteFilePath());
    QStringList stale;
    for (const QString& file : FileList) {
        const QString path = QFileInfo(file).absoluteFilePath();
        if (kept.contains(path) || !path.startsWith(root))
            continue;
        stale.append(file);
    }
    for (const QString& file : stale)
        batch.Remove(file);
    batch.Commit();
    DoSaveProgress(b);
    written.sort(Qt::CaseInsensitive);
    // Replaced only after the commit, so a save that fails keeps the list that fits the files on
    // disk.
    FileList = written;
    // The archived versions are handed no open file here, unlike in the save to a single file.
    OldVersions->SaveTo(m_fileName, nullptr);
}

// Fills the given dictionary with an archived version or, for an empty ID, with the current model.
// That one is copied by way of its text, so the receiver shares no objects with the project.
void TBRNProject::LoadVersionDataDictionary(const QString& versionID, TBRNDataDictionary& dictionary)
{
    if (versionID.isEmpty()) {
        dictionary.Clear();
        dictionary.LoadFromText(DataDictionary->SaveToText());
        return;
    }
    ReadVersionText(OldVersions->GetVersionText(versionID), nullptr, nullptr, nullptr, &dictionary);
}

// ---------------------------------------------------------------------------
// Change tracking

QByteArray TBRNProject::stateDigest() const
{
    // The project's text is large (hundreds of megabytes for a big model): it
    // is hashed as it stands, with a fast 64-bit hash, beside its length.
    const QString text =
        BuildVersionText(QString(), ProjectSettings.get(), DataDictionary.get(), Diagrams.get(), Labels.get());
    // This hash is meant for comparisons within one run; its values may differ between library
    // builds, so the digest is kept in memory and not stored.
    const quint64 textHash =
        quint64(std::hash<std::u16string_view>{}(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()))));
    const quint64 textSize = quint64(text.size());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&textHash), sizeof textHash));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&textSize), sizeof textSize));
    // The archived versions are part of the file too.
    if (OldVersions)
        for (int i = 0; i < OldVersions->Count(); ++i)
        {
            const TBRNVersionInfo* v = OldVersions->Get(i);
            // Label, comments and the mark for deletion count as well, so flagging an archived
            // version makes the project unsaved. Tabs separate the fields and a line end closes
            // each version.
            hash.addData((v->VersionID + QLatin1Char('\t') + v->VersionLabel + QLatin1Char('\t') + v->Comments +
                          (v->FlaggedForDeletion ? QStringLiteral("\t-\n") : QStringLiteral("\t+\n")))
                             .toUtf8());
        }
    // With the name in the digest, giving the project another file name counts as a change too.
    hash.addData(m_fileName.toUtf8());
    return hash.result();
}

void TBRNProject::MarkSaved()
{
    // To be called after a save or load has finished, since both still alter settings that enter
    // the digest.
    m_savedDigest = stateDigest();
}

bool TBRNProject::HasUnsavedChanges() const
{
    // A project that has never been marked counts as unsaved. Otherwise each call builds the text
    // of the whole project, which makes it too costly for frequent use on a large model.
    return m_savedDigest.isEmpty() || stateDigest() != m_savedDigest;
}
