// The import run's own steps once the dictionary is read, and the object
// selection at scale.
//   1. A script of N tables in two schemas (each table referring to the one
//      before) is imported into a dictionary (not timed); then the run's steps
//      are timed: the selection (two tables left out), the copy into an empty
//      project, the placement on the main diagram, the schema diagrams, the
//      rebuild from the project's text and the archived version. Layout is not
//      counted: the layout methods are replaced by ones that move nothing.
//   2. "Select objects to add to your project" over M tables: filling its
//      lists (all checked) and applying a filter.
//
//   import_run_bench                 1000 tables, 10000 objects
//   import_run_bench 200 2000        the given sizes

#include "app/core/AppStartup.h"
#include "app/core/ImportRun.h"
#include "diagram/core/zAutoLayout.h"
#include "foundation/FileUtils.h"
#include "import/core/ImportEntryPoints.h"
#include "import/core/ImportOptions.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "foundation/RegistryStore.h"
#include "model/DictionaryObjectClasses.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "ui/brennholtctrls.h"
#include "ui/frmSimple.h"
#include "ui/zFilteredListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Limits in milliseconds, fixed whatever sizes the command line gives. Each is held against the
// sum of two timed steps, and a sum equal to the limit still passes.
constexpr double kRunAimMs = 3000.0;
constexpr double kSelectionAimMs = 200.0;

// Goes through nanoseconds so that steps shorter than a millisecond keep their fraction.
double bench_ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Stands in for the program's windows: both dialogs answer false and the notifications do nothing,
// so a run built on it waits for no user and spends no time on browsers, messages or undo.
class bench_Host : public TImportRunHost {
public:
    bool ShowImportDialog(const QString&, int, TBRNSettingsList&, TBRNSettingsList&, QString&) override { return false; }
    bool ShowSelectObjects(TBRNDataDictionary&) override { return false; }
    void ProjectAfterLoad(TBRNProject*) override {}
    void ClearBrowsers() override {}
    void BindBrowsers() override {}
    void ClearMessages() override {}
    void AddLogLine(int, const QString&) override {}
    void DetachUndo() override {}
    void AttachUndo(TBRNDataDictionary*) override {}
    void ClearUndo() override {}
    void ShowActiveDiagram() override {}
};

// Every table after the first refers to its predecessor, so a referenced table is always created
// earlier in the script. Table 0 is sa.t00000 without a reference, table 1 is sb.t00001 referring
// to sa.t00000, table 2 is sa.t00002 referring to sb.t00001.
QByteArray bench_Script(int n)
{
    QByteArray script;
    for (int i = 0; i < n; ++i) {
        const char* schema = i % 2 ? "sb" : "sa";
        script += QStringLiteral("CREATE TABLE %1.t%2 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), "
                                 "amount NUMERIC(12,2), created DATE, note TEXT")
                      .arg(QLatin1String(schema))
                      .arg(i, 5, 10, QLatin1Char('0'))
                      .toUtf8();
        // The schemas are swapped against the choice above because i - 1 has the other parity;
        // each reference therefore crosses from one schema to the other.
        if (i > 0)
            script += QStringLiteral(", ref INTEGER REFERENCES %1.t%2 (id)")
                          .arg(QLatin1String(i % 2 ? "sa" : "sb"))
                          .arg(i - 1, 5, 10, QLatin1Char('0'))
                          .toUtf8();
        script += ");\n";
    }
    return script;
}

