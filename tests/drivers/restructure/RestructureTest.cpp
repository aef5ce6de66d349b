/*
 * Runs TRestructure against tables held in memory and checks what it writes there. The fixture
 * reads ITEMS.DB into R; a test fills R.Field, R.ValCheck or R.RefInt and calls an operation that
 * takes its settings from that member. Edits collect in the held description, with an operation
 * code beside each record, until Execute applies them to the store and the description is read
 * again. Results are therefore checked on two sides: the store's table and R's own view of it.
 * Field positions passed to R count from 1, while the record and row lists count from 0.
 */
#include "drivers/restructure/Restructure.h"

#include <gtest/gtest.h>

namespace {

// A Paradox table of level 7 with the fields ID (long integer), NAME (alpha
// 20), PRICE (number) and DUE (date), three rows, and a check on PRICE.
std::shared_ptr<TRestructureMemoryStore> MakeRSStore(int level = 7)
{
    auto store = std::make_shared<TRestructureMemoryStore>();
    TRSMemoryTable table;
    table.Description.Props.Level = level;
    // The second argument of Append is the operation code. 0 marks a record as already part of the
    // table, so a fresh store has no pending change that Execute would have to carry out.
    const auto add = [&](const char* name, TdBasePxFieldType type, quint16 length) {
        TRSFieldRecord r;
        r.Name = QString::fromLatin1(name);
        TRestructure::SetPhysicalFieldType(r, type);
        r.Units1 = length;
        table.Description.Fields.Append(r, 0);
    };
    add("ID", pxLongInteger, 0);
    add("NAME", pxAlpha, 20);
    add("PRICE", pxNumber, 0);
    add("DUE", pxDate, 0);
    for (int i = 1; i <= 3; ++i)
        table.Rows.append({i, QStringLiteral("n%1").arg(i), i * 1.5, QDate(2026, 1, i)});
    store->Tables.insert(QStringLiteral("ITEMS.DB"), table);
    // MASTER.DB has a primary index on its only field because a referential integrity rule needs a
    // master with one. ITEMS.DB has no index, so tests can add keys and rules from nothing. Key
    // fields are field numbers counted from 1.
    TRSMemoryTable master;
    TRSFieldRecord key;
    key.Name = QStringLiteral("ID");
    TRestructure::SetPhysicalFieldType(key, pxLongInteger);
    master.Description.Fields.Append(key, 0);
    TRSIndexRecord pk;
    pk.Primary = pk.Unique = pk.Maintained = true;
    pk.KeyFieldCount = 1;
    pk.KeyFields[0] = 1;
    master.Description.Indexes.Append(pk, 0);
    store->Tables.insert(QStringLiteral("MASTER.DB"), master);
    return store;
}

// Store must stay declared before R: members are initialised in declaration order and R is built
// from Store. The table is opened in lower case while its key is upper case, so the fixture
// depends on names matching regardless of case.
struct TRSFixture {
    std::shared_ptr<TRestructureMemoryStore> Store;
    TRestructure R;
    explicit TRSFixture(int level = 7) : Store(MakeRSStore(level)), R(Store)
    {
        R.SetTableName(QStringLiteral("items.db"));
    }
    // Returns a reference into the store, so a test that needs the state before Execute has to
    // copy the table.
    const TRSMemoryTable& Table() const { return Store->Tables[QStringLiteral("ITEMS.DB")]; }
    QStringList Names() const
    {
        QStringList names;
        for (const auto& f : Table().Description.Fields.Records)
            names << f.Name;
        return names;
    }
    // R.ValCheck has to be filled first, because AddValCheck receives only the field name and
    // takes the settings from that member.
    void SetCheck(const QString& field, const TValCheckDesc& check)
    {
        R.ValCheck = check;
        R.AddValCheck(field);
    }
};

TFieldDesc RSField(const char* name, TdBasePxFieldType type, quint16 length = 0, quint16 precision = 0)
{
    return TFieldDesc{QString::fromLatin1(name), type, length, precision};
}

}  // namespace

