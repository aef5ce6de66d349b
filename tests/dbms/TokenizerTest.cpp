/*
 * Feeds texts to a TBRNTokenizer and compares the tokens that come back, by text and kind, with
 * lists written out by hand. Most behaviour sits in one table whose rows pair an input and option
 * flags with the expected tokens; separate tests cover added symbols, a changed character table,
 * quoting and reading from a stream. Each test builds its own tokenizer, because symbols and
 * character states set on one stay in force for its later calls. A last test replaces fixed
 * expectations with a rule: on random input the token texts, joined again, must give the input
 * back.
 */
#include "dbms/BRNTokenizer.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <random>

namespace {

// One row of the table. The name is printed when the row fails, and input is a QString so that a
// row can hold characters beyond Latin-1.
struct TokCase {
    const char* name;
    QString input;
    unsigned options;
    TBRNTokenDynArray expected;
};

// Reads the text as Latin-1, one character per byte, so rows with other characters build their
// TBRNToken directly from UTF-8.
TBRNToken T(const char* text, quint8 kind) { return TBRNToken{QString::fromLatin1(text), kind}; }
// The end token has an empty text and closes every result unless NoEndToken is set, even the
// result for an empty input.
const TBRNToken End{QString(), tkEnd};

// Folds a token list into one string, so a single comparison covers texts, kinds, order and count,
// and a failure prints both lists in full. Two tokens "a" and the end token become "[a|n][|m]",
// with n and m the numbers of their kinds.
std::string describe(const TBRNTokenDynArray& tokens)
{
    std::string s;
    for (const TBRNToken& t : tokens)
        s += "[" + t.Text.toStdString() + "|" + std::to_string(t.Kind) + "]";
    return s;
}

} // namespace

