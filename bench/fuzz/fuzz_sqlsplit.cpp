// libFuzzer target for the SQL tokenizer, the script splitter and the SQL
// text helpers: no input of any shape may crash them, hang them or make them
// read out of bounds.
//
// Build and run (clang with libFuzzer; the tests replay seeds/sqlsplit):
//   bench/fuzz/build.sh         # builds build-fuzz/bench/fuzz/fuzz_sqlsplit
//   mkdir -p /tmp/sqlfuzz-corpus
//   build-fuzz/bench/fuzz/fuzz_sqlsplit -max_total_time=60 -max_len=512 -timeout=5
//       /tmp/sqlfuzz-corpus bench/fuzz/seeds/sqlsplit   (one command line)
// The first input byte picks the options, the splitter style, compact mode and
// the terminator; the rest is the text, read as 8-bit characters, and also as
// UTF-8 so that characters above 255 are reached.
#include "dbms/BRNSQLScriptParser.h"
#include "dbms/BRNTokenizer.h"
#include "dbms/SQLTextUtils.h"

#include <cstddef>
#include <cstdint>

namespace {

void fuzz_run(const QString& text, uint8_t control)
{
    static TBRNTokenizer tokenizer;
    tokenizer.Tokenize(text, control);
    // Nothing is lost: the token texts give the input back (an unterminated
    // quoted text gains its closing quote).
    QString joined;
    for (const TBRNToken& t : tokenizer.Tokenize(text, control & TBRNTokenizer::DashComments))
        joined += t.Text;
    if (joined != text && !(joined.size() == text.size() + 1 && joined.startsWith(text)))
        __builtin_trap();

    static const char* const terminators[] = {";", "$$", "GO", "^", "//", "/", "", "END"};
    auto parser = TBRNSQLScriptParser::CreateWithTokenizer();
    parser.TerminatorStyle = control & 3;
    parser.Compact = (control & 4) != 0;
    parser.Terminator = QString::fromLatin1(terminators[(control >> 3) & 7]);
    const qsizetype cut = text.size() / 2;
    parser.Parse(text.left(cut));
    parser.Parse(text.mid(cut));
    for (int i = 0; i < parser.GetStatementCount(); ++i)
        (void)parser.GetStatement(i);

    QStringList literals;
    const QString protectedText = ProtectLiterals(text, QLatin1Char('\''), literals);
    (void)RestoreLiterals(protectedText, literals);
    (void)ParseDataTypeTextParts(text);
    (void)UnquoteIdentifier(text);
    QStringList tokens;
    TokenizeSQL(text, tokens);
    QString value;
    ExtractOptionClause(tokens, QStringLiteral("COMMENT"), QStringLiteral("="), value, QStringLiteral(","));
    (void)IndexBeforeTokenBackward(tokens, QStringLiteral("a"), int(control) - 20);
    TrimBlankLines(tokens);
    (void)StripComments(text, QStringLiteral("'"), QStringLiteral("'"), (control & 8) ? QStringLiteral("\\") : QStringLiteral("'"));
    (void)RemoveSQLComments(text);
    (void)StripTrailingTerminator(text, QStringLiteral("GO"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    fuzz_run(QString::fromLatin1(bytes, n), control);
    fuzz_run(QString::fromUtf8(bytes, n), control ^ 0x55);
    return 0;
}