// The positions build on each other. Adding QTY and inserting CODE gives CODE, ID, NAME, PRICE,
// DUE, QTY; moving 4 to 2 gives CODE, PRICE, ID, NAME, DUE, QTY; deleting 5 removes DUE, and NAME
// is changed at 4. The codes 1, 0, 0, 3, 1 show that a new field carries 1, a changed one 3, and a
// moved one stays at 0.
TEST(RestructureTest, FieldOperationsKeepTheRows)
{
    TRSFixture f;
    f.R.Field = RSField("QTY", pxShort);
    f.R.AddField(false);
    f.R.Field = RSField("CODE", pxAlpha, 5);
    f.R.InsertField(1, false);
    f.R.MoveField(4, 2);          // PRICE to position 2
    f.R.DeleteField(5);           // DUE
    f.R.Field = RSField("NAME", pxAlpha, 40);
    f.R.ChangeField(4, false);
    EXPECT_EQ(f.R.Description().Fields.Ops, (QList<int>{1, 0, 0, 3, 1}));
    f.R.Execute();
    EXPECT_EQ(f.Names(), (QStringList{"CODE", "PRICE", "ID", "NAME", "QTY"}));
    ASSERT_EQ(f.Table().Rows.size(), 3);
    EXPECT_EQ(f.Table().Rows[1], (QList<QVariant>{QVariant(), 3.0, 2, QStringLiteral("n2"), QVariant()}));
    EXPECT_EQ(f.Table().Description.Fields.Records[3].Units1, 40);
    // The held description is read again with every operation code 0.
    EXPECT_EQ(f.R.Description().Fields.Ops, (QList<int>{0, 0, 0, 0, 0}));
}

TEST(RestructureTest, RangeErrors)
{
    TRSFixture f;
    f.R.Field = RSField("X", pxAlpha, 3);
    // Returns an empty text when nothing is thrown, so a call that wrongly succeeds fails the
    // comparison with the expected message instead of passing unnoticed.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const EDBError& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { f.R.InsertField(6, false); }), "Field index not in range");
    EXPECT_EQ(message([&] { f.R.ChangeField(0, false); }), "Field index not in range");
    EXPECT_EQ(message([&] { f.R.DeleteField(5); }), "Field index not in range");
    EXPECT_EQ(message([&] { f.R.GetField(5); }), "Field index not in range");
    EXPECT_EQ(message([&] { f.R.MoveField(9, 1); }), "Field index not in range: OldPos");
    EXPECT_EQ(message([&] { f.R.MoveField(1, 9); }), "Field index not in range: NewPos");
    EXPECT_EQ(message([&] { f.R.DeleteRefInt("nope"); }), "Referential integrity not found!");
    // A field name that does not fit its 32-byte area is refused, not cut.
    f.R.Field = RSField("A_NAME_OF_FAR_MORE_THAN_THIRTY_TWO_BYTES", pxAlpha, 3);
    EXPECT_FALSE(message([&] { f.R.AddField(false); }).isEmpty());
    EXPECT_EQ(f.R.FieldCount(), 4);
    // Without a description every operation does nothing.
    TRestructure none(f.Store);
    // This object never had SetTableName called. Even position 99 raises nothing here, so the test
    // for a held description has to come before the range check.
    none.Field = RSField("X", pxAlpha, 3);
    none.AddField(true);
    none.DeleteField(99);
    none.Execute();
    EXPECT_FALSE(none.HasDescription());
}

// At level 4 the long integer BIG does not fit, and CHR is a dBASE type in a Paradox table. Both
// are reported through the callback without an exception and are not added, so only MEMO raises
// the count from 4 to 5. The fixture's own ID is a long integer too, but it is put into the store
// directly and not checked.
TEST(RestructureTest, FieldsThatDoNotFitTheTableLevel)
{
    TRSFixture f(4);
    QStringList refused;
    f.R.OnFieldInappropriate = [&](TRestructure*, const TFieldDesc& field) { refused << field.Name; };
    f.R.Field = RSField("BIG", pxLongInteger);
    f.R.AddField(false);
    f.R.Field = RSField("MEMO", pxMemo, 10);
    f.R.AddField(false);
    f.R.Field = RSField("CHR", dbCharacter, 10);
    f.R.AddField(false);
    EXPECT_EQ(refused, (QStringList{"BIG", "CHR"}));
    EXPECT_EQ(f.R.FieldCount(), 5);

    struct TCase { const char* tableType; int level; TdBasePxFieldType type; bool fits; };
    const TCase cases[] = {
        {"DBASE", 3, dbCharacter, true}, {"DBASE", 3, dbFloat, false}, {"DBASE", 4, dbFloat, true},
        {"DBASE", 5, dbOLE, true}, {"DBASE", 5, dbLong, false}, {"DBASE", 7, dbLock, true},
        {"DBASE", 7, pxAlpha, false}, {"PARADOX", 3, pxDate, true}, {"PARADOX", 4, pxBinary, true},
        {"PARADOX", 4, pxBCD, false}, {"PARADOX", 5, pxBytes, true}, {"PARADOX", 7, pxUnknown, false},
        {"ASCII", 7, pxAlpha, false},
    };
    for (const auto& c : cases) {
        TRSFixture g(c.level);
        g.Store->Tables[QStringLiteral("ITEMS.DB")].Description.Props.TableType = QString::fromLatin1(c.tableType);
        // The fixture's constructor has already read the description, so the table is opened again
        // to make R see the changed table type.
        g.R.SetTableName(QStringLiteral("items.db"));
        g.R.Field.FieldType = c.type;
        EXPECT_EQ(g.R.FieldFitsTable(), c.fits) << c.tableType << c.level << int(c.type);
    }
}

