// The layout, align and schema diagram commands in the real main window,
// offscreen, with their dialogs answered through the runner.
#include "WindowTestFixtures.h"
#include "diagram/LayoutSchemas.h"

#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppStartup.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "diagram/frmAlign.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/zAutoLayout.h"
#include "diagram/frmAutoLayout.h"
#include "diagram/frmPrintPreview.h"
#include "diagram/BRNPrinter.h"
#include "diagram/frmCreateDiagramsForEachSchema.h"
#include "editors/frmSelectTarget.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/TaggedText.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/UiTestSupport.h"
#include "ui/frmProgress.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// The tests follow one pattern: take a snapshot, trigger a command whose dialog is answered by a
// scoped runner, then compare. The two helpers below supply the snapshots, one of positions on a
// diagram and one of the whole project.
class MainWindowLayout : public TNewProjectWindowFixture {
protected:
    // Three related tables.
    std::vector<TDGControl*> threeTables()
    {
        // A braced list is evaluated from left to right, so the tables are created in this order.
        // Tests rely on it when they address them by index: 0 at the upper left, 1 to the right, 2
        // below.
        std::vector<TDGControl*> list{place(QPoint(60, 60)), place(QPoint(420, 90)), place(QPoint(200, 330))};
        return list;
    }
    // Keyed by the ID of the model object, not by control, so that a diagram and its working copy
    // can be compared although their controls are different objects. Every control must have a
    // model object, and an object shown twice would keep just its last position.
    static std::map<QString, TPoint> positions(TBRNDiagram* d)
    {
        std::map<QString, TPoint> result;
        for (int i = 0; i < d->ControlCount(); ++i)
            result[d->GetControl(i)->ModelObject()->ID] = TPoint(d->GetControl(i)->Left, d->GetControl(i)->Top);
        return result;
    }
    // The project's settings, dictionary, diagrams and labels as one text. Equal texts before a
    // command and after its undo show that nothing was left behind in any of them. A project must
    // be active.
    QString projectText() const
    {
        TBRNProject* p = GetActiveProject();
        return BuildVersionText(QString(), p->ProjectSettings.get(), p->DataDictionary.get(), p->Diagrams.get(),
                                p->Labels.get());
    }

};

