// A folder-based project whose save stops half-way: killed child processes,
// the journal of an unfinished save, and the batch writer's own guarantees.
#include "ProjectFixture.h"

#include "foundation/BRNException.h"
#include "foundation/SaveBatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

// The project's files (not the thumbnail) by path relative to the folder, with their bytes.
QMap<QString, QByteArray> interrupt_Files(const QString& folder)
{
    QMap<QString, QByteArray> result;
    QStringList files;
    ListFilesRecursive(folder, QStringLiteral("*.*"), files);
    const QString base = QDir(folder).absolutePath() + QLatin1Char('/');
    for (const QString& file : files)
        if (!file.endsWith(QLatin1String(".bmp")))
            result.insert(QFileInfo(file).absoluteFilePath().mid(base.size()), testsupport::readBytes(file));
    return result;
}

void interrupt_CopyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        it.next();
        const QString target = to + it.filePath().mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            ASSERT_TRUE(QFile::copy(it.filePath(), target)) << target.toStdString();
    }
}

// Tables shown on the main diagram, so that a save writes over a hundred files.
void interrupt_BuildProject(TBRNProject& p)
{
    BuildSmallProject(p);
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    for (int i = 0; i < 60; ++i) {
        auto* table = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 40 + (i % 20) * 150,
                                                              400 + (i / 20) * 120));
        table->SetName(QStringLiteral("T%1").arg(i));
        TBRNAttribute* key = table->AddAttribute();
        key->SetName(QStringLiteral("ID"));
        key->SetPrimaryKey(true);
    }
}

// The next state: every third table renamed, five deleted, ten new ones.
void interrupt_Change(TBRNProject& p)
{
    for (int i = 0; i < 60; i += 3)
        p.DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("T%1").arg(i))
            ->SetName(QStringLiteral("RENAMED%1").arg(i));
    for (int i = 1; i < 60; i += 12)
        p.DataDictionary->Delete(p.DataDictionary->FindByClassAndName(ClassOf<TBRNEntity>(), QStringLiteral("T%1").arg(i)));
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    for (int i = 0; i < 10; ++i)
        p.AddNewObject(ClassOf<TBRNEntity>(), main, 40 + i * 150, 1400)->SetName(QStringLiteral("NEW%1").arg(i));
}

// Opens the folder project as the program would and answers the questions:
// the interruption's files (empty when none was reported) and the model text.
struct TOpened {
    bool Reported = false;
    QStringList Files;
    QString Model;
    QStringList Failed;
};

TOpened interrupt_Open(const QString& file)
{
    TOpened result;
    TBRNProject p;
    p.OnInterruptedSave = [&](TBRNProject* project, const QString& message) {
        result.Reported = true;
        EXPECT_TRUE(message.contains(QStringLiteral("interrupted")));
        if (!project->InterruptedSaveFiles.isEmpty()) {
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(project->InterruptedSaveFiles.front())));
        }
    };
    p.OnLoadMessage = [](TBRNProject*, const QString&) {};
    p.OpenFile(file);
    result.Files = p.InterruptedSaveFiles;
    result.Model = ProjectModelText(p);
    result.Failed = p.FailedFiles;
    return result;
}

} // namespace

// Run by the next test in child processes: opens the folder project, puts the
// next state's text in, says "SAVING" and saves.
TEST(FolderSaveChild, SaveNextState)
{
    const QString file = qEnvironmentVariable("TARVIK_FOLDERSAVE_PROJECT");
    const QString next = qEnvironmentVariable("TARVIK_FOLDERSAVE_NEXT");
    if (file.isEmpty() || next.isEmpty())
        GTEST_SKIP() << "run by AKilledSaveIsFoundOrLeavesOneWholeState";
    SetAppFolder(testsupport::sourceDir());
    InitializeModel();
    TBRNProject p;
    p.OpenFile(file);
    p.LoadFromText(ReadCurrentVersionText(next), false);
    std::fputs("SAVING\n", stdout);
    std::fflush(stdout);
    p.Save();
}