TEST(Tokenizer, TableOfCases)
{
    // Several rows fix where one token stops and the next begins. In "1.2.3" the second dot cannot
    // belong to the first number, so it starts a new float, ".3". In "5-3" the minus follows a
    // number and opens "-3", while in "a-b" it continues the word. Digits followed by letters join
    // into one word, as in "2nd", but only when they touch and the number is no float.
    const TokCase cases[] = {
        {"symbol <>", "SELECT a<>b", 0,
         {T("SELECT", tkWord), T(" ", tkWhitespace), T("a", tkWord), T("<>", tkSymbol), T("b", tkWord), End}},
        {"doubled quote is two texts", "'it''s'", 0, {T("'it'", tkQuoted), T("'s'", tkQuoted), End}},
        {"unterminated quote is closed", "x 'abc", 0,
         {T("x", tkWord), T(" ", tkWhitespace), T("'abc'", tkQuoted), End}},
        {"unterminated double quote", "\"ab", 0, {T("\"ab\"", tkQuoted), End}},
        {"block comment dropped", "x /* a; b */ y", TBRNTokenizer::DropComments,
         {T("x", tkWord), T(" ", tkWhitespace), T(" ", tkWhitespace), T("y", tkWord), End}},
        {"block comment collapsed", "x /* a; b */ y", TBRNTokenizer::DropComments | TBRNTokenizer::CollapseWhitespace,
         {T("x", tkWord), T(" ", tkWhitespace), T("y", tkWord), End}},
        {"block comment kept", "x/* a */", 0, {T("x", tkWord), T("/* a */", tkComment), End}},
        {"opening star does not close", "/*/ x */", 0, {T("/*/ x */", tkComment), End}},
        {"unterminated block comment", "/* x", 0, {T("/* x", tkComment), End}},
        {"line comment with CR LF", "// note\r\nx", 0, {T("// note\r\n", tkComment), T("x", tkWord), End}},
        {"line comment keeps a blank line apart", "// n\n\nx", 0,
         {T("// n\n", tkComment), T("\n", tkWhitespace), T("x", tkWord), End}},
        {"slash alone", "a/b", 0, {T("a", tkWord), T("/", tkSymbol), T("b", tkWord), End}},
        {"underscore", "a_b _a", 0,
         {T("a_b", tkWord), T(" ", tkWhitespace), T("_", tkSymbol), T("a", tkWord), End}},
        {"empty", "", 0, {End}},
        {"empty without end", "", TBRNTokenizer::NoEndToken, {}},
        {"float", "3.14", 0, {T("3.14", tkFloat), End}},
        {"one number kind", "3.14 7", TBRNTokenizer::OneNumberKind,
         {T("3.14", tkNumber), T(" ", tkWhitespace), T("7", tkNumber), End}},
        {"2nd is one word", "2nd 10px", 0, {T("2nd", tkWord), T(" ", tkWhitespace), T("10px", tkWord), End}},
        {"2nd with one number kind", "2nd", TBRNTokenizer::OneNumberKind, {T("2nd", tkWord), End}},
        {"float and word stay apart", "1.5em", 0, {T("1.5", tkFloat), T("em", tkWord), End}},
        {"no join across dropped whitespace", "TOP 10 PERCENT", TBRNTokenizer::DropWhitespace,
         {T("TOP", tkWord), T("10", tkInteger), T("PERCENT", tkWord), End}},
        {"5-3", "5-3", 0, {T("5", tkInteger), T("-3", tkInteger), End}},
        {"negative", "-5", 0, {T("-5", tkInteger), End}},
        {"1.2.3", "1.2.3", 0, {T("1.2", tkFloat), T(".3", tkFloat), End}},
        {"5.", "5.", 0, {T("5.", tkFloat), End}},
        {"--", "--", 0, {T("-", tkSymbol), T("-", tkSymbol), End}},
        {"dash comment", "a-b --x; y\r\n-1 -", TBRNTokenizer::DashComments,
         {T("a-b", tkWord), T(" ", tkWhitespace), T("--x; y", tkComment), T("\r\n", tkWhitespace), T("-1", tkInteger),
          T(" ", tkWhitespace), T("-", tkSymbol), End}},
        {"dash comment at the end", "--", TBRNTokenizer::DashComments, {T("--", tkComment), End}},
        {"-. gives back the dot", "-.x", 0, {T("-", tkSymbol), T(".", tkSymbol), T("x", tkWord), End}},
        {"lone dot", "a.b", 0, {T("a", tkWord), T(".", tkSymbol), T("b", tkWord), End}},
        {"=> is two symbols", "=>", 0, {T("=", tkSymbol), T(">", tkSymbol), End}},
        {"< and blank", "< =", 0, {T("<", tkSymbol), T(" ", tkWhitespace), T("=", tkSymbol), End}},
        {"no whitespace", "a b", TBRNTokenizer::DropWhitespace, {T("a", tkWord), T("b", tkWord), End}},
        {"collapse", "a \t\r\n b", TBRNTokenizer::CollapseWhitespace,
         {T("a", tkWord), T(" ", tkWhitespace), T("b", tkWord), End}},
        {"unquote", "'ab' \"c\"", TBRNTokenizer::UnquoteTexts | TBRNTokenizer::DropWhitespace,
         {T("ab", tkQuoted), T("c", tkQuoted), End}},
        {"word chars", "it's x-y$", 0, {T("it's", tkWord), T(" ", tkWhitespace), T("x-y", tkWord), T("$", tkSymbol), End}},
        {"latin-1 and beyond", QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"), 0,
         {TBRNToken{QString::fromUtf8("\xc3\xa9t\xc3\xa9"), tkWord}, T(" ", tkWhitespace),
          TBRNToken{QString::fromUtf8("\xe2\x82\xac"), tkWord}, End}},
    };
    // One tokenizer runs through all rows, so a row also fails if options or a half-read token of
    // an earlier call leak into the next.
    TBRNTokenizer tokenizer;
    for (const TokCase& c : cases) {
        const TBRNTokenDynArray got = tokenizer.Tokenize(c.input, c.options);
        EXPECT_EQ(describe(got), describe(c.expected)) << c.name;
    }
}

