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

// Replaces every occurrence of the placeholder (any letter case) by the value,
// computed only when the placeholder occurs.
void nametpl_Apply(QString& text, const char* placeholder, const std::function<QString()>& value)
{
    // A text whose placeholders are all filled holds no "%" any more.
    if (!text.contains(u'%'))
        return;
    const QLatin1StringView p(placeholder);
    if (text.contains(p, Qt::CaseInsensitive))
        text.replace(p, value(), Qt::CaseInsensitive);
}

// Relationships whose own name is being made on this thread.
QSet<const TBRNRelationship*>& nametpl_OwnNames()
{
    thread_local QSet<const TBRNRelationship*> set;
    return set;
}

QString nametpl_WithoutQuotes(QString name)
{
    for (const QChar c : {QLatin1Char('['), QLatin1Char(']'), QLatin1Char('"'), QLatin1Char('\''), QLatin1Char('`')})
        name.remove(c);
    return name;
}

// The eight placeholders of a table in the order tables and indexes use;
// %tablename% and %table% give the unquoted name.
void nametpl_TableFamily(QString& text, const TBRNEntity* table)
{
    nametpl_Apply(text, "%quotedqualifiedtablename%", [&] { return table->GetQuotedQualifiedName(); });
    nametpl_Apply(text, "%nonquotedqualifiedtablename%", [&] { return table->GetUnquotedQualifiedName(); });
    nametpl_Apply(text, "%quotedsimpletablename%", [&] { return table->GetQuotedName(); });
    nametpl_Apply(text, "%nonquotedsimpletablename%", [&] { return table->GetUnquotedName(); });
    nametpl_Apply(text, "%tablename%", [&] { return table->GetUnquotedName(); });
    nametpl_Apply(text, "%table%", [&] { return table->GetUnquotedName(); });
    nametpl_Apply(text, "%tableabbreviation%", [&] { return table->Abbreviation; });
    nametpl_Apply(text, "%tableabb%", [&] { return table->Abbreviation; });
}

// One end of a relationship: "parent" or "child".
void nametpl_RelationshipEnd(QString& text, const char* end, const TBRNEntity* table, const QString& firstColumn)
{
    const QString e = QString::fromLatin1(end);
    auto apply = [&](const QString& suffix, const std::function<QString()>& value) {
        nametpl_Apply(text, (QLatin1Char('%') + e + suffix + QLatin1Char('%')).toLatin1().constData(), value);
    };
    apply(QStringLiteral("quotedqualifiedtablename"), [&] { return table->GetQuotedQualifiedName(); });
    apply(QStringLiteral("nonquotedqualifiedtablename"), [&] { return table->GetUnquotedQualifiedName(); });
    apply(QStringLiteral("quotedsimpletablename"), [&] { return table->GetQuotedName(); });
    apply(QStringLiteral("nonquotedsimpletablename"), [&] { return table->GetUnquotedName(); });
    apply(QStringLiteral("tablename"), [&] { return table->GetUnquotedName(); });
    apply(QString(), [&] { return table->GetUnquotedName(); });
    // Only one of the two abbreviation forms is replaced: the long one when
    // the text holds it, else the short one.
    const QString longForm = QLatin1Char('%') + e + QStringLiteral("tableabbreviation%");
    if (text.contains(longForm, Qt::CaseInsensitive))
        text.replace(longForm, table->Abbreviation, Qt::CaseInsensitive);
    else
        apply(QStringLiteral("abb"), [&] { return table->Abbreviation; });
    apply(QStringLiteral("column"), [&] { return firstColumn; });
}

QString nametpl_RelationshipCounter(const TBRNRelationship* relationship)
{
    const TBRNDataDictionary* dd = relationship->GetDataDictionary();
    if (!dd || !dd->Contains(relationship))
        return QStringLiteral("0");
    int counter = 0;
    for (const TBRNNamedObject* object : *dd) {
        const auto* other = dynamic_cast<const TBRNRelationship*>(object);
        if (!other || other->ChildObjectID != relationship->ChildObjectID)
            continue;
        ++counter;
        if (other == relationship)
            break;
    }
    return QString::number(counter);
}

