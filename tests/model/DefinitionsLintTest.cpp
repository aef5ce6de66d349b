// Checks every target of the shipped "definitions" folder: the reader ignores
// what it does not know and falls back to defaults, so a typo in a section, a
// key or a value would otherwise go unnoticed.
#include <gtest/gtest.h>

#include "foundation/FileUtils.h"
#include "foundation/IniFile.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ConnectionParameters.h"
#include "model/DefinitionFiles.h"
#include "model/SLDatatypes.h"
#include "model/TargetDatabases.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMap>

namespace {

QString lint_Folder()
{
    return testsupport::sourceDir() + QStringLiteral("/definitions/");
}

// The driver keys of the connection factory.
const QStringList& lint_DriverKeys()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The lookup further down is case-sensitive: a driver name has to match one of these
    // spellings exactly.
    static const QStringList keys = {"snowflake", "googlebigquery", "db2", "oracle", "mssqlserver", "msaccess97",
                                     "msaccess2000", "msaccess2003", "msaccess2007", "interbase", "firebird",
                                     "mysql", "postgresql", "paradox", "dbase", "clipper", "foxpro",
                                     "DBISAM4Driver.DLL", "sqlite", "sql"};
    return keys;
}

// Value side of the catalogue map, whose key is the ID. The fourth column, the meaning, is checked
// for presence but not kept.
struct lint_CatalogueEntry {
    QString Name;
    QString Group;
};

// The DefinitionID catalogue: "ID;Name;TypeGroup;Meaning" lines.
QMap<int, lint_CatalogueEntry> lint_ReadCatalogue(QStringList& problems)
{
    QMap<int, lint_CatalogueEntry> catalogue;
    const QString path = lint_Folder() + QStringLiteral("datatype-ids.txt");
    // The map stays empty in this case, so every non-zero DefinitionID in the type files is
    // reported too. Look for this problem first when a run lists many.
    if (!QFile::exists(path)) {
        problems << QStringLiteral("datatype-ids.txt: missing");
        return catalogue;
    }
    const QStringList lines = TextToLines(LoadTextFile(path));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(';'));
        bool ok = false;
        const int id = f.value(0).toInt(&ok);
        const QString where = QStringLiteral("datatype-ids.txt line %1: ").arg(i + 1);
        // Skipping the line here guarantees that f.at(1) and f.at(2) exist below. Text such as
        // "12a" leaves ok false, and zero or a negative ID is refused as well.
        if (f.size() != 4 || !ok || id <= 0) {
            problems << where + QStringLiteral("not \"ID;Name;TypeGroup;Meaning\" with a positive ID");
            continue;
        }
        // A repeated ID or an unknown group is reported, yet the entry is still stored. For a
        // repeated ID insert replaces the earlier entry, so the last line wins.
        if (catalogue.contains(id))
            problems << where + QStringLiteral("ID %1 listed twice").arg(id);
        if (!TSLDatatypes::TypeGroupNames().contains(f.at(2)))
            problems << where + QStringLiteral("unknown type group \"%1\"").arg(f.at(2));
        catalogue.insert(id, {f.at(1), f.at(2)});
    }
    if (catalogue.isEmpty())
        problems << QStringLiteral("datatype-ids.txt: no identifiers");
    return catalogue;
}

// Keeps a nesting depth that must never fall below zero and must end at zero. "a[b[c]]" goes 1, 2,
// 1, 0 and passes; "]a[" fails at its first character although the totals match.
bool lint_BracketsBalanced(const QString& templ)
{
    int depth = 0;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        // A character straight after "~" is not counted, so "~[x" is balanced. The test i > 0
        // keeps at(i - 1) in range for the first character.
        if (i > 0 && templ.at(i - 1) == QLatin1Char('~'))
            continue;
        if (templ.at(i) == QLatin1Char('['))
            ++depth;
        else if (templ.at(i) == QLatin1Char(']') && --depth < 0)
            return false;
    }
    return depth == 0;
}

