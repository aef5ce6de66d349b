/*
 * Turns a name template into a name in two steps: a list of placeholders with deferred values is
 * built for the object's kind, then the text is filled from it in one pass. The public functions
 * differ in which placeholder families they put into the list. Values call the name getters of
 * model objects, which may expand templates themselves, so a per-thread set marks each
 * relationship whose own name is being made and stops it from asking for itself. Default templates
 * come from one table, go into a project's settings where keys are absent, and are handed from
 * there to new objects.
 */
#include "model/NameTemplates.h"

#include "foundation/zSettingsList.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QSet>

#include <functional>

namespace {

using nametpl_Value = std::function<QString()>;

// The placeholders of one expansion with their values, in the order the
// kinds list them; a value is computed only when its placeholder occurs.
struct nametpl_Forms {
    // Room for the largest family (a relationship with both ends) at once:
    // names are expanded for every relationship wherever names are listed.
    nametpl_Forms() { List.reserve(32); }
    // Searched from the front, so the first entry wins if a placeholder is added twice.
    QList<std::pair<QLatin1StringView, nametpl_Value>> List;
    // Only a view of the placeholder is kept, so the characters must outlive the list; string
    // literals do.
    void Add(const char* placeholder, nametpl_Value value)
    {
        List.append({QLatin1StringView(placeholder), std::move(value)});
    }
};

// The template filled in one pass from the left: a value goes into the
// result and is never read again for placeholders, so a name that holds
// placeholder text stays as it is. "%%" stands for one "%" (the form of a
// name taken as it is, EscapeNameTemplate); a placeholder no kind knows
// stays in the text.
QString nametpl_Fill(const QString& text, const nametpl_Forms& forms)
{
    if (!text.contains(u'%'))
        return text;
    QString result;
    result.reserve(text.size() + 16);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        if (ch != u'%') {
            result += ch;
            ++i;
            continue;
        }
        // The doubled sign is tested before any placeholder: "%%table%%" gives "%", then "table",
        // then "%", so the result is the plain text "%table%".
        if (i + 1 < n && text.at(i + 1) == u'%') {
            result += u'%';
            i += 2;
            continue;
        }
        // Without a closing sign indexOf gives -1, the test below fails and the lone "%" is copied
        // as text.
        const qsizetype end = text.indexOf(u'%', i + 1);
        bool filled = false;
        if (end > i) {
            // The candidate includes both percent signs, as the listed placeholders do.
            const QStringView candidate = QStringView(text).mid(i, end - i + 1);
            for (const auto& [placeholder, value] : forms.List)
                if (candidate.compare(placeholder, Qt::CaseInsensitive) == 0) {
                    result += value();
                    i = end + 1;
                    filled = true;
                    break;
                }
        }
        // Only the opening sign is copied, because the sign that closed the unknown candidate may
        // open a real placeholder. With table T, "50%_%table%" first tries "%_%", finds nothing,
        // copies "%" and "_", and then fills "%table%", giving "50%_T".
        if (!filled) {
            result += ch;
            ++i;
        }
    }
    return result;
}

// Relationships whose own name is being made on this thread.
QSet<const TBRNRelationship*>& nametpl_OwnNames()
{
    // One set per thread: a name being made on one thread must not change what another thread gets
    // for the same relationship.
    thread_local QSet<const TBRNRelationship*> set;
    return set;
}

// Removes these characters wherever they stand, not only at the ends: [my"rel] becomes myrel.
QString nametpl_WithoutQuotes(QString name)
{
    for (const QChar c : {QLatin1Char('['), QLatin1Char(']'), QLatin1Char('"'), QLatin1Char('\''), QLatin1Char('`')})
        name.remove(c);
    return name;
}

