// The SQLite import model, its loader and the SQL-file import of the
// connection, on real working copies in a temporary folder.
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DBConnection.h"
#include "dbms/DbmsStartup.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString imtest_Script()
{
    return testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
}

using TImTestValues = std::initializer_list<std::pair<const char*, const char*>>;

// Writes one row with just the named columns. Columns left out get no value from here, and the
// loader tests build on that difference.
void imtest_Add(TBRNImportModel& model, const QString& table, TImTestValues values)
{
    TBRNSettingsList row;
    for (const auto& [name, value] : values)
        row.InternalSetValue(QString::fromLatin1(name), QString::fromUtf8(value));
    model.AddRow(table, row);
}

// The pattern matches the template as well as the numbered working copies, and sorting by name
// makes the list comparable.
QStringList imtest_DbFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("importmodel*.db")}, QDir::Files, QDir::Name);
}

// Gives null for an unknown name as well as for an object of another type, so callers check the
// result before use.
TBRNEntity* imtest_Entity(TBRNDataDictionary& dd, const char* name)
{
    return dynamic_cast<TBRNEntity*>(dd.FindEntity(QString::fromLatin1(name)));
}

// The static cast relies on GetRelationships delivering nothing but relationships.
QList<TBRNRelationship*> imtest_Relationships(const TBRNDataDictionary& dd)
{
    QList<TBRNNamedObject*> list;
    dd.GetRelationships(list);
    QList<TBRNRelationship*> result;
    for (TBRNNamedObject* o : list)
        result.append(static_cast<TBRNRelationship*>(o));
    return result;
}

} // namespace

// Works on the import model directly, without a connection: rows go in through AddRow and come out
// through Select or LoadIntoDictionary.
class ImportModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
    }
    // The model is returned unopened. Models made in one test share the folder, and so the
    // template in it.
    std::unique_ptr<TBRNSQLiteImportModel> Make()
    {
        return std::make_unique<TBRNSQLiteImportModel>(dir.path(), imtest_Script());
    }
    testsupport::TempDir dir;
};

// One template is built per folder, and each opened model works on a numbered copy of it. The test
// covers two models open at once, the cleanup when they go, and a number already taken.
TEST_F(ImportModelTest, TemplateAndWorkingCopies)
{
    {
        // Both models live in this inner block. Leaving it destroys them, and that deletes their
        // working copies.
        auto first = Make();
        first->Open();
        EXPECT_TRUE(QFileInfo::exists(first->TemplateFileName()));
        // Kept to compare after the second model has opened: an equal time means that the template
        // was reused.
        const QDateTime built = QFileInfo(first->TemplateFileName()).lastModified();
        // A second run while the first is open takes the next number; the
        // template is not built again.
        auto second = Make();
        second->Open();
        EXPECT_EQ(QFileInfo(first->WorkingFileName()).fileName(), QStringLiteral("importmodel1.db"));
        EXPECT_EQ(QFileInfo(second->WorkingFileName()).fileName(), QStringLiteral("importmodel2.db"));
        EXPECT_EQ(QFileInfo(second->TemplateFileName()).lastModified(), built);
        // Counted in the working copy, so the schema must have come across from the template.
        EXPECT_EQ(first->TableNames().size(), 17);
    }
    // Both copies are gone; only the template stays.
    EXPECT_EQ(imtest_DbFiles(dir.path()), QStringList{QStringLiteral("importmodel-v1-3.db")});

    // A copy left over from an earlier run moves the number up.
    testsupport::writeBytes(dir.file(QStringLiteral("importmodel1.db")), "left over");
    // The leftover file holds no database; its name alone makes the number 1 unavailable.
    auto third = Make();
    third->Open();
    EXPECT_EQ(QFileInfo(third->WorkingFileName()).fileName(), QStringLiteral("importmodel2.db"));
}

