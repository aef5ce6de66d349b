// Figures of the entity editor, printed beside their aims: opening it on a
// wide table, showing its columns page, an OK without a change, moving on to
// the next table with Alt+Right, and the SQL preview in a large model.
// Arguments: the number of columns (500) and the number of tables (1000).
#include "dbms/DbmsStartup.h"
#include "editors/frmEntity.h"
#include "editors/frmEntityPages.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Times single steps of an editor session in one process, each measured once rather than as the
// best of several runs. A first form goes through opening, the columns page, the move to the next
// table and OK in that order, each step starting from the state the previous one left. A second
// form then serves only the preview. Both work on the same project, undo list and list of changed
// tables, and the results gather in one flag that becomes the exit code.
double entitybench_ms(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

// Reaching the aim exactly still passes: 250 ms against an aim of 250 returns true, while 250.4 ms
// prints OVER and returns false.
bool entitybench_report(const QString& what, double ms, double aim)
{
    std::printf("%-60s %9.2f ms   (aim %.0f ms)%s\n", what.toLatin1().constData(), ms, aim,
                ms <= aim ? "" : "  OVER");
    return ms <= aim;
}

// Adds a table with the given number of columns to the diagram; the first column becomes a NOT
// NULL primary key. The running number at only sets the position.
TBRNEntity* entitybench_Table(TBRNProject& project, TBRNDiagram* diagram, const QString& name, int columns, int at)
{
    // Lays the tables out in rows of 40, ten units apart: number 85 gives 40 + 5 * 10 = 90 across
    // and 40 + 2 * 10 = 60 down.
    auto* table = static_cast<TBRNEntity*>(project.AddNewObject(ClassOf<TBRNEntity>(), diagram, 40 + at % 40 * 10,
                                                                40 + at / 40 * 10));
    table->SetName(name);
    for (int i = 0; i < columns; ++i) {
        TBRNAttribute* a = table->AddAttribute();
        a->SetName(QStringLiteral("COLUMN_%1").arg(i));
        if (i == 0) {
            a->SetNotNull(true);
            table->AddPrimaryKeyAttribute(a);
        }
    }
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int columns = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    // At least three, so that the loop below, which starts at 2, creates T_00002 for the preview
    // step. Text that is not a number converts to 0 and ends up as 3.
    const int tables = argc > 2 ? std::max(3, QString::fromLocal8Bit(argv[2]).toInt()) : 1000;

    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    TBRNProject project;
    project.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    TBRNDiagram* main = project.Diagrams->AddMainDiagram();
    TBRNUndoList undo;
    // A plain pointer to an object the project owns. The project is declared first and therefore
    // destroyed after the undo list and the form.
    undo.DataDictionary = project.DataDictionary.get();
    TBRNEntity* wide = entitybench_Table(project, main, QStringLiteral("A_WIDE"), columns, 0);
    entitybench_Table(project, main, QStringLiteral("B_WIDE"), columns, 1);
    // The two wide tables count as numbers 0 and 1, so the default of 1000 adds 998 narrow ones,
    // T_00002 to T_00999.
    for (int i = 2; i < tables; ++i)
        entitybench_Table(project, main, QStringLiteral("T_%1").arg(i, 5, 10, QLatin1Char('0')), 8, i);

    bool ok = true;
    QList<TBRNEntity*> changed;
    auto form = std::make_unique<TFormEntity>(nullptr, &project, &undo);
    form->StartEntity = wide;
    // The form gets the address of the local list, which is read again after the OK below.
    form->ChangedEntities = &changed;
    ok &= entitybench_report(QStringLiteral("Open the editor on a %1-column table").arg(columns),
                             entitybench_ms([&] {
                                 form->show();
                                 QApplication::processEvents();
                             }),
                             250);
    ok &= entitybench_report(QStringLiteral("Show its columns page"), entitybench_ms([&] {
                                 form->ShowPage(TFormEntity::pgAttributes);
                                 QApplication::processEvents();
                             }),
                             150);
    ok &= entitybench_report(QStringLiteral("Alt+Right to the next %1-column table").arg(columns),
                             entitybench_ms([&] {
                                 // Triggers the action directly, so no key event or keyboard focus
                                 // is involved.
                                 form->acNextEntity->trigger();
                                 QApplication::processEvents();
                             }),
                             200);
    ok &= entitybench_report(QStringLiteral("Unchanged OK"), entitybench_ms([&] { form->accept(); }), 100);
    // The steps above edit nothing, so both the list and the undo list must still be empty. A
    // violation fails the run even when every time is within its aim.
    if (!changed.isEmpty() || undo.Count() != 0) {
        std::printf("An unchanged table was recorded as changed.\n");
        ok = false;
    }

    // The new form is constructed before the assignment destroys the old one, so both exist for a
    // moment.
    form = std::make_unique<TFormEntity>(nullptr, &project, &undo);
    form->StartEntity = static_cast<TBRNEntity*>(project.DataDictionary->FindByClassAndName(
        ClassOf<TBRNEntity>(), QStringLiteral("T_00002")));
    form->ChangedEntities = &changed;
    // Shown and settled outside the timing, so that the preview figure leaves out the cost of
    // opening the form.
    form->show();
    QApplication::processEvents();
    ok &= entitybench_report(QStringLiteral("SQL preview in a %1-table model").arg(tables), entitybench_ms([&] {
                                 form->ShowPage(TFormEntity::pgPreview);
                                 QApplication::processEvents();
                             }),
                             1000);
    form->reject();
    return ok ? 0 : 1;
}