// The eight placeholders of a table in the order tables and indexes use;
// %tablename% and %table% give the unquoted name.
void nametpl_TableFamily(nametpl_Forms& forms, const TBRNEntity* table)
{
    // The functions hold the bare table pointer, so the list must be filled while the table is
    // alive. The callers here build and fill it within a single call.
    forms.Add("%quotedqualifiedtablename%", [table] { return table->GetQuotedQualifiedName(); });
    forms.Add("%nonquotedqualifiedtablename%", [table] { return table->GetUnquotedQualifiedName(); });
    forms.Add("%quotedsimpletablename%", [table] { return table->GetQuotedName(); });
    forms.Add("%nonquotedsimpletablename%", [table] { return table->GetUnquotedName(); });
    forms.Add("%tablename%", [table] { return table->GetUnquotedName(); });
    forms.Add("%table%", [table] { return table->GetUnquotedName(); });
    forms.Add("%tableabbreviation%", [table] { return table->Abbreviation; });
    forms.Add("%tableabb%", [table] { return table->Abbreviation; });
}

// One end of a relationship: "parent" or "child". Of its two abbreviation
// forms only one is filled: the long one when the text holds it, else the
// short one.
void nametpl_RelationshipEnd(nametpl_Forms& forms, const QString& text, bool parent, const TBRNEntity* table,
                             const TBRNRelationship* relationship)
{
    if (parent) {
        forms.Add("%parentquotedqualifiedtablename%", [table] { return table->GetQuotedQualifiedName(); });
        forms.Add("%parentnonquotedqualifiedtablename%", [table] { return table->GetUnquotedQualifiedName(); });
        forms.Add("%parentquotedsimpletablename%", [table] { return table->GetQuotedName(); });
        forms.Add("%parentnonquotedsimpletablename%", [table] { return table->GetUnquotedName(); });
        forms.Add("%parenttablename%", [table] { return table->GetUnquotedName(); });
        forms.Add("%parent%", [table] { return table->GetUnquotedName(); });
        // The choice is made once for the whole text. With the abbreviation CU, "%parentabb%"
        // alone gives CU, but in "%parenttableabbreviation%_%parentabb%" the short form is not
        // listed and the result is "CU_%parentabb%".
        if (text.contains(QLatin1String("%parenttableabbreviation%"), Qt::CaseInsensitive))
            forms.Add("%parenttableabbreviation%", [table] { return table->Abbreviation; });
        else
            forms.Add("%parentabb%", [table] { return table->Abbreviation; });
        // A relationship without parent columns gives an empty value, so the placeholder
        // disappears from the name instead of staying in it.
        forms.Add("%parentcolumn%", [relationship] {
            QList<TBRNAttribute*> columns;
            relationship->GetParentAttributes(columns);
            return columns.isEmpty() ? QString() : columns.first()->GetName();
        });
    } else {
        forms.Add("%childquotedqualifiedtablename%", [table] { return table->GetQuotedQualifiedName(); });
        forms.Add("%childnonquotedqualifiedtablename%", [table] { return table->GetUnquotedQualifiedName(); });
        forms.Add("%childquotedsimpletablename%", [table] { return table->GetQuotedName(); });
        forms.Add("%childnonquotedsimpletablename%", [table] { return table->GetUnquotedName(); });
        forms.Add("%childtablename%", [table] { return table->GetUnquotedName(); });
        forms.Add("%child%", [table] { return table->GetUnquotedName(); });
        if (text.contains(QLatin1String("%childtableabbreviation%"), Qt::CaseInsensitive))
            forms.Add("%childtableabbreviation%", [table] { return table->Abbreviation; });
        else
            forms.Add("%childabb%", [table] { return table->Abbreviation; });
        forms.Add("%childcolumn%", [relationship] {
            QList<TBRNAttribute*> columns;
            relationship->GetChildAttributes(columns);
            return columns.isEmpty() ? QString() : columns.first()->GetName();
        });
    }
}

// The position, from 1, among the relationships of the same child table in dictionary order. With
// R1 to child A, R2 to child B and R3 to child A, R3 skips R2 and gets 2.
QString nametpl_RelationshipCounter(const TBRNRelationship* relationship)
{
    const TBRNDataDictionary* dd = relationship->GetDataDictionary();
    // The loop ends early only on meeting the relationship itself. For one not in the dictionary
    // it would return the number of its siblings, so that case is answered with "0" first.
    if (!dd || !dd->Contains(relationship))
        return QStringLiteral("0");
    int counter = 0;
    for (const TBRNNamedObject* object : *dd) {
        // The dictionary mixes object kinds; whatever is not a relationship is passed over.
        const auto* other = dynamic_cast<const TBRNRelationship*>(object);
        if (!other || other->ChildObjectID != relationship->ChildObjectID)
            continue;
        ++counter;
        if (other == relationship)
            break;
    }
    return QString::number(counter);
}