QString nametpl_Expand(const TBRNNamedObject* object, const QString& nameTemplate)
{
    QString text = nameTemplate;
    if (!text.contains(QLatin1Char('%')))
        return text;

    if (const auto* table = dynamic_cast<const TBRNEntity*>(object)) {
        nametpl_TableFamily(text, table);
    } else if (const auto* domain = dynamic_cast<const TBRNDomain*>(object)) {
        nametpl_Apply(text, "%quotedqualifieddomainname%", [&] { return domain->GetQuotedQualifiedName(); });
        nametpl_Apply(text, "%nonquotedqualifieddomainname%", [&] { return domain->GetUnquotedQualifiedName(); });
        nametpl_Apply(text, "%quotedsimpledomainname%", [&] { return domain->GetQuotedName(); });
        nametpl_Apply(text, "%nonquotedsimpledomainname%", [&] { return domain->GetUnquotedName(); });
        nametpl_Apply(text, "%domainname%", [&] { return domain->GetUnquotedName(); });
    } else if (const auto* relationship = dynamic_cast<const TBRNRelationship*>(object)) {
        text = ExpandRelationshipPlaceholders(relationship, text);
    } else if (const auto* trigger = dynamic_cast<const TBRNTrigger*>(object)) {
        if (const auto* table = dynamic_cast<const TBRNEntity*>(trigger->GetEntity()))
            nametpl_TableFamily(text, table);
        for (const char* p : {"%quotedqualifiedtriggername%", "%nonquotedqualifiedtriggername%",
                              "%quotedsimpletriggername%", "%nonquotedsimpletriggername%", "%triggername%",
                              "%trigger%"})
            nametpl_Apply(text, p, [&] { return trigger->GetUnquotedName(); });
    } else if (const auto* view = dynamic_cast<const TBRNView*>(object)) {
        nametpl_Apply(text, "%quotedqualifiedviewname%", [&] { return view->GetQuotedQualifiedName(); });
        nametpl_Apply(text, "%nonquotedqualifiedviewname%", [&] { return view->GetUnquotedQualifiedName(); });
        nametpl_Apply(text, "%quotedsimpleviewname%", [&] { return view->GetQuotedName(); });
        nametpl_Apply(text, "%nonquotedsimpleviewname%", [&] { return view->GetUnquotedName(); });
        nametpl_Apply(text, "%viewname%", [&] { return view->GetName(); });
        nametpl_Apply(text, "%view%", [&] { return view->GetName(); });
    } else if (const auto* attribute = dynamic_cast<const TBRNAttribute*>(object)) {
        text = ExpandColumnPlaceholders(attribute, text);
    } else if (const auto* index = dynamic_cast<const TBRNIndex*>(object)) {
        const TBRNEntity* table = index->GetEntity();
        if (table) {
            nametpl_TableFamily(text, table);
            nametpl_Apply(text, "%counter%", [&] { return QString::number(table->Indexes.IndexOf(index) + 1); });
        }
        nametpl_Apply(text, "%column%",
                      [&] { return index->ColumnCount() > 0 ? index->GetColumn(0)->GetName() : QString(); });
    } else if (const auto* sequence = dynamic_cast<const TBRNSequence*>(object)) {
        nametpl_Apply(text, "%quotedqualifiedseqname%", [&] { return sequence->GetQuotedQualifiedName(); });
        nametpl_Apply(text, "%nonquotedqualifiedseqname%", [&] { return sequence->GetUnquotedQualifiedName(); });
        nametpl_Apply(text, "%quotedsimpleseqname%", [&] { return sequence->GetQuotedName(); });
        nametpl_Apply(text, "%nonquotedsimpleseqname%", [&] { return sequence->GetUnquotedName(); });
        nametpl_Apply(text, "%seqname%", [&] { return sequence->GetName(); });
    } else if (const auto* constraint = dynamic_cast<const TBRNConstraint*>(object)) {
        const TBRNPersistent* owner = constraint->Owner;
        if (const auto* ownerRelationship = dynamic_cast<const TBRNRelationship*>(owner)) {
            text = ExpandRelationshipPlaceholders(ownerRelationship, text);
        } else if (dynamic_cast<const TBRNAttribute*>(owner)) {
            const TBRNAttributeIDs& ids = constraint->GetAttributeIDs();
            const auto* column = ids.size() == 1 ? dynamic_cast<const TBRNAttribute*>(ids.GetAttribute(0)) : nullptr;
            if (constraint->Level == clColumn && column)
                text = ExpandColumnPlaceholders(column, text);
        } else if (const auto* table = dynamic_cast<const TBRNEntity*>(owner)) {
            nametpl_Apply(text, "%counter%",
                          [&] { return QString::number(table->TableConstraints.IndexOf(constraint) + 1); });
            nametpl_Apply(text, "%quotedqualifiedtablename%", [&] { return table->GetQuotedQualifiedName(); });
            nametpl_Apply(text, "%nonquotedqualifiedtablename%", [&] { return table->GetUnquotedQualifiedName(); });
            nametpl_Apply(text, "%quotedsimpletablename%", [&] { return table->GetQuotedName(); });
            nametpl_Apply(text, "%nonquotedsimpletablename%", [&] { return table->GetUnquotedName(); });
            nametpl_Apply(text, "%tablename%", [&] { return table->GetUnquotedName(); });
            nametpl_Apply(text, "%tableabb%", [&] { return table->Abbreviation; });
            nametpl_Apply(text, "%tableabbreviation%", [&] { return table->Abbreviation; });
            nametpl_Apply(text, "%table%", [&] { return table->GetUnquotedName(); });
            const TBRNAttributeIDs& ids = constraint->GetAttributeIDs();
            if (constraint->ConstraintType == ctUnique && ids.size() == 1) {
                auto column = [&] {
                    const TBRNNamedObject* a = ids.GetAttribute(0);
                    const auto* db = dynamic_cast<const TBRNDatabaseObject*>(a);
                    return db ? db->GetUnquotedName() : QString();
                };
                nametpl_Apply(text, "%column%", column);
                nametpl_Apply(text, "%columnname%", column);
            }
        }
    }
    return text;
}

}  // namespace

