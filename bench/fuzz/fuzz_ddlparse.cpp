// libFuzzer target for the script import: the splitter and the DDL parser
// must take any text without crashing, hanging or reading out of bounds, and
// the parser must count the rows it writes.
//
// Build and run (clang with libFuzzer; the tests replay seeds/ddlparse):
//   bench/fuzz/build.sh
//   mkdir -p /tmp/ddlfuzz-corpus
//   build-fuzz/bench/fuzz/fuzz_ddlparse -max_total_time=60 -max_len=2048 -timeout=5
//       /tmp/ddlfuzz-corpus bench/fuzz/seeds/ddlparse   (one command line)
// The first input byte picks the dialect and the terminator; the rest is the
// script, read as UTF-8 and as 8-bit characters.
#include "dbms/SplitSQLScript.h"
#include "import/core/BRNDDLParser.h"
#include "support/ImportRowsRecorder.h"

#include <cstddef>
#include <cstdint>

namespace {

void fuzzddl_Run(const QString& script, uint8_t control)
{
    static const char* const dialects[] = {"", "mysql", "postgresql", "oracle", "sqlite", "firebird", "sql", "db2"};
    static const char* const terminators[] = {";", "#13#10GO", "GO", "^", "/", "", "$$", "END"};
    const QString dialect = QString::fromLatin1(dialects[control & 7]);
    const QString terminator = QString::fromLatin1(terminators[(control >> 3) & 7]);
    QList<QStringList> statements;
    SplitSQLScript(script, dialect, terminator, statements);
    TImportRowsRecorder model;
    TBRNDDLParser parser;
    for (const QStringList& s : statements) {
        const qsizetype before = model.Rows.size();
        const TBRNDDLParseResult r = parser.ParseStatement(&model, s.join(QStringLiteral("\r\n")), dialect, terminator);
        if (r.Rows != model.Rows.size() - before)
            __builtin_trap();
    }
    // The whole text as one statement too: the splitter does not shield the parser.
    parser.ParseStatement(&model, script, dialect, terminator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    fuzzddl_Run(QString::fromUtf8(bytes, n), control);
    fuzzddl_Run(QString::fromLatin1(bytes, n), control ^ 0x5a);
    return 0;
}