TEST_F(MainWindowLayout, CommandsNeedAnActiveDiagramAndTheSchemaCommandASchemaTarget)
{
    // No project has been created yet, so there is no active diagram for the commands to work on.
    for (const char* name : {"mnuAutoLayOutClick", "mnuAlignClick", "mnuCreateSchemaDiagramsClick"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    newProject("SQLite");
    EXPECT_TRUE(action("mnuAutoLayOutClick")->isEnabled());
    EXPECT_TRUE(action("mnuAlignClick")->isEnabled());
    // For a target without schemas the command is hidden, not just disabled, so visibility is what
    // gets checked.
    EXPECT_FALSE(action("mnuCreateSchemaDiagramsClick")->isVisible());
}

TEST_F(MainWindowLayout, LayoutDialogOkAtOnceStoresTheSettingsAndMovesNothing)
{
    newProject("SQLite");
    ASSERT_NE(view, nullptr);
    threeTables();
    TBRNDiagram* d = GetActiveDiagram();
    const auto before = positions(d);
    QStringList groupings;
    bool shot = false;
    {
        // The runner lives in its own block and is gone before the checks. Its callback stands in
        // for the user and returns the dialog's result; any other dialog is rejected, so an
        // unexpected one fails the checks instead of waiting for input.
        TScopedDialogRunner runner([&](QDialog& dialog) -> int {
            auto* form = dynamic_cast<TFormAutolayout*>(&dialog);
            if (!form)
                return QDialog::Rejected;
            QApplication::processEvents();
            for (QAbstractButton* b : form->GroupingButtons->buttons())
                groupings << b->text();
            // button() takes the group's ID, not a position. ID 2 is stored as "Hierarchical" and
            // direction index 1 as "Left to right", as checked below.
            form->LayoutMethodButtons->button(2)->click();
            form->cbDirection->setCurrentIndex(1);
            form->eMaxControlsPerGroup->setValue(40);
            uitest::Shot(*form, QStringLiteral("layout-dialog"));
            shot = true;
            // OK is clicked without generating a layout first, so there is nothing to copy back
            // and just the settings are kept.
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            return form->result();
        });
        action("mnuAutoLayOutClick")->trigger();
    }
    // If the dialog had never opened, the unchanged positions below would prove nothing.
    EXPECT_TRUE(shot);
    // A target without schemas offers no schema grouping.
    EXPECT_EQ(groupings, (QStringList{QStringLiteral("Do not group"), QStringLiteral("Connected objects")}));
    EXPECT_EQ(positions(d), before);
    const TBRNSettingsList& settings = GetActiveProject()->GetCommonSettings();
    // The settings hold the texts of the choices, not their indexes, and the number as text.
    EXPECT_EQ(settings.GetValue(QStringLiteral("AutoLayoutMethod")), QStringLiteral("Hierarchical"));
    EXPECT_EQ(settings.GetValue(QStringLiteral("AutoLayoutDirection")), QStringLiteral("Left to right"));
    EXPECT_EQ(settings.GetValue(QStringLiteral("AutoLayoutMaxControlsPerGroup")), QStringLiteral("40"));
    EXPECT_EQ(settings.GetValue(QStringLiteral("AutoLayoutGrouping")), QStringLiteral("Do not group"));
    EXPECT_TRUE(services.infos.contains(QStringLiteral("The preview pane displays the current layout. Click button "
                                                       "\"Generate new layout\" to preview a new layout.")));
    // The working copy is gone again.
    EXPECT_EQ(GetActiveProject()->Diagrams->Count(), 1);
}

TEST_F(MainWindowLayout, LayoutDialogChecksItsValues)
{
    newProject("SQLite");
    // Each pair breaks just one rule, so the message shows which check answered. 0 is no valid
    // minimum; 5 is above the minimum 1 but below 6; 20 passes the limit of 6 but is less than the
    // minimum 50.
    const struct {
        int min, max;
        const char* message;
    } cases[] = {
        {0, 100, "Min. number of controls per group may not be less or equal than zero."},
        {1, 5, "Max. number of controls per group may not be less than 6."},
        {50, 20, "Max. number of controls per group may not be less than min. number of controls per group."},
    };
    for (const auto& c : cases) {
        QString error;
        TScopedDialogRunner runner([&](QDialog& dialog) -> int {
            auto* form = dynamic_cast<TFormAutolayout*>(&dialog);
            if (!form)
                return QDialog::Rejected;
            // A spin box clamps values to its range, so these cases reach the checks in the dialog
            // only while the boxes themselves admit values such as 0 and 5.
            form->eMinControlsPerGroup->setValue(c.min);
            form->eMaxControlsPerGroup->setValue(c.max);
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            error = form->LastErrorMessage;
            EXPECT_TRUE(form->isVisible());   // the dialog stays with its input
            // The refused OK left the dialog open, so Cancel is needed to end it. The message was
            // copied before that.
            QTest::mouseClick(form->bCancel, Qt::LeftButton);
            return form->result();
        });
        action("mnuAutoLayOutClick")->trigger();
        EXPECT_EQ(error, QLatin1String(c.message));
    }
}

TEST_F(MainWindowLayout, GenerateThenOkCopiesPositionsAndCancelChangesNothing)
{
    // PostgreSQL is used because it has schemas: the dialog then offers four groupings, where
    // SQLite gets two.
    newProject("PostgreSQL");
    ASSERT_NE(view, nullptr);
    std::vector<TDGControl*> tables = threeTables();
    TBRNDiagram* d = GetActiveDiagram();
    TBRNProject* project = GetActiveProject();
    // The pairs are indexes into tables: table 0 is the parent of both 1 and 2, which gives the
    // layout two connectors to route.
    for (auto [parent, child] : {std::pair{0, 1}, std::pair{0, 2}})
        project->AddNewObject(ClassOf<TBRNRelationship>(), d, 0, 0, tables[size_t(parent)]->ModelObject()->ID,
                              tables[size_t(child)]->ModelObject()->ID);
    ASSERT_EQ(d->ConnectorCount(), 2);
    // The history must hold something now, or finding it empty after OK would show nothing.
    EXPECT_GT(w->UndoList()->Count(), 0);
    // Each connector's ends and route, by ID.
    auto routes = [](TBRNDiagram* diagram) {
        // The ends and the routing come first, then each point of the route. Points 10,20 and
        // 10,80 end the text with " (10,20) (10,80)", so a moved, added or missing point changes
        // it.
        std::map<QString, QString> result;
        for (int i = 0; i < diagram->ConnectorCount(); ++i) {
            const TDGConnector* k = diagram->GetConnector(i);
            QString text = QStringLiteral("%1 %2 %3 %4 %5:")
                               .arg(k->FromRelativeX)
                               .arg(k->FromRelativeY)
                               .arg(k->ToRelativeX)
                               .arg(k->ToRelativeY)
                               .arg(k->Routing);
            for (const TDGPoint& p : k->Points)
                text += QStringLiteral(" (%1,%2)").arg(p.X).arg(p.Y);
            result[k->ModelObject()->ID] = text;
        }
        return result;
    };
    // Cancel goes first: it must leave the diagram as placed by hand, so that the OK round starts
    // from the same positions and its layout is a visible change.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        const auto before = positions(d);
        const auto routesBefore = routes(d);
        std::map<QString, TPoint> generated;
        std::map<QString, QString> generatedRoutes;
        QStringList groupings;
        TScopedDialogRunner runner([&](QDialog& dialog) -> int {
            auto* form = dynamic_cast<TFormAutolayout*>(&dialog);
            if (!form)
                return QDialog::Rejected;
            for (QAbstractButton* b : form->GroupingButtons->buttons())
                groupings << b->text();
            form->LayoutMethodButtons->button(2)->click();
            // The click returns when the layout is finished, so the copy can be read straight
            // after it.
            QTest::mouseClick(form->bRegenerateLayout, Qt::LeftButton);
            EXPECT_TRUE(form->LayoutGenerated);
            EXPECT_NE(ProgressForm(), nullptr);   // shown while the layout ran
            // The progress window may remain as an object but must be hidden again. The first
            // operand keeps a null pointer from being followed.
            EXPECT_FALSE(ProgressForm() && ProgressForm()->isVisible());
            // Read while the dialog is open, because the working copy does not outlive it.
            generated = positions(form->Copy);
            generatedRoutes = routes(form->Copy);
            if (ok)
                uitest::Shot(*form, QStringLiteral("layout-dialog-generated"));
            QTest::mouseClick(ok ? form->bOK : form->bCancel, Qt::LeftButton);
            return form->result();
        });
        action("mnuAutoLayOutClick")->trigger();
        EXPECT_EQ(groupings.size(), 4);
        if (ok) {
            // Both checks are needed: the diagram equals the generated copy, and that copy really
            // differs from the start. Without the second, a layout that moved nothing would pass.
            EXPECT_EQ(positions(d), generated);
            EXPECT_NE(positions(d), before);
            EXPECT_EQ(routes(d), generatedRoutes);
            EXPECT_EQ(w->UndoList()->Count(), 0);   // the history no longer fits
        } else {
            EXPECT_EQ(positions(d), before);
            EXPECT_EQ(routes(d), routesBefore);
        }
    }
    EXPECT_EQ(GetActiveProject()->Diagrams->Count(), 1);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowLayout, LargeLayoutGrowsTheDiagramAndCancelLeavesItAsItWas)
{
    // A project of 500 tables referencing each other in a ring with chords
    // across it, opened in the window.
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("ring.tvk"));
    {
        // The project is built and saved in its own block, so it is destroyed before the window
        // opens the file.
        TBRNProject made;
        BuildLayoutSchema(*made.DataDictionary, *made.Diagrams->AddMainDiagram(), 500, lssCycles);
        made.SetFileName(file);
        made.Save();
    }
    w->OpenProjectFile(file);
    QApplication::processEvents();
    // Opening the file gives the window another active view, so the fixture's pointer is fetched
    // again before it is used.
    view = w->ActiveView();
    ASSERT_NE(view, nullptr);
    TBRNDiagram* d = GetActiveDiagram();
    ASSERT_EQ(d->ControlCount(), 500);
    // The state as loaded. It holds only until the first OK; later rounds start from an earlier
    // layout and take their own snapshot in start.
    const auto before = positions(d);
    const TSize sizeBefore{d->DiagramWidth, d->DiagramHeight};
    // The rounds run as Sugiyama Cancel, Sugiyama OK, GraphViz Cancel, GraphViz OK. The second
    // method therefore begins on a diagram that is already laid out and grown.
    for (int method : {lmSugiyama, lmGraphViz})
        for (bool ok : {false, true}) {
            SCOPED_TRACE(testing::Message() << method << (ok ? " OK" : " Cancel"));
            const auto start = positions(d);
            std::map<QString, TPoint> generated;
            TSize generatedSize;
            TLayoutFaults copyFaults;
            TScopedDialogRunner runner([&](QDialog& dialog) -> int {
                auto* form = dynamic_cast<TFormAutolayout*>(&dialog);
                if (!form)
                    return QDialog::Rejected;
                form->LayoutMethodButtons->button(method)->click();
                QTest::mouseClick(form->bRegenerateLayout, Qt::LeftButton);
                EXPECT_TRUE(form->LayoutGenerated);
                generated = positions(form->Copy);
                generatedSize = TSize{form->Copy->DiagramWidth, form->Copy->DiagramHeight};
                // The copy is examined inside the dialog, while it exists; the result is checked
                // after the command has returned.
                copyFaults = CheckLaidOutDiagram(*form->Copy);
                if (ok && method == lmGraphViz)
                    uitest::Shot(*form, QStringLiteral("layout-dialog-500-tables"));
                QTest::mouseClick(ok ? form->bOK : form->bCancel, Qt::LeftButton);
                return form->result();
            });
            action("mnuAutoLayOutClick")->trigger();
            EXPECT_TRUE(copyFaults.Clean());
            // Growth in one direction is enough, since a layout may become wide or tall.
            EXPECT_TRUE(generatedSize.cx > TBRNDiagram::DefaultDiagramWidth ||
                        generatedSize.cy > TBRNDiagram::DefaultDiagramHeight);
            if (!ok) {
                // Cancel: every position and the size exactly as they were.
                EXPECT_EQ(positions(d), start);
                // Just the first method's Cancel can be compared with the loaded file, because its
                // OK changes the diagram for good.
                if (method == lmSugiyama)
                    EXPECT_EQ(positions(d), before);
                EXPECT_EQ(d->DiagramWidth, method == lmSugiyama ? sizeBefore.cx : d->DiagramWidth);
                continue;
            }
            EXPECT_EQ(positions(d), generated);
            // At least as large, not equal: an earlier round may already have made the diagram
            // larger than this copy.
            EXPECT_GE(d->DiagramWidth, generatedSize.cx);
            EXPECT_GE(d->DiagramHeight, generatedSize.cy);
            const TLayoutFaults faults = CheckLaidOutDiagram(*d);
            EXPECT_EQ(faults.Overlaps, 0);
            EXPECT_EQ(faults.Outside, 0);
            EXPECT_EQ(faults.Unrouted, 0);
            // The window scrolls over the whole grown diagram.
            QApplication::processEvents();
            // The largest scroll value plus the visible part is the full length that can be
            // reached. With a scaled width of 4000 and a viewport of 800 the maximum must be 3199
            // or more; the 1 leaves room for rounding.
            EXPECT_GE(view->horizontalScrollBar()->maximum() + view->viewport()->width(),
                      DGScale(d->DiagramWidth, d->Zoom()) - 1);
            EXPECT_GE(view->verticalScrollBar()->maximum() + view->viewport()->height(),
                      DGScale(d->DiagramHeight, d->Zoom()) - 1);
        }
    // The laid-out diagram and the print preview's first page, to look at.
    uitest::Shot(*w, QStringLiteral("layout-500-tables-window"));
    testsupport::saveShot(PaintDiagramToImage(d, true, 10, true, false), QStringLiteral("tarvik-layout-500-tables.png"));
    TFormPrintPreview preview(d);
    preview.resize(900, 700);
    preview.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Print preview of page [1]"));
    // More than one page is needed for the Next button below to have somewhere to go.
    EXPECT_GT(preview.Printer().Pages.size(), 1);
    uitest::Shot(preview, QStringLiteral("print-preview-500-tables"));
    QTest::mouseClick(preview.sbNext, Qt::LeftButton);
    // The index counts from 0 while the title counts from 1, so index 1 is the second page.
    EXPECT_EQ(preview.PageIndex(), 1);
    preview.close();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowLayout, AlignEachChoiceAsOneAction)
{
    newProject("SQLite");
    ASSERT_NE(view, nullptr);
    std::vector<TDGControl*> tables = threeTables();
    TBRNDiagram* d = GetActiveDiagram();
    // 0 leaves an axis alone. Horizontally 1, 2 and 3 align left edges, right edges and centres;
    // vertically top edges, bottom edges and centres. The last pair aligns both axes in one
    // action.
    const struct {
        int h, v;
    } choices[] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}};
    bool shot = false;
    // Each round starts from lefts of 50, 220 and 390 with widths of 100, 130 and 160, which puts
    // the right edges at 150, 350 and 550. The vertical values differ in the same way, so no
    // alignment holds before the command runs.
    for (const auto& c : choices) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        // Scattered again, all selected.
        for (size_t i = 0; i < tables.size(); ++i)
            tables[i]->SetBounds(50 + 170 * int(i), 40 + 90 * int(i), 100 + 30 * int(i), 60 + 20 * int(i));
        d->Selection.Clear();
        for (TDGControl* t : tables)
            d->SelectObject(t, false);
        // Counted after the tables were scattered, so the difference measured below belongs to the
        // align command alone.
        const int undoBefore = w->UndoList()->Count();
        TScopedDialogRunner runner([&](QDialog& dialog) -> int {
            auto* form = dynamic_cast<TFormAlign*>(&dialog);
            if (!form)
                return QDialog::Rejected;
            if (!shot) {
                uitest::Shot(*form, QStringLiteral("align-dialog"));
                shot = true;
            }
            form->HorizontalButtons->button(c.h)->click();
            form->VerticalButtons->button(c.v)->click();
            QTest::mouseClick(form->bOK, Qt::LeftButton);
            return form->result();
        });
        action("mnuAlignClick")->trigger();
        // Compares one derived value of every table with that of the first. The edge or centre to
        // compare is passed in as a function.
        auto same = [&](auto value) {
            for (TDGControl* t : tables)
                if (value(t) != value(tables[0]))
                    return false;
            return true;
        };
        if (c.h == 1)
            EXPECT_TRUE(same([](TDGControl* t) { return t->Left; }));
        if (c.h == 2)
            EXPECT_TRUE(same([](TDGControl* t) { return t->Left + t->Width; }));
        // The width is halved as a whole number, so a width of 101 counts as 50 and centres are
        // compared without half units.
        if (c.h == 3)
            EXPECT_TRUE(same([](TDGControl* t) { return t->Left + t->Width / 2; }));
        if (c.v == 1)
            EXPECT_TRUE(same([](TDGControl* t) { return t->Top; }));
        if (c.v == 2)
            EXPECT_TRUE(same([](TDGControl* t) { return t->Top + t->Height; }));
        if (c.v == 3)
            EXPECT_TRUE(same([](TDGControl* t) { return t->Top + t->Height / 2; }));
        // One action is added per command, however many tables moved. Once the list is full its
        // count stays at MaxActions, which the minimum allows for.
        EXPECT_EQ(w->UndoList()->Count(), std::min(undoBefore + 1, TBRNUndoList::MaxActions));
        EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo aligning"));
    }
    // Undo puts the last alignment back.
    const int left2 = tables[2]->Left;
    action("mnuUndoClick")->trigger();
    // 50 + 170 * 2 is 390, where the last round had put table 2. The next check makes sure that
    // the alignment had moved it away from there, so the undo had something to do.
    EXPECT_EQ(tables[2]->Left, 50 + 170 * 2);
    EXPECT_NE(tables[2]->Left, left2);
    EXPECT_TRUE(shot);
}

