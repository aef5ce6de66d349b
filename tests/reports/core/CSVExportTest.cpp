// The target-capability rule and the CSV export of a data dictionary: the
// columns per kind and target, the files of an export run and their read-back
// by our own reader and by Python's csv module.
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelStartup.h"
#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "reports/core/BRNCSV.h"
#include "reports/core/BRNReportLists.h"
#include "reports/core/CSVExport.h"
#include "support/HostileModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// Answers questions as told and records what the export shows.
class csvtest_Services : public TUserServices {
public:
    bool answer = true;
    QStringList questions;
    QStringList progress;
    // Counts the calls over the whole life of the fixture. Tests compare running totals, so a
    // second export that hides its progress window brings this to 2.
    int hidden = 0;
    bool AskYesNo(const QString& question) override
    {
        questions << question;
        return answer;
    }
    void ShowProgress(const QString& caption, int) override { progress << caption; }
    void HideProgress() override { ++hidden; }
};

class CSVExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash belongs to the value; the test that switches to a temporary folder
        // adds it too. Target definitions are then found under the source tree's definitions
        // folder.
        SetAppFolder(testsupport::sourceDir() + QStringLiteral("/"));
        InitializeModel();
        SetUserServices(&services);
    }
    void TearDown() override
    {
        // The global services point at a member of this fixture, so the pointer is cleared before
        // the member is destroyed. The application folder is reset as well, because a test may
        // have moved it.
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }
    csvtest_Services services;
};

// Returns the properties left for a kind on one target, in column order. They are put in lower
// case, so callers search with lower-case names whatever the spelling in the definitions. An empty
// id gives the full list.
QStringList csvtest_Properties(int kind, const QString& dbid)
{
    TBRNCSV definitions;
    GetCSVColumnDefinitions(kind, dbid, definitions);
    QStringList properties;
    for (int row = 0; row < definitions.GetRowCount(); ++row)
        properties << definitions.GetValueByName(QStringLiteral("Property"), row).toLower();
    return properties;
}

// A file and the records it must hold (the header line first).
struct csvtest_Expected {
    QString File;
    QString Separator;
    // Record 0 is the header, so object r is found at index r + 1. Fields within a record follow
    // the column order.
    QList<QStringList> Records;
};

// Reads every file with Python's csv module in one run and compares it with
// what it must hold; false when python3 is not there.
bool csvtest_PythonReadsBack(const QList<csvtest_Expected>& expected)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return false;
    // File names and separators go to the script as JSON pairs on its standard input, so a tab or
    // a space in them needs no command-line quoting.
    QJsonArray input;
    for (const csvtest_Expected& e : expected)
        input.append(QJsonArray{e.File, e.Separator});
    QProcess p;
    // The script opens each file with newline='' so that line breaks inside quoted fields reach
    // the csv module unchanged; otherwise a CR LF in a value would come back as a single line
    // feed. The result returns as JSON, with one list of records per file.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import csv, json, sys\n"
                                    "out = []\n"
                                    "for name, sep in json.load(sys.stdin):\n"
                                    "    with open(name, encoding='utf-8', newline='') as f:\n"
                                    "        out.append(list(csv.reader(f, delimiter=sep)))\n"
                                    "print(json.dumps(out))\n")});
    p.write(QJsonDocument(input).toJson());
    // json.load reads to the end of the input, so the channel has to be closed. Left open, the
    // script would keep waiting and the call below would run into its two-minute limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
        // Python was found, so the answer is true even though its run failed. The failure is
        // already recorded, and false would make the caller report a skip for a missing
        // interpreter.
        return true;
    }
    const QJsonArray files = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    EXPECT_EQ(files.size(), expected.size());
    // Bounded by both sizes, because the size check above records a mismatch without leaving the
    // function.
    for (int i = 0; i < expected.size() && i < files.size(); ++i) {
        QList<QStringList> records;
        for (const QJsonValue& row : files[i].toArray()) {
            QStringList record;
            for (const QJsonValue& v : row.toArray())
                record << v.toString();
            records << record;
        }
        // Compares whole files at once: the number of records, the number of fields in each and
        // every text must agree, header included.
        EXPECT_EQ(records, expected[i].Records) << expected[i].File.toStdString();
    }
    return true;
}