void lint_CheckWordFile(const QString& where, const QString& name, QStringList& problems)
{
    // Both separators are refused before the lookup, so a name like "lists/words.txt" is reported
    // even if such a file exists.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        problems << where + QStringLiteral("word list \"%1\" must be a bare file name").arg(name);
        return;
    }
    const QString path = FindDefinitionFile(name, lint_Folder());
    if (path.isEmpty()) {
        problems << where + QStringLiteral("word list \"%1\" not found").arg(name);
        return;
    }
    const QStringList lines = TextToLines(LoadTextFile(path));
    if (lines.isEmpty())
        problems << where + QStringLiteral("word list \"%1\" is empty").arg(name);
    // An empty line equals its own trimmed copy and therefore needs the separate isEmpty test.
    // "SELECT " differs from its copy and is reported with its line number, counted from 1.
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).isEmpty() || lines.at(i) != lines.at(i).trimmed())
            problems << where + QStringLiteral("word list \"%1\" line %2: blank line or blanks around the word")
                                    .arg(name).arg(i + 1);
}

// Section, key and value checks on the raw INI text.
void lint_CheckIniText(const QString& where, const TIniFile& ini, QStringList& problems)
{
    // ReadString below yields one value per key, so repeats would not show there; they have to
    // come from the reader's own list.
    for (const QString& d : ini.Duplicates())
        problems << where + d;
    // The valid sections are derived from the key table, so a section added to DefinitionKeys is
    // accepted without a second list to maintain.
    QStringList knownSections;
    for (const TDefinitionKey& k : TBRNDatabaseSettings::DefinitionKeys())
        if (!knownSections.contains(QLatin1String(k.Section)))
            knownSections << QLatin1String(k.Section);
    for (const QString& section : ini.Sections()) {
        // The keys of an unknown section are skipped: a misspelled header gives one problem, not
        // one more for each key under it.
        if (!knownSections.contains(section, Qt::CaseInsensitive)) {
            problems << where + QStringLiteral("unknown section [%1]").arg(section);
            continue;
        }
        for (const QString& key : ini.Keys(section)) {
            const TDefinitionKey* k = TBRNDatabaseSettings::FindDefinitionKey(section, key);
            if (!k) {
                problems << where + QStringLiteral("unknown key \"%1\" in section [%2]").arg(key, section);
                continue;
            }
            const QString value = ini.ReadString(section, key, QString());
            // This form of arg fills the three markers in one pass, so a value that itself
            // contains "%1" is not expanded. The later messages call arg on their own literal
            // before it is appended, which keeps this text out of the replacement.
            const QString what = where + QStringLiteral("[%1] %2=%3: ").arg(section, key, value);
            int number = 0;
            switch (k->Type) {
            case dkSwitch:
                // Compared as text, so "yes", "true" and an empty value are all reported.
                if (value != QLatin1String("0") && value != QLatin1String("1"))
                    problems << what + QStringLiteral("a switch is \"0\" or \"1\"");
                break;
            case dkInteger:
                // The number is looked at only after a successful parse. "3O" with a letter O
                // fails the parse; a negative number fails the second test.
                if (!TIniFile::ParseInteger(value, &number) || number < 0)
                    problems << what + QStringLiteral("not a number");
                break;
            case dkByte:
                if (!TIniFile::ParseInteger(value, &number) || number < 0 || number > 3)
                    problems << what + QStringLiteral("must be 0 to 3");
                break;
            case dkCaseMode:
                if (!CaseModeTexts().contains(value))
                    problems << what + QStringLiteral("unknown case mode");
                break;
            case dkPrefixKinds: {
                QStringList words;
                // Words are judged one at a time so that the message names the bad one: for
                // "Entity;Tabel" only "Tabel" appears. A result of 0 means no object kind was
                // recognised.
                SplitText(value, words, QStringLiteral(";"));
                for (const QString& w : std::as_const(words))
                    if (PrefixKindsFromText(w) == 0)
                        problems << what + QStringLiteral("unknown object kind \"%1\"").arg(w);
                break;
            }
            case dkRefIntRules:
                // The letters are checked singly and with regard to case, so "r" is reported,
                // while repeated letters and an empty value pass.
                for (const QChar c : value)
                    if (!QStringLiteral("RCND").contains(c))
                        problems << what + QStringLiteral("unknown letter \"%1\"").arg(c);
                break;
            // For the remaining types only the section and key are verified, not the value.
            default:
                break;
            }
        }
    }
}

