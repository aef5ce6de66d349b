// Undo through the real main window at scale, the browsers shown and bound:
// a project of N tables of 10 columns and 1.5 N relationships, all on the
// main diagram, opened from its file. Times, each beside its aim:
// - undo of a search and replace that renamed every column (1,000 and 5,000
//   tables),
// - deleting 500 selected tables and undoing it (1,000 tables),
// - changing the case of every table and column name and undoing it (1,000
//   tables).
//
//   undo_bench            sizes 1000 and 5000
//   undo_bench 250 ...    the given sizes
#include "BenchDiagramModel.h"
#include "BenchFigures.h"

#include "app/TFormMain.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "diagram/core/zDiagram.h"
#include "editors/core/NameTools.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Deletions go without questions.
class undobench_Services : public TUserServices {
public:
    bool AskYesNo(const QString&) override { return true; }
    int ShowInfoMessage(const QString&) override { return 1; }
    int ShowErrorMessage(const QString& text) override
    {
        std::printf("error: %s\n", qPrintable(text));
        return 1;
    }
};

QString undobench_MakeFile(const QTemporaryDir& dir, int n)
{
    TBRNProject p;
    bench_BuildDiagramModel(*p.DataDictionary, n, 10);
    p.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    QStringList placed;
    p.AddUnplacedObjectsToDiagram(main, placed);
    const QString file = dir.filePath(QStringLiteral("undo%1.tvk").arg(n));
    p.SetFileName(file);
    p.Save();
    return file;
}

double undobench_Undo(TFormMain& w)
{
    QElapsedTimer t;
    t.start();
    w.Action(QStringLiteral("mnuUndoClick"))->trigger();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

bool undobench_Run(int n)
{
    QTemporaryDir dir;
    const QString file = undobench_MakeFile(dir, n);
    TFormMain::TStartSettings quiet;
    quiet.ShowSplash = false;
    quiet.AutoStart = false;
    TFormMain w(quiet);
    w.resize(1300, 900);
    w.show();
    w.OpenProjectFile(file);
    QApplication::processEvents();
    AppOptions().ConfirmDeletions = false;
    TBRNProject* project = GetActiveProject();
    if (!project) {
        std::printf("undo_bench: %s did not open\n", qPrintable(file));
        return false;
    }
    TBRNDataDictionary& dd = *project->DataDictionary;
    TBRNUndoList* undo = w.UndoList();
    QList<TBRNNamedObject*> tables;
    dd.GetEntities(tables);
    std::printf("undo_bench: %d tables of 10 columns, %d objects\n", int(tables.size()), dd.Count());
    bool ok = true;

    // A search and replace of "Column" by "Col" in every column name, as the
    // replace step records it: each table once, before its first column changes.
    undo->BeginAction();
    for (TBRNNamedObject* o : tables) {
        auto* table = static_cast<TBRNEntity*>(o);
        undo->RecordChange(table);
        for (int c = 0; c < table->AttributeCount(); ++c) {
            TBRNAttribute* a = table->GetAttribute(c);
            a->SetName(a->GetName().replace(QStringLiteral("Column"), QStringLiteral("Col")));
        }
        table->DoChange();
    }
    undo->EndAction(QStringLiteral("search and replace"), true);
    const QByteArray replace = QStringLiteral("undo search and replace, %1 tables x 10 columns").arg(n).toLatin1();
    ok &= BenchReport(replace.constData(), undobench_Undo(w), n <= 1000 ? 500 : 500.0 * n / 1000);

    if (n > 1000)
        return ok;

    // 500 tables selected on the diagram and deleted, then the deletion undone.
    TBRNDiagram* main = project->Diagrams->GetMainDiagram();
    main->Selection.Clear();
    dd.GetEntities(tables);
    for (int i = 0; i < 500 && i < tables.size(); ++i)
        if (TDGObject* control = main->FindObjectByID(tables[i]->ID))
            main->Selection.Add(control);
    QElapsedTimer t;
    t.start();
    w.Action(QStringLiteral("mnuDeleteClick"))->trigger();
    QApplication::processEvents();
    const double deleted = t.nsecsElapsed() / 1e6;
    const double undone = undobench_Undo(w);
    std::printf("  delete %.1f ms, undo %.1f ms\n", deleted, undone);
    ok &= BenchReport("delete 500 of 1,000 tables and undo", deleted + undone, 1000);

    // The case of every table and column name changed, then undone.
    TCaseChangeKinds kinds;
    kinds.Entities = true;
    kinds.Attributes = true;
    t.start();
    ChangeCaseOfNames(dd, undo, kinds, 1);
    QApplication::processEvents();
    const double changed = t.nsecsElapsed() / 1e6;
    const double back = undobench_Undo(w);
    std::printf("  change case %.1f ms, undo %.1f ms\n", changed, back);
    ok &= BenchReport("change case of 1,000 tables and undo", changed + back, 1000);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    TargetDatabases().LoadDefinitions();
    RegisterProgramClasses();
    undobench_Services services;
    SetUserServices(&services);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1000, 5000};
    bool ok = true;
    for (int n : sizes)
        ok &= undobench_Run(n);
    SetUserServices(nullptr);
    return ok ? 0 : 1;
}