// Every written file holds exactly the objects' values of its kept columns,
// read back by our reader; what Python must read is added to `expected`.
void csvtest_CheckExport(const TBRNDataDictionary& dd, const QString& folder, const QStringList& files,
                         const QString& separator, QList<csvtest_Expected>& expected)
{
    for (int kind : CSVExportKinds(*dd.DatabaseSettings)) {
        const QString file = folder + CSVExportFileName(kind);
        SCOPED_TRACE(file.toStdString());
        // A failed ASSERT leaves only this helper. The calling test goes on with its next
        // separator or model, and the remaining kinds of this folder are not checked.
        ASSERT_TRUE(files.contains(file));
        TBRNCSV definitions;
        GetCSVColumnDefinitions(kind, dd.GetDBID(), definitions);
        // Such a kind must still have its file in the list, but it has no columns to compare and
        // is not passed on to Python.
        if (definitions.GetRowCount() == 0)
            continue;
        QList<TBRNNamedObject*> objects;
        dd.GetObjectsOfKind(kind, objects);
        TBRNCSV back;
        back.Separator = separator;
        back.LoadFromFile(file);
        ASSERT_EQ(back.GetColumnCount(), definitions.GetRowCount());
        // Both sizes are settled before the cells are read, so the loops below can index the file
        // by the definitions' columns and the model's objects.
        ASSERT_EQ(back.GetRowCount(), objects.size());
        csvtest_Expected e{file, separator, {}};
        // One empty record for the header and one per object are made up front, because the loop
        // below runs column by column and adds one field to each record on every pass. With 3
        // objects there are 4 records.
        e.Records.append(QStringList());
        for (int r = 0; r < objects.size(); ++r)
            e.Records.append(QStringList());
        for (int c = 0; c < definitions.GetRowCount(); ++c) {
            const QString header = definitions.GetValueByName(QStringLiteral("ColumnName"), c);
            const QString property = definitions.GetValueByName(QStringLiteral("Property"), c);
            EXPECT_EQ(back.GetColumnName(c), header);
            e.Records[0].append(header);
            for (int r = 0; r < objects.size(); ++r) {
                const QString value = objects[r]->GetPropertyValue(property);
                EXPECT_EQ(back.GetValue(c, r), value) << header.toStdString() << " row " << r;
                e.Records[r + 1].append(value);
            }
        }
        expected.append(e);
    }
}

} // namespace

