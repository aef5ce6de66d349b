// Confirming the display preferences and loading attribute packages.
// A project of 10 diagrams, each with its own tables (1,000 a diagram by
// default), takes a new default table colour: the preferences are written,
// applied to every diagram and the tables with the old default recoloured
// (aim: under 500 ms). Then a packages folder of 200 package files of five
// columns each is read by a package store (aim: under 200 ms).
//
//   preferences_bench [tables per diagram] [package files]
#include "editors/core/DisplayPreferencesCore.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Lays out each diagram's tables in rows of 40. With the defaults the project ends up with 10,000
// tables and 30,000 columns in one data dictionary. The first diagram comes from AddMainDiagram,
// the rest from AddDiagram.
void prefsbench_Fill(TBRNProject& p, int diagrams, int tables)
{
    p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
    for (int d = 0; d < diagrams; ++d) {
        TBRNDiagram* diagram = d == 0 ? p.Diagrams->AddMainDiagram() : p.Diagrams->AddDiagram();
        diagram->BeginUpdate();
        for (int i = 0; i < tables; ++i) {
            // Table 41 goes to column 1, row 1, so to x = 40 + 160 = 200 and y = 40 + 140 = 180.
            // The cast relies on AddNewObject returning an object of the class passed to it.
            auto* table = static_cast<TBRNEntity*>(
                p.AddNewObject(ClassOf<TBRNEntity>(), diagram, 40 + (i % 40) * 160, 40 + (i / 40) * 140));
            // The diagram's number is part of the name because all diagrams share one data
            // dictionary: T0_5 and T1_5 stay distinct.
            table->SetName(QStringLiteral("T%1_%2").arg(d).arg(i));
            TBRNAttribute* key = table->AddAttribute(false);
            key->SetName(QStringLiteral("ID"));
            key->SetPrimaryKey(true);
            table->AddAttribute(false)->SetName(QStringLiteral("LABEL"));
            table->AddAttribute(false)->SetName(QStringLiteral("AMOUNT"));
        }
        diagram->EndUpdate();
    }
}

// Writes the files through a store of its own that is gone on return, so the store timed in main
// starts empty. SetPackagesDirectory must have been called before this.
void prefsbench_WritePackages(const QString& folder, int count)
{
    TBRNPackages store(nullptr);
    store.SetDBID(QStringLiteral("dbindependent"));
    // The temporary directory starts out empty; mkpath creates the missing parents as well.
    QDir().mkpath(store.GetFolder());
    for (int n = 0; n < count; ++n) {
        auto* package = new TBRNPackage(&store);
        package->Name = QStringLiteral("Package%1").arg(n + 1);
        package->SetDescription(QStringLiteral("Columns of group %1").arg(n));
        store.Packages.Add(package);
        for (int i = 0; i < 5; ++i) {
            TBRNPackageItem* item = package->AddItem();
            item->SetName(QStringLiteral("COLUMN_%1").arg(i));
            // Columns 0, 2 and 4 become INTEGER with length 0, columns 1 and 3 VARCHAR with length
            // 40; only COLUMN_0 is not null.
            item->DataType->ListName = i % 2 ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER");
            item->DataType->Length = i % 2 ? QStringLiteral("40") : QStringLiteral("0");
            item->NotNull = i == 0;
        }
        package->SaveToFile();
    }
    Q_UNUSED(folder);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QGuiApplication, which picks its platform plugin when it is
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    // toInt gives 0 for text that is no number, and the run then measures a project without
    // tables.
    const int tables = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000;
    const int packages = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 200;
    const int diagrams = 10;
    int result = 0;

    {
        TBRNProject p;
        prefsbench_Fill(p, diagrams, tables);
        // Starts from the project's present values and changes two of them, so the rest are
        // applied as they were.
        TDisplayPreferenceValues values = ReadDisplayPreferenceValues(p.Diagrams->DisplayPreferences);
        values.Values[QStringLiteral("DefEntColor")] = QStringLiteral("65280");
        values.Values[QStringLiteral("EntNameFont")] = QStringLiteral("Arial,10,B,0,clNavy,0");
        QElapsedTimer timer;
        timer.start();
        // Only this call is timed; filling the project and reading the values stay outside the
        // figure.
        ApplyDisplayPreferenceValues(p, values.Values);
        const qint64 ms = timer.elapsed();
        std::printf("display preferences OK over %d diagrams of %d tables: %lld ms (aim: under 500 ms)\n", diagrams,
                    tables, static_cast<long long>(ms));
        if (ms >= 500)
            result = 1;
    }

    QTemporaryDir dir;
    SetPackagesDirectory(dir.path() + QStringLiteral("/packages/"));
    prefsbench_WritePackages(dir.path(), packages);
    QElapsedTimer timer;
    timer.start();
    // Constructed after the timer starts, so the figure covers both the constructor and SetDBID,
    // whichever of them reads the files.
    TBRNPackages store(nullptr);
    store.SetDBID(QStringLiteral("dbindependent"));
    const qint64 ms = timer.elapsed();
    std::printf("loading %d package files (%d read): %lld ms (aim: under 200 ms)\n", packages, store.Packages.Count(),
                static_cast<long long>(ms));
    // The count is checked too, so that a quick run which read only 199 of 200 files still fails.
    if (ms >= 200 || store.Packages.Count() != packages)
        result = 1;
    SetPackagesDirectory(QString());
    return result;
}
