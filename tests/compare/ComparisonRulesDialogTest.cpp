// The "Custom comparison rules" dialog: its grid's columns, adding, editing,
// toggling and deleting rules, and what OK and Cancel give the caller.
#include "compare/frmComparisonRules.h"

#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/zGridEditors.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the rules dialog through its public entry function and works its grid from a runner
// callback. The rules travel as text: a helper builds it, the dialog turns it into grid rows, and
// an accepted dialog writes it back to the caller's string, which the tests parse again or
// compare. The forms' registry store is set for the length of a test, and the runner must be in
// place before the dialog is opened.
class CompRulesDialogTest : public ::testing::Test {
protected:
    void SetUp() override { SetFormsRegistryStore(&store); }
    void TearDown() override { SetFormsRegistryStore(nullptr); }
    testsupport::TempDir dir;
    // Members are built in the order of declaration, so the directory must stay above the store
    // that has its file in it. On destruction the store goes first.
    RegistryStore store{dir.file(QStringLiteral("registry"))};
};

// The text form of a single rule. Its name holds characters with a meaning in markup, so it comes
// back unchanged only if they survive both writing and reading.
QString compdlg_Rules()
{
    TBRNComparisonRules rules;
    auto rule = std::make_unique<TBRNComparisonRule>();
    rule->SetName(QStringLiteral("storage <&>"));
    rule->TextToFind = QStringLiteral(" TABLESPACE.*$");
    rule->IsRegularExpression = true;
    rules.push_back(std::move(rule));
    return ComparisonRulesToText(rules);
}

