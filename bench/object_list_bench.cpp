// Figures of the object list editor, printed beside their aims: opening the
// list of many views (copies made, grid filled, first view shown) and OK
// when none of the copies changed.
// Arguments: the number of views (2000).
#include "BenchFigures.h"

#include "editors/frmObjectList.h"
#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zView.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/zGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Column widths and window positions go to a test store, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;

    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    TBRNProject project;
    project.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    project.Diagrams->AddMainDiagram();
    for (int i = 0; i < count; ++i) {
        auto* view = static_cast<TBRNView*>(project.DataDictionary->AddNew(ClassOf<TBRNView>()));
        view->SetName(QStringLiteral("V_SALES_%1").arg(i));
        view->SchemaName = i % 3 == 0 ? QStringLiteral("sales") : QStringLiteral("public");
        view->Code = QStringLiteral("CREATE VIEW V_SALES_%1 AS\r\nSELECT ID, TOTAL FROM ORDERS WHERE ID > %1").arg(i);
        view->Comment = QStringLiteral("Sales figures %1").arg(i);
        view->PosNR = i;
    }
    TBRNUndoList undo;
    undo.DataDictionary = project.DataDictionary.get();

    bool ok = true;
    const QByteArray open = QStringLiteral("Open the list of %1 views").arg(count).toLatin1();
    ok &= BenchReport(open.constData(), BenchBestMs([&] {
                                     TFormGrid form(nullptr, *project.DataDictionary, okView, &project, &undo);
                                     form.show();
                                     QApplication::processEvents();
                                     if (!form.Focused())
                                         std::printf("no view focused\n");
                                 }),
                                 300);

    const QByteArray apply = QStringLiteral("OK with %1 unchanged copies").arg(count).toLatin1();
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        // The dialog's own OK step on the list as it opened.
        TFormGrid form(nullptr, *project.DataDictionary, okView, &project, &undo);
        form.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        form.ApplyOK();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    ok &= BenchReport(apply.constData(), best, 200);
    if (undo.Count() != 0) {
        std::printf("an unchanged OK left an undo action\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
