// The template language of the filler on plain templates, the referential
// action texts and the DDL text routines.
#include "dbms/BRNTemplateFiller.h"
#include "dbms/BRNTemplateText.h"
#include "support/TestSupport.h"

#include "model/BRNDatabaseSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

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

// Templates are read once and shared: every fill of the same text starts
// from the template as written, whatever earlier fills did.
TEST(TemplateText, FillsOfOneTemplateAreIndependent)
{
    const QString templ = QStringLiteral("CREATE{ %x%}#13#10{(%y%)}%X%");
    TBRNTemplateText first(templ);
    first.Fill(QStringLiteral("%x%"), QString());
    first.Fill(QStringLiteral("%y%"), QStringLiteral("1"));
    TBRNTemplateText second(templ);
    second.Fill(QStringLiteral("%X%"), QStringLiteral("a"));
    EXPECT_EQ(first.Render(), QStringLiteral("CREATE\r\n(1)"));
    EXPECT_EQ(second.Render(), QStringLiteral("CREATE a\r\n{(%y%)}a"));
    // A copy goes on alone.
    TBRNTemplateText copy = second;
    copy.Fill(QStringLiteral("%y%"), QString());
    EXPECT_EQ(copy.Render(), QStringLiteral("CREATE a\r\na"));
    EXPECT_EQ(second.Render(), QStringLiteral("CREATE a\r\n{(%y%)}a"));
    EXPECT_EQ(TBRNTemplateText(templ).RenderRaw(), templ);
}

TEST(TemplateText, PlaceholdersAreFoundByNameWhateverTheirSpelling)
{
    TBRNTemplateText t(QStringLiteral("%ab% %cd% %Ab% %abc%"));
    EXPECT_TRUE(t.Has(u"%ab%"));
    EXPECT_FALSE(t.Has(u"%AB%"));
    EXPECT_TRUE(t.HasAnyCase(QLatin1StringView("%AB%")));
    EXPECT_FALSE(t.HasAnyCase(u"%ef%"));   // a name of the same size
    EXPECT_FALSE(t.HasAnyCase(u"%abcd%")); // a size no name has
    int made = 0;
    t.FillWith(u"%ef%", [&] { ++made; return QStringLiteral("no"); });
    EXPECT_EQ(made, 0);
    t.FillWith(QLatin1StringView("%aB%"), [&] { ++made; return QStringLiteral("1"); });
    EXPECT_EQ(made, 1);
    // Filled once: a later fill of the name changes nothing.
    t.Fill(u"%ab%", QStringLiteral("2"));
    t.Fill(QStringLiteral("%abc%"), QStringLiteral("3"));
    EXPECT_FALSE(t.HasAnyCase(u"%ab%"));
    EXPECT_EQ(t.Render(), QStringLiteral("1 %cd% 1 3"));
}

TEST(TemplateText, EscapesAreDecodedAcrossVanishedGroups)
{
    struct Case {
        const char* templ;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"a#13{%x%}#10b", "", "a\r\nb"},
        {"a#13{%x%}#10b", "v", "a#13v#10b"},
        {"<{%x%}#x#>", "", "{x}"},
        {"#13#10{%x%}#13#10", "", "\r\n\r\n"},
        {"#13#10{%x%}#13#10", "v", "\r\nv\r\n"},
        {"#1{%x%}3#10", "", "\r\n"},
        {"x#{%x%}>y", "", "x}y"},
        // A value is never decoded.
        {"{%x%}#13#10", "#13#10<#", "#13#10<#\r\n"},
    };
    for (const Case& c : cases) {
        TBRNTemplateText t(QString::fromLatin1(c.templ));
        t.Fill(u"%x%", QString::fromLatin1(c.value));
        EXPECT_EQ(t.Render(), QString::fromLatin1(c.expected)) << c.templ << " / " << c.value;
    }
}

TEST(TemplateText, SpliceAndLiteralReplacementKeepTheFilledValues)
{
    TBRNTemplateText t(QStringLiteral("DROP PROCEDURE %name%{ %opt%} %code%#13#10;"));
    t.Fill(u"%name%", QStringLiteral("drop procedure p"));
    TBRNTemplateText code = TBRNTemplateText::FromCode(QStringLiteral("BEGIN {x} %name% %y% END"));
    code.Fill(u"%y%", QStringLiteral("1"));
    t.Splice(u"%code%", code);
    EXPECT_TRUE(t.HasAnyCase(u"%opt%"));
    // The spliced code's placeholders stay open; its braces are text.
    EXPECT_TRUE(t.Has(u"%name%"));
    t.Fill(u"%name%", QStringLiteral("q"));
    t.Fill(u"%opt%", QString());
    t.ReplaceInLiterals(QStringLiteral("drop procedure"), QStringLiteral("DROP FUNCTION"));
    EXPECT_EQ(t.Render(), QStringLiteral("DROP FUNCTION drop procedure p BEGIN {x} q 1 END\r\n;"));
    EXPECT_FALSE(t.IsEmpty());
}