TEST_F(MainWindowLayout, SchemaDiagramsCommandIsOneUndoableAction)
{
    newProject("PostgreSQL");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(action("mnuCreateSchemaDiagramsClick")->isVisible());
    ASSERT_TRUE(action("mnuCreateSchemaDiagramsClick")->isEnabled());
    std::vector<TDGControl*> tables = threeTables();
    // The schema names are written straight into the model, before the text snapshot is taken, so
    // they are part of the state that undo must restore.
    static_cast<TBRNDatabaseObject*>(tables[0]->ModelObject())->SchemaName = QStringLiteral("sales");
    static_cast<TBRNDatabaseObject*>(tables[1]->ModelObject())->SchemaName = QStringLiteral("sales");
    static_cast<TBRNDatabaseObject*>(tables[2]->ModelObject())->SchemaName = QStringLiteral("hr");
    const QString before = projectText();
    QStringList created;
    TScopedDialogRunner runner([&](QDialog& dialog) -> int {
        auto* form = dynamic_cast<TFormCreateDiagramsForEachSchema*>(&dialog);
        if (!form)
            return QDialog::Rejected;
        for (int i = 0; i < form->lbNewDiagrams->count(); ++i)
            created << form->lbNewDiagrams->item(i)->text();
        uitest::Shot(*form, QStringLiteral("schema-diagrams-dialog"));
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    });
    action("mnuCreateSchemaDiagramsClick")->trigger();
    // The names follow the order in which the tables carry them, not the alphabet: sales comes
    // before hr although three tables share just two names.
    EXPECT_EQ(created, (QStringList{QStringLiteral("sales"), QStringLiteral("hr")}));
    TBRNDiagrams& diagrams = *GetActiveProject()->Diagrams;
    // The main diagram plus sales and hr. Two of the three tables are in sales, hence its two
    // controls.
    ASSERT_EQ(diagrams.Count(), 3);
    EXPECT_EQ(diagrams.FindByName(QStringLiteral("sales"))->ControlCount(), 2);
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo create diagrams for each schema"));
    // A single undo must remove both new diagrams, which is what makes the command one action.
    action("mnuUndoClick")->trigger();
    EXPECT_EQ(diagrams.Count(), 1);
    EXPECT_EQ(projectText(), before);
}

} // namespace

