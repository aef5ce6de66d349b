// Common main() of every test executable: a headless application object and
// test-mode standard paths under a home folder of its own, so no test touches
// the user's real files and test programs running side by side do not share
// one settings store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tools started from tests that live under the real home keep finding it.
    const QByteArray realHome = qgetenv("HOME");
    if (qEnvironmentVariableIsEmpty("PYENV_ROOT") && !realHome.isEmpty())
        qputenv("PYENV_ROOT", realHome + "/.pyenv");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tarvik-test-home-XXXXXX"));
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennholt"));
    QApplication::setApplicationName(QStringLiteral("Tarvik for Databases Tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
