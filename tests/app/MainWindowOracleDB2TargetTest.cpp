// The Oracle and DB2 targets in the main window: chosen for a new project
// through the target selection, their database scripts written by "Generate
// database" (this system has no client to run them on).
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/frmGeneratedFiles.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

// One scenario runs over a table of targets: a fresh main window creates a project of the target,
// a two-column table goes straight into the active data dictionary, and the window then writes the
// create and drop scripts. The checks look only for fragments of those scripts, because nothing
// here executes them. Project and dictionary come from the global active-object getters, so the
// project has to be created before they are asked.
class MainWindowOracleDB2Target : public TNewTargetFixture {};

TEST_F(MainWindowOracleDB2Target, NewProjectOfEachTargetGeneratesItsScript)
{
    const struct {
        // Serves twice: as the entry picked in the target selection and as text that the finished
        // script has to contain.
        const char* name;
        const char* dbid;
        const char* keyType;
        const char* textType;
        // The length 60 is not passed to AddKeyAndNameTable below, so it comes from that helper;
        // changing it there breaks these strings.
        const char* column;
    } cases[] = {
        {"Oracle 11g", "oracle11", "INTEGER", "VARCHAR2", "\"NAME\" VARCHAR2(60)"},
        {"Oracle 12c", "oracle12", "INTEGER", "VARCHAR2", "\"NAME\" VARCHAR2(60)"},
        {"DB2 11", "db2v11", "INTEGER", "VARCHAR", "\"NAME\" VARCHAR(60)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dbid);
        // Built inside the loop, so each case starts without the window and project of the case
        // before.
        TFormMain w(QuietStartSettings());
        const QStringList listed = NewProjectOfTarget(w, QLatin1String(c.name),
                                                      QStringLiteral("select-target-%1").arg(QLatin1String(c.dbid)));
        for (const char* name : {"Oracle 11g", "Oracle 12c", "DB2 11"})
            EXPECT_TRUE(listed.contains(QLatin1String(name))) << name;
        TBRNProject* project = GetActiveProject();
        ASSERT_NE(project, nullptr);
        TBRNDataDictionary* dictionary = GetActiveDataDictionary();
        EXPECT_EQ(dictionary->GetDBID(), QLatin1String(c.dbid));

        AddKeyAndNameTable(*dictionary, QStringLiteral("SUPPLIER"), QStringLiteral("ID"), QLatin1String(c.keyType),
                           QStringLiteral("NAME"), QLatin1String(c.textType));

        QByteArray script, drop;
        GenerateScripts(w, *project, QLatin1String(c.dbid), script, drop);
        EXPECT_TRUE(script.contains("CREATE TABLE \"SUPPLIER\"")) << script.toStdString();
        EXPECT_TRUE(script.contains(c.column)) << script.toStdString();
        EXPECT_TRUE(script.contains(c.name)) << script.toStdString();
        EXPECT_TRUE(drop.contains("DROP TABLE \"SUPPLIER\""));
    }
}