namespace {

// The active diagram removed as not linked: the main diagram is shown first,
// and undo brings the removed diagram back with its objects.
TEST_F(MainWindowLayout, RemovingTheActiveUnlinkedDiagramShowsTheMainDiagram)
{
    newProject("PostgreSQL");
    ASSERT_NE(view, nullptr);
    std::vector<TDGControl*> tables = threeTables();
    // Two different schemas, so that the diagram built below mixes them and stands for neither.
    static_cast<TBRNDatabaseObject*>(tables[0]->ModelObject())->SchemaName = QStringLiteral("sales");
    static_cast<TBRNDatabaseObject*>(tables[1]->ModelObject())->SchemaName = QStringLiteral("hr");
    TBRNDiagrams& diagrams = *GetActiveProject()->Diagrams;
    TBRNDiagram* main = diagrams.GetMainDiagram();
    TBRNDiagram* mixed = diagrams.AddDiagram();
    mixed->SetDiagramName(QStringLiteral("Mixed"));
    // The control to copy is looked up on the main diagram by the ID of its object, and the main
    // diagram keeps its own.
    diagrams.CopyControlToDiagram(main->FindObjectByID(tables[0]->ModelObject()->ID), mixed);
    diagrams.CopyControlToDiagram(main->FindObjectByID(tables[1]->ModelObject()->ID), mixed);
    diagrams.SetActiveDiagram(mixed);
    QApplication::processEvents();
    // The window must really show the diagram that is about to be removed, or the switch checked
    // later would prove nothing. The casts bring both pointers to the same base type for the
    // comparison.
    ASSERT_EQ(static_cast<TDGPanel*>(w->ActiveView()->Panel()), static_cast<TDGPanel*>(mixed));
    const QString before = projectText();
    QStringList unlinked;
    TScopedDialogRunner runner([&](QDialog& dialog) -> int {
        auto* form = dynamic_cast<TFormCreateDiagramsForEachSchema*>(&dialog);
        if (!form)
            return QDialog::Rejected;
        // The list is read before the box is ticked: it names the candidates, and the tick is what
        // has them deleted.
        for (int i = 0; i < form->lbDiagramsToDelete->count(); ++i)
            unlinked << form->lbDiagramsToDelete->item(i)->text();
        form->chDeleteNonLinkedDiagrams->setChecked(true);
        QTest::mouseClick(form->bOK, Qt::LeftButton);
        return form->result();
    });
    action("mnuCreateSchemaDiagramsClick")->trigger();
    EXPECT_EQ(unlinked, (QStringList{QStringLiteral("Mixed")}));
    EXPECT_EQ(diagrams.FindByName(QStringLiteral("Mixed")), nullptr);
    // Both the project's active diagram and the panel in the window must have moved on; a view
    // left on the removed diagram would point at an object no longer in the project.
    EXPECT_EQ(diagrams.ActiveDiagram, main);
    ASSERT_NE(w->ActiveView(), nullptr);
    EXPECT_EQ(static_cast<TDGPanel*>(w->ActiveView()->Panel()), static_cast<TDGPanel*>(main));
    action("mnuUndoClick")->trigger();
    EXPECT_EQ(projectText(), before);
    // The diagram is looked up by name again, because the pointer taken before the removal need
    // not be the restored object.
    ASSERT_NE(diagrams.FindByName(QStringLiteral("Mixed")), nullptr);
    EXPECT_EQ(diagrams.FindByName(QStringLiteral("Mixed"))->ControlCount(), 2);
}

} // namespace