TEST(RestructureTest, PhysicalTypeCodesRoundTrip)
{
    // The loop relies on the enumeration running without gaps from pxAlpha to dbLock. It would
    // still pass if two codes were swapped, which is why fixed numbers are compared below. An
    // unknown type gives code 0, and an unknown code gives pxUnknown.
    for (int t = pxAlpha; t <= dbLock; ++t) {
        TRSFieldRecord r;
        const quint16 code = TRestructure::SetPhysicalFieldType(r, TdBasePxFieldType(t));
        EXPECT_EQ(TRestructure::FieldTypeOfCode(code), t);
    }
    TRSFieldRecord r;
    EXPECT_EQ(TRestructure::SetPhysicalFieldType(r, pxAlpha), 257);
    EXPECT_EQ(TRestructure::SetPhysicalFieldType(r, pxBCD), 273);
    EXPECT_EQ(TRestructure::SetPhysicalFieldType(r, dbAutoincrement), 526);
    EXPECT_EQ(TRestructure::SetPhysicalFieldType(r, pxUnknown), 0);
    EXPECT_EQ(TRestructure::FieldTypeOfCode(999), pxUnknown);
}

TEST(RestructureTest, BCDFieldUnits)
{
    TRSFixture f;
    // For BCD the length 2 goes to Units2 and Units1 stays 0. The precision 7 is not kept:
    // GetField overwrites R.Field, and 0 comes back.
    f.R.Field = RSField("AMOUNT", pxBCD, 2, 7);
    f.R.AddField(false);
    const auto& rec = f.R.Description().Fields.Records.last();
    EXPECT_EQ(rec.Units1, 0);
    EXPECT_EQ(rec.Units2, 2);
    f.R.GetField(5);
    EXPECT_EQ(f.R.Field.Length, 2);
    EXPECT_EQ(f.R.Field.Precision, 0);
}