// Code spliced in keeps its text whatever becomes of the string it came from:
// changed, freed, or characters the string never owned overwritten.
TEST(TemplateText, SplicedCodeKeepsItsTextWhateverBecomesOfItsString)
{
    const QString expected = QStringLiteral("A BEGIN {x} 100% v 'v' %y% END; B BEGIN {x} 100% v 'v' %y% END;");
    char16_t raw[] = u"BEGIN {x} 100%% %name% '%name%' %%y%% END";
    TBRNTemplateText t(QStringLiteral("A %code%; B %code%;"));
    {
        QString owned = QString::fromRawData(reinterpret_cast<const QChar*>(raw), qsizetype(std::size(raw)) - 1);
        t.SpliceCode(u"%code%", owned, TBRNCodeQuoting());
    }
    std::fill(std::begin(raw), std::end(raw), u'#');
    EXPECT_TRUE(t.Has(u"%name%"));
    t.Fill(u"%name%", QStringLiteral("v"));
    EXPECT_EQ(t.Render(), expected);

    TBRNTemplateText u(QStringLiteral("A %code%; B %code%;"));
    {
        QString code = QStringLiteral("BEGIN {x} 100%% %name% '%name%' %%y%% END");
        code.detach();
        u.SpliceCode(u"%code%", code, TBRNCodeQuoting());
        code[0] = u'X';
        code.clear();
    }
    u.Fill(u"%name%", QStringLiteral("v"));
    u.ReplaceInLiterals(QStringLiteral("begin"), QStringLiteral("BEGIN"));
    EXPECT_EQ(u.Render(), expected);
    // Reading the code apart and splicing it gives the same.
    TBRNTemplateText w(QStringLiteral("A %code%; B %code%;"));
    w.Splice(u"%code%", TBRNTemplateText::FromCode(QStringLiteral("BEGIN {x} 100%% %name% '%name%' %%y%% END")));
    w.Fill(u"%name%", QStringLiteral("v"));
    EXPECT_EQ(w.Render(), expected);
}

// Code spliced in whole must fill, render and splice exactly as code read
// into pieces first: each step is checked against the same steps on
// Splice(FromCode(...)).
TEST(TemplateText, CodeSplicedWholeActsAsCodeReadApart)
{
    TBRNCodeQuoting mysql;
    mysql.BackslashEscapes = true;
    mysql.HashComments = true;
    using Step = std::function<void(TBRNTemplateText&)>;
    struct Case {
        const char* templ;
        const char* code;
        Step steps;
    };
    const Step fillName = [](TBRNTemplateText& t) { t.Fill(u"%name%", QStringLiteral("it's \\ \"x\"")); };
    const Case cases[] = {
        // Quoted and plain placeholders, "%%", escapes of the template next to the code.
        {"A<# %code%#13#10;", "'%name%' \"%NAME%\" %name% 100%% #13#10 %other%", fillName},
        // An escape running from the code into the template, a placeholder left open.
        {"X %code%13#10", "say #13#10 #", [](TBRNTemplateText& t) { t.Fill(u"%x%", QStringLiteral("1")); }},
        // A placeholder of the code spliced afterwards, then a literal replacement.
        {"{ %code% }", "begin %body% end %name%",
         [](TBRNTemplateText& t) {
             t.Splice(u"%body%", TBRNTemplateText(QStringLiteral("%name%+<#1#>")));
             t.Fill(u"%name%", QStringLiteral("n"));
             t.ReplaceInLiterals(QStringLiteral("begin"), QStringLiteral("BEGIN"));
         }},
        // A second code spliced into the first.
        {"%code%;", "a %inner% '%inner%' b", [](TBRNTemplateText& t) {
             t.SpliceCode(u"%inner%", QStringLiteral("%name% it''s"), TBRNCodeQuoting());
             t.Fill(u"%name%", QStringLiteral("q'"));
         }},
        // Code of one filled empty placeholder: the group around it vanishes.
        {"A{ (%code%)} B", "%name%", [](TBRNTemplateText& t) { t.Fill(u"%name%", QString()); }},
        // Code spliced in, its placeholders left open (raw form keeps their marks).
        {"%code%", "x '%name%' `%Name%`", [](TBRNTemplateText&) {}},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        TBRNTemplateText whole(QString::fromLatin1(c.templ));
        whole.SpliceCode(u"%code%", code, mysql);
        TBRNTemplateText apart(QString::fromLatin1(c.templ));
        apart.Splice(u"%code%", TBRNTemplateText::FromCode(code, mysql));
        for (const char* name : {"%name%", "%NAME%", "%Name%", "%other%", "%body%", "%inner%"}) {
            const QString placeholder = QString::fromLatin1(name);
            EXPECT_EQ(whole.Has(placeholder), apart.Has(placeholder)) << c.code << " " << name;
            EXPECT_EQ(whole.HasAnyCase(placeholder), apart.HasAnyCase(placeholder)) << c.code << " " << name;
        }
        c.steps(whole);
        c.steps(apart);
        EXPECT_EQ(whole.Render(), apart.Render()) << c.code;
        EXPECT_EQ(whole.RenderRaw(), apart.RenderRaw()) << c.code;
        EXPECT_EQ(whole.IsEmpty(), apart.IsEmpty()) << c.code;
    }
}

// A template changed after a fill is read afresh, whoever holds its characters.
TEST(TemplateText, AChangedTemplateIsReadAfresh)
{
    QString templ = QString::fromLatin1("A %x%");
    auto fill = [](const QString& text) {
        TBRNTemplateText t(text);
        t.Fill(u"%x%", QStringLiteral("1"));
        return t.Render();
    };
    EXPECT_EQ(fill(templ), QStringLiteral("A 1"));
    templ[0] = u'B';
    EXPECT_EQ(fill(templ), QStringLiteral("B 1"));
    templ += QStringLiteral(" %x%");
    EXPECT_EQ(fill(templ), QStringLiteral("B 1 1"));

    QChar chars[] = {u'C', u' ', u'%', u'x', u'%'};
    const QString raw = QString::fromRawData(chars, 5);
    EXPECT_EQ(fill(raw), QStringLiteral("C 1"));
    chars[0] = u'D';
    chars[3] = u'y';
    EXPECT_EQ(fill(raw), QStringLiteral("D %y%"));
    chars[3] = u'x';
    EXPECT_EQ(fill(raw), QStringLiteral("D 1"));
}

} // namespace
