// A generation run for the Paradox target creates the tables as files in the
// chosen folder, the way the program's window and command line run it.
#include "ShopProject.h"
#include "app/core/GenerationRun.h"
#include "drivers/restructure/ParadoxFiles.h"
#include "foundation/Services.h"

#include <QDir>
#include <QFile>

// The constructor registers the object through SetUserServices and the destructor passes null, so
// the registration lasts as long as the object. Questions are answered yes and error texts are
// collected, so a run never waits for a user.
class pxgen_Services : public TUserServices {
public:
    pxgen_Services() { SetUserServices(this); }
    ~pxgen_Services() override { SetUserServices(nullptr); }
    bool AskYesNo(const QString& question) override
    {
        Shown << question;
        return true;
    }
    int ShowErrorMessage(const QString& text) override
    {
        Shown << text;
        return 1;
    }
    // Holds questions and error texts together, in order of arrival; the expectations print them
    // when a step fails.
    QStringList Shown;
};

class ParadoxGenerationTest : public shopfix::shopfix_Fixture {};

TEST_F(ParadoxGenerationTest, ShopModelBecomesTableFilesInTheFolder)
{
    pxgen_Services services;
    shopfix::shopfix_Build(*project, QStringLiteral("paradox7"));
    project->SetFileName(file(QStringLiteral("shop.tvk")));
    const QString folder = file(QStringLiteral("tables"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The run is given no folder directly; this parameter names it, so it must be the same folder
    // the loop below searches.
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("DATABASEDIRECTORY"), folder);
    TGenerationRun run{nullptr};
    run.Project = project;
    run.LogFilesDirectory = file(QStringLiteral("logs"));
    EXPECT_EQ(run.GenerateDatabase(true), TGenerationResult::Done) << services.Shown.join(QLatin1Char('\n')).toStdString();
    for (const char* table : {"customer", "product", "order", "order_line"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(table) + QStringLiteral(".db"));
        ASSERT_TRUE(QFile::exists(path)) << table << services.Shown.join(QLatin1Char('\n')).toStdString();
        TParadoxFileStore store;
        // More than one field shows that the file loads as a table with columns, which its mere
        // existence would not.
        EXPECT_GT(store.Load(folder, QString::fromLatin1(table) + QStringLiteral(".db")).Fields.Count(), 1) << table;
    }
}
