// libFuzzer target for the INI reader of definition files: any text may give
// odd sections and keys, but reading, looking up, writing a key and reading
// the written text again must never crash, hang or read out of bounds, and
// the written text must read back as what was written.
//
// Build and run: configure with clang and -DTARVIK_FUZZ=ON (see
// CMakeLists.txt here), then
//   build-fuzz/bench/fuzz/fuzz_ini -max_total_time=600 bench/fuzz/seeds/ini
#include "foundation/IniFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TIniFile ini;
    ini.SetText(text);
    const QStringList sections = ini.Sections();
    for (const QString& section : sections) {
        for (const QString& key : ini.Keys(section)) {
            (void)ini.ReadString(section, key, QString());
            (void)ini.ReadInteger(section, key, 0);
        }
    }
    (void)ini.Duplicates();
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.first();
    ini.WriteString(section, QStringLiteral("FuzzKey"), QStringLiteral("a\r\nb;c"));
    TIniFile again;
    again.SetText(ini.GetText());
    if (again.ReadString(section, QStringLiteral("FuzzKey"), QString())
        != ini.ReadString(section, QStringLiteral("FuzzKey"), QString()))
        std::abort();
    return 0;
}