// The rule, case by case: data-type properties only for domains and columns,
// the comment override, switches, index and sequence code lists (the index
// sort option in the reverse sense), for the shipped targets.
TEST_F(CSVExportTest, CapabilityRuleHidesWhatTheTargetCannotHave)
{
    // One row reads as: on this target, for this kind, the property is hidden or not. The kind
    // matters as much as the target: on postgresql15 "unsigned" is hidden for a column but not for
    // an entity.
    struct Case {
        const char* dbid;
        int kind;
        const char* property;
        bool hidden;
    };
    // Some names are written in mixed case, such as "SchemaName" and "Precision", so the rule has
    // to match properties without regard to case.
    const Case cases[] = {
        // Schemas.
        {"postgresql15", okEntity, "schemaname", false},
        {"mysql8", okEntity, "schemaname", true},
        {"sqlite", okView, "SchemaName", true},
        {"mysql8", okEntity, "tablequalifiedname", true},
        {"oracle12", okSequence, "schemaname", false},
        // The comment is always shown.
        {"sqlite", okEntity, "comment", false},
        {"mysql8", okAttribute, "Comment", false},
        // Switches of the target.
        {"firebird3", okEntity, "tableoptions", true},
        {"postgresql15", okEntity, "tableoptions", false},
        {"mysql8", okEntity, "pkconstraintname", true},
        {"sqlite", okEntity, "pkconstraintname", false},
        {"mysql8", okAttribute, "domainname", true},
        {"firebird3", okAttribute, "domainname", false},
        {"oracle12", okAttribute, "collate", true},
        {"postgresql15", okAttribute, "collate", false},
        {"postgresql15", okRelationship, "updaterule", false},
        // Data-type capabilities: domains and columns only.
        {"postgresql15", okAttribute, "length", false},
        {"postgresql15", okDomain, "Precision", false},
        {"sqlite", okAttribute, "zerofill", true},
        {"mysql8", okAttribute, "zerofill", false},
        {"mysql8", okDomain, "unsigned", false},
        {"postgresql15", okAttribute, "unsigned", true},
        {"postgresql15", okEntity, "unsigned", false},
        {"postgresql15", okSequence, "seed", false},
        // Indexes: options with codes, the sort option only without column order codes.
        {"postgresql15", okIndex, "indexsortoption", true},
        {"firebird3", okIndex, "indexsortoption", false},
        {"postgresql15", okIndex, "caseprop", true},
        {"oracle12", okIndex, "compression", false},
        {"postgresql15", okIndex, "compression", true},
        {"dbindependent", okIndex, "clustering", false},
        {"oracle12", okIndex, "clustering", true},
        {"oracle12", okAttribute, "clustering", false},
        // Sequences.
        {"postgresql15", okSequence, "min", false},
        {"postgresql15", okSequence, "cycle", false},
        {"firebird3", okSequence, "cycle", true},
        {"firebird3", okSequence, "min", true},
        {"firebird3", okAttribute, "min", false},
    };
    // Each row goes through three entry points that must agree: the direct question, the filter on
    // a list of names and the filter on caption mappings.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dbid) + " " + std::to_string(c.kind) + " " + c.property);
        TBRNTargetCapabilities target(QString::fromLatin1(c.dbid));
        EXPECT_EQ(target.IsUnsupported(QString::fromLatin1(c.property), c.kind), c.hidden);
        // "objectname" is there to survive. For mysql8, okEntity and "schemaname" the list shrinks
        // from 2 to 1, which shows that the filter removed the property and left its neighbour.
        QStringList list{QStringLiteral("objectname"), QString::fromLatin1(c.property)};
        RemoveUnsupportedProperties(list, QString::fromLatin1(c.dbid), c.kind);
        EXPECT_EQ(list.size(), c.hidden ? 1 : 2);
        TBRNStringMappingList mapping;
        mapping.Add(QStringLiteral("Caption"), QString::fromLatin1(c.property));
        RemoveUnsupportedMappings(mapping, QString::fromLatin1(c.dbid), c.kind);
        EXPECT_EQ(mapping.GetCount(), c.hidden ? 0 : 1);
    }
}

// An empty id removes nothing; a missing definition raises before anything
// changes; a target without a data type file loses every data-type property
// of domains and columns.
TEST_F(CSVExportTest, EmptyIdMissingDefinitionAndMissingTypeFile)
{
    // The same list serves both calls, so its size of 2 is checked again after the exception to
    // show that nothing was taken out before the raise.
    QStringList list{QStringLiteral("schemaname"), QStringLiteral("length")};
    RemoveUnsupportedProperties(list, QString(), okAttribute);
    EXPECT_EQ(list.size(), 2);
    EXPECT_THROW(RemoveUnsupportedProperties(list, QStringLiteral("nosuchtarget"), okAttribute), EBRNException);
    EXPECT_EQ(list.size(), 2);

    QTemporaryDir app;
    QDir().mkpath(app.filePath(QStringLiteral("definitions")));
    // The copied definition gets a new id, "notypes", in a folder that holds nothing else. The
    // target's settings are thus those of postgresql15, while no data type file exists for it.
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + QStringLiteral("/definitions/postgresql15.def"),
                            app.filePath(QStringLiteral("definitions/notypes.def"))));
    // From here on definitions are looked up in the temporary folder, so only "notypes" can be
    // found. TearDown resets the folder for the next test.
    SetAppFolder(app.path() + QStringLiteral("/"));
    const QStringList attribute = csvtest_Properties(okAttribute, QStringLiteral("notypes"));
    for (const char* gone : {"length", "precision", "items", "seed", "increment", "autonumber", "unsigned"})
        EXPECT_FALSE(attribute.contains(QLatin1String(gone))) << gone;
    // Collation follows a switch of the target's definition and not the data types, so the column
    // stays although the type file is missing.
    EXPECT_TRUE(attribute.contains(QStringLiteral("collate")));
    // The data-type rule covers domains and columns only. The same "increment" that a column has
    // just lost therefore remains for a sequence.
    EXPECT_TRUE(csvtest_Properties(okSequence, QStringLiteral("notypes")).contains(QStringLiteral("increment")));
}

