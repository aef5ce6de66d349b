// Figures of the entity editor's columns page, printed beside their aims:
// refreshing the page of a wide table and inserting a column in its middle.
// Arguments: the number of columns (500) and the row to insert at (half).
#include "BenchFigures.h"

#include "editors/frmEntityPages.h"
#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "ui/zGrid.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

// Builds a project in memory with a single table, shows the columns page on it as a window of its
// own and times two actions through the shared bench helpers. The refresh runs first, on the table
// as built; the insertion comes with a second function that takes the new column out again. The
// exit code is 0 when both reports succeed and 1 otherwise.
int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so the variable must be
    // set before that. A value the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int columns = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    const int insertAt = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : columns / 2;

    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    TBRNProject project;
    project.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    TBRNDiagram* main = project.Diagrams->AddMainDiagram();
    auto* table = static_cast<TBRNEntity*>(project.AddNewObject(ClassOf<TBRNEntity>(), main, 40, 40));
    for (int i = 0; i < columns; ++i)
        table->AddAttribute()->SetName(QStringLiteral("COLUMN_%1").arg(i));

    TAttributesPage page;
    page.resize(900, 700);
    page.show();
    page.SetEntity(table, &project);
    QApplication::processEvents();

    bool ok = true;
    const QByteArray refresh = QStringLiteral("Columns page refresh, %1 columns").arg(columns).toLatin1();
    // The &= evaluates its right side even when ok is already false, so a missed aim here does not
    // skip the insertion figure.
    ok &= BenchReport(refresh.constData(), BenchBestMs([&] {
                                 page.Rebuild(nullptr, true);
                                 // Processed inside the timed function, so that work the rebuild
                                 // leaves to the event loop counts too.
                                 QApplication::processEvents();
                             }),
                             50);

    const QByteArray insert = QStringLiteral("Insert a column at row %1 of %2").arg(insertAt).arg(columns).toLatin1();
    // Declared outside both functions below because the first one stores the new column here for
    // the second to delete.
    TBRNAttribute* added = nullptr;
    ok &= BenchReport(insert.constData(), BenchBestMs(
                                 [&] {
                                     page.Grid->SetFocusedCell(insertAt, 1);
                                     page.InsertAttribute();
                                     added = page.FocusedAttribute();
                                 },
                                 5,
                                 [&] {
                                     page.Grid->CancelEditNode();
                                     // The table's own columns are named COLUMN_0 and up, so this
                                     // prefix keeps them from being deleted if the focus did not
                                     // end on a new column.
                                     if (added && added->GetName().startsWith(QStringLiteral("Attribute_")))
                                         table->Attributes.Delete(added);
                                     page.Rebuild(nullptr, true);
                                 }),
                             20);
    return ok ? 0 : 1;
}