QString ExpandNameTemplate(const TBRNNamedObject* object, const QString& nameTemplate)
{
    if (!object)
        return nameTemplate;
    return nametpl_Expand(object, nameTemplate);
}

QString ExpandRelationshipPlaceholders(const TBRNRelationship* relationship, const QString& text)
{
    QString result = text;
    if (!relationship || !result.contains(QLatin1Char('%')))
        return result;

    const bool ownName = nametpl_OwnNames().contains(relationship);
    auto relName = [&](const std::function<QString()>& form) {
        return [&, form] { return ownName ? nametpl_WithoutQuotes(relationship->Name) : form(); };
    };
    nametpl_Apply(result, "%quotedqualifiedrelname%", relName([&] { return relationship->GetQuotedQualifiedName(); }));
    nametpl_Apply(result, "%nonquotedqualifiedrelname%",
                  relName([&] { return relationship->GetUnquotedQualifiedName(); }));
    nametpl_Apply(result, "%quotedsimplerelname%", relName([&] { return relationship->GetQuotedName(); }));
    nametpl_Apply(result, "%nonquotedsimplerelname%", relName([&] { return relationship->GetUnquotedName(); }));
    nametpl_Apply(result, "%relname%", relName([&] { return relationship->GetUnquotedName(); }));
    nametpl_Apply(result, "%relationshipname%", relName([&] { return relationship->GetUnquotedName(); }));

    if (const TBRNEntity* parent = relationship->ParentEntity()) {
        QList<TBRNAttribute*> columns;
        if (result.contains(QStringLiteral("%parentcolumn%"), Qt::CaseInsensitive))
            relationship->GetParentAttributes(columns);
        nametpl_RelationshipEnd(result, "parent", parent, columns.isEmpty() ? QString() : columns.first()->GetName());
    }
    if (const TBRNEntity* child = relationship->ChildEntity()) {
        QList<TBRNAttribute*> columns;
        if (result.contains(QStringLiteral("%childcolumn%"), Qt::CaseInsensitive))
            relationship->GetChildAttributes(columns);
        nametpl_RelationshipEnd(result, "child", child, columns.isEmpty() ? QString() : columns.first()->GetName());
    }
    nametpl_Apply(result, "%counter%", [&] { return nametpl_RelationshipCounter(relationship); });
    return result;
}