TEST(Tokenizer, SymbolTreeBacksOffToLongestValidNode)
{
    TBRNTokenizer tokenizer;
    // Adding "!==" creates the steps "!" and "!=" on the way to it, without making "!=" a symbol.
    tokenizer.GetSymbolState()->AddSymbol(QStringLiteral("!=="));
    tokenizer.GetSymbolState()->AddSymbol(QStringLiteral("::"));
    // "!=" is no symbol of its own: "!=x" backs off to "!" and "=".
    EXPECT_EQ(TokenTexts(tokenizer.Tokenize(QStringLiteral("!=x"), TBRNTokenizer::NoEndToken)),
              (QStringList{"!", "=", "x"}));
    // All three characters match here, so nothing is given back.
    EXPECT_EQ(TokenTexts(tokenizer.Tokenize(QStringLiteral("!==x"), TBRNTokenizer::NoEndToken)),
              (QStringList{"!==", "x"}));
    // The input ends in the middle of the path, and the back-off has to work there as it does
    // before an "x".
    EXPECT_EQ(TokenTexts(tokenizer.Tokenize(QStringLiteral("!="), TBRNTokenizer::NoEndToken)),
              (QStringList{"!", "="}));
    // The longest match is taken from the left: the first two colons form "::" and the third is
    // left as a symbol of its own.
    EXPECT_EQ(TokenTexts(tokenizer.Tokenize(QStringLiteral(":::"), TBRNTokenizer::NoEndToken)),
              (QStringList{"::", ":"}));
    // A symbol that starts with a character of another state is reached through
    // that state ("-" goes to the number state, then to the symbols).
    tokenizer.GetSymbolState()->AddSymbol(QStringLiteral("->"));
    // The blank before "->" matters: directly after a letter the "-" would continue the word, as
    // in "x-y" in the table.
    EXPECT_EQ(TokenTexts(tokenizer.Tokenize(QStringLiteral("a ->b"), TBRNTokenizer::NoEndToken)),
              (QStringList{"a", " ", "->", "b"}));
}

TEST(Tokenizer, CharacterTableCanBeChanged)
{
    TBRNTokenizer tokenizer;
    // A character without a state still yields a token, of kind tkUnassigned, so that no input is
    // lost by default.
    tokenizer.SetCharacterState('$', '$', nullptr);
    EXPECT_EQ(describe(tokenizer.Tokenize(QStringLiteral("a$b"))),
              describe({T("a", tkWord), T("$", tkUnassigned), T("b", tkWord), End}));
    // Skipping the token does not join its neighbours: "a" and "b" stay two words.
    EXPECT_EQ(describe(tokenizer.Tokenize(QStringLiteral("a$b"), TBRNTokenizer::SkipUnassigned)),
              describe({T("a", tkWord), T("b", tkWord), End}));
    // "#" as a line comment; "$" may continue a word.
    TBRNCommentState lineComment;
    // The tokenizer gets a pointer to a local object, so lineComment has to live until the last
    // Tokenize call below.
    tokenizer.SetCharacterState('#', '#', &lineComment);
    // The null state set above would still apply to a "$" that starts a token. The character table
    // decides how a token starts, while SetWordChars decides how a word goes on.
    tokenizer.SetCharacterState('$', '$', tokenizer.GetSymbolState());
    tokenizer.GetWordState()->SetWordChars('$', '$', true);
    // This comment state stops before the line break, which follows as whitespace. The "//"
    // comments in the table include theirs.
    EXPECT_EQ(describe(tokenizer.Tokenize(QStringLiteral("a$b # c;\nd"))),
              describe({T("a$b", tkWord), T(" ", tkWhitespace), T("# c;", tkComment), T("\n", tkWhitespace),
                        T("d", tkWord), End}));
    // "to" past 255 is clamped.
    tokenizer.SetCharacterState(250, 100000, nullptr);
    // 255 is the last entry a clamped range can reach, so it shows that the call changed the table
    // up to its end.
    EXPECT_EQ(tokenizer.CharacterState(QChar(255)), nullptr);
}

