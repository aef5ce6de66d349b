// The label dialogs driven offscreen through the dialog runner: "Manage
// labels" edits a copy that only OK writes to the project, refused names keep
// it open and Cancel never complains; "Select labels" checks names and keeps
// them across "New label..."; the strip's size follows its tags.
#include "editors/core/LabelEdits.h"
#include "editors/frmManageLabels.h"
#include "editors/frmSelectLabels.h"
#include "editors/zLabelPanel.h"
#include "foundation/Services.h"
#include "foundation/gfx/QtCanvas.h"
#include "project/ProjectFixture.h"
#include "ui/DialogRunner.h"
#include "ui/zGrid.h"
#include "ui/zGridEditors.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Drives each label dialog through a callback given to a scoped runner, then checks what reached
// the project, the caller's name list or the strip. The fixture registers this class in place of
// the user interface, so that error messages are recorded, and builds a small project whose labels
// are Core and Sales, in that order. The callback finds the form by its dynamic type, works its
// widgets with simulated input and returns the form's result. A runner has to exist before the
// call or click that opens its dialog.
class labeldlg_Services : public TUserServices {
public:
    QStringList errors;
    int ShowErrorMessage(const QString& text) override
    {
        errors << text;
        return 1;
    }
};

class LabelDialogs : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // Both registrations keep the address of a fixture member. TearDown must clear them, since
        // the members are destroyed right after it.
        SetUserServices(&services);
        SetProjects(&projects);
        p = projects.NewProject();
        BuildSmallProject(*p);
        // The diagram gets Core as well, so a rename or deletion has to reach a diagram and not
        // just an entity.
        p->Diagrams->GetMainDiagram()->Labels << QStringLiteral("Core");
        customer = Entity(*p, "CUSTOMER");
    }
    void TearDown() override
    {
        SetProjects(nullptr);
        SetUserServices(nullptr);
        ProjectTest::TearDown();
    }
    // Does nothing unless TARVIK_UI_SHOTS names a folder, so normal runs write no pictures. The
    // folder is made first because saving a pixmap does not create one.
    static void shot(QWidget& w, const char* name)
    {
        const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        w.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }
    // Types into the name cell of a row and leaves the editor open.
    static void typeName(TFormManageLabels& form, int row, const QString& text)
    {
        form.Grid->SetFocusedCell(row, 0);
        form.Grid->EditCell(row);
        QApplication::processEvents();
        // A failed ASSERT returns from this helper only; the calling lambda carries on. ASSERT
        // also needs the function to return void.
        ASSERT_NE(form.Grid->EditLink(), nullptr);
        auto* edit = qobject_cast<QLineEdit*>(form.Grid->EditLink()->Control);
        ASSERT_NE(edit, nullptr);
        // Selecting the old name makes the first typed key replace it. With an empty text no key
        // is sent, and the old name stays, selected.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The whole project as text. Comparing two such texts shows whether anything changed, without
    // naming each property.
    QString text() { return ProjectModelText(*p); }

    labeldlg_Services services;
    TBRNProjects projects;
    // Plain pointers into the model; nothing in the fixture deletes them.
    TBRNProject* p = nullptr;
    TBRNNamedObject* customer = nullptr;
};

TEST_F(LabelDialogs, DeletingThenCancelChangesNothingAndOkRemovesTheLabelEverywhere)
{
    const QString before = text();
    // Cancel has to come first: it leaves the project whole, so the OK round again starts with two
    // rows.
    for (const bool ok : {false, true}) {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            // A cast to a reference throws if another kind of dialog opened, so the test cannot go
            // on with the wrong form.
            auto& form = dynamic_cast<TFormManageLabels&>(d);
            EXPECT_EQ(form.Grid->RowCount(), 2);
            form.Grid->SetFocusedCell(0, 0);
            QTest::mouseClick(form.Grid->DeleteButton, Qt::LeftButton);
            EXPECT_EQ(form.Grid->RowCount(), 1);
            // Row 0 was Core; once it is deleted the focus must land on the remaining row, Sales.
            EXPECT_EQ(form.Grid->GetFocusedObject()->GetName(), QStringLiteral("Sales"));
            if (!ok)
                shot(form, "manage-labels.png");
            QTest::mouseClick(ok ? form.bOK : form.bCancel, Qt::LeftButton);
            return form.result();
        });
        ShowManageLabels(*p->Labels);
        if (!ok)
            EXPECT_EQ(text(), before);
    }
    EXPECT_EQ(LabelNames(*p->Labels), QStringList{QStringLiteral("Sales")});
    EXPECT_TRUE(customer->Labels.isEmpty());
    EXPECT_TRUE(p->Diagrams->GetMainDiagram()->Labels.isEmpty());
    EXPECT_EQ(services.errors, QStringList());
}

