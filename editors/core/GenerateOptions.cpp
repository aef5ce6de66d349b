/*
 * Supplies the choices for generating a script and stores them in the project settings. A static
 * table lists the options, and the target's settings decide which of them apply. The starting
 * target comes from the dictionary itself or, for a database independent model, from the stored
 * parameters or a fallback. Storing rebuilds the parameter and option lists from nothing, so
 * values that are not passed in are lost. Further helpers save and restore the selection marks and
 * gather the objects behind a diagram.
 */
#include "editors/core/GenerateOptions.h"

#include "diagram/core/zDiagram.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProjectSettings.h"

#include <vector>

namespace {

// The whole type name must match, ignoring case; a name that merely starts like one in the list
// does not count.
bool genopt_IsFileBasedType(const QString& type)
{
    static const char* const types[] = {"dBase", "Paradox", "DBISAM3", "DBISAM4", "MS Access 97",
                                        "MS Access 2000", "MS Access 2003", "FoxPro", "Clipper"};
    for (const char* t : types)
        if (type.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// A row with an empty key is a heading and is skipped when the choices are stored. The last value
// marks an option that holds free text instead of "1" or "0".
const std::vector<TGenerateOptionRow>& GenerateOptionRows()
{
    static const std::vector<TGenerateOptionRow> rows{
        {"", "General options", false},
        {"DONOTUSECOMMENTS", "Ignore object descriptions", false},
        {"", "Ignored table elements", false},
        {"DONOTUSEDEFAULTS", "Ignore defaults", false},
        {"DONOTUSETABLEOPTIONS", "Ignore table options", false},
        {"DONOTUSECOLLATIONS", "Ignore collation settings", false},
        {"DONOTUSECHARSETS", "Ignore character sets", false},
        {"DONOTUSETRIGGERS", "Ignore triggers", false},
        {"DONOTUSECHECKCONSTRAINTS", "Ignore check constraints", false},
        {"DONOTUSEPRIMARYKEYS", "Ignore primary keys", false},
        {"DONOTUSEFOREIGNKEYS", "Ignore foreign keys", false},
        {"DONOTUSEALTERNATEKEYS", "Ignore unique constraints (alternate keys)", false},
        {"DONOTUSEINDEXESONPK", "Ignore primary key indexes", false},
        {"DONOTUSEINDEXESONFK", "Ignore foreign key indexes", false},
        {"DONOTUSEINDEXESONAK", "Ignore alternate key indexes", false},
        {"DONOTUSEOTHERINDEXES", "Ignore normal indexes", false},
        {"DONOTUSEPKCONNAMES", "Ignore primary key constraint names", false},
        {"DONOTUSEFKCONNAMES", "Ignore foreign key constraint names", false},
        {"DONOTUSEUNIQUECONNAMES", "Ignore unique constraint names", false},
        {"DONOTUSECHECKCONNAMES", "Ignore check constraint names", false},
        {"DONOTUSEDEFAULTCONNAMES", "Ignore default constraint names", false},
        {"DONOTUSENOTNULLCONNAMES", "Ignore not null constraint names", false},
        {"DONOTUSECONSTRAINTOPTIONS", "Ignore constraint options", false},
        {"DONOTUSETABLESCRIPTS", "Ignore table begin/end scripts", false},
        {"", "Ignored elements for script based objects (view, procedures etc)", false},
        {"DONOTUSECOMMENTSINCODE", "Ignore comments in code", false},
        {"", "Other options", false},
        {"GLOBALPREFIX", "Global prefix", true},
        {"CONVERTDOMAINS", "Convert domains to normal data types", false},
        {"USEEXPLICITNULLABILITY", "Use explicit nullability", false},
        {"DONOTUSEDATABASESCRIPTS", "Ignore begin/end database scripts", false},
        {"CHECKMODEL", "Check model before generation", false},
        {"EXCLUDEHEADER", "Exclude script header", false},
        {"EXCLUDEREMARKS", "Exclude remarks in script", false},
    };
    return rows;
}

// Maps an option to the target setting that gives it a meaning. The key is compared in upper case,
// and an option without a rule here applies to every target.
bool IsGenerateOptionApplicable(const QString& key, const TBRNDatabaseSettings& s)
{
    const QString k = key.toUpper();
    auto is = [&k](const char* name) { return k == QLatin1String(name); };
    if (is("DONOTUSECOMMENTS"))
        return s.CommentsEnabled();
    if (is("DONOTUSETABLEOPTIONS"))
        return s.enabletableoptions;
    if (is("DONOTUSECOLLATIONS"))
        return s.enablecolumncollate;
    if (is("DONOTUSETRIGGERS"))
        return s.enabletriggers;
    if (is("DONOTUSEPKCONNAMES"))
        return s.enablepkconstraintnames;
    if (is("DONOTUSEFKCONNAMES"))
        return s.enablefkconstraintnames;
    if (is("DONOTUSEUNIQUECONNAMES"))
        return s.enableuniqueconstraintnames;
    if (is("DONOTUSECHECKCONNAMES"))
        return s.CheckConstraintNamesEnabled();
    if (is("DONOTUSEDEFAULTCONNAMES"))
        return s.enabledefaultconstraintnames;
    if (is("DONOTUSENOTNULLCONNAMES"))
        return s.enablenotnullconstraintnames;
    if (is("DONOTUSECONSTRAINTOPTIONS"))
        return s.ConstraintOptionsEnabled();
    if (is("DONOTUSETABLESCRIPTS"))
        return s.enablebeginendtablescripts;
    if (is("CONVERTDOMAINS"))
        return s.enabledomains;
    if (is("DONOTUSEDATABASESCRIPTS"))
        return s.enablebeginendscripts;
    if (is("EXCLUDEHEADER") || is("EXCLUDEREMARKS"))
        return !genopt_IsFileBasedType(s.targettype);
    return true;
}

QString GenerateOptionStartValue(const TGenerateOptionRow& row, const TBRNSettingsList& options)
{
    const QString value = options.GetValue(QLatin1String(row.Key));
    if (row.Text)
        return value;
    // Only the exact text "1" switches an option on, so a missing or empty value starts as "0".
    return value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

// A dictionary with a concrete target keeps it, and TypeEnabled is set only for a database
// independent one. A dictionary without settings takes the same path as a concrete target.
TGenerateTargetStart ChooseGenerateTarget(const TBRNDataDictionary& dictionary, const TBRNSettingsList& dbParams,
                                          const TTargetDatabases& targets)
{
    TGenerateTargetStart start;
    const TBRNDatabaseSettings* own = dictionary.DatabaseSettings.get();
    if (own && own->GetTargetType() == ttDatabaseIndependent) {
        start.TypeEnabled = true;
        // An ID is usable when the target list knows a name for it and the target is not itself
        // database independent.
        auto ships = [&targets](const QString& id) {
            return !id.isEmpty() && !targets.GetNameById(id).isEmpty()
                   && targets.GetInfoById(id).TargetType != ttDatabaseIndependent;
        };
        const QString stored = dbParams.GetValue(QStringLiteral("DBID")).trimmed();
        if (ships(stored)) {
            start.DBID = stored;
            // The stored parameters are reused only together with the target they were stored for.
            // The two fallbacks below choose another target and leave this flag alone.
            start.UseStoredParameters = true;
        } else if (ships(QStringLiteral("oracle11"))) {
            start.DBID = QStringLiteral("oracle11");
        } else {
            // The usual default does not ship here: the first target that does.
            const QStringList names = GenerateTargetNames(targets);
            // With no concrete target at all, DBID is not set here.
            if (!names.isEmpty())
                start.DBID = targets.GetIdByName(names.first());
        }
        return start;
    }
    start.DBID = dictionary.GetDBID();
    // The target is fixed here, so any stored parameter is enough to reuse the list, without
    // comparing its DBID.
    start.UseStoredParameters = dbParams.GetCount() > 0;
    return start;
}

QStringList GenerateTargetNames(const TTargetDatabases& targets)
{
    QStringList names;
    targets.GetConcreteNames(names);
    return names;
}

TObjectCheckKinds GenerateObjectKinds(const TBRNDatabaseSettings& own)
{
    // Each entry pairs a caption with a model class name. Tables are offered for every target, the
    // other kinds only where the target's settings enable them.
    TObjectCheckKinds kinds{{QStringLiteral("Tables"), QStringLiteral("TBRNEntity")}};
    if (own.enabledomains)
        kinds.append({QStringLiteral("Domains"), QStringLiteral("TBRNDomain")});
    if (own.enableviews)
        kinds.append({QStringLiteral("Views"), QStringLiteral("TBRNView")});
    if (own.enableprocedures)
        kinds.append({QStringLiteral("Procedures"), QStringLiteral("TBRNProcedure")});
    if (own.enablesequences)
        kinds.append({QStringLiteral("Sequences"), QStringLiteral("TBRNSequence")});
    return kinds;
}

QStringList RebuildDirectiveHistory(const QString& directive, const QStringList& previous)
{
    QStringList history;
    auto holds = [&history](const QString& text) {
        for (const QString& h : std::as_const(history))
            if (h.compare(text, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!directive.isEmpty())
        history.append(directive);
    // The limit counts the earlier entries looked at, not those added, so the result holds at most
    // seven. Directive "A" with the earlier "a", "B", "b", "C" gives A, B, C: the first spelling
    // stays and repeats are dropped ignoring case.
    for (qsizetype i = 0; i < previous.size() && i < 6; ++i)
        if (!holds(previous[i]))
            history.append(previous[i]);
    return history;
}

bool HasObjectToGenerate(const TBRNDataDictionary& dictionary) { return dictionary.SelectedCount() > 0; }

TSelectedFlags::TSelectedFlags(const TBRNDataDictionary& dictionary)
{
    // The objects and their flags are kept in two lists that match by index, so neither may be
    // reordered alone.
    dictionary.GetAllObjects(m_objects);
    m_flags.reserve(size_t(m_objects.size()));
    for (const TBRNNamedObject* object : std::as_const(m_objects))
        m_flags.push_back(object->Selected);
}

void TSelectedFlags::Restore() const
{
    // Writes through the saved pointers, so none of the objects may be deleted between
    // construction and this call. Objects added meanwhile keep their current mark.
    for (qsizetype i = 0; i < m_objects.size(); ++i)
        m_objects[i]->Selected = m_flags[size_t(i)];
}

void StoreGenerateChoices(TBRNProjectSettings& settings, const TGenerateChoices& choices,
                          const TBRNDatabaseSettings& target)
{
    TBRNSettingsList& params = settings.GenDB_DBParams;
    // The list is emptied before the chosen parameters are copied, so choices.Parameters must not
    // point to this same list.
    params.Clear();
    if (choices.Parameters)
        params.AddSettings(*choices.Parameters);
    // Set after the copying, so that the chosen target replaces a DBID that came along with the
    // parameters.
    params.SetValue(QStringLiteral("DBID"), choices.DBID);

    TBRNSettingsList& options = settings.GenDB_Options;
    options.Clear();
    options.SetValue(QStringLiteral("UNSELECTEDOBJECTS"), ToCommaText(choices.UnselectedKeys));
    for (const TGenerateOptionRow& row : GenerateOptionRows()) {
        const QString key = QLatin1String(row.Key);
        if (key.isEmpty())
            continue;
        const bool applies = IsGenerateOptionApplicable(key, target);
        // An option that does not apply to the target is stored empty instead of keeping its
        // former choice, and GenerateOptionStartValue later reads it as "0". The same happens when
        // no OptionValue callback is given.
        options.SetValue(key, applies && choices.OptionValue ? choices.OptionValue(key) : QString());
    }
    options.SetValue(QStringLiteral("GENERATIONDIRECTIVE"), choices.Directive);
    settings.GenerationDirectives = RebuildDirectiveHistory(choices.Directive, choices.PreviousDirectives);
    // A ticked archive box counts only while it is visible, so a hidden tick is stored as "0".
    options.SetValue(QStringLiteral("ARCHIVEMODEL"),
                     choices.ArchiveChecked && choices.ArchiveVisible ? QStringLiteral("1") : QStringLiteral("0"));
}

// Lists what the diagram shows, in its order, and puts the parts of each table directly behind it:
// constraints, then indexes, then triggers. Other objects bring no parts along, and null entries
// are skipped.
QList<TBRNNamedObject*> DiagramGenerateObjects(const TBRNDiagram& diagram)
{
    std::vector<TBRNNamedObject*> shown;
    diagram.GetObjects(shown);
    QList<TBRNNamedObject*> objects;
    for (TBRNNamedObject* object : shown) {
        if (!object)
            continue;
        objects.append(object);
        if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
            TBRNConstraintsList& constraints = entity->GetAllConstraints();
            for (int i = 0; i < constraints.Count(); ++i)
                objects.append(constraints.GetConstraint(i));
            objects.append(entity->Indexes.Items());
            objects.append(entity->Triggers.Items());
        }
    }
    return objects;
}
