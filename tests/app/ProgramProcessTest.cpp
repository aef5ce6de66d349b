// The built program as a process, with its own home and registry store: a
// program folder without "definitions" ends with the error and exit code 1.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

TEST(ProgramProcessTest, AProgramFolderWithoutDefinitionsEndsWithTheError)
{
    const QString built = testsupport::appDir() + QStringLiteral("/tarvik");
    ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
    testsupport::TempDir dir;
    const QString program = dir.file(QStringLiteral("tarvik"));
    ASSERT_TRUE(QFile::copy(built, program));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("whatever.tvk")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError())
                    .contains(QStringLiteral("Unable to find the required subdirectories.")));
    // The start counted its session in its own store.
    const QByteArray registry =
        testsupport::readBytes(dir.file(QStringLiteral("config/Brennholt/Tarvik for Databases/registry")));
    EXPECT_TRUE(registry.contains("\"sessionscounter\"=dword:00000001"));
}
