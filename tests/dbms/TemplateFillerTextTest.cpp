// The template language of the filler on plain templates, the referential
// action texts and the DDL text routines.
#include "dbms/BRNTemplateFiller.h"
#include "support/TestSupport.h"

#include "model/BRNDatabaseSettings.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* templ;
    const char* placeholder;
    const char* value;
    const char* expected;
};

TEST(TemplateFillerText, FillPlaceholderResolvesTheGroupAroundTheFirstOccurrence)
{
    const FillCase cases[] = {
        {"a{ DEFAULT %d%} b", "%d%", "5", "a DEFAULT 5 b"},
        {"a{ DEFAULT %d%} b", "%d%", "", "a b"},
        {"x %d% {y}", "%d%", "5", "x 5 {y}"},
        {"{a} %d%", "%d%", "", "{a} "},
        // Every occurrence is replaced, letters without regard to case; only
        // the group of the first one is resolved.
        {"%D% {(%d%)}", "%d%", "", " {()}"},
        {"{%d%} {%d%}", "%d%", "", " {}"},
        // A brace or a placeholder inside the value is part of the value,
        // never of a group, and is not filled again.
        {"{[%d%]}", "%d%", "a}b", "[a}b]"},
        {"{[%d%]}", "%d%", "a{b", "[a{b]"},
        {"{[%d%]} %d%", "%d%", "%d%}", "[%d%}] %d%}"},
        // Not present: unchanged.
        {"{x %e%}", "%d%", "", "{x %e%}"},
        // Values holding the foundation routine's marker survive.
        {"%d%", "%d%", "a&^b", "a&^b"},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(TBRNTemplateFiller::FillPlaceholder(QString::fromLatin1(c.templ), QString::fromLatin1(c.placeholder),
                                                      QString::fromLatin1(c.value)),
                  QString::fromLatin1(c.expected))
            << c.templ << " / " << c.value;
}

TEST(TemplateFillerText, PrepareDecodeAndDisabledTemplates)
{
    TBRNTemplateFiller filler;
    EXPECT_EQ(filler.PrepareTemplate(QStringLiteral("*DROP TABLE x")), QString());
    filler.SkipDisabled = false;
    EXPECT_EQ(filler.PrepareTemplate(QStringLiteral("*DROP TABLE x")), QStringLiteral("DROP TABLE x"));

    EXPECT_EQ(TBRNTemplateFiller::DecodeTemplateText(QStringLiteral("a#13#10b <#x#> c")),
              QStringLiteral("a\r\nb {x} c"));
    EXPECT_EQ(EscapeTemplateValue(QStringLiteral("a{b}\r\nc\nd\re")), QStringLiteral("a<#b#> c d e"));
    EXPECT_EQ(EscapeTemplateBraces(QStringLiteral("a{b}\r\n")), QStringLiteral("a<#b#>\r\n"));
    // Escaped braces in a value are not read as a group and come back as braces.
    const QString filled = TBRNTemplateFiller::FillPlaceholder(
        QStringLiteral("x{ %a%}{ %b%}"), QStringLiteral("%a%"), EscapeTemplateValue(QStringLiteral("{1}")));
    EXPECT_EQ(TBRNTemplateFiller::DecodeTemplateText(
                  TBRNTemplateFiller::FillPlaceholder(filled, QStringLiteral("%b%"), QString())),
              QStringLiteral("x {1}"));
}

TEST(TemplateFillerText, TerminatorFollowsThePlaceholdersAndIsDecoded)
{
    TBRNDatabaseSettings settings;
    settings.TERMINATOR = QStringLiteral("#13#10/");
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = &settings;
    // A missing object leaves its placeholders; the terminator is still filled.
    EXPECT_EQ(filler.FillSequenceTemplate(nullptr, QStringLiteral("DROP SEQUENCE %seqname%%terminator%")),
              QStringLiteral("DROP SEQUENCE %seqname%\r\n/"));
    settings.TERMINATOR.clear();
    EXPECT_EQ(filler.FillSequenceTemplate(nullptr, QStringLiteral("x{ %terminator%}")), QStringLiteral("x"));
    EXPECT_EQ(filler.FillSequenceTemplate(nullptr, QString()), QString());
}

TEST(TemplateFillerText, PlaceholdersInsideLiteralsGetTheirQuotesDoubled)
{
    TBRNTemplateFiller filler;
    QString text = filler.PrepareTemplate(
        QStringLiteral("EXEC sp_rename '%tablename%', %tablename%, 'it''s %x%' %x%"));
    text = TBRNTemplateFiller::FillPlaceholder(text, QStringLiteral("%tablename%"), QStringLiteral("o'x"));
    text = TBRNTemplateFiller::FillPlaceholder(text, QStringLiteral("%X%"), QStringLiteral("a'b"));
    EXPECT_EQ(TBRNTemplateFiller::DecodeTemplateText(text),
              QStringLiteral("EXEC sp_rename 'o''x', o'x, 'it''s a''b' a'b"));

    // Presence tests see a quoted placeholder; unknown ones come out as written.
    text = filler.PrepareTemplate(QStringLiteral("'%tablecomment%' '%unknown%'"));
    EXPECT_TRUE(TBRNTemplateFiller::HasPlaceholder(text, QStringLiteral("%tablecomment%")));
    EXPECT_FALSE(TBRNTemplateFiller::HasPlaceholder(text, QStringLiteral("%TABLECOMMENT%")));
    EXPECT_EQ(TBRNTemplateFiller::DecodeTemplateText(text), QStringLiteral("'%tablecomment%' '%unknown%'"));
    // A "%" inside a literal that is no placeholder is left alone.
    text = filler.PrepareTemplate(QStringLiteral("LIKE 'a%' AND %x%"));
    EXPECT_EQ(TBRNTemplateFiller::FillPlaceholder(text, QStringLiteral("%x%"), QStringLiteral("'")),
              QStringLiteral("LIKE 'a%' AND '"));
}

TEST(TemplateFillerText, ReferentialActionTexts)
{
    const struct {
        int rule;
        const char* onDelete;
        const char* onUpdate;
    } cases[] = {
        {0, "", ""},
        {1, "ON DELETE RESTRICT", "ON UPDATE RESTRICT"},
        {2, "ON DELETE CASCADE", "ON UPDATE CASCADE"},
        {3, "ON DELETE SET NULL", "ON UPDATE SET NULL"},
        {4, "ON DELETE SET DEFAULT", "ON UPDATE SET DEFAULT"},
        {5, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDeleteRuleText(c.rule), QString::fromLatin1(c.onDelete)) << c.rule;
        EXPECT_EQ(GetUpdateRuleText(c.rule), QString::fromLatin1(c.onUpdate)) << c.rule;
    }
}

TEST(TemplateFillerText, InsertTargetTable)
{
    const struct {
        const char* statement;
        const char* table;
    } cases[] = {
        {"INSERT INTO \"s\".\"t\" (a, b) VALUES (1, 2)", "\"s\".\"t\""},
        {"insert into t1(a) values (1)", "t1"},
        {"INSERT INTO t2 select * from x", "t2"},
        {"INSERT INTO t3\r\nSELECT a FROM x", "t3"},
        {"INSERT INTO selection SELECT 1", "selection"},
        {"UPDATE t SET a = 1", ""},
        {"INSERT INTO t4", "t4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInsertTargetTable(QString::fromLatin1(c.statement)), QString::fromLatin1(c.table)) << c.statement;
}

TEST(TemplateFillerText, FramedAndLineComments)
{
    EXPECT_EQ(FormatFramedComment(QStringLiteral("  \r\n "), QStringLiteral("/*"), QStringLiteral("*/")), QString());
    EXPECT_EQ(FormatLineComment(QStringLiteral(" "), QStringLiteral("/*"), QStringLiteral("*/")), QString());

    const QString rule = QString(70, u'-');
    const QString longLine = QString(75, u'x');
    const QString framed =
        FormatFramedComment(QStringLiteral("Orders\r\n") + longLine, QStringLiteral("/*"), QStringLiteral("*/"));
    EXPECT_EQ(framed, QStringLiteral("\r\n/* ") + rule + QStringLiteral(" */\r\n") + QStringLiteral("/* Orders")
                          + QString(64, u' ') + QStringLiteral(" */\r\n/* ") + longLine + QStringLiteral(" */\r\n/* ")
                          + rule + QStringLiteral(" */"));

    EXPECT_EQ(FormatLineComment(QStringLiteral("step 1"), QStringLiteral("--"), QString()),
              QStringLiteral("\r\n-- step 1 "));

    // Text can neither end its comment nor open a nested one; a line comment
    // stays on its line.
    EXPECT_EQ(FormatLineComment(QStringLiteral("t */ x; /* u"), QStringLiteral("/*"), QStringLiteral("*/")),
              QStringLiteral("\r\n/* t * / x; / * u */"));
    EXPECT_EQ(FormatLineComment(QStringLiteral("a\r\nDROP x"), QStringLiteral("--"), QString()),
              QStringLiteral("\r\n-- a  DROP x "));
    EXPECT_EQ(CommentSafeText(QStringLiteral("*/*/"), QStringLiteral("/*"), QStringLiteral("*/")),
              QStringLiteral("* / * /"));
}

} // namespace