// setName serves the message only. The two checks are independent, so one parameter can add two
// problems.
void lint_CheckParameterSet(const QString& where, const char* setName, const TBRNSettingsList& set,
                            QStringList& problems)
{
    for (int i = 0; i < set.GetCount(); ++i) {
        const QString name = set.GetName(i);
        const QString value = set.GetValue(name);
        const QString what = where + QStringLiteral("%1 parameter \"%2\": ").arg(QLatin1String(setName), name);
        // Skipped before the caption lookup, so a GRP entry is never reported as an unknown
        // parameter.
        if (name.startsWith(QLatin1String("GRP"), Qt::CaseInsensitive))
            continue;
        if (GetConnectionParameterCaption(name).isEmpty())
            problems << what + QStringLiteral("not a known connection parameter");
        if ((name.compare(QLatin1String("USERNAME"), Qt::CaseInsensitive) == 0
             || name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            && !value.isEmpty())
            problems << what + QStringLiteral("shipped definitions carry no user names or passwords");
    }
}

void lint_CheckDataTypes(const QString& id, bool independent, const QMap<int, lint_CatalogueEntry>& catalogue,
                         QStringList& problems)
{
    const QString where = id + QStringLiteral(".typ: ");
    const QString path = FindDefinitionFile(id + QStringLiteral(".typ"), lint_Folder());
    if (path.isEmpty()) {
        problems << where + QStringLiteral("missing");
        return;
    }
    // The raw text is read besides the parsed types because the header must match exactly. A wrong
    // header is reported and loading is still tried.
    const QStringList raw = TextToLines(LoadTextFile(path));
    if (raw.isEmpty() || raw.first() != TSLDatatypes::FileHeader)
        problems << where + QStringLiteral("the first line is not the header");
    TSLDatatypes types;
    // The exception becomes a problem entry, so the targets after this one are still checked.
    try {
        types.LoadFromFile(path);
    } catch (const EBRNException& e) {
        problems << where + e.Message();
        return;
    }
    int defaults = 0;
    QStringList seenNames;
    for (int i = 0; i < types.size(); ++i) {
        TDefRec def;
        types.GetDefinitionAt(i, def);
        const QString what = where + QStringLiteral("\"%1\": ").arg(def.ListName);
        // A line with n semicolons has n + 1 columns, so 15 or 16 separators are accepted.
        const int columns = int(types.at(i).count(QLatin1Char(';'))) + 1;
        if (columns < 16 || columns > 17)
            problems << what + QStringLiteral("%1 columns (16 or 17 expected)").arg(columns);
        if (def.ListName.isEmpty() || def.ListName != def.ListName.trimmed())
            problems << what + QStringLiteral("empty list name or blanks around it");
        if (seenNames.contains(def.ListName, Qt::CaseInsensitive))
            problems << what + QStringLiteral("list name used twice");
        seenNames << def.ListName;
        if (!TSLDatatypes::TypeGroupNames().contains(def.TypeGroup))
            problems << what + QStringLiteral("unknown type group \"%1\"").arg(def.TypeGroup);
        if (def.IsDefault)
            ++defaults;
        // The search covers the whole loaded list, so a type may refer to one that stands further
        // down. An empty name means there is nothing to look up.
        if (!def.FKPhysName.isEmpty() && types.IndexOfListName(def.FKPhysName) < 0)
            problems << what + QStringLiteral("foreign key type \"%1\" is no list name of the file").arg(def.FKPhysName);
        // Zero counts as "no ID" and is let through; it cannot clash with the catalogue, which
        // takes positive IDs only.
        if (def.DefinitionID != 0 && !catalogue.contains(def.DefinitionID))
            problems << what + QStringLiteral("DefinitionID %1 is not in datatype-ids.txt").arg(def.DefinitionID);
        if (def.DefLength < 0 || def.DefPrecision < 0 || def.MaxLength < 0)
            problems << what + QStringLiteral("negative length, precision or maximum");
        for (const QString& templ : {def.PhysName, def.PhysExtra, def.PhysAutoNumber}) {
            if (!lint_BracketsBalanced(templ))
                problems << what + QStringLiteral("unbalanced optional group in \"%1\"").arg(templ);
            if (templ.count(QLatin1Char('(')) != templ.count(QLatin1Char(')')))
                problems << what + QStringLiteral("unbalanced parentheses in \"%1\"").arg(templ);
        }
        if (def.PhysName.trimmed().isEmpty())
            problems << what + QStringLiteral("empty PhysName");
        if (!def.Synonyms.isEmpty()) {
            // A synonym must not equal a list name and must resolve back to the type that holds
            // it. If two types share one, the lookup answers with a single name, so the other type
            // is reported. A doubled or trailing comma produces an empty part, which is reported
            // too.
            for (const QString& s : def.Synonyms.split(QLatin1Char(','))) {
                if (s.isEmpty() || s != s.trimmed())
                    problems << what + QStringLiteral("synonym \"%1\" is empty or has blanks around it").arg(s);
                else if (types.IndexOfListName(s) >= 0 || types.FindListNameBySynonym(s) != def.ListName)
                    problems << what + QStringLiteral("synonym \"%1\" already names another type").arg(s);
            }
        }
    }
    if (defaults != 1)
        problems << where + QStringLiteral("%1 default data types (exactly one expected)").arg(defaults);

    // The independent target lists every catalogued type under its catalogue name.
    if (independent) {
        // Goes from the catalogue to the types; the DefinitionID check above covers the opposite
        // direction. When no type is found, index < 0 decides the condition before the unfilled
        // def is read.
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
            const int index = types.IndexOfDefinitionID(it.key());
            TDefRec def;
            if (index >= 0)
                types.GetDefinitionAt(index, def);
            if (index < 0 || def.ListName != it.value().Name || def.TypeGroup != it.value().Group)
                problems << where + QStringLiteral("catalogue entry %1 %2 (%3) missing or different")
                                        .arg(it.key()).arg(it.value().Name, it.value().Group);
        }
    }
}

} // namespace

