// libFuzzer target for the CREATE TABLE parser that reads straight into a
// data dictionary: any text, read as one statement, statement by statement
// and as a type text, must neither crash nor raise, and every logged line
// that holds a line break is followed by an empty one.
//
// Build and run (clang with libFuzzer; the tests replay seeds/sqlparse):
//   bench/fuzz/build.sh
//   build-fuzz/bench/fuzz/fuzz_sqlparse -max_total_time=60 -max_len=2048 -timeout=5
//       /tmp/sqlparse-corpus bench/fuzz/seeds/sqlparse   (one command line)
// The first input byte picks the target and the options; the rest is the
// text, read as UTF-8 and as 8-bit characters.
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "import/core/BRNSQLParser.h"
#include "model/DictionaryObjectClasses.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

void fuzzsqlp_CheckMessages(const QStringList& messages)
{
    for (qsizetype i = 0; i < messages.size(); ++i)
        if (messages.at(i).contains(QLatin1Char('\n')) && (i + 1 >= messages.size() || !messages.at(i + 1).isEmpty()))
            __builtin_trap();
}

void fuzzsqlp_Run(const QString& text, uint8_t control)
{
    static const char* const targets[] = {"sqlite", "mysql8", "postgresql15", "mssqlserver2022", "oracle12"};
    TBRNDataDictionary dd;
    dd.SetDBID(QLatin1String(targets[control % 5]));
    try {
        TBRNSQLParser parser;
        parser.DataDictionary = &dd;
        if (control & 0x20) {
            for (const char* name : {"RevEngUniqueConstraints", "RevEngCheckConstraints", "RevEngRelationships",
                                     "RevEngIndexes"})
                parser.Options.SetValue(QLatin1String(name), QStringLiteral("0"));
        }
        dd.AddNewNamed(ClassOf<TBRNDomain>(), QStringLiteral("d"));
        parser.ParseCreateTableText(text);
        for (const QString& statement : text.split(QLatin1Char(';')))
            parser.ParseCreateTableText(statement);
        parser.ResolvePendingRelationships();
        fuzzsqlp_CheckMessages(parser.Messages);

        // The text as the type of a column and of a domain.
        TBRNSQLParser types;
        auto* entity = static_cast<TBRNEntity*>(dd.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("fuzz")));
        types.ParseColumnDefinitionText(entity->AddAttribute(true), text);
        types.ParseColumnDefinitionText(dd.AddNewNamed(ClassOf<TBRNDomain>(), QStringLiteral("fuzzdomain")), text);
        fuzzsqlp_CheckMessages(types.Messages);
    } catch (...) {
        // The parser raises nothing of its own.
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    fuzzsqlp_Run(QString::fromUtf8(bytes, n), control);
    fuzzsqlp_Run(QString::fromLatin1(bytes, n), control ^ 0x21);
    return 0;
}
