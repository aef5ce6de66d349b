// Every SQL command template of every shipped target definition, filled for a
// bare object (no optional values) and for a fully dressed one: what comes out
// holds no optional-group brace, no placeholder and no undecoded line break.
// A placeholder left behind means the template names one that its object kind
// does not know.
#include "dbms/BRNTemplateFiller.h"
#include "support/TestSupport.h"

#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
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
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>

namespace {

// Loads the definition files one after another, fills their SQL command templates through one
// shared filler and searches each result for leftover template syntax. build() makes a bare and a
// full set of objects in the same dictionary. For each template, tlint_KindOf turns the key into
// one of these kinds, fill() hands the matching object of a set to the filler, and tlint_Stray
// returns the first leftover or an empty string. Constraint templates go round fill(), because a
// set holds several constraints and the test fills the template for each of them.
enum tlint_Kind { tlTable, tlColumn, tlConstraint, tlIndex, tlIndexColumn, tlDomain, tlView, tlProcedure, tlTrigger, tlSequence };

// The object kind a template is filled for, read from its key.
tlint_Kind tlint_KindOf(const QString& key)
{
    // The search is case sensitive and the tests below run from the top, so the first word found
    // decides. Their order is part of the mapping.
    const auto has = [&key](const char* word) { return key.contains(QLatin1String(word)); };
    // Compared as a whole and ahead of the next test, since this key also contains Index.
    if (key == QLatin1String("SQLIndexColumn"))
        return tlIndexColumn;
    if (has("Index"))
        return tlIndex;
    // The plural has to be tested before the singular Constraint below, which would match the same
    // keys and fill them for a single constraint.
    if (has("Constraints") || has("Schema") || has("TransAction"))
        return tlTable;
    // Tested before Constraint and Default, so a key that names a domain together with one of
    // these is still filled for the domain.
    if (has("Domain"))
        return tlDomain;
    // Setting and dropping a default or not null fills the column's constraint.
    if (has("Constraint") || has("Default") || has("NotNull"))
        return tlConstraint;
    // A key holding Column together with Default or NotNull never gets here, as the constraint
    // test has taken it. SQLModifyPosition contains none of the words and is therefore named in
    // full.
    if (has("Column") || key == QLatin1String("SQLModifyPosition"))
        return tlColumn;
    if (has("Domain") || has("Type") || has("Rule"))
        return tlDomain;
    if (has("View"))
        return tlView;
    if (has("Procedure"))
        return tlProcedure;
    if (has("Trigger"))
        return tlTrigger;
    if (has("Sequence"))
        return tlSequence;
    // Keys without any of the words end here; SQLCopyData is one, so it is filled for the table.
    return tlTable;
}

// One table with every kind of object a template can be filled for.
struct tlint_Objects {
    // The struct only points at the objects. build() creates them through the dictionary and the
    // table, and nothing here frees them.
    TBRNEntity* Table = nullptr;
    TBRNAttribute* Column = nullptr;
    // build() assigns six of these slots. The braces make the others null, so whoever walks the
    // array has to test each entry first.
    std::array<TBRNConstraint*, 7> Constraints{};  // by constraint type
    TBRNIndex* Index = nullptr;
    TBRNDomain* Domain = nullptr;
    TBRNView* View = nullptr;
    TBRNProcedure* Procedure = nullptr;
    TBRNTrigger* Trigger = nullptr;
    TBRNSequence* Sequence = nullptr;
};

// The registered object classes and the application folder are shared by the whole process, so the
// fixture changes them in SetUp and must put the classes back in TearDown.
class DefinitionTemplatesLint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to run before the two Register calls below, or the saved classes would already be
        // the replacements.
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            m_saved[size_t(kind)] = GetObjectKindClass(kind);
        // Set before any definition is loaded: the test names a definition by its ID alone and
        // passes no path.
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        dd.SetDBID(QStringLiteral("sql"));
    }
    void TearDown() override
    {
        SetAppFolder(QString());
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
    }

    // The cast is not checked at run time, so it relies on AddNew returning an object of the class
    // it is asked for.
    template <class T>
    T* add(const QString& name)
    {
        auto* object = static_cast<T*>(dd.AddNew(ClassOf<T>()));
        object->SetName(name);
        object->Selected = true;
        return object;
    }

    // full: schema, comments, defaults, checks, options, rules and codes set.
    tlint_Objects build(bool full)
    {
        // Both sets live in one dictionary; the prefix keeps their names apart, as in b_child and
        // f_child.
        const QString p = full ? QStringLiteral("f_") : QStringLiteral("b_");
        tlint_Objects o;
        // The parent is not part of the returned set. It is there as the other end of the
        // relationship that supplies the foreign key constraint.
        TBRNEntity* parent = add<TBRNEntity>(p + QStringLiteral("parent"));
        TBRNAttribute* pid = parent->AddAttribute(true);
        pid->SetName(QStringLiteral("id"));
        pid->DataType->SetDataType(QStringLiteral("INTEGER"));
        pid->SetPrimaryKey(true);
        pid->SetNotNull(true);

        o.Table = add<TBRNEntity>(p + QStringLiteral("child"));
        TBRNAttribute* id = o.Table->AddAttribute(true);
        id->SetName(QStringLiteral("id"));
        id->DataType->SetDataType(QStringLiteral("INTEGER"));
        id->SetPrimaryKey(true);
        id->SetNotNull(true);
        o.Column = o.Table->AddAttribute(true);
        o.Column->SetName(QStringLiteral("amount"));
        o.Column->DataType->SetDataType(QStringLiteral("DECIMAL"));
        o.Column->DataType->ApplyDefinitionDefaults();

        auto* rel = add<TBRNRelationship>(p + QStringLiteral("fk"));
        rel->SetConnectionEnds(parent->ID, o.Table->ID);
        rel->RelType = 1;
        rel->ForeignKeyConstraint->Selected = true;
        // Takes no arguments, so the two tables must already be known from SetConnectionEnds.
        rel->MigrateParentKey();

        TBRNConstraint* unique = o.Table->AddTableConstraint(ctUnique, clTable);
        unique->AttributeIDs.AddAttribute(o.Column);
        TBRNConstraint* check = o.Table->AddTableConstraint(ctCheck, clTable);
        check->Value = QStringLiteral("amount >= 0");
        o.Constraints[ctCheck] = check;
        o.Constraints[ctUnique] = unique;
        o.Constraints[ctPrimaryKey] = o.Table->PrimaryKey.get();
        o.Constraints[ctForeignKey] = rel->ForeignKeyConstraint.get();
        // These two pointers are taken before the full branch sets not null and the default, so
        // they rely on those calls changing the existing constraint objects rather than replacing
        // them.
        o.Constraints[ctNotNull] = o.Column->NotNullCon();
        o.Constraints[ctDefault] = o.Column->DefaultCon();

        o.Index = o.Table->AddIndex();
        o.Index->SetNameTemplate(p + QStringLiteral("ix"));
        // fill() asks for column 0 when it fills an index column template, so the index needs at
        // least one column.
        o.Index->AddColumn(o.Column);

        o.Domain = add<TBRNDomain>(p + QStringLiteral("money"));
        o.Domain->DataType->SetDataType(QStringLiteral("DECIMAL"));
        o.View = add<TBRNView>(p + QStringLiteral("v"));
        o.View->Code = QStringLiteral("SELECT id FROM t");
        // Its code contains %procname% itself. Where a template brings the code into the
        // statement, that placeholder has to be replaced as well, or tlint_Stray reports it.
        o.Procedure = add<TBRNProcedure>(p + QStringLiteral("proc"));
        // A drop statement takes the parameter list from between the code's parentheses.
        o.Procedure->Code = full ? QStringLiteral("CREATE PROCEDURE %procname%(a INTEGER) AS BEGIN END")
                                 : QStringLiteral("CREATE PROCEDURE %procname%() AS BEGIN END");
        o.Trigger = o.Table->AddTrigger(true);
        o.Trigger->SetName(p + QStringLiteral("trg"));
        o.Trigger->Code = QStringLiteral("BEGIN END");
        o.Sequence = add<TBRNSequence>(p + QStringLiteral("seq"));

        if (full) {
            // The element type is spelled out because the pointers are of different classes, from
            // which a plain braced list could not deduce one.
            for (TBRNDatabaseObject* object : std::initializer_list<TBRNDatabaseObject*>{
                     parent, o.Table, o.Column, o.View, o.Procedure, o.Sequence, o.Domain, o.Trigger}) {
                object->Comment = QStringLiteral("It's a comment");
            }
            for (TBRNDatabaseObject* object :
                 std::initializer_list<TBRNDatabaseObject*>{parent, o.Table, o.View, o.Procedure, o.Sequence, o.Domain})
                object->SchemaName = QStringLiteral("app");
            o.Column->SetNotNull(true);
            o.Column->SetDefaultValue(QStringLiteral("0"));
            o.Column->SetCheckExpression(QStringLiteral("amount < 1000"));
            unique->SetNameTemplate(QStringLiteral("uq_amount"));
            check->SetNameTemplate(QStringLiteral("ck_amount"));
            o.Table->PrimaryKey->SetNameTemplate(QStringLiteral("pk_child"));
            rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("fk_child"));
            rel->DeleteRule = 2;
            rel->UpdateRule = 1;
            o.Index->IndexType = QStringLiteral("UNIQUE");
            o.Index->SortOption = QStringLiteral("DESC");
            // Values set here can end up in the filled text, so none may hold a brace or a word
            // between percent signs; tlint_Stray would take it for a leftover.
            o.Index->IndexOptions = QStringLiteral("/* options */");
            o.Domain->SetDefault(QStringLiteral("0"));
            o.Domain->SetCheck(QStringLiteral("VALUE >= 0"));
            o.Sequence->Seed = 10;
            o.Sequence->Increment = 2;
            o.Sequence->Min = QStringLiteral("1");
            o.Sequence->Max = QStringLiteral("1000000");
            o.Sequence->Cache = QStringLiteral("20");
            o.Sequence->Cycle = QStringLiteral("CYCLE");
            o.Sequence->Order = QStringLiteral("ORDER");
            o.Sequence->IntegerType = QStringLiteral("BIGINT");
        }
        return o;
    }

    QString fill(tlint_Kind kind, const tlint_Objects& o, const QString& templ)
    {
        switch (kind) {
        case tlTable: return filler.FillTableTemplate(o.Table, templ);
        case tlColumn: return filler.FillColumnTemplate(o.Column, templ);
        case tlIndex: return filler.FillIndexTemplate(o.Index, templ);
        case tlIndexColumn: return filler.FillIndexColumnTemplate(o.Index, o.Index->GetColumn(0), templ);
        case tlDomain: return filler.FillDomainTemplate(o.Domain, templ);
        case tlView: return filler.FillViewTemplate(o.View, templ);
        case tlProcedure: return filler.FillProcedureTemplate(o.Procedure, templ);
        case tlTrigger: return filler.FillTriggerTemplate(o.Trigger, templ);
        case tlSequence: return filler.FillSequenceTemplate(o.Sequence, templ);
        // Leads to the empty string below, which tlint_Stray would accept. Constraint templates
        // must therefore be filled by the caller, not sent here.
        case tlConstraint: break;
        }
        return QString();
    }

    // Declared before the filler, which is given a pointer to it, and so destroyed after it.
    TBRNDataDictionary dd;
    TBRNTemplateFiller filler;
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
};