TEST(RestructureTest, ChecksAreStoredAndReadBack)
{
    TRSFixture f;
    f.R.Field = RSField("OK", pxLogical);
    f.R.AddField(false);
    f.R.Field = RSField("SEQ", pxAutoincrement);
    f.R.AddField(false);
    f.R.Field = RSField("AMOUNT", pxBCD, 2);
    f.R.AddField(false);
    // The values stand in member order: required, minimum, maximum, default, picture, lookup
    // database, lookup table, lookup type and lookup access.
    f.SetCheck("NAME", {true, "A", "Z'z", "M", "", "", "", ltCurrentField, laHelpAndFill});
    f.SetCheck("PRICE", {false, "1", "10.25", "", "", "", "", ltCurrentField, laHelpAndFill});
    // The default " today " is trimmed and put in upper case before it is recognised, so it reads
    // back as TODAY. The logical default "false" likewise returns as FALSE.
    f.SetCheck("DUE", {false, "TODAY", "2030-12-31", " today ", "", "", "", ltCurrentField, laHelpAndFill});
    f.SetCheck("OK", {false, "TRUE", "TRUE", "false", "", "", "", ltCurrentField, laHelpAndFill});
    f.SetCheck("SEQ", {false, "5", "9", "7", "", "", "", ltCurrentField, laHelpAndFill});
    f.SetCheck("AMOUNT", {false, "-1.5", "99999999.99", "", "", "/data/", "rates.db",
                          ltAllCorresponding, laFillNoHelp});
    f.R.Execute();
    struct TCase { int pos; bool required; const char* min; const char* max; const char* def; };
    const TCase cases[] = {
        {2, true, "A", "Z'z", "M"},
        {3, false, "1", "10.25", ""},
        {4, false, "TODAY", "2030-12-31", "TODAY"},
        {5, false, "", "", "FALSE"},         // a logical field keeps no minimum or maximum
        {6, false, "5", "", ""},             // an autoincrement field only a minimum
        {7, false, "-1.5", "99999999.99", ""},
    };
    for (const auto& c : cases) {
        f.R.GetField(c.pos);
        EXPECT_EQ(f.R.ValCheck.Required, c.required) << c.pos;
        EXPECT_EQ(f.R.ValCheck.MinimumValue, c.min) << c.pos;
        EXPECT_EQ(f.R.ValCheck.MaximumValue, c.max) << c.pos;
        EXPECT_EQ(f.R.ValCheck.DefaultValue, c.def) << c.pos;
    }
    f.R.GetField(7);
    EXPECT_EQ(f.R.ValCheck.LookupDatabaseName, "/data/");
    EXPECT_EQ(f.R.ValCheck.LookupTableName, "rates.db");
    EXPECT_EQ(f.R.ValCheck.LookupType, ltAllCorresponding);
    EXPECT_EQ(f.R.ValCheck.LookupAccess, laFillNoHelp);
    const auto& checks = f.Table().Description.ValChecks.Records;
    ASSERT_EQ(checks.size(), 6);
    // TODAY is stored as a mark in HasMin, not as a date: the value area holds nothing but zero
    // bytes, and the day is left open.
    EXPECT_EQ(checks[2].HasMin, rvToday);
    EXPECT_EQ(checks[2].MinValue.count('\0'), RestructureValueSize);
    EXPECT_EQ(checks[5].LookupType, 2u);
    // The rows survived the restructure.
    EXPECT_EQ(f.Table().Rows[2][1], QStringLiteral("n3"));
}