TEST_F(LabelDialogs, RenamingRenamesOnEveryObjectAndAColourAloneRenamesNothing)
{
    {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& form = dynamic_cast<TFormManageLabels&>(d);
            typeName(form, 0, QStringLiteral("Kernel"));
            // The name editor is still open here, so OK itself has to take over the typed text
            // before it saves.
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        ShowManageLabels(*p->Labels);
    }
    EXPECT_EQ(customer->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_EQ(p->Diagrams->GetMainDiagram()->Labels, QStringList{QStringLiteral("Kernel")});

    // Taken after the rename, so the later comparison sees only what the second dialog changed.
    const QString before = text();
    {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& form = dynamic_cast<TFormManageLabels&>(d);
            // Changes row 1, Sales, directly in the form's working copy; no name is edited, so OK
            // must find nothing to rename.
            form.Work().SetColor(form.Work().Label(1), QStringLiteral("clLime"));
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        ShowManageLabels(*p->Labels);
    }
    EXPECT_EQ(p->Labels->FindLabelByName(QStringLiteral("Sales"))->LabelColor, QStringLiteral("clLime"));
    EXPECT_EQ(customer->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_EQ(LabelNames(*p->Labels), (QStringList{QStringLiteral("Kernel"), QStringLiteral("Sales")}));
    EXPECT_NE(text(), before);   // only the colour differs
    EXPECT_EQ(services.errors, QStringList());
}

TEST_F(LabelDialogs, ARefusedNameKeepsTheDialogOpenAndCancelClosesWithoutAMessage)
{
    const QString before = text();
    // Two refusals for row 0: "sales" clashes with Sales although the case differs, and the empty
    // string is no name at all.
    for (const QString& bad : {QStringLiteral("sales"), QString()}) {
        services.errors.clear();
        bool stayed = false;
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& form = dynamic_cast<TFormManageLabels&>(d);
            typeName(form, 0, bad);
            // typeName sent no keys for the empty name and left the old one selected, so one
            // Backspace clears the cell.
            if (bad.isEmpty())
                QTest::keyClick(form.Grid->EditLink()->Control, Qt::Key_Backspace);
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            QApplication::processEvents();
            stayed = form.isVisible() && form.result() != QDialog::Accepted;
            // Counted after the refused OK, so that a message caused by Cancel would show up as a
            // difference.
            const int messages = int(services.errors.size());
            // Cancel, even with the bad name still typed.
            typeName(form, 0, bad.isEmpty() ? QStringLiteral("SALES") : bad);
            QTest::mouseClick(form.bCancel, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(services.errors.size(), messages);
            return form.result();
        });
        ShowManageLabels(*p->Labels);
        // Lets events still queued run before counting, so a late message would be noticed too.
        QApplication::processEvents();
        EXPECT_TRUE(stayed) << bad.toStdString();
        // One message per round: the refused OK gives it, and Cancel adds none.
        EXPECT_EQ(services.errors.size(), 1) << bad.toStdString();
        EXPECT_EQ(text(), before);
    }
}

TEST_F(LabelDialogs, SelectLabelsChecksNamesAndKeepsThemAcrossNewLabel)
{
    QStringList names{QStringLiteral("Core"), QStringLiteral("Sales")};
    // One callback serves both dialogs. "New label..." opens the manage dialog while the select
    // dialog is still running, so the runner calls this lambda again, nested. The pointer cast
    // yields null for the other form instead of throwing.
    TScopedDialogRunner runner([&](QDialog& d) -> int {
        if (auto* manage = dynamic_cast<TFormManageLabels*>(&d)) {
            // Rename a checked label and add a new one.
            typeName(*manage, 0, QStringLiteral("Kernel"));
            QTest::mouseClick(manage->Grid->AddButton, Qt::LeftButton);
            QTest::mouseClick(manage->bOK, Qt::LeftButton);
            return manage->result();
        }
        auto& form = dynamic_cast<TFormSelectLabels&>(d);
        EXPECT_TRUE(form.lInfo->isVisible());
        EXPECT_EQ(form.CheckedNames(), (QStringList{QStringLiteral("Core"), QStringLiteral("Sales")}));
        shot(form, "select-labels.png");
        QTest::mouseClick(form.bNewLabel, Qt::LeftButton);
        // Two labels plus the added one make three. Checks are carried over by name: Core is now
        // Kernel and loses its check, while Sales keeps its own.
        EXPECT_EQ(form.lbLabels->count(), 3);
        EXPECT_EQ(form.CheckedNames(), QStringList{QStringLiteral("Sales")});
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        return form.result();
    });
    EXPECT_TRUE(ShowSelectLabels(*p->Labels, names, QStringLiteral("Please select the labels to search for.")));
    EXPECT_EQ(names, QStringList{QStringLiteral("Sales")});
    // The rename was saved by the manage dialog's own OK, apart from what the select dialog
    // returns.
    EXPECT_EQ(customer->Labels, QStringList{QStringLiteral("Kernel")});

    // Cancel leaves the names alone.
    TScopedDialogRunner cancel([](QDialog& d) -> int {
        auto& form = dynamic_cast<TFormSelectLabels&>(d);
        EXPECT_FALSE(form.lInfo->isVisible());
        form.lbLabels->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(form.bCancel, Qt::LeftButton);
        return form.result();
    });
    EXPECT_FALSE(ShowSelectLabels(*p->Labels, names, QString()));
    EXPECT_EQ(names, QStringList{QStringLiteral("Sales")});
}

TEST_F(LabelDialogs, TheStripIsAsWideAsItsTagsAndTheButtonChangesItsNames)
{
    TBRNLabelsGraphicControl strip;
    strip.SetLabelList(p->Labels.get());
    EXPECT_EQ(strip.size(), QSize(1, 1));
    const QStringList names{QStringLiteral("Core"), QStringLiteral("Sales"), QStringLiteral("Unknown")};
    strip.SetNames(names);
    // The one pixel image only gives the canvas a device to measure text on; nothing is drawn.
    QImage device(1, 1, QImage::Format_ARGB32);
    TQtCanvas canvas(&device);
    int width = 0;
    for (const QString& n : names)
        width += canvas.TextWidth(n) + 4;
    // Text widths of 20, 24 and 40 would give 32 + 36 + 24 + 4 = 0 left over beyond 96 + 4, so a
    // strip 100 wide: 4 extra per tag and 4 for the whole strip.
    EXPECT_EQ(strip.width(), width + 2 * 2);
    EXPECT_EQ(strip.height(), canvas.TextHeight(QStringLiteral("W")) + 2);

    // The last tag has no label: grey. The first is in its label's colour.
    p->Labels->FindLabelByName(QStringLiteral("Core"))->LabelColor = QStringLiteral("clRed");
    const QImage image = strip.grab().toImage();
    auto near = [](QColor got, QColor want) {
        return qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2 &&
               qAbs(got.blue() - want.blue()) <= 2;
    };
    // For a strip 100 wide, width is 96 and the sample sits at x = 97, near the right end of the
    // last tag. Widget coordinates index the image directly, which needs a device pixel ratio of
    // 1.
    EXPECT_TRUE(near(image.pixelColor(width + 4 - 3, strip.height() / 2 - 1), QColor(160, 160, 164)));
    EXPECT_TRUE(near(image.pixelColor(2, 2), QColor(255, 0, 0)));
    shot(strip, "label-strip.png");

    TBRNLabelsButton button;
    button.SetStrip(&strip);
    EXPECT_EQ(button.size(), QSize(26, 24));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Add/remove label(s)"));
    TScopedDialogRunner runner([](QDialog& d) -> int {
        auto& form = dynamic_cast<TFormSelectLabels&>(d);
        form.lbLabels->item(0)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        return form.result();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    // Unchecking the first item drops Core. Unknown has no label in the project, so the dialog
    // cannot return it, and Sales alone is left.
    EXPECT_EQ(strip.Names(), QStringList{QStringLiteral("Sales")});
}

} // namespace
