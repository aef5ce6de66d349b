/*
 * Searches the text properties of model objects and replaces text in chosen hits. BuildSearchScope
 * offers keys made of a kind name, "_" and a property name; SearchObjects takes such keys, reads
 * each property and runs a TTextSearcher over it, producing hits with the found text in bold tags.
 * ReplaceInResults then goes back to the model through the object and property name stored in each
 * hit, not through the tagged text. Hits hold plain object pointers, so the objects must stay
 * alive between search and replace. SortSearchHits and SplitBoldPieces prepare hits for display.
 */
#include "editors/core/SearchReplaceCore.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zNamedObject.h"

#include <algorithm>

namespace {

// A scope row under a switch: added only when the switch is on.
struct searchcore_Row {
    // Caption is what the user reads, while Property becomes the second half of the search key.
    // Switch points to a member of the settings, so one table of rows serves any settings object;
    // null means the row does not depend on a setting.
    const char* Caption;
    const char* Property;
    bool TBRNDatabaseSettings::*Switch;
};

} // namespace

// Leaves out kinds and properties that the database settings switch off. Without settings
// everything is offered.
QList<TSearchScopeKind> BuildSearchScope(const TBRNDatabaseSettings* s)
{
    using S = TBRNDatabaseSettings;
    // The order of the tests matters: the member is read only once both the switch and the
    // settings are known not to be null.
    auto on = [s](bool S::*sw) { return !sw || !s || s->*sw; };
    QList<TSearchScopeKind> kinds;
    auto add = [&](const char* caption, const QString& keyKind, bool S::*kindSwitch,
                   std::initializer_list<searchcore_Row> rows) {
        // A kind that is switched off takes all its rows with it, whatever their own switches say.
        if (!on(kindSwitch))
            return;
        TSearchScopeKind kind;
        kind.Caption = QLatin1String(caption);
        for (const searchcore_Row& row : rows)
            if (on(row.Switch))
                kind.Properties.append(
                    {QLatin1String(row.Caption), keyKind + QLatin1Char('_') + QLatin1String(row.Property)});
        kinds.append(kind);
    };
    // The key prefix has to come from the same function SearchObjects uses for its prefix. A
    // different spelling would match no object, and the search would silently find nothing. The
    // caption passed beside it is free to differ.
    const auto kindName = [](int kind) { return ObjectKindDisplayName(kind); };
    add("Entity", kindName(okEntity), nullptr,
        {{"Name", "ObjectName", nullptr},
         {"Begin script", "BeginTableScript", nullptr},
         {"End script", "EndTableScript", nullptr},
         {"Options", "TableOptions", &S::enabletableoptions},
         {"Description", "Comment", &S::enabletablecomments},
         {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    add("Attribute", kindName(okAttribute), nullptr,
        {{"Name", "ObjectName", nullptr},
         {"Collate", "Collate", &S::enablecolumncollate},
         {"Options", "AttributeOptions", &S::enableattributeoptions},
         {"Description", "Comment", &S::enablecolumncomments},
         {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    add("Constraint", kindName(okConstraint), nullptr,
        {{"PK constraint name/template", "PKNameTemplate", &S::enablepkconstraintnames},
         {"PK constraint options", "PKConstraintOptions", &S::enablepkconstraintoptions},
         {"Not null constraint name/template", "NotNullConstraintNameTemplate", &S::enablenotnullconstraintnames},
         {"Check constraint name/template", "CheckConstraintNameTemplate", &S::enablecheckcolumnconstraintnames},
         {"Check constraint value", "CheckConstraintValue", nullptr},
         {"Check constraint options", "CheckConstraintOptions", &S::enablecheckcolumnconstraintoptions},
         {"Default constraint name/template", "DefaultConstraintNameTemplate", &S::enabledefaultconstraintnames},
         {"Default value", "DefaultConstraintValue", nullptr},
         {"Default constraint options", "DefaultConstraintOptions", &S::enabledefaultconstraintoptions},
         {"Unique constraint name/template", "UniqueConstraintNameTemplate", &S::enableuniqueconstraintnames},
         {"Unique constraint value", "UniqueConstraintValue", nullptr},
         {"Unique constraint options", "UniqueConstraintOptions", &S::enableuniqueconstraintoptions},
         {"Foreign key constraint name/template", "FKConstraintNameTemplate", &S::enablefkconstraintnames},
         {"Foreign key constraint value", "FKConstraintValue", nullptr},
         {"Foreign key constraint options", "FKConstraintOptions", &S::enablefkconstraintoptions},
         {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    add("Trigger", kindName(okTrigger), &S::enabletriggers,
        {{"Name", "ObjectName", nullptr}, {"Code", "Code", nullptr}, {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    add("View", kindName(okView), &S::enableviews,
        {{"Name", "ObjectName", nullptr},
         {"Code", "Code", nullptr},
         {"Description", "Comment", &S::enableviewcomments},
         {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    add("Procedure", kindName(okProcedure), &S::enableprocedures,
        {{"Name", "ObjectName", nullptr},
         {"Code", "Code", nullptr},
         {"Description", "Comment", &S::enableprocedurecomments},
         {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    add("Relationship", kindName(okRelationship), &S::enablerelationships,
        {{"Name/template", "NameTemplate", nullptr}, {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}});
    add("Index", kindName(okIndex), &S::enableindexes,
        {{"Name/template", "NameTemplate", nullptr},
         {"Option", "IndexOptions", &S::enableindexoptions},
         {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    // Domains have no collate or description switch of their own here and follow the column
    // settings.
    add("Domain", kindName(okDomain), &S::enabledomains,
        {{"Name", "ObjectName", nullptr},
         {"Collate", "Collate", &S::enablecolumncollate},
         {"Check constraint value", "CheckConstraint", nullptr},
         {"Default value", "DefaultValue", nullptr},
         {"Description", "Comment", &S::enablecolumncomments},
         {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    add("Sequence", kindName(okSequence), &S::enablesequences,
        {{"Name", "ObjectName", nullptr}, {"Description", "Comment", nullptr}, {"Note", "Note", nullptr},
         {"To do", "Todo", nullptr}});
    // The prefix is a literal here, so the keys read "Rule_ObjectName", "Rule_Code" and so on.
    add("Rule", QStringLiteral("Rule"), &S::enablerules,
        {{"Name", "ObjectName", nullptr}, {"Code", "Code", nullptr}, {"Description", "Comment", nullptr},
         {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}});
    add("Subcategory", kindName(okSubCategory), nullptr,
        {{"Name", "ObjectName", nullptr}, {"Note", "Note", nullptr}, {"To do", "Todo", nullptr}});
    add("Text area", kindName(okTextArea), nullptr, {{"Name", "ObjectName", nullptr}, {"Text", "Text", nullptr}});
    add("Groupbox", kindName(okGroupbox), nullptr, {{"Name", "ObjectName", nullptr}});
    return kinds;
}

// Compiles the pattern once so that Run can be used on many texts. An invalid pattern raises, so
// no searcher with a broken expression ever exists. The whole words option has no effect on a
// regular expression.
TTextSearcher::TTextSearcher(const QString& search, const QString& replace, bool caseSensitive, bool wholeWords,
                             bool regEx)
    : m_search(search), m_replace(replace), m_cs(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
      m_wholeWords(wholeWords), m_regEx(regEx)
{
    if (!m_regEx || m_search.isEmpty())
        return;
    // With this option "^" and "$" match at each line of a long script or note, not just at its
    // two ends.
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_re = QRegularExpression(m_search, options);
    if (!m_re.isValid())
        throw ERegExError(QStringLiteral("Invalid regular expression \"%1\" at offset %2: %3")
                              .arg(m_search)
                              .arg(m_re.patternErrorOffset())
                              .arg(m_re.errorString()));
    m_re.optimize();
}

// Does two jobs with one scan: with replace on, matches give way to the replacement; with it off,
// they are put in bold tags for display. On false, newText holds the text unchanged.
bool TTextSearcher::Run(const QString& text, bool replace, QString& newText) const
{
    newText = text;
    // The empty search must stop here: indexOf would find it at every position without moving
    // forward, and the loop below would never end.
    if (m_search.isEmpty() || text.isEmpty())
        return false;
    if (!m_regEx) {
        const QString insert =
            replace ? m_replace : QString(QStringLiteral("<BOLD>") + m_search + QStringLiteral("</BOLD>"));
        QString result;
        qsizetype from = 0;
        bool found = false;
        for (;;) {
            // The scan always runs over the original text, never over the result, so inserted text
            // is not searched again. Replacing "a" by "aa" in "a-a" gives "aa-aa" and ends.
            const qsizetype i = text.indexOf(m_search, from, m_cs);
            if (i < 0)
                break;
            const qsizetype end = i + m_search.size();
            // The positions tested are those just outside the match. They are -1 for a match at
            // the start and the text's size for one at the end, so IsWordEdge has to accept both.
            if (m_wholeWords && !(IsWordEdge(text, i - 1) && IsWordEdge(text, end))) {
                // A match inside a longer word is copied through as it is, together with the text
                // before it, and does not count as found.
                result += text.mid(from, end - from);
            } else {
                result += text.mid(from, i - from) + insert;
                found = true;
            }
            from = end;
        }
        if (!found)
            return false;
        result += text.mid(from);
        newText = result;
        // A replacement that leaves the text as it was is no hit; an emptied
        // text is one.
        return newText != text;
    }
    // The iterator steps past empty matches by itself, so a pattern such as "x*" cannot loop
    // forever.
    QRegularExpressionMatchIterator it = m_re.globalMatch(text);
    if (!it.hasNext())
        return false;
    QString result;
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the gap between the previous match and this one. For "a1b22" with pattern "\d+"
        // and replacement "#", the first match adds "a" and "#" and sets last to 2, the second
        // adds "b" and "#" and sets last to 5, giving "a#b#".
        result += text.mid(last, m.capturedStart() - last);
        // The replacement goes in as written: group references stay literal.
        result += replace ? m_replace : QString(QStringLiteral("<BOLD>") + m.captured() + QStringLiteral("</BOLD>"));
        last = m.capturedEnd();
    }
    result += text.mid(last);
    newText = result;
    // True for any match, even if the replacement equals what was there; ReplaceInResults compares
    // the texts itself for that case.
    return true;
}

// Finds a label that tells the user where an object is, going from the most exact to the fallback:
// table and name for something a table owns, then the qualified name, then substitutes for objects
// without a name.
QString SearchFoundInText(const TBRNNamedObject* object)
{
    if (!object)
        return QString();
    if (auto* entity = dynamic_cast<const TBRNEntity*>(object->Owner))
        return entity->GetUnquotedQualifiedName() + QLatin1Char('.') + object->GetName();
    auto* dbObject = dynamic_cast<const TBRNDatabaseObject*>(object);
    const QString qualified = dbObject ? dbObject->GetUnquotedQualifiedName() : object->GetName();
    // A constraint without a name is shown by its summary, since an empty label would say nothing.
    if (object->Kind == okConstraint && qualified.isEmpty())
        if (auto* constraint = dynamic_cast<const TBRNConstraint*>(object))
            return constraint->GetSummaryText();
    // A nameless object two levels below a table is shown by the table and its direct owner, for
    // example "Orders.Total" for something belonging to column Total.
    if (qualified.isEmpty() && object->Owner)
        if (auto* owner = dynamic_cast<const TBRNNamedObject*>(object->Owner))
            if (auto* entity = dynamic_cast<const TBRNEntity*>(owner->Owner))
                return entity->GetUnquotedQualifiedName() + QLatin1Char('.') + owner->GetName();
    return qualified;
}

namespace {
// The property name of a key for an object, or "" when the key is of another kind.
QString searchcore_PropertyName(const QString& kindPrefix, const QString& key)
{
    // The prefix ends in "_", so a kind whose name merely begins another kind's name does not
    // match its keys. With prefix "View_", the key "view_Code" gives "Code", while "View_" alone
    // gives "" because nothing follows it.
    if (key.size() > kindPrefix.size() && key.startsWith(kindPrefix, Qt::CaseInsensitive))
        return key.mid(kindPrefix.size());
    return QString();
}
} // namespace

// Tries each key on each object, so one object gives as many hits as it has matching properties,
// and the count is of hits, not objects. Results and sink are both optional; with neither, the
// call just counts.
int SearchObjects(const TTextSearcher& searcher, const QList<TBRNNamedObject*>& objects, const QStringList& keys,
                  TSearchHits* results,
                  const std::function<void(TBRNNamedObject* object, const QString& taggedText)>& sink)
{
    int count = 0;
    QString tagged;
    for (TBRNNamedObject* object : objects) {
        if (!object)
            continue;
        const QString kindName = ObjectKindDisplayName(object->Kind);
        const QString prefix = kindName + QLatin1Char('_');
        QString foundIn;
        bool foundInMade = false;
        for (const QString& key : keys) {
            const QString property = searchcore_PropertyName(prefix, key);
            if (property.isEmpty())
                continue; // a key of another kind names no property of this object
            if (!searcher.Run(object->GetPropertyValue(property), false, tagged))
                continue;
            // The label is built at the first hit and reused for the object's other properties, so
            // objects without a hit cost no label.
            if (!foundInMade) {
                foundIn = SearchFoundInText(object);
                foundInMade = true;
            }
            if (results) {
                TBRNSearchReplaceObject hit;
                hit.Object = object;
                hit.ep_objecttype = kindName;
                hit.ep_objectname = foundIn;
                hit.ep_propname = property;
                hit.ep_displaytext = tagged;
                results->push_back(std::move(hit));
            }
            ++count;
            if (sink)
                sink(object, tagged);
        }
    }
    return count;
}

namespace {
// Raises when the name cannot be used. A rename gets this on top of the plain property check
// because a name also has to fit in among its siblings.
void searchcore_ValidateName(TBRNNamedObject* object, const QString& value)
{
    object->ValidatePropertyValue(QStringLiteral("ObjectName"), value);
    auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
    if (!dbObject)
        return;
    // The siblings are null when the owner is not a list of database objects.
    const TBRNDatabaseSettings* s = dbObject->GetDatabaseSettings();
    const auto* siblings = dynamic_cast<const TBRNDatabaseObjectsList*>(object->Owner);
    if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
        const QString name = value.trimmed();
        // A table is checked with its schema, so "Orders" in schema "sales" is tested as
        // "sales.Orders". A length limit of -1 is passed when there are no settings to give one.
        const QString qualified = entity->SchemaName.isEmpty() ? name : entity->SchemaName + QLatin1Char('.') + name;
        entity->ValidateQualifiedName(qualified, QStringLiteral("Name"), false, false, {},
                                      s ? s->maxtablenamelength : -1, siblings);
        return;
    }
    dbObject->ValidateName(value.trimmed(), QStringLiteral("Name"), false, false, {}, -1, siblings);
}
} // namespace

// Handles each selected hit in turn and writes it at once, so later hits are checked against a
// model that already has the earlier changes. One refused value does not stop the rest.
TReplaceOutcome ReplaceInResults(const TTextSearcher& searcher, TSearchHits& hits,
                                 const std::function<void(TBRNNamedObject* object)>& beforeChange)
{
    TReplaceOutcome outcome;
    QString newText;
    for (TBRNSearchReplaceObject& hit : hits) {
        if (!hit.Selected || !hit.Object)
            continue;
        ++outcome.Processed;
        // The value is read afresh, because it may have changed since the search, for instance
        // through an earlier hit on the same property. The searcher then runs again on this
        // current text.
        const QString old = hit.Object->GetPropertyValue(hit.ep_propname);
        if (!searcher.Run(old, true, newText) || newText == old)
            continue;
        try {
            if (hit.ep_propname.compare(QLatin1String("ObjectName"), Qt::CaseInsensitive) == 0)
                searchcore_ValidateName(hit.Object, newText);
            else
                hit.Object->ValidatePropertyValue(hit.ep_propname, newText);
        } catch (const std::exception& e) {
            // A failed check ends up in the outcome as the object's label and the reason.
            // Processed has already counted the hit, Changed has not.
            outcome.Refused << hit.ep_objectname + QStringLiteral(": ") + QString::fromUtf8(e.what());
            continue;
        }
        // Comes after the checks and right before the write, so the callback sees the old value
        // and is not called for refused or unchanged hits.
        if (beforeChange)
            beforeChange(hit.Object);
        hit.Object->SetPropertyValue(hit.ep_propname, newText);
        ++outcome.Changed;
    }
    return outcome;
}

// Column 0 sorts by the selection, with unselected hits first when ascending. A column number
// other than 0 to 2 sorts by the tagged text.
void SortSearchHits(TSearchHits& hits, int column, bool descending)
{
    auto key = [column](const TBRNSearchReplaceObject& h) -> QString {
        switch (column) {
        case 0: return h.Selected ? QStringLiteral("1") : QStringLiteral("0");
        case 1: return h.ep_objecttype;
        case 2: return h.ep_objectname;
        default: return h.ep_displaytext;
        }
    };
    // Equal hits keep their order, so sorting by name and then by type leaves the names sorted
    // within each type. Descending turns the comparison round instead of negating it: equal keys
    // must give false both ways, as the sort requires.
    std::stable_sort(hits.begin(), hits.end(), [&](const TBRNSearchReplaceObject& a, const TBRNSearchReplaceObject& b) {
        const int c = QString::compare(key(a), key(b), Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
}

// Turns the tagged text into pieces for drawing, each with a flag for bold. "a<BOLD>b</BOLD>c"
// gives "a" plain, "b" bold and "c" plain; empty text gives no pieces.
QList<QPair<QString, bool>> SplitBoldPieces(const QString& tagged)
{
    static const QString open = QStringLiteral("<BOLD>");
    static const QString close = QStringLiteral("</BOLD>");
    QList<QPair<QString, bool>> pieces;
    qsizetype from = 0;
    while (from < tagged.size()) {
        const qsizetype i = tagged.indexOf(open, from);
        if (i < 0)
            break;
        // Skips the empty plain piece that would otherwise arise when the text starts with a tag
        // or two tagged parts touch.
        if (i > from)
            pieces.append({tagged.mid(from, i - from), false});
        const qsizetype j = tagged.indexOf(close, i + open.size());
        // Without a closing tag the remaining text is bold to its end.
        if (j < 0) {
            pieces.append({tagged.mid(i + open.size()), true});
            return pieces;
        }
        // In the example above i is 1 and j is 8, so the bold length is 8 - 1 - 6 = 1, and the
        // scan goes on at 8 + 7 = 15, where "c" stands.
        pieces.append({tagged.mid(i + open.size(), j - i - open.size()), true});
        from = j + close.size();
    }
    if (from < tagged.size())
        pieces.append({tagged.mid(from), false});
    return pieces;
}
