// Opening a project with archived versions and saving a folder-based project.
// A project of 2,000 tables (key and two columns, all on the main diagram) is
// saved without archived versions and with 10 of them; both are opened. Then
// the project is saved as a folder project, saved again unchanged, and opened.
// Aims: archived versions are copied, never parsed, so 10 of them (ten times
// the model's bytes) add at most the time of reading and writing those bytes
// (under 1 s); the first folder save of 2,000 tables in under 3 s; an
// unchanged folder save rewrites no file and takes under 0.5 s; a folder open
// of 2,000 tables in under 5 s.
//
//   project_versions_bench [tables]
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void versionsbench_Fill(TBRNProject& p, int tables)
{
    p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    main->BeginUpdate();
    for (int i = 0; i < tables; ++i) {
        auto* table = static_cast<TBRNEntity*>(
            p.AddNewObject(ClassOf<TBRNEntity>(), main, 40 + (i % 80) * 140, 40 + (i / 80) * 120));
        table->SetName(QStringLiteral("T%1").arg(i));
        TBRNAttribute* key = table->AddAttribute(false);
        key->SetName(QStringLiteral("ID"));
        key->SetPrimaryKey(true);
        table->AddAttribute(false)->SetName(QStringLiteral("LABEL"));
        table->AddAttribute(false)->SetName(QStringLiteral("AMOUNT"));
    }
    main->EndUpdate();
}

qint64 versionsbench_OpenMs(const QString& file, int& versions)
{
    QElapsedTimer timer;
    timer.start();
    TBRNProject p;
    p.OpenFile(file);
    versions = p.OldVersions->Count();
    return timer.elapsed();
}

// Files of the folder tree modified after the given moment.
int versionsbench_ChangedSince(const QString& folder, const QDateTime& since)
{
    int changed = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().lastModified() > since && it.fileName().endsWith(QLatin1String(".xml")))
            ++changed;
    }
    return changed;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    const int tables = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.tvk"));
    const QString archived = dir.filePath(QStringLiteral("archived.tvk"));
    const QString folderFile = dir.filePath(QStringLiteral("shop/shop.tvkproj"));
    {
        TBRNProject p;
        versionsbench_Fill(p, tables);
        p.SetFileName(plain);
        p.Save();
        for (int i = 0; i < 10; ++i) {
            TBRNVersionInfo* v = p.OldVersions->NewVersion();
            p.OldVersions->ArchiveVersion(v, p.ProjectSettings.get(), p.Labels.get(), p.Diagrams.get(),
                                          p.DataDictionary.get());
        }
        p.SetFileName(archived);
        p.Save();
    }
    int versions = 0;
    const qint64 plainMs = versionsbench_OpenMs(plain, versions);
    const qint64 archivedMs = versionsbench_OpenMs(archived, versions);
    std::printf("%d tables: open without archived versions %lld ms (%lld bytes); with %d archived versions %lld ms "
                "(%lld bytes); the versions add %lld ms (aim: under 1000 ms)\n",
                tables, qint64(plainMs), qint64(QFileInfo(plain).size()), versions, qint64(archivedMs),
                qint64(QFileInfo(archived).size()), qint64(archivedMs - plainMs));

    QElapsedTimer timer;
    qint64 saveMs = 0;
    qint64 resaveMs = 0;
    int rewritten = 0;
    {
        TBRNProject p;
        p.OpenFile(plain);
        p.SetFileName(folderFile);
        timer.start();
        p.Save();
        saveMs = timer.elapsed();
        const QDateTime before = QDateTime::currentDateTime();
        timer.restart();
        p.Save();
        resaveMs = timer.elapsed();
        rewritten = versionsbench_ChangedSince(dir.filePath(QStringLiteral("shop")), before);
    }
    timer.restart();
    {
        TBRNProject p;
        p.OpenFile(folderFile);
    }
    const qint64 folderOpenMs = timer.elapsed();
    std::printf("folder project: first save %lld ms (aim: under 3000 ms), unchanged save %lld ms (aim: under 500 ms) "
                "rewriting %d files (aim: 0), open %lld ms (aim: under 5000 ms)\n",
                qint64(saveMs), qint64(resaveMs), rewritten, qint64(folderOpenMs));
    return 0;
}