void nametpl_RelationshipFamily(nametpl_Forms& forms, const TBRNRelationship* relationship, const QString& text)
{
    // Read once, when the list is built, so the mark must be set before this call;
    // ExpandRelationshipOwnName does so.
    const bool ownName = nametpl_OwnNames().contains(relationship);
    // Wraps each name form. While the relationship's own name is being made, asking a getter for
    // it would expand the same template again without end, so all the forms then give the stored
    // name without quotes. A stored name [Orders] and the template "%relname%_X" give "Orders_X".
    auto relName = [relationship, ownName](nametpl_Value form) -> nametpl_Value {
        return [relationship, ownName, form] {
            return ownName ? nametpl_WithoutQuotes(relationship->Name) : form();
        };
    };
    forms.Add("%quotedqualifiedrelname%", relName([relationship] { return relationship->GetQuotedQualifiedName(); }));
    forms.Add("%nonquotedqualifiedrelname%",
              relName([relationship] { return relationship->GetUnquotedQualifiedName(); }));
    forms.Add("%quotedsimplerelname%", relName([relationship] { return relationship->GetQuotedName(); }));
    forms.Add("%nonquotedsimplerelname%", relName([relationship] { return relationship->GetUnquotedName(); }));
    forms.Add("%relname%", relName([relationship] { return relationship->GetUnquotedName(); }));
    forms.Add("%relationshipname%", relName([relationship] { return relationship->GetUnquotedName(); }));
    // An end that is not set adds nothing, so its placeholders stay in the text and no function is
    // left holding a null table.
    if (const TBRNEntity* parent = relationship->ParentEntity())
        nametpl_RelationshipEnd(forms, text, true, parent, relationship);
    if (const TBRNEntity* child = relationship->ChildEntity())
        nametpl_RelationshipEnd(forms, text, false, child, relationship);
    forms.Add("%counter%", [relationship] { return nametpl_RelationshipCounter(relationship); });
}

void nametpl_ColumnFamily(nametpl_Forms& forms, const TBRNAttribute* attribute)
{
    forms.Add("%columnname%", [attribute] { return attribute->GetName(); });
    forms.Add("%column%", [attribute] { return attribute->GetName(); });
    // A column outside a table still has its name; the table placeholders and the counter then
    // stay in the text.
    if (const TBRNEntity* table = attribute->GetEntity()) {
        nametpl_TableFamily(forms, table);
        // IndexOf counts from 0 and names count from 1, so the third column gives "3".
        forms.Add("%counter%", [table, attribute] { return QString::number(table->Attributes.IndexOf(attribute) + 1); });
    }
}