// The column definitions: headers, properties and widths per kind in order;
// a kind without definitions has none.
TEST_F(CSVExportTest, ColumnDefinitionsPerKind)
{
    struct Case {
        int kind;
        int count;
        const char* first;
        const char* last;
    };
    // Counts are those of the full lists, before any target removes columns. First and last header
    // are compared letter for letter, so a reordered or renamed end column shows up here.
    const Case cases[] = {
        {okEntity, 10, "Entity name", "Labels"},         {okAttribute, 34, "Attribute name", "Labels"},
        {okIndex, 14, "Index name", "Labels"},           {okTrigger, 5, "Trigger name", "Labels"},
        {okView, 7, "View name", "Labels"},              {okProcedure, 7, "Procedure name", "Labels"},
        {okSequence, 14, "Sequence name", "Labels"},     {okRelationship, 17, "Relationship name", "Labels"},
        {okDomain, 27, "Domain name", "Labels"},         {okConstraint, 9, "Constraint name", "Labels"},
        {okTableConstraint, 9, "Constraint name", "Labels"},
        {okSubCategory, 3, "SubCatgory name", "Child entities"},
        {okSubCategoryConnection, 3, "SubCatgory connection name", "Child object"},
        {okUserDefinedProperty, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TBRNCSV definitions;
        BuildCSVColumnDefinitions(c.kind, definitions);
        // Checked before the row count, so it also holds for a kind with no rows: the definitions
        // table has its own columns even when it describes none.
        EXPECT_EQ(definitions.GetColumnName(1), QStringLiteral("ColumnName"));
        ASSERT_EQ(definitions.GetRowCount(), c.count);
        if (c.count == 0)
            continue;
        EXPECT_EQ(definitions.GetValueByName(QStringLiteral("ColumnName"), 0), QLatin1String(c.first));
        EXPECT_EQ(definitions.GetValueByName(QStringLiteral("ColumnName"), c.count - 1), QLatin1String(c.last));
        for (int row = 0; row < c.count; ++row)
            EXPECT_EQ(definitions.GetValueByName(QStringLiteral("Width"), row),
                      definitions.GetValueByName(QStringLiteral("ColumnName"), row) == QLatin1String("Position")
                          ? QStringLiteral("40")
                          : QStringLiteral("140"));
    }
    // Ties the two functions together: with an empty id the filtered list has the same 34 entries
    // as the full one for a column, and a real target such as sqlite then takes some away.
    EXPECT_EQ(csvtest_Properties(okAttribute, QString()).size(), 34);
    EXPECT_FALSE(csvtest_Properties(okAttribute, QStringLiteral("sqlite")).contains(QStringLiteral("zerofill")));
}

// "Remove newlines": a CR LF of a value becomes backslash r backslash n, lone
// breaks stay (and are quoted).
TEST_F(CSVExportTest, RemoveNewLinesJoinsTheLines)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    table->SetName(QStringLiteral("t"));
    // The value has one CR LF and one lone line feed, so a single export shows both what is
    // replaced and what is left.
    table->SetPropertyValue(QStringLiteral("comment"), QStringLiteral("one\r\ntwo\nthree"));
    QList<TBRNNamedObject*> objects{table};
    TBRNCSV definitions;
    GetCSVColumnDefinitions(okEntity, dd.GetDBID(), definitions);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("e.csv"));
    TBRNSettingsList options;
    options.SetValue(QStringLiteral("ReplaceNewLinesWith"), CSVNewLineReplacement);
    // Two options work together: one holds the replacement text, the other switches it on with "1"
    // or off with "0".
    options.SetValue(QStringLiteral("ReplaceNewLines"), QStringLiteral("1"));
    ExportObjectsToCSV(file, objects, definitions, options, QStringLiteral(";"), true);
    TBRNCSV back;
    back.Separator = QStringLiteral(";");
    back.LoadFromFile(file);
    ASSERT_EQ(back.GetRowCount(), 1);
    // The doubled backslashes stand for four visible characters, \r\n, between "one" and "two".
    // The line feed before "three" is still a real one, so this field spans two lines in the file.
    EXPECT_EQ(back.GetValueByName(QStringLiteral("Comment"), 0), QStringLiteral("one\\r\\ntwo\nthree"));
    // The replacement text stays set and only the switch changes, so the switch alone must decide.
    // The second export writes over the first file, and the same reader loads it again.
    options.SetValue(QStringLiteral("ReplaceNewLines"), QStringLiteral("0"));
    ExportObjectsToCSV(file, objects, definitions, options, QStringLiteral(";"), true);
    back.LoadFromFile(file);
    EXPECT_EQ(back.GetValueByName(QStringLiteral("Comment"), 0), QStringLiteral("one\r\ntwo\nthree"));
}

