// The rules of one pair of a ".dcr" file: ranges that touch pass, equal
// ranges are duplicates, other sources' lines stay behind the edited ones.
#include "editors/core/ConversionRulesCore.h"
#include "foundation/BRNException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Turns the outcome of Validate into text: empty when the rules pass, otherwise the message.
// Exceptions of other types go through and fail the test.
QString convrulescore_Failure(TConversionRulesEdit& edit)
{
    try {
        edit.Validate();
    } catch (const EBRNException& e) {
        return e.Message();
    }
    return QString();
}

TEST(ConversionRulesCore, RangesOrderAndChecks)
{
    TConversionRulesEdit edit;
    edit.SourceDBID = QStringLiteral("oracle12");
    // Adds a rule and returns a pointer to it. Rules owns the line through a pointer of its own,
    // so the returned one stays good when Validate reorders the list, until the rule is deleted.
    auto add = [&](const char* type, const char* from, const char* to, const char* dest) {
        TDCRLine& r = *edit.Rules[size_t(edit.AddRule(QLatin1String(type)))];
        r.SourceLengthRangeFrom = QLatin1String(from);
        r.SourceLengthRangeTo = QLatin1String(to);
        r.DestinationDataType = QLatin1String(dest);
        return &r;
    };
    // Entered out of order on purpose. Validate sorts by range: 1 to 255 moves to the front, 256
    // to 4000 follows, and the non-numeric MAX comes last.
    add("VARCHAR2", "256", "4000", "TEXT");
    add("VARCHAR2", "1", "255", "VARCHAR");
    TDCRLine* max = add("VARCHAR2", "MAX", "", "TEXT");
    EXPECT_EQ(convrulescore_Failure(edit), QString());
    EXPECT_EQ(edit.Rules[0]->SourceLengthRangeFrom, QStringLiteral("1"));
    EXPECT_EQ(edit.Rules[2].get(), max);

    struct Case {
        const char* From;
        const char* To;
        const char* Dest;
        const char* Message;
    };
    // Each row breaks one rule against the three good ones. The range 5000 to 6000 lies beyond
    // 4000, so those rows can fail only on their destination type.
    const Case cases[] = {
        {"1", "255", "CHAR", "Duplicate source data type part found."},
        {"10", "5", "CHAR", "\"Length range from\" may not be larger than \"Length range to\"."},
        {"BIG", "10", "CHAR", "\"Length range from\" filled with non-numeric, then \"Length range to\" must be blank."},
        {"5000", "6000", "", "\"Destination data type\" must be specified."},
        {"5000", "6000", "A;B", "\"Destination data type\" may not contain \";\" or line breaks."},
    };
    for (const Case& c : cases) {
        TDCRLine* extra = add("VARCHAR2", c.From, c.To, c.Dest);
        EXPECT_EQ(convrulescore_Failure(edit), QLatin1String(c.Message)) << c.Message;
        // A failed check also leaves the index of a rule, so that a caller can point to it.
        EXPECT_GE(edit.FailedIndex, 0);
        // The position that AddRule gave may be out of date, since Validate can reorder the rules.
        // The extra rule is therefore found again by its address.
        for (size_t i = 0; i < edit.Rules.size(); ++i)
            if (edit.Rules[i].get() == extra)
                edit.DeleteRule(int(i));
    }
    // With every extra rule gone the list passes again, so the failed checks did no harm to the
    // three good rules.
    EXPECT_EQ(convrulescore_Failure(edit), QString());
}

TEST(ConversionRulesCore, OtherSourcesAreKeptAfterTheEditedRules)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("dest.dcr"));
    // A header, one rule for the edited source between two for others, and an empty line in
    // between.
    testsupport::writeBytes(file, "Source DBMS;x\r\nmysql8;INT;;;INTEGER;;\r\noracle12;NUMBER;1;9;INTEGER;;\r\n"
                                  "\r\nsqlite;TEXT;;;TEXT;;\r\n");
    TConversionRulesEdit edit;
    edit.Load(file, QStringLiteral("oracle12"), QStringLiteral("dest"));
    ASSERT_EQ(edit.Rules.size(), 1u);
    // Neither the header nor the empty line is kept, only the rules of the other sources in their
    // file order.
    EXPECT_EQ(edit.KeptLines, (QStringList{"mysql8;INT;;;INTEGER;;", "sqlite;TEXT;;;TEXT;;"}));
    edit.Rules[0]->SourceLengthRangeTo = QStringLiteral("18");
    edit.Validate();
    edit.Save(file);
    // The old header gives way to the standard one. The oracle12 rule comes first with its upper
    // bound changed from 9 to 18, and the kept lines follow unaltered.
    EXPECT_EQ(testsupport::readBytes(file),
              TSLDataTypeConversionRules::FileHeader.toLatin1()
                  + "\r\noracle12;NUMBER;1;18;INTEGER;;\r\nmysql8;INT;;;INTEGER;;\r\nsqlite;TEXT;;;TEXT;;\r\n");
}

} // namespace