// One script is never written, the other exists but holds only a comment and so creates no table.
// Both must be refused.
TEST_F(ImportModelTest, MissingOrEmptySchemaScriptIsAClearError)
{
    testsupport::writeBytes(dir.file(QStringLiteral("empty.sql")), "-- nothing here\n");
    for (const QString& script : {dir.file(QStringLiteral("none.sql")), dir.file(QStringLiteral("empty.sql"))}) {
        // Constructed outside the try block: a bad script must not be noticed before Open.
        TBRNSQLiteImportModel model(dir.path(), script);
        try {
            model.Open();
            FAIL() << "opened without a schema";
        } catch (const EBRNException& e) {
            // The message has to name the full path of the script that could not be used.
            EXPECT_TRUE(e.Message().contains(script)) << e.Message().toStdString();
        }
    }
    // Nothing half-built is left in place of a template.
    EXPECT_TRUE(imtest_DbFiles(dir.path()).isEmpty()) << imtest_DbFiles(dir.path()).join(u' ').toStdString();
}

TEST_F(ImportModelTest, RowsRestrictionsAndUnknownColumns)
{
    auto model = Make();
    model->Open();
    imtest_Add(*model, QStringLiteral("columns"), {{"table_name", "t"}, {"column_name", "b"}});
    imtest_Add(*model, QStringLiteral("columns"), {{"table_name", "t"}, {"column_name", "a"}});
    // Position 10 is written before position 9 on purpose, so that neither the order of writing
    // nor a comparison as text gives the expected result.
    imtest_Add(*model, QStringLiteral("columns"), {{"table_name", "t"}, {"column_name", "z"},
                                                          {"column_position", "10"}});
    imtest_Add(*model, QStringLiteral("columns"), {{"table_name", "t"}, {"column_name", "y"},
                                                          {"column_position", "9"}});
    // While a restriction is set, rows for tables not in the list are dropped without an error.
    // The name "TABLES" still gets through, so case does not matter.
    model->TableRestriction = QStringLiteral("tables,columns");
    imtest_Add(*model, QStringLiteral("indexes"), {{"index_name", "dropped"}});
    imtest_Add(*model, QStringLiteral("TABLES"), {{"table_name", "kept"}});
    // A blank after the comma counts as part of the name: the entry is " columns", which does not
    // match "columns", and the row is dropped.
    model->TableRestriction = QStringLiteral("tables, columns");
    imtest_Add(*model, QStringLiteral("columns"), {{"column_name", "dropped"}});
    // Without a restriction the rows below reach the database, so bad names raise instead of being
    // dropped.
    model->TableRestriction.clear();

    QStringList order;
    for (const auto& row : model->Select(QStringLiteral("select * from columns order by column_position, rowid")))
        order << row.value(QStringLiteral("column_name"));
    // SQLite sorts null first, so b and a lead, in the order they were written by rowid. Then come
    // y with 9 and z with 10; compared as text, "10" would stand before "9".
    EXPECT_EQ(order.join(u','), QStringLiteral("b,a,y,z"));
    EXPECT_TRUE(model->Select(QStringLiteral("select * from indexes")).isEmpty());
    EXPECT_EQ(model->Select(QStringLiteral("select * from tables")).size(), 1);

    try {
        // A misspelt column must not be lost silently. The error names both the table and the
        // column.
        imtest_Add(*model, QStringLiteral("tables"), {{"table_name", "t"}, {"no_such_column", "x"}});
        FAIL() << "an unknown column was accepted";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("tables")) && e.Message().contains(QStringLiteral("no_such_column")))
            << e.Message().toStdString();
    }
    EXPECT_THROW(imtest_Add(*model, QStringLiteral("no_table"), {{"a", "b"}}), EBRNException);

    EXPECT_EQ(model->NewUniqueName(), QStringLiteral("generateduniquename1"));
    EXPECT_EQ(model->NewUniqueName(), QStringLiteral("generateduniquename2"));
    // The counter belongs to the model object: a new one starts at 1 again, and it needs no opened
    // database for that.
    EXPECT_EQ(Make()->NewUniqueName(), QStringLiteral("generateduniquename1"));
}

// The exception leaves the block, the model is destroyed on the way out, and its working copy has
// to go with it.
TEST_F(ImportModelTest, WorkingCopyIsDeletedAfterAFailure)
{
    // Declared outside the try block, since the model can no longer be asked for its path
    // afterwards.
    QString working;
    try {
        auto model = Make();
        model->Open();
        working = model->WorkingFileName();
        imtest_Add(*model, QStringLiteral("tables"), {{"bad", "x"}});
    } catch (const EBRNException&) {
    }
    // With an empty path the last check would hold without proving anything.
    ASSERT_FALSE(working.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(working));
}