TEST(RestructureTest, ValuesUseTheCLocaleAndRefuseWhatDoesNotFit)
{
    QByteArray v;
    // The texts are kept alive for the whole table.
    const QByteArray x255(255, 'x');
    const QByteArray x256(256, 'x');
    struct TCase { TdBasePxFieldType type; const char* text; int decimals; bool ok; const char* back; };
    // Text that does not fit is refused, not rounded or cut: 40000 exceeds the 16-bit maximum
    // 32767, 1.234 has three decimals where two are allowed, and 256 characters are one too many
    // for an alpha value. Accepted text may come back in another form: 12.30 as 12.3, and the T of
    // a timestamp as a space. An unreadable logical value raises nothing and gives an empty text.
    const TCase cases[] = {
        {pxNumber, "1234.5", 0, true, "1234.5"},
        {pxNumber, "1.234,5", 0, false, ""},
        {pxShort, "-32768", 0, true, "-32768"},
        {pxShort, "40000", 0, false, ""},
        {pxLongInteger, "12x", 0, false, ""},
        {pxBCD, "12.30", 2, true, "12.3"},
        {pxBCD, "1.234", 2, false, ""},
        {pxDate, "2026-02-28", 0, true, "2026-02-28"},
        {pxDate, "28.02.2026", 0, false, ""},
        {pxDate, "2026-02-30", 0, false, ""},
        {pxTime, "13:45:10.250", 0, true, "13:45:10.250"},
        {pxTime, "25:00:00", 0, false, ""},
        {pxTimestamp, "2026-12-18T07:30:00", 0, true, "2026-12-18 07:30:00"},
        {pxTimestamp, "NOW", 0, true, "NOW"},
        {pxLogical, "maybe", 0, true, ""},
        {pxAlpha, x255.constData(), 0, true, x255.constData()},
        {pxAlpha, x256.constData(), 0, false, ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        try {
            // The returned kind has to be handed on together with v, as special values such as NOW
            // depend on it. Both outcomes are checked: a missing exception fails here, an
            // unexpected one in the handler.
            const quint16 kind = TRestructure::TextToValue(c.type, text, c.decimals, v);
            EXPECT_TRUE(c.ok) << c.text;
            EXPECT_EQ(TRestructure::ValueToText(c.type, kind, v, c.decimals), QString::fromUtf8(c.back)) << c.text;
        } catch (const EDBError&) {
            EXPECT_FALSE(c.ok) << c.text;
        }
    }
    // A picture longer than its area is refused and the check is not added.
    TRSFixture f;
    EXPECT_THROW(f.SetCheck("NAME", {false, "", "", "", QString(200, 'X'), "", "", ltCurrentField, laHelpAndFill}),
                 EDBError);
    EXPECT_EQ(f.R.Description().ValChecks.Count(), 0);
}

// Record order stays ID, NAME, PRICE while the field numbers change. Moving PRICE to 1 gives 2, 3,
// 1. Deleting ID sets its check to 0 and closes the gap: 0, 2, 1. Inserting at 1 raises the live
// numbers to 3 and 2 but leaves the 0 alone, since it marks a check without a field, which Execute
// drops.
TEST(RestructureTest, ChecksFollowTheirFields)
{
    TRSFixture f;
    f.SetCheck("ID", {true, "", "", "", "", "", "", ltCurrentField, laHelpAndFill});
    f.SetCheck("NAME", {true, "", "", "", "", "", "", ltCurrentField, laHelpAndFill});
    f.SetCheck("PRICE", {true, "", "", "", "", "", "", ltCurrentField, laHelpAndFill});
    f.R.Execute();
    const auto numbers = [&f] {
        QList<int> n;
        for (const auto& c : f.R.Description().ValChecks.Records)
            n << c.FieldNum;
        return n;
    };
    f.R.MoveField(3, 1);
    EXPECT_EQ(numbers(), (QList<int>{2, 3, 1}));
    f.R.DeleteField(2);   // ID, now at position 2
    EXPECT_EQ(numbers(), (QList<int>{0, 2, 1}));
    f.R.Field = RSField("FIRST", pxAlpha, 3);
    f.R.InsertField(1, false);
    EXPECT_EQ(numbers(), (QList<int>{0, 3, 2}));
    f.R.Execute();
    EXPECT_EQ(f.Names(), (QStringList{"FIRST", "PRICE", "NAME", "DUE"}));
    EXPECT_EQ(numbers(), (QList<int>{2, 3}));   // sorted; the deleted field's check is gone
    EXPECT_EQ(f.Table().Rows[0], (QList<QVariant>{QVariant(), 1.5, QStringLiteral("n1"), QDate(2026, 1, 1)}));
}

TEST(RestructureTest, ClearedCheckIsDroppedBySecondRestructure)
{
    TRSFixture f;
    f.SetCheck("NAME", {true, "", "", "x", "", "", "", ltCurrentField, laHelpAndFill});
    f.R.Execute();
    ASSERT_EQ(f.Table().Description.ValChecks.Count(), 1);
    // Changing it with every setting cleared leaves an empty check, which a
    // second restructure drops.
    f.R.ValCheck = {};
    f.R.ChangeValCheck("NAME");
    EXPECT_TRUE(f.R.Description().ValChecks.Records[0].IsEmpty());
    EXPECT_EQ(f.R.Description().ValChecks.Ops[0], roModify);
    // The first Execute has already been counted, so only the difference shows that this single
    // call applies twice.
    const int before = f.Store->ApplyCount;
    f.R.Execute();
    EXPECT_EQ(f.Store->ApplyCount - before, 2);
    EXPECT_EQ(f.Table().Description.ValChecks.Count(), 0);
}

TEST(RestructureTest, PrimaryKeyOnLeadingFields)
{
    TRSFixture f;
    f.R.PrimaryIndexFieldCount = 2;
    f.R.Execute();
    ASSERT_EQ(f.Table().Description.Indexes.Count(), 1);
    const auto& pk = f.Table().Description.Indexes.Records[0];
    EXPECT_TRUE(pk.Primary && pk.Unique && pk.Maintained);
    EXPECT_FALSE(pk.Descending || pk.Subset || pk.Expression);
    EXPECT_EQ(pk.KeyFieldCount, 2);
    EXPECT_EQ(pk.KeyFields[0], 1);
    EXPECT_EQ(pk.KeyFields[1], 2);
    EXPECT_TRUE(f.R.HasPrimaryIndex());
    EXPECT_EQ(f.R.PrimaryIndexFieldCount, 2);

    // Key fields that do not lead the table are reported, not keyed silently.
    EXPECT_NO_THROW(f.R.SetPrimaryKeyFields({"id"}));
    // NAME alone is the second field, and NAME before ID has the right fields in the wrong order;
    // a key must follow the table's order from field 1. An empty list removes the key.
    EXPECT_THROW(f.R.SetPrimaryKeyFields({"NAME"}), EDBError);
    EXPECT_THROW(f.R.SetPrimaryKeyFields({"NAME", "ID"}), EDBError);
    f.R.SetPrimaryKeyFields({});
    f.R.Execute();
    EXPECT_EQ(f.Table().Description.Indexes.Count(), 0);
    EXPECT_FALSE(f.R.HasPrimaryIndex());
}

TEST(RestructureTest, ReferentialIntegrityRules)
{
    TRSFixture f;
    auto& desc = f.Store->Tables[QStringLiteral("ITEMS.DB")].Description;
    TRSIndexRecord byId;
    byId.Name = QStringLiteral("ByMaster");
    byId.KeyFieldCount = 1;
    byId.KeyFields[0] = 1;
    desc.Indexes.Append(byId, 0);
    // The index was added to the store behind R's back, so the table is opened again; otherwise
    // AddRefInt would not find ByMaster.
    f.R.SetTableName(QStringLiteral("items.db"));

    f.R.RefInt.MasterTableName = QStringLiteral("missing.db");
    EXPECT_THROW(f.R.AddRefInt("R1", "ByMaster"), EDBError);
    f.R.RefInt.MasterTableName = QStringLiteral("items.db");   // no primary index
    try {
        f.R.AddRefInt("R1", "ByMaster");
        ADD_FAILURE();
    } catch (const EDBError& e) {
        EXPECT_EQ(e.Message(), "Master table does not have a primary index!");
    }
    f.R.RefInt.MasterTableName = QStringLiteral("master.db");
    f.R.RefInt.ModifyOperation = urRestrict;
    // Only the rule and index names are passed, so the field numbers have to come from the
    // indexes: field 1 of ByMaster is paired with field 1 of the master's primary key. The index
    // name is matched regardless of case.
    f.R.AddRefInt("R1", "bymaster");
    f.R.Execute();
    ASSERT_EQ(f.Table().Description.RefInts.Count(), 1);
    const auto& rule = f.Table().Description.RefInts.Records[0];
    EXPECT_EQ(rule.Name, "R1");
    EXPECT_EQ(rule.Type, 1u);
    EXPECT_EQ(rule.MasterTable, "master.db");
    EXPECT_EQ(rule.ModifyOp, 0u);
    EXPECT_EQ(rule.DeleteOp, 0u);
    EXPECT_EQ(rule.FieldCount, 1);
    EXPECT_EQ(rule.Fields[0], 1);
    EXPECT_EQ(rule.MasterFields[0], 1);
    f.R.DeleteRefInt("r1");
    f.R.Execute();
    EXPECT_EQ(f.Table().Description.RefInts.Count(), 0);
}

TEST(RestructureTest, FailedExecuteLeavesTheTable)
{
    TRSFixture f;
    // Has to be a copy: a reference would follow the store and compare the rows with themselves.
    const TRSMemoryTable before = f.Table();
    f.R.DeleteField(1);
    f.Store->FailNextApply = true;
    EXPECT_THROW(f.R.Execute(), EDBError);
    EXPECT_EQ(f.Names(), (QStringList{"ID", "NAME", "PRICE", "DUE"}));
    EXPECT_EQ(f.Table().Rows, before.Rows);
}

// Numbers stand bare, text and dates are quoted with inner quotes doubled, and TODAY stays
// unquoted because it is a keyword, not a date text. An empty bound leaves out its comparison and
// the AND; two empty bounds give an empty expression.
TEST(RestructureTest, CheckExpressionsQuoteTextValues)
{
    EXPECT_EQ(RestructureCheckExpression(pxLongInteger, "1", "10"), "VALUE >= 1 AND VALUE <= 10");
    EXPECT_EQ(RestructureCheckExpression(pxNumber, "", "10"), "VALUE <= 10");
    EXPECT_EQ(RestructureCheckExpression(pxAlpha, "O'Neil", ""), "VALUE >= 'O''Neil'");
    EXPECT_EQ(RestructureCheckExpression(pxDate, "2026-01-01", "TODAY"),
              "VALUE >= '2026-01-01' AND VALUE <= TODAY");
    EXPECT_EQ(RestructureCheckExpression(pxShort, "", ""), "");
}