// What a filled statement must not hold.
QString tlint_Stray(const QString& text)
{
    // Only letters, digits and underscores may stand between the percent signs: %procname% is
    // found, while the single sign in LIKE 'a%' is not.
    static const QRegularExpression placeholder(QStringLiteral("%[A-Za-z_0-9]+%"));
    const QRegularExpressionMatch m = placeholder.match(text);
    if (m.hasMatch())
        return m.captured();
    // Reached only when no placeholder is left, so for {%x%} the answer is %x% and not the brace.
    for (const char* mark : {"{", "}", "#13#10", "<#", "#>"}) {
        if (text.contains(QLatin1String(mark)))
            return QLatin1String(mark);
    }
    return QString();
}

TEST_F(DefinitionTemplatesLint, EveryTemplateOfEveryShippedDefinitionFillsCleanly)
{
    // Both sets are built once and serve every definition; from file to file only the filler's
    // settings change.
    const tlint_Objects bare = build(false);
    const tlint_Objects full = build(true);
    const QStringList files = QDir(testsupport::sourceDir() + QStringLiteral("/definitions"))
                                  .entryList({QStringLiteral("*.def")}, QDir::Files, QDir::Name);
    // Without this check a wrong folder would give an empty list and the loop would have nothing
    // to test.
    ASSERT_GE(files.size(), 6);
    int filled = 0;
    for (const QString& file : files) {
        TBRNDatabaseSettings settings;
        // Cuts off the four characters of .def, leaving the ID.
        settings.ID = file.chopped(4);
        settings.LoadDefinition();
        // The settings live for one pass of the loop, so the filler needs the new address before
        // the first fill of each file and must not be used after the loop.
        filler.DatabaseSettings = &settings;
        // Renames and copies name the database's objects: here the model's own.
        filler.OldDictionary = &dd;
        for (const TDefinitionKey& key : TBRNDatabaseSettings::DefinitionKeys()) {
            if (QLatin1String(key.Section).compare(QLatin1String("sqlcommands"), Qt::CaseInsensitive) != 0)
                continue;
            // std::get throws if the key's member is not a QString, so every key of this section
            // has to be a text setting.
            const QString templ = settings.*std::get<QString TBRNDatabaseSettings::*>(key.Member);
            if (templ.isEmpty() || templ.startsWith(QLatin1Char('*')))
                continue;
            const QString name = QLatin1String(key.Key);
            const tlint_Kind kind = tlint_KindOf(name);
            // Walks pointers, not copies, so that comparing with &full below can label the failure
            // message.
            for (const tlint_Objects* o : {&bare, &full}) {
                QList<QString> texts;
                if (kind == tlConstraint) {
                    for (TBRNConstraint* constraint : o->Constraints) {
                        if (constraint)
                            texts << filler.FillConstraintTemplate(constraint, templ);
                    }
                } else if (name == QLatin1String("SQLCopyData")) {
                    // The copy run puts in the column lists itself.
                    texts << fill(kind, *o, templ)
                                 .replace(QLatin1String("%intofields%"), QLatin1String("id"), Qt::CaseInsensitive)
                                 .replace(QLatin1String("%selectfields%"), QLatin1String("id"), Qt::CaseInsensitive);
                } else {
                    texts << fill(kind, *o, templ);
                }
                for (const QString& text : texts) {
                    // Counts filled texts, not templates: a table template adds two, one for each
                    // set, and a constraint template adds one for each constraint present in each
                    // set.
                    ++filled;
                    // EXPECT lets the run go on, so one run reports the leftovers of all
                    // definitions.
                    EXPECT_EQ(tlint_Stray(text), QString())
                        << settings.ID.toStdString() << " " << key.Key << (o == &full ? " (full)" : " (bare)")
                        << "\n  template: " << templ.toStdString() << "\n  filled:   " << text.toStdString();
                }
            }
        }
    }
    // Guards against a pass in which nearly everything was skipped, for example if no key matched
    // the section name any more.
    EXPECT_GT(filled, 300);
}

} // namespace