// The loader's merging rules, row by row.
TEST_F(ImportModelTest, LoaderMergesRowsByName)
{
    // Rows are first gathered in the model's tables, in an awkward order and with gaps. A single
    // LoadIntoDictionary then turns them into objects, and the checks look at the dictionary.
    auto model = Make();
    model->Open();
    auto add = [&](const char* table, TImTestValues values) {
        imtest_Add(*model, QString::fromLatin1(table), values);
    };
    add("tables", {{"table_name", "parent"}});
    add("tables", {{"table_name", "child"}});
    add("tables", {{"table_name", "other"}});
    // A second row for the same table adds its comment to the first. Four rows thus give three
    // entities.
    add("tables", {{"table_name", "parent"}, {"table_comment", "People"}});
    add("columns", {{"table_name", "parent"}, {"column_name", "id"}, {"data_type", "INTEGER"}, {"is_nullable", "N"},
                    {"column_position", "1"}});
    // The type comes as one text with its length here, while pcode below gives type and length in
    // separate columns. Nullability is written as "N" above and "yes" here, and both are
    // understood.
    add("columns", {{"table_name", "parent"}, {"column_name", "code"}, {"sql_data_type", "VARCHAR(12)"},
                    {"is_nullable", "yes"}, {"column_position", "2"}});
    // A comment row keeps type and nullability.
    add("columns", {{"table_name", "parent"}, {"column_name", "id"}, {"column_comment", "key"}});
    add("columns", {{"table_name", "parent"}, {"column_name", "code"}, {"column_comment", "short"}});
    // No table row exists for "nowhere", so this column is skipped and must not create an entity.
    add("columns", {{"table_name", "nowhere"}, {"column_name", "x"}, {"data_type", "INTEGER"}});
    for (const char* table : {"child", "other"}) {
        add("columns", {{"table_name", table}, {"column_name", "pid"}, {"data_type", "INTEGER"}});
        add("columns", {{"table_name", table}, {"column_name", "pcode"}, {"data_type", "VARCHAR"},
                        {"data_type_length", "12"}});
    }
    add("primary_key_constraints", {{"table_name", "parent"}, {"constraint_name", "pk_parent"},
                                    {"column_name", "id"}, {"column_position", "1"}});
    // Column "nosuch" does not exist in parent. The primary key must come out with id alone.
    add("primary_key_constraints", {{"table_name", "parent"}, {"column_name", "nosuch"}, {"column_position", "2"}});
    // Two columns in reverse order of writing; the same name on a second table.
    add("foreign_key_constraints", {{"table_name", "child"}, {"constraint_name", "fk_p"}, {"key_table_name", "parent"},
                                    {"key_column_name", "code"}, {"fk_column_name", "pcode"}, {"column_position", "2"},
                                    {"delete_rule", "c"}});
    // Written second but with position 1, so id and pid must become the first pair. The delete
    // rule stands only in the other row and still applies to the whole relationship.
    add("foreign_key_constraints", {{"table_name", "child"}, {"constraint_name", "fk_p"}, {"key_table_name", "parent"},
                                    {"key_column_name", "id"}, {"fk_column_name", "pid"}, {"column_position", "1"}});
    // The same constraint name on another table must give a relationship of its own. The parent
    // column is left out here.
    add("foreign_key_constraints", {{"table_name", "other"}, {"constraint_name", "fk_p"}, {"key_table_name", "parent"},
                                    {"fk_column_name", "pid"}, {"delete_rule", "NO ACTION"}, {"update_rule", "r"}});
    // The parent table is missing, so this row gives no relationship.
    add("foreign_key_constraints", {{"table_name", "other"}, {"constraint_name", "fk_gone"},
                                    {"key_table_name", "missing"}, {"key_column_name", "id"}, {"fk_column_name", "pid"}});
    // The increment is empty and the start value is not given; the loader is expected to fill in 1
    // and 0.
    add("sequences", {{"sequence_name", "seq1"}, {"sequence_increment", ""}});
    // The name has the form that NewUniqueName produces. It serves as a placeholder, and the
    // loaded index must end up with an empty name.
    add("indexes", {{"table_name", "child"}, {"index_name", "generateduniquename7"}, {"index_column_column_name", "pid"},
                    {"index_column_position", "1"}});
    // The column name repeats an expression that matches no column. The index column must then
    // carry the expression and no attribute.
    add("indexes", {{"table_name", "child"}, {"index_name", "ix_expr"}, {"index_column_column_name", "lower(pcode)"},
                    {"index_column_expression", "lower(pcode)"}, {"index_column_position", "1"}});
    add("check_constraints", {{"domain_name", "nodomain"}, {"check_constraint", "VALUE > 0"}});
    add("default_constraints", {{"domain_name", "nodomain"}, {"default_value", "0"}});

    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    int warnings = 0;
    // Counts each message whatever its level, which is why the check at the end asks for at least
    // four.
    model->OnLog = [&](TBRNLogger*, quint8, const TBRNLogObject*, const QString&) { ++warnings; };
    model->LoadIntoDictionary(&dd, QStringLiteral("postgresql"), QStringLiteral(";"));

    TBRNEntity* parent = imtest_Entity(dd, "parent");
    ASSERT_TRUE(parent);
    QList<TBRNNamedObject*> entities;
    dd.GetEntities(entities);
    EXPECT_EQ(entities.size(), 3);
    EXPECT_EQ(parent->Comment, QStringLiteral("People"));
    TBRNAttribute* id = parent->FindAttributeByName(QStringLiteral("id"));
    TBRNAttribute* code = parent->FindAttributeByName(QStringLiteral("code"));
    ASSERT_TRUE(id && code);
    EXPECT_TRUE(id->IsNotNull());
    EXPECT_FALSE(code->IsNotNull());
    EXPECT_EQ(id->Comment, QStringLiteral("key"));
    EXPECT_EQ(id->DataType->GetPhysicalText().toUpper(), QStringLiteral("INTEGER"));
    EXPECT_EQ(code->DataType->GetPhysicalText().toUpper(), QStringLiteral("VARCHAR(12)"));
    EXPECT_EQ(parent->PrimaryKey->GetAttributeIDs(), QStringList{id->ID});

    const QList<TBRNRelationship*> relationships = imtest_Relationships(dd);
    // Five rows went in: two merge into fk_p of child, one gives fk_p of other, and fk_gone is
    // skipped.
    ASSERT_EQ(relationships.size(), 2);
    for (TBRNRelationship* r : relationships) {
        auto* child = static_cast<TBRNEntity*>(r->GetChildEntity());
        if (child->Name == QLatin1String("child")) {
            ASSERT_EQ(r->Pairs.Count(), 2);
            EXPECT_EQ(r->GetPair(0)->KeyID, id->ID);
            EXPECT_EQ(r->GetPair(1)->KeyID, code->ID);
            EXPECT_EQ(r->DeleteRule, 2);
        } else {
            // No parent column: paired with the parent's primary key.
            ASSERT_EQ(r->Pairs.Count(), 1);
            EXPECT_EQ(r->GetPair(0)->KeyID, id->ID);
            EXPECT_EQ(r->DeleteRule, 0);
            EXPECT_EQ(r->UpdateRule, 1);
        }
    }
    QList<TBRNNamedObject*> sequences;
    dd.GetSequences(sequences);
    ASSERT_EQ(sequences.size(), 1);
    EXPECT_EQ(static_cast<TBRNSequence*>(sequences.at(0))->Increment, 1);
    EXPECT_EQ(static_cast<TBRNSequence*>(sequences.at(0))->Seed, 0);

    TBRNEntity* child = imtest_Entity(dd, "child");
    ASSERT_TRUE(child);
    bool placeholderCleared = false;
    bool expression = false;
    for (int i = 0; i < child->Indexes.Count(); ++i) {
        TBRNIndex* index = child->GetIndex(i);
        if (index->NameTemplate.isEmpty() && index->ColumnCount() == 1 && index->GetColumn(0)->GetAttribute())
            placeholderCleared = true;
        if (index->NameTemplate == QLatin1String("ix_expr"))
            expression = index->ColumnCount() == 1 && !index->GetColumn(0)->GetAttribute() &&
                         index->GetColumn(0)->Expression == QLatin1String("lower(pcode)");
    }
    EXPECT_TRUE(placeholderCleared);
    EXPECT_TRUE(expression);
    // The skipped rows (a table, a parent table, two domains) are reported.
    EXPECT_GE(warnings, 4);
}