TEST_F(CompRulesDialogTest, RulesAreAddedEditedToggledAndDeleted)
{
    QString text = compdlg_Rules();
    int shown = 0;
    TScopedDialogRunner runner([&](QDialog& d) {
        ++shown;
        auto& form = dynamic_cast<TFormComparisonRules&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Custom comparison rules"));
        EXPECT_TRUE(form.lInfo->text().startsWith(QLatin1String("With custom comparison rules you can control")));
        TBRNComparisonRulesGrid* grid = form.Grid;
        // The expected columns in grid order. The indexes used further down follow from it: 0 to 2
        // are the texts, 3 to 5 the check boxes.
        const struct {
            const char* caption;
            const char* property;
            int kind;
            int width;
        } columns[] = {
            {"Name of rule", "objectname", gckText, 180},
            {"Text to find", "texttofind", gckText, 120},
            {"Replace with", "replacetext", gckText, 120},
            {"Case sensitive", "casesensitive", gckCheckBox, 80},
            {"Whole words only", "wholewordsonly", gckCheckBox, 80},
            {"Is regular expression", "IsRegularExpression", gckCheckBox, 80},
        };
        EXPECT_EQ(grid->ColumnCount(), 6);
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(grid->ColumnCaption(c), QString::fromLatin1(columns[c].caption));
            EXPECT_EQ(grid->PropertyNames.value(c), QString::fromLatin1(columns[c].property));
            EXPECT_EQ(grid->CellKinds.value(c), columns[c].kind);
            // At least its width, and never narrower than its caption.
            EXPECT_GE(grid->ColumnWidth(c), columns[c].width);
            EXPECT_GE(grid->ColumnWidth(c), grid->header()->fontMetrics().horizontalAdvance(grid->ColumnCaption(c)));
            // The three text columns must keep their exact width. A check-box column of 80 may
            // grow, for instance to fit "Is regular expression".
            if (c < 3)
                EXPECT_EQ(grid->ColumnWidth(c), columns[c].width);
        }
        EXPECT_TRUE(grid->AddButton->isVisibleTo(&form));
        EXPECT_TRUE(grid->DeleteButton->isVisibleTo(&form));
        EXPECT_EQ(grid->AddButton->toolTip(), QStringLiteral("Add comparison rule"));
        EXPECT_EQ(grid->DeleteButton->toolTip(), QStringLiteral("Delete comparison rule"));
        // Passes both when the grid has no such button and when the button is hidden.
        EXPECT_FALSE(grid->DuplicateButton && grid->DuplicateButton->isVisibleTo(&form));

        // The stored rule, as stored.
        EXPECT_EQ(grid->RowCount(), 1);
        EXPECT_EQ(grid->GetCellValue(0, 0), QStringLiteral("storage <&>"));
        // Column 5 is the regular expression flag set in the helper; the grid gives flags as "Yes"
        // and "No".
        EXPECT_EQ(grid->GetCellValue(0, 5), QStringLiteral("Yes"));

        // Add: the new rule, focused.
        grid->AddButton->click();
        EXPECT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(grid->GetCellValue(1, 0), QStringLiteral("New rule"));
        EXPECT_EQ(grid->GetCellValue(1, 1), QStringLiteral("Text to find"));
        EXPECT_EQ(grid->GetCellValue(1, 2), QStringLiteral("Replace text"));
        for (int c = 3; c < 6; ++c)
            EXPECT_EQ(grid->GetCellValue(1, c), QStringLiteral("No"));
        EXPECT_EQ(grid->FocusedRow(), 1);

        // Typing into the text cells, toggling a switch in place.
        const auto type = [&](int row, int column, const QString& value) {
            // Closes an editor that may still be open from the step before. Then the cell is
            // focused first, because EditCell gets only the row and takes the column from the
            // focus.
            grid->CancelEditNode();
            grid->SetFocusedCell(row, column);
            grid->EditCell(row);
            ASSERT_TRUE(grid->IsEditing());
            auto* edit = qobject_cast<QLineEdit*>(grid->EditLink()->Control);
            ASSERT_TRUE(edit);
            // With the old text selected the typed keys replace it; otherwise "varchar2" would be
            // added to "New rule".
            edit->selectAll();
            QTest::keyClicks(edit, value);
            ASSERT_TRUE(grid->EndEditNode());
        };
        type(1, 0, QStringLiteral("varchar2"));
        type(1, 1, QStringLiteral("VARCHAR2"));
        type(1, 2, QStringLiteral("VARCHAR"));
        // Column 4 is "Whole words only"; the flag is checked again in the parsed result at the
        // end.
        grid->ToggleCheckBox(1, 4);
        EXPECT_EQ(grid->GetCellValue(1, 4), QStringLiteral("Yes"));
        // A check-box cell opens no editor.
        grid->CancelEditNode();
        grid->SetFocusedCell(1, 3);
        grid->EditCell(1);
        // An open editor is tolerated as long as it is not a line edit, so the condition covers
        // both no editing and another kind of control.
        EXPECT_FALSE(grid->IsEditing() && qobject_cast<QLineEdit*>(grid->EditLink()->Control));

        // A third rule, deleted again.
        grid->AddButton->click();
        EXPECT_EQ(grid->RowCount(), 3);
        grid->SetFocusedCell(2, 0);
        grid->DeleteButton->click();
        EXPECT_EQ(grid->RowCount(), 2);

        form.resize(840, 420);
        QApplication::processEvents();
        testsupport::saveShot(form.grab().toImage(), QStringLiteral("comparison-rules.png"));
        // Closes the dialog as accepted without going through its OK button, and the result is
        // handed back to the runner.
        form.done(QDialog::Accepted);
        return form.result();
    });
    // The call returns after the callback has finished; by then the text has been replaced by the
    // edited rules.
    ASSERT_TRUE(ShowComparisonRules(text));
    EXPECT_EQ(shown, 1);
    TBRNComparisonRules read;
    ParseComparisonRules(text, read);
    // Two rules also prove that the third, added and deleted in the dialog, was not stored.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->GetName(), QStringLiteral("storage <&>"));
    EXPECT_TRUE(read[0]->IsRegularExpression);
    EXPECT_EQ(read[1]->GetName(), QStringLiteral("varchar2"));
    EXPECT_EQ(read[1]->TextToFind, QStringLiteral("VARCHAR2"));
    EXPECT_EQ(read[1]->ReplaceText, QStringLiteral("VARCHAR"));
    EXPECT_TRUE(read[1]->WholeWordsOnly);
    EXPECT_FALSE(read[1]->CaseSensitive || read[1]->IsRegularExpression);
}

TEST_F(CompRulesDialogTest, CancelKeepsTheTextAndDeletingTheOnlyRuleStoresNothing)
{
    const QString original = compdlg_Rules();
    QString text = original;
    TScopedDialogRunner cancel([](QDialog& d) {
        auto& form = dynamic_cast<TFormComparisonRules&>(d);
        // A rule is added before cancelling, so there is a change that must not reach the caller's
        // text.
        form.Grid->AddButton->click();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ShowComparisonRules(text));
    EXPECT_EQ(text, original);

    // The first runner is still in scope, so this later one has to take over for the next dialog.
    // The text is still the original, which gives the grid its one row.
    TScopedDialogRunner deleteAll([](QDialog& d) {
        auto& form = dynamic_cast<TFormComparisonRules&>(d);
        form.Grid->SetFocusedCell(0, 0);
        form.Grid->DeleteButton->click();
        EXPECT_EQ(form.Grid->RowCount(), 0);
        // Nothing focused: delete does nothing.
        form.Grid->DeleteButton->click();
        form.done(QDialog::Accepted);
        return form.result();
    });
    EXPECT_TRUE(ShowComparisonRules(text));
    // Without rules the stored text is empty, with no remaining frame around an empty list.
    EXPECT_EQ(text, QString());
}

} // namespace