QString ExpandColumnPlaceholders(const TBRNAttribute* attribute, const QString& text)
{
    QString result = text;
    if (!attribute || !result.contains(QLatin1Char('%')))
        return result;
    nametpl_Apply(result, "%columnname%", [&] { return attribute->GetName(); });
    nametpl_Apply(result, "%column%", [&] { return attribute->GetName(); });
    if (const TBRNEntity* table = attribute->GetEntity()) {
        nametpl_Apply(result, "%quotedqualifiedtablename%", [&] { return table->GetQuotedQualifiedName(); });
        nametpl_Apply(result, "%nonquotedqualifiedtablename%", [&] { return table->GetUnquotedQualifiedName(); });
        nametpl_Apply(result, "%quotedsimpletablename%", [&] { return table->GetQuotedName(); });
        nametpl_Apply(result, "%nonquotedsimpletablename%", [&] { return table->GetUnquotedName(); });
        nametpl_Apply(result, "%tablename%", [&] { return table->GetName(); });
        nametpl_Apply(result, "%table%", [&] { return table->GetName(); });
        nametpl_Apply(result, "%tableabbreviation%", [&] { return table->Abbreviation; });
        nametpl_Apply(result, "%tableabb%", [&] { return table->Abbreviation; });
        nametpl_Apply(result, "%counter%", [&] { return QString::number(table->Attributes.IndexOf(attribute) + 1); });
    }
    return result;
}

QString ExpandRelationshipOwnName(const TBRNRelationship* relationship, const QString& nameTemplate)
{
    QSet<const TBRNRelationship*>& own = nametpl_OwnNames();
    if (own.contains(relationship))
        return ExpandNameTemplate(relationship, nameTemplate);
    own.insert(relationship);
    struct Leave {
        QSet<const TBRNRelationship*>& set;
        const TBRNRelationship* r;
        ~Leave() { set.remove(r); }
    } leave{own, relationship};
    return ExpandNameTemplate(relationship, nameTemplate);
}

void FillDefaultNameTemplates(TBRNSettingsList& templates)
{
    static const char* const defaults[][2] = {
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
    for (const auto& entry : defaults) {
        const QString key = QString::fromLatin1(entry[0]);
        if (templates.IndexOf(key) < 0)
            templates.SetValue(key, QString::fromLatin1(entry[1]));
    }
}

void ApplyDefaultNameTemplates(TBRNNamedObject* object, const TBRNSettingsList& templates)
{
    auto get = [&](const char* key) { return templates.GetValue(QString::fromLatin1(key)); };
    if (auto* table = dynamic_cast<TBRNEntity*>(object)) {
        table->PrimaryKey->SetNameTemplate(get("PKCONNAMETEMPLATE"));
    } else if (auto* column = dynamic_cast<TBRNAttribute*>(object)) {
        // An empty template leaves a constraint not made as it is.
        using TOf = TBRNConstraint* (TBRNAttribute::*)() const;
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
            if (!text.trimmed().isEmpty() || (column->*c.ifMade)())
                (column->*c.make)()->SetNameTemplate(text);
        }
    } else if (auto* index = dynamic_cast<TBRNIndex*>(object)) {
        index->SetNameTemplate(get("INDEXNAMETEMPLATE"));
    } else if (auto* relationship = dynamic_cast<TBRNRelationship*>(object)) {
        relationship->SetNameTemplate(get("RELNAMETEMPLATE"));
        relationship->ForeignKeyConstraint->SetNameTemplate(get("FKCONNAMETEMPLATE"));
    }
}

void RegisterNameTemplateExpander()
{
    SetNameTemplateExpander(&ExpandNameTemplate);
}
