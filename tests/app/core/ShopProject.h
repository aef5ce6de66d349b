// The shop model of the live tests as a project: target, model and the
// generation options (script files, log folder) that a generation run reads.
#pragma once

#include "live/LiveFixtureModel.h"

#include "app/core/AppStartup.h"
#include "foundation/FileUtils.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace shopfix {

// The project's model: the shop model for the target.
inline livefix::livefix_Model shopfix_Build(TBRNProject& project, const QString& dbid)
{
    project.DataDictionary->SetDBID(dbid);
    return livefix::livefix_Build(*project.DataDictionary);
}

// The committed shop project (the shop model for postgresql15 with fixed
// object IDs, so that every load lists its objects in one order) copied to
// fileName and opened.
inline QString shopfix_FixtureFile()
{
    return testsupport::sourceDir() + QStringLiteral("/tests/app/core/data/shop.tvk");
}
inline void shopfix_CopyShop(const QString& fileName)
{
    QFile::remove(fileName);
    QFile::copy(shopfix_FixtureFile(), fileName);
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
inline void shopfix_OpenShop(TBRNProject& project, const QString& fileName)
{
    shopfix_CopyShop(fileName);
    project.OpenFile(fileName);
}

// The generation options of a script run into the folder.
inline void shopfix_SetScriptFiles(TBRNProject& project, const QString& createFile, const QString& dropFile)
{
    TBRNSettingsList& params = project.ProjectSettings->GenDB_DBParams;
    params.SetValue(QStringLiteral("SQLCREATEFILE"), createFile);
    params.SetValue(QStringLiteral("SQLDROPFILE"), dropFile);
}

// The source tree as the application folder, the program's classes and
// drivers registered, and a list of open projects whose first project is the
// active one.
class shopfix_Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
        SetProjects(&projects);
        project = projects.NewProject();
        logDir = dir.file(QStringLiteral("logs"));
        QDir().mkpath(logDir);
    }
    void TearDown() override
    {
        SetProjects(nullptr);
        SetAppFolder(QString());
    }

    QString file(const QString& name) const { return dir.file(name); }

    testsupport::TempDir dir;
    TBRNProjects projects;
    TBRNProject* project = nullptr;
    QString logDir;
};

} // namespace shopfix
