// A model whose names and texts are made to break scripts: quotes of every
// kind, backslashes, brackets, dots, comment marks, semicolons, line breaks,
// placeholders, path pieces, non-Latin-1 letters and emoji, for tables,
// columns, keys, constraints, indexes, a view, comments and defaults. A name
// the target cannot hold (its model check says so) is left out.
#pragma once

#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/SLDatatypes.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hostile {

// Names of tables (each also names a column of another table, shifted by one).
inline QStringList hostile_Names()
{
    return {
        QStringLiteral("it's"),
        QStringLiteral("dq\"name"),
        QStringLiteral("\"leading"),
        QStringLiteral("trailing\""),
        QStringLiteral("back`tick"),
        QStringLiteral("[br]ack]"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("dot.ted.name"),
        QStringLiteral("../x"),
        QStringLiteral("/* ZQX"),
        QStringLiteral("ZQX */"),
        QStringLiteral("--dash"),
        QStringLiteral("semi;colon"),
        QStringLiteral("%tablename%"),
        QStringLiteral("%1%"),
        QStringLiteral("100%%"),
        QStringLiteral("{brace}"),
        QStringLiteral("Gr\u00fc\u00dfe"),
        QStringLiteral("\u03a9mega\u65e5\u672c"),
        QStringLiteral("party\U0001F389"),
        QStringLiteral("t */ ZQX x(i); /* u"),
        // Reserved words among others: every name is delimited.
        QStringLiteral("order by (select)"),
    };
}

// Texts for comments and defaults. A name that is a reserved word as a whole
// is left out: the model check refuses it before generation.
inline QStringList hostile_Texts()
{
    return {
        QStringLiteral("it's"),
        QStringLiteral("*/ ZQX x; /*"),
        QStringLiteral("-- line\r\nZQX line"),
        QStringLiteral("%terminator% %tablename% %1% %%"),
        QStringLiteral("{} <# #> #13#10"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("a''b;c"),
        QStringLiteral("\u03a9 \u65e5\u672c \U0001F389"),
    };
}

// The key column that once ended a constraint's column list.
inline QString hostile_KeyColumn()
{
    return QStringLiteral("id\") ); ZQX x(i bool, (\"i");
}

// The word that every injection above would put into the code of a script:
// outside names, literals and comments it must never stand.
inline QString hostile_Marker()
{
    return QStringLiteral("ZQX");
}

struct hostile_Model {
    QList<TBRNEntity*> Tables;
    TBRNView* View = nullptr;
    // The default of each table's text column as the database gives it back
    // (the text itself).
    QStringList Defaults;
    QStringList Comments;
    QStringList LeftOut; // names the target cannot hold
    // Filled by hostile_AddObjects where the target has such objects.
    TBRNSequence* Sequence = nullptr;
    TBRNAttribute* Numbered = nullptr; // a column numbered by the sequence's default
    TBRNDomain* Domain = nullptr;
    TBRNProcedure* Procedure = nullptr;
    TBRNTrigger* Trigger = nullptr;
};

// Whether the target can hold the name: what the model check of a table of
// that name reports.
inline bool hostile_Holds(TBRNDataDictionary& dd, const QString& name)
{
    auto* probe = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    probe->SetName(name);
    bool ok = true;
    const QString quoted = u'"' + name + u'"';
    probe->Check(0, [&](TBRNPersistent*, int level, TBRNNamedObject*, const QString& text) {
        if (level == mlError && text.contains(quoted))
            ok = false;
    });
    dd.Delete(probe);
    return ok;
}

// Builds the tables into a dictionary whose target is set. Table i has the
// key column named by name i+1 (the first table by the hostile key column),
// a text column with a hostile default and comment, a unique constraint
// and an index; the last table also a check naming its hostile key column.
inline hostile_Model hostile_Build(TBRNDataDictionary& dd, const QString& intType, const QString& textType,
                                   const QString& textLength)
{
    hostile_Model m;
    const QStringList names = hostile_Names();
    const QStringList texts = hostile_Texts();
    QStringList usable;
    for (const QString& name : names) {
        if (hostile_Holds(dd, name))
            usable.append(name);
        else
            m.LeftOut.append(name);
    }
    const QString keyColumn = hostile_Holds(dd, hostile_KeyColumn()) ? hostile_KeyColumn() : QStringLiteral("id");
    for (int i = 0; i < usable.size(); ++i) {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(usable.at(i));
        table->Selected = true;
        const QString text = texts.at(i % texts.size());
        table->Comment = text;
        m.Comments.append(text);

        TBRNAttribute* key = table->AddAttribute(true);
        key->SetName(i == 0 ? keyColumn : usable.at((i + 1) % usable.size()));
        key->DataType->SetDataType(intType);
        key->DataType->ApplyDefinitionDefaults();
        key->SetPrimaryKey(true);
        key->SetNotNull(true);
        // Short names for keys, constraints and indexes: every target holds them.
        const QString n = QString::number(i);
        table->PrimaryKey->SetNameTemplate(QStringLiteral("pk'") + n + u'"');

        TBRNAttribute* note = table->AddAttribute(true);
        note->SetName(QStringLiteral("n;") + n + QStringLiteral("*/"));
        note->DataType->SetDataType(textType);
        note->DataType->ApplyDefinitionDefaults();
        if (!textLength.isEmpty())
            note->DataType->SetLength(textLength);
        // Defaults on one line: a default is an expression of the script.
        QString value = text;
        value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        note->SetDefaultValue(value);
        m.Defaults.append(value);
        note->Comment = texts.at((i + 3) % texts.size());

        TBRNConstraint* unique = table->AddTableConstraint(ctUnique, clTable);
        unique->AttributeIDs.AddAttribute(note);
        unique->SetNameTemplate(QStringLiteral("uq */") + n);
        unique->Selected = true;

        TBRNIndex* index = table->AddIndex();
        index->SetNameTemplate(QStringLiteral("ix;--") + n);
        index->AddColumn(key)->SortOption = QStringLiteral("DESC");
        m.Tables.append(table);
    }
    if (!m.Tables.isEmpty()) {
        TBRNEntity* last = m.Tables.last();
        TBRNConstraint* check = last->AddTableConstraint(ctCheck, clTable);
        const TBRNDatabaseSettings& s = *dd.DatabaseSettings;
        check->Value = s.QuoteDDLIdentifier(last->GetAttribute(0)->GetName()) + QStringLiteral(" >= 0");
        check->SetNameTemplate(QStringLiteral("ck%1%"));
        check->Selected = true;

        if (s.enableviews) {
            m.View = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
            m.View->SetName(QStringLiteral("v */%viewname%'"));
            // A literal holding a quote and a clause word: the code read back
            // keeps it as it is.
            m.View->Code = QStringLiteral("SELECT ") + s.QuoteDDLIdentifier(last->GetAttribute(0)->GetName())
                           + QStringLiteral(" FROM ") + last->GetQuotedQualifiedName() + QStringLiteral(" WHERE ")
                           + s.QuoteDDLIdentifier(last->GetAttribute(1)->GetName())
                           + QStringLiteral(" <> 'it''s AND x'");
            m.View->Comment = texts.at(1);
            m.View->Selected = true;
        }
    }
    return m;
}

// Names of a sequence, a domain, a procedure and a trigger.
inline QStringList hostile_ObjectNames()
{
    return {
        QStringLiteral("seq'\"*/ %seqname%;--"),
        QStringLiteral("dom\"it's */ {x}"),
        QStringLiteral("proc'\"/* %procname% \u65e5"),
        QStringLiteral("trg\"'*/ %triggername%%1%"),
    };
}

// Whether the target holds the object as it is: its model check reports no
// error naming it.
inline bool hostile_HoldsObject(TBRNNamedObject* object)
{
    bool ok = true;
    const QString quoted = u'"' + object->GetName() + u'"';
    object->Check(0, [&](TBRNPersistent*, int level, TBRNNamedObject*, const QString& text) {
        if (level == mlError && text.contains(quoted))
            ok = false;
    });
    return ok;
}

// Adds to a built model what the target has of a sequence (numbering a new
// column of the first table through the target's autonumber default), a
// domain, a procedure and a trigger on the first table, each with a hostile
// name and comment. The code of the procedure and trigger is the least each
// target runs; it names its object delimited.
inline void hostile_AddObjects(TBRNDataDictionary& dd, hostile_Model& m, const QString& intType)
{
    const TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    const QStringList names = hostile_ObjectNames();
    const QStringList texts = hostile_Texts();
    const QString id = s.ID;
    TBRNEntity* first = m.Tables.value(0);
    auto keep = [&](auto* object) -> decltype(object) {
        if (hostile_HoldsObject(object))
            return object;
        m.LeftOut.append(object->GetName());
        if (auto* trigger = dynamic_cast<TBRNTrigger*>(static_cast<TBRNNamedObject*>(object)))
            first->Triggers.Delete(trigger);
        else
            dd.Delete(object);
        return nullptr;
    };
    if (s.enablesequences) {
        auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
        sequence->SetName(names.at(0));
        sequence->Seed = 1;
        sequence->Increment = 1;
        sequence->Comment = texts.at(1);
        sequence->Selected = true;
        m.Sequence = keep(sequence);
        if (m.Sequence && first && !s.autonumberdefaulttemplate.isEmpty()) {
            TBRNAttribute* numbered = first->AddAttribute(true);
            numbered->SetName(QStringLiteral("no'\"") );
            numbered->DataType->SetDataType(intType);
            numbered->DataType->ApplyDefinitionDefaults();
            // The default the model writes for a column numbered by the sequence.
            numbered->SetDefaultValue(TBRNAttribute::AutoNumberDefaultText(s.autonumberdefaulttemplate, m.Sequence, &s));
            m.Numbered = numbered;
        }
    }
    if (s.enabledomains) {
        auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
        domain->SetName(names.at(1));
        domain->DataType->SetDataType(intType);
        domain->DataType->ApplyDefinitionDefaults();
        domain->SetCheck(QStringLiteral("VALUE >= 0"));
        domain->Comment = texts.at(2);
        domain->Selected = true;
        m.Domain = keep(domain);
    }
    const bool postgres = id.startsWith(QLatin1String("postgresql"));
    const bool mysql = id.startsWith(QLatin1String("mysql")) || id.startsWith(QLatin1String("mariadb"));
    // The code names its object through the placeholders the script fills:
    // a name holding a placeholder is not read again.
    if (s.enableprocedures) {
        auto* procedure = static_cast<TBRNProcedure*>(dd.AddNew(ClassOf<TBRNProcedure>()));
        procedure->SetName(names.at(2));
        const QString head = QStringLiteral("CREATE PROCEDURE %procname%");
        procedure->Code = postgres ? head + QStringLiteral("() LANGUAGE sql AS 'SELECT 1'")
                          : mysql  ? head + QStringLiteral("() SELECT 1")
                                   : head + QStringLiteral(" AS BEGIN END");
        procedure->Comment = texts.at(3);
        procedure->Selected = true;
        m.Procedure = keep(procedure);
    }
    if (s.enabletriggers && first) {
        TBRNTrigger* trigger = first->AddTrigger(false);
        trigger->SetName(names.at(3));
        const QString head = QStringLiteral("CREATE TRIGGER %quotedsimpletriggername%");
        // PostgreSQL's own trigger function needs no function of the model.
        trigger->Code =
            postgres ? head + QStringLiteral(" BEFORE UPDATE ON %tablename% FOR EACH ROW EXECUTE FUNCTION "
                                             "suppress_redundant_updates_trigger()")
            : mysql  ? head + QStringLiteral(" BEFORE INSERT ON %tablename% FOR EACH ROW SET @hostile = 1")
            : id.startsWith(QLatin1String("sqlite"))
                ? head + QStringLiteral(" BEFORE INSERT ON %tablename% BEGIN SELECT 1; END")
                : head + QStringLiteral(" FOR %tablename% BEFORE INSERT AS BEGIN END");
        trigger->Comment = texts.at(4);
        trigger->Selected = true;
        m.Trigger = keep(trigger);
    }
}

// The domain name that once ended a column's type and ran a statement of
// its own.
inline QString hostile_InjectingDomainName()
{
    return QStringLiteral("dm); CREATE TABLE pwned_domain(i int); --");
}

// Names that hold placeholder text, taken as they are (never filled).
inline QString hostile_PlaceholderIndexName()
{
    return QStringLiteral("ix%tablename%");
}

// What hostile_AddShapes added, for the read-back checks.
struct hostile_Shapes {
    TBRNEntity* SchemaTable = nullptr;   // a table in a schema whose name holds quotes
    TBRNDomain* QuotedDomain = nullptr;  // a domain with a quote, a named check, used by a column
    TBRNDomain* Injecting = nullptr;     // hostile_InjectingDomainName, used by a column
    TBRNDomain* UserType = nullptr;      // an enumeration type with hostile labels, used by a column
    TBRNIndex* PlaceholderIndex = nullptr;
    TBRNConstraint* PlaceholderCheck = nullptr; // a check constraint named with placeholder text
    TBRNEntity* LineBreakTable = nullptr; // its comment and its text column's comment hold line breaks
    QStringList Limits;                   // shapes the target cannot hold, with the reason
};

// Adds the shapes found to change on their way through a script and back:
// a domain named with a quote (with a named check) as a column's type, the
// injecting domain name, an enumeration type, an index and a check named
// with placeholder text, a table in a schema named with quotes, comments
// holding line breaks. What the target has no object for is listed as a
// target limit.
inline hostile_Shapes hostile_AddShapes(TBRNDataDictionary& dd, hostile_Model& m, const QString& intType)
{
    hostile_Shapes x;
    const TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    TBRNEntity* first = m.Tables.value(0);
    if (!first)
        return x;
    auto column = [&](TBRNEntity* table, const QString& name) {
        TBRNAttribute* a = table->AddAttribute(true);
        a->SetName(name);
        a->DataType->SetDataType(intType);
        a->DataType->ApplyDefinitionDefaults();
        return a;
    };
    // A domain the target cannot hold (its model check says so) is a limit.
    auto domainOf = [&](const QString& name) -> TBRNDomain* {
        auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
        domain->SetName(name);
        domain->DataType->SetDataType(intType);
        domain->DataType->ApplyDefinitionDefaults();
        domain->Selected = true;
        if (hostile_HoldsObject(domain))
            return domain;
        x.Limits << QStringLiteral("domain name \"") + name + QStringLiteral("\": the target cannot hold it");
        dd.Delete(domain);
        return nullptr;
    };
    // The line breaks of comments.
    x.LineBreakTable = first;
    first->Comment = QStringLiteral("first line\r\nsecond 'line' -- x\r\n%tablename% \U0001F389");
    m.Comments[0] = first->Comment;
    first->GetAttribute(1)->Comment = QStringLiteral("a\r\nb\nc");
    if (s.enabledomains) {
        x.QuotedDomain = domainOf(QStringLiteral("dq'\"main"));
        x.QuotedDomain->SetCheck(QStringLiteral("VALUE > -100"));
        x.QuotedDomain->CheckConstraint->SetNameTemplate(EscapeNameTemplate(QStringLiteral("ck'\"%tablename%")));
        // The create statement of a domain where the target names its check.
        if (!s.SQLCreateDomain.contains(QLatin1String("%checkconstraintname%")))
            x.Limits << QStringLiteral("domain check names: the target's domains take no check name");
        column(first, QStringLiteral("by'dom"))->SetDomainID(x.QuotedDomain->ID);
        x.Injecting = domainOf(hostile_InjectingDomainName());
        if (x.Injecting)
            column(first, QStringLiteral("inj"))->SetDomainID(x.Injecting->ID);
        const TSLDatatypes* types = x.QuotedDomain->GetDataTypes();
        if (types && types->IndexOfListName(QStringLiteral("ENUM")) >= 0) {
            auto* type = domainOf(QStringLiteral("mood'\"%1%"));
            if (type) {
                type->DataType->SetDataType(QStringLiteral("ENUM"));
                type->DataType->SetItems(QStringLiteral("'it''s ok','a\"b','%x%'"));
            }
            if (!type) {
            } else if (type->IsCreateAsType()) {
                x.UserType = type;
                column(first, QStringLiteral("mood"))->SetDomainID(type->ID);
            } else {
                dd.Delete(type);
                x.Limits << QStringLiteral("user types: the target creates no type");
            }
        } else {
            x.Limits << QStringLiteral("user types: the target has no enumeration type");
        }
    } else {
        x.Limits << QStringLiteral("domains and user types: the target has none");
    }
    x.PlaceholderIndex = first->AddIndex();
    x.PlaceholderIndex->SetNameTemplate(EscapeNameTemplate(hostile_PlaceholderIndexName()));
    x.PlaceholderIndex->AddColumn(first->GetAttribute(1));
    x.PlaceholderCheck = first->AddTableConstraint(ctCheck, clTable);
    x.PlaceholderCheck->Value = s.QuoteDDLIdentifier(first->GetAttribute(1)->GetName()) + QStringLiteral(" <> 'x'");
    x.PlaceholderCheck->SetNameTemplate(EscapeNameTemplate(QStringLiteral("ck%tablename%%%")));
    x.PlaceholderCheck->Selected = true;
    if (s.enableschemas) {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(QStringLiteral("in'schema"));
        table->SchemaName = QStringLiteral("sch'\"ema;--");
        table->Selected = true;
        table->Comment = QStringLiteral("in a schema");
        TBRNAttribute* key = column(table, QStringLiteral("id"));
        key->SetPrimaryKey(true);
        key->SetNotNull(true);
        table->PrimaryKey->SetNameTemplate(QStringLiteral("pk_in_schema"));
        x.SchemaTable = table;
    } else {
        x.Limits << QStringLiteral("schemas: the target has none");
    }
    return x;
}

} // namespace hostile