// An export of the sample model and of the hostile model under each delimiter:
// every file reads back equal to the model, by our reader and Python's.
TEST_F(CSVExportTest, SampleAndHostileModelsReadBackEqual)
{
    TBRNProject project;
    project.OpenFile(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"));
    TBRNDataDictionary hostileModel;
    hostileModel.SetDBID(QStringLiteral("postgresql15"));
    hostile::hostile_Model parts =
        hostile::hostile_Build(hostileModel, QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
    hostile::hostile_AddObjects(hostileModel, parts, QStringLiteral("INTEGER"));
    QList<csvtest_Expected> expected;
    // The folders have to outlive the loops, because Python reads all files in one run at the end
    // and a QTemporaryDir deletes its folder when destroyed. It cannot be copied either, so the
    // list holds shared pointers.
    QList<std::shared_ptr<QTemporaryDir>> dirs;
    for (const TBRNDataDictionary* dd : {project.DataDictionary.get(), &hostileModel}) {
        // Two models under three separators make six runs, each in its own folder, so files of the
        // same name do not overwrite one another.
        for (const char* separator : {",", ";", "\t"}) {
            SCOPED_TRACE(dd->GetDBID().toStdString() + " [" + separator + "]");
            dirs.append(std::make_shared<QTemporaryDir>());
            const QString folder = dirs.last()->path();
            TCSVExportSettings settings;
            settings.Folder = folder;
            settings.Separator = QString::fromLatin1(separator);
            QStringList files;
            ASSERT_TRUE(ExportDataDictionaryObjectsToCSV(*dd, settings, files));
            EXPECT_EQ(files.size(), CSVExportKinds(*dd->DatabaseSettings).size());
            // The helper joins folder and file name directly, so the slash is added here, while
            // the export itself was given the folder without one.
            csvtest_CheckExport(*dd, folder + QStringLiteral("/"), files, settings.Separator, expected);
        }
    }
    // The hostile texts reach the files.
    bool hostileSeen = false;
    // Looks for one known text as a whole field. Without it the comparisons could pass on a model
    // whose difficult values never got into an exported column. Its CR LF must still be there,
    // since these runs do not ask for newline replacement.
    for (const csvtest_Expected& e : expected)
        for (const QStringList& record : e.Records)
            hostileSeen = hostileSeen || record.contains(QStringLiteral("-- line\r\nZQX line"));
    EXPECT_TRUE(hostileSeen);
    // The skip comes last, so the checks with our own reader have all been made by then.
    if (!csvtest_PythonReadsBack(expected))
        GTEST_SKIP() << "python3 is not installed: files were read back by our reader only";
}

// The run: kinds in order less those the target leaves out, the folder
// question, progress texts, and a file that cannot be written stopping the
// export with the written files kept and the progress window hidden.
TEST_F(CSVExportTest, ExportRunKindsFolderQuestionAndFailure)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("mysql8"));
    // The order is part of the contract: it is the order in which files are written, and the
    // failure case at the end of this test depends on what comes before okRelationship.
    QList<int> expected{okEntity, okSubCategory, okRelationship, okDomain, okTrigger, okIndex, okAttribute,
                        okSubCategoryConnection, okProcedure, okView, okConstraint, okTableConstraint,
                        okUserDefinedProperty};
    // Table constraints depend on a setting of the target, so the expectation follows the loaded
    // definition instead of assuming its value.
    if (!dd.DatabaseSettings->enabletableconstraints)
        expected.removeAll(okTableConstraint);
    EXPECT_EQ(CSVExportKinds(*dd.DatabaseSettings), expected); // no sequences on this target
    EXPECT_EQ(CSVExportFileName(okEntity), QStringLiteral("entities.csv"));
    EXPECT_EQ(CSVExportFileName(okUserDefinedProperty), QStringLiteral("user defined properties.csv"));
    // The form's texts are not all separators themselves: the default entry carries a note and
    // "tab" is a word. Both are translated to one character, while ";" passes through as it is.
    EXPECT_EQ(CSVSeparatorFromDelimiterText(QStringLiteral(", (default CSV)")), QStringLiteral(","));
    EXPECT_EQ(CSVSeparatorFromDelimiterText(QStringLiteral("tab")), QStringLiteral("\t"));
    EXPECT_EQ(CSVSeparatorFromDelimiterText(QStringLiteral(";")), QStringLiteral(";"));

    QTemporaryDir dir;
    TCSVExportSettings settings;
    settings.Folder = dir.filePath(QStringLiteral("new/folder"));
    QStringList files;
    // A refusal is not an error: the export returns false without raising, makes no folder and
    // lists no files.
    services.answer = false;
    EXPECT_FALSE(ExportDataDictionaryObjectsToCSV(dd, settings, files));
    ASSERT_EQ(services.questions.size(), 1);
    EXPECT_TRUE(services.questions[0].startsWith(QStringLiteral("Directory \"")));
    EXPECT_FALSE(QFileInfo::exists(settings.Folder));
    EXPECT_TRUE(files.isEmpty());

    services.answer = true;
    ASSERT_TRUE(ExportDataDictionaryObjectsToCSV(dd, settings, files));
    EXPECT_EQ(files.size(), expected.size());
    EXPECT_EQ(services.progress.value(0), QStringLiteral("Preparing export to CSV..."));
    EXPECT_EQ(services.progress.value(1), QStringLiteral("Exporting entities."));
    // One call after two runs: the refused run ended without hiding a progress window, and the
    // completed one hid it once.
    EXPECT_EQ(services.hidden, 1);
    // An empty kind: the header line alone; user-defined properties: one empty line.
    EXPECT_TRUE(testsupport::readBytes(files[0]).startsWith("Entity name,"));
    // With no columns the header line is empty, and what remains is its line end, written as CR
    // LF.
    EXPECT_EQ(testsupport::readBytes(settings.Folder + QStringLiteral("/user defined properties.csv")), "\r\n");

    // The relationships cannot be written: what came before stays.
    QTemporaryDir failing;
    // A directory takes the place of the file to be written, and the entry inside keeps it from
    // being empty, so it cannot simply be replaced. Entities and subcategories come earlier in the
    // order and are not affected.
    QDir().mkpath(failing.filePath(QStringLiteral("relationships.csv/x")));
    settings.Folder = failing.path();
    // The list still holds the files of the successful run. It is emptied so that the count of 2
    // below speaks for the failing run alone.
    files.clear();
    services.progress.clear();
    EXPECT_THROW(ExportDataDictionaryObjectsToCSV(dd, settings, files), EFileError);
    // The total rises from 1 to 2, so the progress window is hidden on the way out through the
    // exception too.
    EXPECT_EQ(services.hidden, 2);
    // The caller's list is filled while the run goes on, so it is usable after the exception. It
    // names the two finished files and not the one that failed.
    EXPECT_EQ(files.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(failing.filePath(QStringLiteral("entities.csv"))));
    EXPECT_TRUE(QFileInfo::exists(failing.filePath(QStringLiteral("subcategories.csv"))));
    // Domains follow relationships in the order, so the missing file shows that the run stopped at
    // the failure and did not skip past it.
    EXPECT_FALSE(QFileInfo::exists(failing.filePath(QStringLiteral("domains.csv"))));
}