// The casts are tried in order and the first kind that matches decides the list. Adding a kind
// means adding a branch here; placeholders added in no branch stay in the text as they were
// written.
QString nametpl_Expand(const TBRNNamedObject* object, const QString& nameTemplate)
{
    const QString& text = nameTemplate;
    // Nothing can change in a text without a percent sign, so the casts and the building of the
    // list are skipped.
    if (!text.contains(QLatin1Char('%')))
        return text;

    nametpl_Forms forms;
    if (const auto* table = dynamic_cast<const TBRNEntity*>(object)) {
        nametpl_TableFamily(forms, table);
    } else if (const auto* domain = dynamic_cast<const TBRNDomain*>(object)) {
        forms.Add("%quotedqualifieddomainname%", [domain] { return domain->GetQuotedQualifiedName(); });
        forms.Add("%nonquotedqualifieddomainname%", [domain] { return domain->GetUnquotedQualifiedName(); });
        forms.Add("%quotedsimpledomainname%", [domain] { return domain->GetQuotedName(); });
        forms.Add("%nonquotedsimpledomainname%", [domain] { return domain->GetUnquotedName(); });
        forms.Add("%domainname%", [domain] { return domain->GetUnquotedName(); });
    } else if (const auto* relationship = dynamic_cast<const TBRNRelationship*>(object)) {
        nametpl_RelationshipFamily(forms, relationship, text);
    } else if (const auto* trigger = dynamic_cast<const TBRNTrigger*>(object)) {
        // When the trigger's owner is not a table, the table placeholders stay in the text, while
        // the trigger's own name is still filled below.
        if (const auto* table = dynamic_cast<const TBRNEntity*>(trigger->GetEntity()))
            nametpl_TableFamily(forms, table);
        // Six spellings share one value, the unquoted name.
        for (const char* p : {"%quotedqualifiedtriggername%", "%nonquotedqualifiedtriggername%",
                              "%quotedsimpletriggername%", "%nonquotedsimpletriggername%", "%triggername%",
                              "%trigger%"})
            forms.Add(p, [trigger] { return trigger->GetUnquotedName(); });
    } else if (const auto* view = dynamic_cast<const TBRNView*>(object)) {
        forms.Add("%quotedqualifiedviewname%", [view] { return view->GetQuotedQualifiedName(); });
        forms.Add("%nonquotedqualifiedviewname%", [view] { return view->GetUnquotedQualifiedName(); });
        forms.Add("%quotedsimpleviewname%", [view] { return view->GetQuotedName(); });
        forms.Add("%nonquotedsimpleviewname%", [view] { return view->GetUnquotedName(); });
        forms.Add("%viewname%", [view] { return view->GetName(); });
        forms.Add("%view%", [view] { return view->GetName(); });
    } else if (const auto* attribute = dynamic_cast<const TBRNAttribute*>(object)) {
        nametpl_ColumnFamily(forms, attribute);
    } else if (const auto* index = dynamic_cast<const TBRNIndex*>(object)) {
        if (const TBRNEntity* table = index->GetEntity()) {
            nametpl_TableFamily(forms, table);
            // The position is worked out at each expansion and not stored. The third index of T
            // gets "IDX_T_3" from "IDX_%table%_%counter%", and becomes "IDX_T_2" once an earlier
            // index is removed.
            forms.Add("%counter%", [table, index] { return QString::number(table->Indexes.IndexOf(index) + 1); });
        }
        // Kept outside the table test, since the columns are known without a table. The first
        // column stands for the whole index; an index without columns gives an empty value.
        forms.Add("%column%",
                  [index] { return index->ColumnCount() > 0 ? index->GetColumn(0)->GetName() : QString(); });
    } else if (const auto* sequence = dynamic_cast<const TBRNSequence*>(object)) {
        forms.Add("%quotedqualifiedseqname%", [sequence] { return sequence->GetQuotedQualifiedName(); });
        forms.Add("%nonquotedqualifiedseqname%", [sequence] { return sequence->GetUnquotedQualifiedName(); });
        forms.Add("%quotedsimpleseqname%", [sequence] { return sequence->GetQuotedName(); });
        forms.Add("%nonquotedsimpleseqname%", [sequence] { return sequence->GetUnquotedName(); });
        forms.Add("%seqname%", [sequence] { return sequence->GetName(); });
    } else if (const auto* constraint = dynamic_cast<const TBRNConstraint*>(object)) {
        // The owner, not the type of the constraint, selects the family. Without an owner all the
        // casts below fail and no placeholder is known.
        const TBRNPersistent* owner = constraint->Owner;
        if (const auto* ownerRelationship = dynamic_cast<const TBRNRelationship*>(owner)) {
            nametpl_RelationshipFamily(forms, ownerRelationship, text);
        } else if (dynamic_cast<const TBRNAttribute*>(owner)) {
            // The column comes from the constraint's own list, not from the owner. Unless the
            // constraint is at column level and lists exactly one column, no placeholder is
            // filled.
            const TBRNAttributeIDs& ids = constraint->GetAttributeIDs();
            const auto* column = ids.size() == 1 ? dynamic_cast<const TBRNAttribute*>(ids.GetAttribute(0)) : nullptr;
            if (constraint->Level == clColumn && column)
                nametpl_ColumnFamily(forms, column);
        } else if (const auto* table = dynamic_cast<const TBRNEntity*>(owner)) {
            forms.Add("%counter%",
                      [table, constraint] { return QString::number(table->TableConstraints.IndexOf(constraint) + 1); });
            nametpl_TableFamily(forms, table);
            const TBRNAttributeIDs& ids = constraint->GetAttributeIDs();
            // The name of a column makes sense only for a unique constraint over a single one.
            // With two columns "%column%" stays in the text, and the counter is what tells such
            // constraints apart.
            if (constraint->ConstraintType == ctUnique && ids.size() == 1) {
                auto column = [&ids] {
                    const TBRNNamedObject* a = ids.GetAttribute(0);
                    const auto* db = dynamic_cast<const TBRNDatabaseObject*>(a);
                    return db ? db->GetUnquotedName() : QString();
                };
                forms.Add("%column%", column);
                forms.Add("%columnname%", column);
            }
        }
    }
    // Reached for an unlisted kind too, with an empty list: its placeholders stay, but "%%" still
    // becomes "%".
    return nametpl_Fill(text, forms);
}

}  // namespace