// The application folder is state that outlives a test, so it is set before each one and emptied
// afterwards. TearDown also runs when a fatal assertion leaves the test body early.
class ShippedDefinitions : public ::testing::Test {
protected:
    void SetUp() override { SetAppFolder(testsupport::sourceDir()); }
    void TearDown() override { SetAppFolder(QString()); }
};

TEST_F(ShippedDefinitions, EveryTargetIsWellFormed)
{
    // Problems are collected instead of asserted singly, so one run lists the faults of all
    // targets; the last statement fails the test if there are any.
    QStringList problems;
    const QMap<int, lint_CatalogueEntry> catalogue = lint_ReadCatalogue(problems);

    const TTargetDatabases targets(lint_Folder());
    // Without a target the loop would not run at all and the test would pass, so this check is
    // fatal.
    ASSERT_GT(targets.Count(), 0) << "no definitions in " << lint_Folder().toStdString();
    EXPECT_EQ(targets.GetDatabaseIndependentId(), QString("dbindependent"));

    QStringList ids, names;
    for (int i = 0; i < targets.Count(); ++i) {
        const QStringList fields = targets.Lines().at(i).split(QLatin1Char(';'));
        const QString id = fields.value(0);
        const QString where = id + QStringLiteral(".def: ");
        // A ";" inside one of the texts adds a field and shifts those after it. Reading with
        // value() gives an empty text where a field does not exist.
        if (fields.size() != 8)
            problems << where + QStringLiteral("\";\" in the id, name, family or driver key");
        if (!IsValidTargetId(id))
            problems << where + QStringLiteral("the id must be 1 to 30 of A-Z a-z 0-9 _ . -");
        if (id != id.toLower())
            problems << where + QStringLiteral("ids are written in lower case");
        // Ids that differ only in case would name the same .def file on a case-insensitive file
        // system.
        if (ids.contains(id, Qt::CaseInsensitive))
            problems << where + QStringLiteral("id used twice");
        ids << id;
        const TTargetDatabaseInfo info = TTargetDatabases::ParseEntry(targets.Lines().at(i));
        if (fields.value(1).size() > 40 || fields.value(2).size() > 40 || fields.value(7).size() > 40)
            problems << where + QStringLiteral("DBMS name, family or driver key longer than 40 characters");
        if (info.DBMSName.trimmed().isEmpty() || info.DBMSName == QLatin1String("default target"))
            problems << where + QStringLiteral("no dbmsname");
        if (names.contains(info.DBMSName, Qt::CaseInsensitive))
            problems << where + QStringLiteral("DBMS name \"%1\" used twice").arg(info.DBMSName);
        names << info.DBMSName;

        TIniFile ini;
        QString error;
        // A file that cannot be read ends the checks for this target, its data types included; the
        // loop goes on with the next one.
        if (!ini.LoadFromFile(FindDefinitionFile(id + QStringLiteral(".def"), lint_Folder()), &error)) {
            problems << where + error;
            continue;
        }
        lint_CheckIniText(where, ini, problems);
        // The raw text is needed because info.TargetType is already converted. If the key is
        // absent, "SQL" is judged in its place.
        const QString typeText = ini.ReadString("general", "targettype", "SQL");
        if (!IsKnownTargetTypeText(typeText))
            problems << where + QStringLiteral("unknown targettype \"%1\"").arg(typeText);
        const bool independent = info.TargetType == ttDatabaseIndependent;
        // The independent target must have no driver name. The others need one from the list,
        // which holds no empty entry, so an empty name is reported for them.
        if (independent ? !info.DriverName.isEmpty() : !lint_DriverKeys().contains(info.DriverName))
            problems << where + QStringLiteral("unknown drivername \"%1\"").arg(info.DriverName);

        TBRNDatabaseSettings settings;
        // LoadDefinition takes no argument, so the ID has to be set first. The loaded settings
        // then supply the word list names and parameter sets checked below.
        settings.ID = id;
        try {
            settings.LoadDefinition();
        } catch (const EBRNException& e) {
            problems << where + e.Message();
            continue;
        }
        lint_CheckWordFile(where, settings.reservedwordsfile, problems);
        lint_CheckWordFile(where, settings.keywordsfile, problems);
        lint_CheckParameterSet(where, "redbparams", settings.REDBParams, problems);
        lint_CheckParameterSet(where, "fedbparams", settings.FEDBParams, problems);
        lint_CheckParameterSet(where, "moddbparams", settings.MODDBParams, problems);
        if (settings.QUOTE.isEmpty() || settings.TERMINATOR.isEmpty())
            problems << where + QStringLiteral("empty QUOTE or TERMINATOR");

        lint_CheckDataTypes(id, independent, catalogue, problems);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The lint itself finds the faults it is there for.
TEST(DefinitionsLint, ReportsTyposAndBadValues)
{
    // Faulty entries are mixed with valid ones: "Entity" and the letters R and C are accepted, so
    // the messages must single out "Tabel" and "X".
    TIniFile ini;
    ini.SetText("[general]\ndbmsname=x\ndbmsnmae=y\n[suported]\nenableviews=1\n[supported]\nenableviews=yes\n"
                "[namelengths]\nmaxtablenamelength=3O\n[prefixes]\napplyprefixto=Entity;Tabel\n"
                "[refint]\nrefintondelete=RCX\n[scriptelements]\ninternaltextformat=upper case\n"
                "[general]\ndbmsname=again\n");
    QStringList problems;
    lint_CheckIniText("t.def: ", ini, problems);
    const QString all = problems.join(QLatin1Char('\n'));
    // Only fragments are searched for, so the wording around them may change, and additional
    // problems do not fail this loop.
    for (const char* expected : {"dbmsnmae", "[suported]", "enableviews=yes", "maxtablenamelength=3O", "Tabel",
                                 "unknown letter \"X\"", "unknown case mode", "section [general] repeated",
                                 "key dbmsname repeated"})
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();

    TBRNSettingsList set;
    set.SetAsText("HOST=h;USERNAME=admin;PASSWORD=secret;COLOUR=red;GRPX=((a)(b))");
    problems.clear();
    lint_CheckParameterSet("t.def: ", "redbparams", set, problems);
    // One problem each for USERNAME, PASSWORD and COLOUR makes three. The exact count also shows
    // that HOST is accepted and GRPX is skipped.
    EXPECT_EQ(problems.size(), 3) << problems.join(QLatin1Char('\n')).toStdString();
}