TEST_F(ProjectTest, AKilledSaveIsFoundOrLeavesOneWholeState)
{
    // The folder keeps one path throughout: the settings file holds it.
    const QString work = dir.file(QStringLiteral("work"));
    const QString file = work + QStringLiteral("/p/p.tvkproj");
    const QString base = dir.file(QStringLiteral("base"));
    const QString next = dir.file(QStringLiteral("next.tvk"));
    {
        TBRNProject p;
        interrupt_BuildProject(p);
        p.SetFileName(file);
        p.Save();
        interrupt_Change(p);
        p.SetFileName(next);
        p.Save();
    }
    const QString oldModel = interrupt_Open(file).Model;
    interrupt_CopyFolder(work, base);
    const QMap<QString, QByteArray> oldFiles = interrupt_Files(work + QStringLiteral("/p"));

    // The whole save in a child, timed, gives the new state and the files it changes.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVIK_FOLDERSAVE_PROJECT"), file);
    env.insert(QStringLiteral("TARVIK_FOLDERSAVE_NEXT"), next);
    auto startChild = [&](QProcess& child) {
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=FolderSaveChild.SaveNextState")});
        EXPECT_TRUE(child.waitForStarted(30000));
        QByteArray out;
        while (!out.contains("SAVING\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        return out.contains("SAVING\n");
    };
    qint64 saveUs = 0;
    {
        QProcess child;
        ASSERT_TRUE(startChild(child));
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(child.waitForFinished(60000));
        saveUs = timer.nsecsElapsed() / 1000;
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
    const TOpened finished = interrupt_Open(file);
    EXPECT_FALSE(finished.Reported);
    const QString newModel = finished.Model;
    ASSERT_NE(newModel, oldModel);
    const QMap<QString, QByteArray> newFiles = interrupt_Files(work + QStringLiteral("/p"));
    QStringList changed;
    for (auto it = oldFiles.cbegin(); it != oldFiles.cend(); ++it)
        if (newFiles.value(it.key()) != it.value())
            changed.append(QDir(work).absolutePath() + QStringLiteral("/p/") + it.key());
    for (auto it = newFiles.cbegin(); it != newFiles.cend(); ++it)
        if (!oldFiles.contains(it.key()))
            changed.append(QDir(work).absolutePath() + QStringLiteral("/p/") + it.key());
    changed.sort(Qt::CaseInsensitive);
    ASSERT_GT(changed.size(), 30);

    // Killed at random moments of the save: every open shows the old state,
    // the new state, or reports the interruption with the files of that save.
    int reported = 0, oldOnes = 0, newOnes = 0;
    for (int round = 0; round < 24; ++round) {
        interrupt_CopyFolder(base, work);
        QProcess child;
        ASSERT_TRUE(startChild(child));
        QThread::usleep(QRandomGenerator::global()->bounded(qint64(saveUs) + 1));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        const TOpened opened = interrupt_Open(file);
        EXPECT_TRUE(opened.Failed.isEmpty()) << "round " << round;
        if (opened.Reported) {
            ++reported;
            EXPECT_EQ(opened.Files, changed) << "round " << round;
        } else if (opened.Model == oldModel) {
            ++oldOnes;
        } else {
            ++newOnes;
            EXPECT_EQ(opened.Model, newModel) << "round " << round << ": a mixture of two saves";
        }
    }
    std::printf("killed saves: %d reported as interrupted, %d found whole and old, %d whole and new\n", reported,
                oldOnes, newOnes);

    // Opened as it is and saved, the project is whole again.
    interrupt_CopyFolder(base, work);
    {
        QProcess child;
        ASSERT_TRUE(startChild(child));
        ASSERT_TRUE(child.waitForFinished(60000));
    }
    EXPECT_FALSE(TSaveBatch::HasUnfinishedSave(work + QStringLiteral("/p")));
}

TEST_F(ProjectTest, AnUnfinishedSaveIsReportedAndTheOpenCanBeRefused)
{
    const QString file = dir.file(QStringLiteral("shop/shop.tvkproj"));
    const QString folder = dir.file(QStringLiteral("shop/"));
    TBRNProject p;
    BuildSmallProject(p);
    p.SetFileName(file);
    p.Save();
    EXPECT_FALSE(QFileInfo::exists(folder + TSaveBatch::StagingFolderName()));
    // What a save that stopped after putting its journal in place leaves.
    QDir().mkpath(folder + TSaveBatch::StagingFolderName());
    testsupport::writeBytes(folder + TSaveBatch::StagingFolderName() + QStringLiteral("/save-journal"),
                            "Tarvik folder save\nW shop.tvkproj\nD data dictionary/views/gone.xml\n"
                            "W ../../outside.xml\n");
    const QStringList expected{folder + QStringLiteral("data dictionary/views/gone.xml"),
                               folder + QStringLiteral("shop.tvkproj")};
    EXPECT_EQ(TSaveBatch::UnfinishedSaveFiles(folder), expected);

    // Refused: no project, nothing removed.
    TBRNProject refused;
    refused.OnInterruptedSave = [](TBRNProject*, const QString&) { throw EBRNException(QStringLiteral("no")); };
    EXPECT_THROW(refused.OpenFile(file), EBRNException);
    EXPECT_EQ(refused.InterruptedSaveFiles, expected);
    EXPECT_TRUE(TSaveBatch::HasUnfinishedSave(folder));

    // Without a handler the user services are asked; opened as it is, an
    // unchanged save settles the folder.
    TBRNProject opened;
    opened.OpenFile(file);
    EXPECT_EQ(opened.InterruptedSaveFiles, expected);
    EXPECT_EQ(opened.DataDictionary->CountOfClass(ClassOf<TBRNEntity>()), 2);
    opened.Save();
    EXPECT_FALSE(TSaveBatch::HasUnfinishedSave(folder));
    TBRNProject again;
    again.OpenFile(file);
    EXPECT_TRUE(again.InterruptedSaveFiles.isEmpty());
}

TEST_F(ProjectTest, AFailedSaveLeavesEveryFileAsItWas)
{
    const QString file = dir.file(QStringLiteral("shop/shop.tvkproj"));
    const QString folder = dir.file(QStringLiteral("shop"));
    TBRNProject p;
    BuildSmallProject(p);
    p.SetFileName(file);
    p.Save();
    const QMap<QString, QByteArray> before = interrupt_Files(folder);
    // A batch that fails before its commit: its staged files go, nothing in place changed.
    {
        TSaveBatch batch(folder);
        batch.Begin();
        WriteXMLFile(QStringLiteral("\r\n<X/>"), folder + QStringLiteral("/shop.ddp"), true);
        WriteXMLFile(QStringLiteral("\r\n<Y/>"), folder + QStringLiteral("/labels/new.xml"), true);
        EXPECT_EQ(batch.AddedCount(), 2);
        batch.Remove(folder + QStringLiteral("/shop.dds"));
        EXPECT_THROW(batch.Add(dir.file(QStringLiteral("outside.xml")), "x"), EBRNException);
    }
    EXPECT_EQ(interrupt_Files(folder), before);
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + TSaveBatch::StagingFolderName()));
    EXPECT_EQ(TSaveBatch::Current(), nullptr);
}