// Without an object the template comes back untouched, so even "%%" stays doubled.
QString ExpandNameTemplate(const TBRNNamedObject* object, const QString& nameTemplate)
{
    if (!object)
        return nameTemplate;
    return nametpl_Expand(object, nameTemplate);
}

// The inverse of the fill: "A%B" becomes "A%%B", which expands to "A%B" again. Escaping a name
// twice would leave an extra sign after one expansion. The copy is needed because replace changes
// the string it is called on.
QString EscapeNameTemplate(const QString& name)
{
    return QString(name).replace(QLatin1String("%"), QLatin1String("%%"));
}

// Takes any text, not only names, and applies the same fill, so a literal "%%" in it comes out as
// "%". Without a relationship the text is returned as it is.
QString ExpandRelationshipPlaceholders(const TBRNRelationship* relationship, const QString& text)
{
    if (!relationship || !text.contains(QLatin1Char('%')))
        return text;
    nametpl_Forms forms;
    nametpl_RelationshipFamily(forms, relationship, text);
    return nametpl_Fill(text, forms);
}

// The same for a column: "%%" is reduced only when there is a column, as otherwise the fill is not
// run.
QString ExpandColumnPlaceholders(const TBRNAttribute* attribute, const QString& text)
{
    if (!attribute || !text.contains(QLatin1Char('%')))
        return text;
    nametpl_Forms forms;
    nametpl_ColumnFamily(forms, attribute);
    return nametpl_Fill(text, forms);
}

QString ExpandRelationshipOwnName(const TBRNRelationship* relationship, const QString& nameTemplate)
{
    QSet<const TBRNRelationship*>& own = nametpl_OwnNames();
    // A nested call for the same relationship leaves the mark to the outer one. If it removed the
    // mark on its way out, a later getter call within the outer expansion could start the
    // recursion again.
    if (own.contains(relationship))
        return ExpandNameTemplate(relationship, nameTemplate);
    own.insert(relationship);
    // A destructor takes the mark away, so it goes even when the expansion throws. A mark left
    // behind would make later expansions on this thread use the stored name.
    struct Leave {
        QSet<const TBRNRelationship*>& set;
        const TBRNRelationship* r;
        ~Leave() { set.remove(r); }
    } leave{own, relationship};
    // The result is complete before the destructor runs, so the mark covers the whole expansion.
    return ExpandNameTemplate(relationship, nameTemplate);
}