// Needs n of at least 2, since two different tables are left out. A script file that cannot be
// opened gives false, the same result as a missed aim.
bool bench_RunSteps(int n, const QString& folder)
{
    const QString file = folder + QStringLiteral("/run.sql");
    {
        // The inner block closes the file, which writes out its buffer before the import opens it
        // by name.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(bench_Script(n));
    }
    TBRNDataDictionary imported;
    imported.SetDBID(QStringLiteral("postgresql15"));
    QElapsedTimer read;
    read.start();
    ImportIntoDictionary(&imported, nullptr, file, {}, {}, nullptr);
    const double readMs = bench_ms(read);

    TBRNProjects projects;
    // The global pointer refers to a local object, so it is set back to null before the return.
    SetProjects(&projects);
    TBRNProject* project = projects.NewProject();
    project->DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    project->Diagrams->SetActiveDiagram(project->Diagrams->AddMainDiagram());
    bench_Host host;
    TImportRun run(projects, host);
    // An empty hook here, next to the layout factory replaced in main, keeps layout work out of
    // the build time.
    run.LayoutMainDiagram = nullptr;

    QElapsedTimer t;
    t.start();
    QList<TBRNNamedObject*> tables;
    imported.GetEntities(tables);
    // Leaves out the first and the middle entry, positions 0 and 500 of 1000. The list holds plain
    // pointers taken before the deletion, so what remains is counted afresh from the project's
    // dictionary.
    DeleteObjectsLeftOut(imported, {tables.at(0)->ID, tables.at(tables.size() / 2)->ID});
    const double selectMs = bench_ms(t);
    t.restart();
    const int schemaDiagrams = run.BuildProject(*project, imported);
    const double buildMs = bench_ms(t);
    const double total = selectMs + buildMs;
    QList<TBRNNamedObject*> kept;
    project->DataDictionary->GetEntities(kept);
    std::printf("import run steps     %6d tables  read %8.1f ms (not counted)  selection %7.1f ms  build %8.1f ms  "
                "total %8.1f ms  (aim %.0f ms)  %lld kept, %d schema diagrams, %d versions  %s\n",
                n, readMs, selectMs, buildMs, total, kRunAimMs, qlonglong(kept.size()), schemaDiagrams,
                project->OldVersions->Count(), total <= kRunAimMs ? "ok" : "OVER");
    SetProjects(nullptr);
    return total <= kRunAimMs;
}

// Fill and filter keep their best time of three rounds separately, so the total may join the fill
// of one round with the filter of another.
bool bench_Selection(int m, const QString& folder)
{
    RegistryStore store(folder + QStringLiteral("/registry"));
    SetFormsRegistryStore(&store);
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    for (int i = 0; i < m; ++i)
        dd.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("table_%1").arg(i, 6, 10, QLatin1Char('0')));
    double fill = 1e9;
    double filter = 1e9;
    int listed = 0;
    int shown = 0;
    for (int round = 0; round < 3; ++round) {
        // A new form each round makes every fill start from empty lists; building and sizing it
        // stay outside the timing.
        TFormSelectObjectsToAddToProject form(nullptr, &dd);
        form.Store = &store;
        form.resize(600, 520);
        QElapsedTimer t;
        t.start();
        form.PrepareShow();
        fill = std::min(fill, bench_ms(t));
        auto& tables = form.Pages[0];
        listed = tables.List->count();
        // With names padded to six digits, the pattern read as a wildcard fits table_001200 to
        // table_001299: 100 of 10000 objects. The text is set before the clock restarts, so only
        // applying it is timed.
        tables.Filter->setEditText(QStringLiteral("*_0012*"));
        t.restart();
        tables.Filter->Click();
        filter = std::min(filter, bench_ms(t));
        shown = tables.List->count();
    }
    // The store is local to this function, so the forms must not keep its address after the
    // return.
    SetFormsRegistryStore(nullptr);
    const double total = fill + filter;
    std::printf("selection dialog     %6d objects fill %8.1f ms  filter %8.1f ms  total %8.1f ms  (aim %.0f ms)  "
                "%d listed, %d shown by the filter  %s\n",
                m, fill, filter, total, kSelectionAimMs, listed, shown, total <= kSelectionAimMs ? "ok" : "OVER");
    return total <= kSelectionAimMs;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when constructed. A platform
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    // Moves Qt's standard locations to test folders, away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterProgramClasses();
    // Layout is not counted: the methods move nothing.
    CreateLayoutMethod = [](TDGPanel* diagram, int) { return std::make_unique<TBRNAutoLayout>(diagram); };
    // Text that is no number becomes 0, which skips that part: arguments 0 and 2000 run the
    // selection alone.
    const int tables = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int objects = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    QTemporaryDir dir;
    bool ok = true;
    try {
        if (tables > 1)
            ok = bench_RunSteps(tables, dir.path()) && ok;
        // The call stands before "&& ok", so this part runs and prints its figures even when the
        // first one missed its aim.
        if (objects > 0)
            ok = bench_Selection(objects, dir.path()) && ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 2;
    }
    // Exit code 0 means every aim was met and 1 that a part returned false; an exception has
    // already left with 2.
    return ok ? 0 : 1;
}