TEST(Tokenizer, QuoteAndUnquote)
{
    TBRNQuoteState q;
    EXPECT_EQ(q.Quote(QStringLiteral("a"), u'\''), QStringLiteral("'a'"));
    EXPECT_EQ(q.Unquote(QStringLiteral("'a'"), u'\''), QStringLiteral("a"));
    // A lone quote is both first and last character. It must not count as a pair, so the text
    // stays as it is; two quotes are the shortest text that can be unquoted.
    EXPECT_EQ(q.Unquote(QStringLiteral("'"), u'\''), QStringLiteral("'"));
    EXPECT_EQ(q.Unquote(QStringLiteral("''"), u'\''), QString());
    // Both ends must be the given quote character. One matching end, or a pair of the other kind,
    // leaves the text unchanged.
    EXPECT_EQ(q.Unquote(QStringLiteral("\"a'"), u'"'), QStringLiteral("\"a'"));
    EXPECT_EQ(q.Unquote(QStringLiteral("'a'"), u'"'), QStringLiteral("'a'"));
}

TEST(Tokenizer, StreamReadsFromCurrentPosition)
{
    // The byte E9 alone is not valid UTF-8, so the expected single character U+00E9 shows that the
    // stream is read as Latin-1.
    QByteArray bytes("skip;a \xe9");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Moves past the five bytes of "skip;", which must not turn up in the tokens.
    buffer.seek(5);
    TBRNTokenizer tokenizer;
    const TBRNTokenDynArray tokens = tokenizer.TokenizeStream(buffer);
    EXPECT_EQ(TokenTexts(tokens), (QStringList{"a", " ", QString(QChar(0xE9)), ""}));
}

// The concatenated token texts give the input back whenever nothing is dropped
// or rewritten (an unterminated quote gains its closing quote).
TEST(Tokenizer, RandomInputsLoseNothing)
{
    // A fixed seed gives the same inputs in every run, so a failure can be repeated.
    std::mt19937 rng(20261217);
    // Holds the characters that start, continue or end quotes, comments, numbers and symbols, so
    // that short inputs often hit their borders.
    const QString alphabet = QStringLiteral("aZ09_-.'\"/*<>=;$ \t\r\n#{}()GOgo\xe9");
    TBRNTokenizer tokenizer;
    for (int round = 0; round < 4000; ++round) {
        QString input;
        const int len = int(rng() % 40);
        for (int i = 0; i < len; ++i) {
            const unsigned pick = rng() % 20;
            // About one character in twenty is drawn from the code units below 0x3000, null
            // included. That range lies below the surrogates, so no half pairs arise.
            input += pick == 0 ? QChar(char16_t(rng() % 0x3000)) : alphabet.at(rng() % alphabet.size());
        }
        // With random options texts may be dropped or rewritten, so this call is checked only for
        // its end token.
        const unsigned options = rng() % 256;
        const TBRNTokenDynArray tokens = tokenizer.Tokenize(input, options);
        if (!(options & TBRNTokenizer::NoEndToken)) {
            ASSERT_FALSE(tokens.isEmpty());
            EXPECT_EQ(tokens.back().Kind, tkEnd);
        }
        const TBRNTokenDynArray plain = tokenizer.Tokenize(input, TBRNTokenizer::NoEndToken);
        QString joined;
        for (const TBRNToken& t : plain) {
            // An empty token would add nothing to the joined text and so pass the comparison below
            // unseen.
            EXPECT_FALSE(t.Text.isEmpty()) << input.toStdString();
            joined += t.Text;
        }
        // An unterminated quote runs to the end of the input, so there is at most one, it is the
        // last token, and it adds one character. "x 'abc" has 6 characters and joins to the 7 of
        // "x 'abc'".
        const bool closedQuote = !plain.isEmpty() && plain.back().Kind == tkQuoted && joined.size() == input.size() + 1;
        EXPECT_TRUE(joined == input || (closedQuote && joined.left(input.size()) == input))
            << input.toStdString() << " -> " << joined.toStdString();
    }
}