const std::vector<std::pair<const char*, const char*>>& DefaultNameTemplates()
{
    // With parent CUSTOMER and child ORDERS, "%parent%_%child%" gives "CUSTOMER_ORDERS", and the
    // foreign key's "%relname%" takes over the relationship's name. The order of the rows is the
    // order in which FillDefaultNameTemplates adds missing keys.
    static const std::vector<std::pair<const char*, const char*>> defaults = {
        {"PKCONNAMETEMPLATE", "PK_%table%"},
        {"FKCONNAMETEMPLATE", "%relname%"},
        {"CCONNAMETEMPLATE", "CC_%table%_%column%"},
        {"NOTNULLCONNAMETEMPLATE", "NN_%table%_%column%"},
        {"DEFAULTCONNAMETEMPLATE", "DEF_%table%_%column%"},
        {"TUCONNAMETEMPLATE", "TUC_%table%_%counter%"},
        {"TCCONNAMETEMPLATE", "TCC_%table%_%counter%"},
        {"RELNAMETEMPLATE", "%parent%_%child%"},
        {"INDEXNAMETEMPLATE", "IDX_%table%_%counter%"},
        {"PKINDEXNAMETEMPLATE", "IDX_%table%_PK"},
        {"FKINDEXNAMETEMPLATE", "IDX_%table%_%counter%_FK"},
        {"AKINDEXNAMETEMPLATE", "IDX_%table%_%counter%_AK"},
    };
    return defaults;
}

void FillDefaultNameTemplates(TBRNSettingsList& templates)
{
    for (const auto& [tag, value] : DefaultNameTemplates()) {
        const QString key = QString::fromLatin1(tag);
        // Tests for the key and not for its value, so a template the project has set to empty is
        // not replaced by the default.
        if (templates.IndexOf(key) < 0)
            templates.SetValue(key, QString::fromLatin1(value));
    }
}

void ApplyDefaultNameTemplates(TBRNNamedObject* object, const TBRNSettingsList& templates)
{
    auto get = [&](const char* key) { return templates.GetValue(QString::fromLatin1(key)); };
    if (auto* table = dynamic_cast<TBRNEntity*>(object)) {
        // The primary key is used without a test, so the table must already have one.
        table->PrimaryKey->SetNameTemplate(get("PKCONNAMETEMPLATE"));
    } else if (auto* column = dynamic_cast<TBRNAttribute*>(object)) {
        // An empty template leaves a constraint not made as it is.
        using TOf = TBRNConstraint* (TBRNAttribute::*)() const;
        // Each row pairs the getter that makes a constraint on demand with the one that only
        // reports whether it exists.
        const struct {
            TOf make;
            TOf ifMade;
            const char* key;
        } constraints[] = {
            {&TBRNAttribute::CheckCon, &TBRNAttribute::CheckConIfMade, "CCONNAMETEMPLATE"},
            {&TBRNAttribute::NotNullCon, &TBRNAttribute::NotNullConIfMade, "NOTNULLCONNAMETEMPLATE"},
            {&TBRNAttribute::DefaultCon, &TBRNAttribute::DefaultConIfMade, "DEFAULTCONNAMETEMPLATE"}};
        for (const auto& c : constraints) {
            const QString text = get(c.key);
            // A template with text makes the constraint if needed. A blank one is passed on only
            // to a constraint that exists, replacing its old template; calling the first getter
            // regardless would make constraints merely to hold nothing. Trimming serves the test
            // alone, and the text is stored with its spaces.
            if (!text.trimmed().isEmpty() || (column->*c.ifMade)())
                (column->*c.make)()->SetNameTemplate(text);
        }
    } else if (auto* index = dynamic_cast<TBRNIndex*>(object)) {
        // New indexes get the general template whatever their role; the PK, FK and AK index
        // templates are not read here.
        index->SetNameTemplate(get("INDEXNAMETEMPLATE"));
    } else if (auto* relationship = dynamic_cast<TBRNRelationship*>(object)) {
        // Two separate templates: the relationship's own name and the name of its foreign key
        // constraint, which must already exist.
        relationship->SetNameTemplate(get("RELNAMETEMPLATE"));
        relationship->ForeignKeyConstraint->SetNameTemplate(get("FKCONNAMETEMPLATE"));
    }
}

void RegisterNameTemplateExpander()
{
    // Passes the public function, whose null test also covers a call without an object. Repeating
    // the registration passes the same function again.
    SetNameTemplateExpander(&ExpandNameTemplate);
}
