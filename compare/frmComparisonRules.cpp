/*
 * Edits a list of comparison rules in a grid and converts it from and to the stored rules text.
 * ShowComparisonRules parses the text into a local list, the form changes that list directly, and
 * the text is written back only after OK. The grid does not see the rule list itself but m_rows,
 * plain pointers into it. RebuildRows must therefore follow each change of the rule list before
 * the grid is used again.
 */
#include "compare/frmComparisonRules.h"

#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

TBRNComparisonRulesGrid::TBRNComparisonRulesGrid(QWidget* parent) : TBRNGrid(parent)
{
    setObjectName(QStringLiteral("grdComparisonRules"));
    AddColumn(QStringLiteral("Name of rule"), QStringLiteral("objectname"), QString(), QString(), gckText, 180);
    AddColumn(QStringLiteral("Text to find"), QStringLiteral("texttofind"), QString(), QString(), gckText, 120);
    AddColumn(QStringLiteral("Replace with"), QStringLiteral("replacetext"), QString(), QString(), gckText, 120);
    AddColumn(QStringLiteral("Case sensitive"), QStringLiteral("casesensitive"), QString(), QString(), gckCheckBox, 80);
    AddColumn(QStringLiteral("Whole words only"), QStringLiteral("wholewordsonly"), QString(), QString(), gckCheckBox,
              80);
    AddColumn(QStringLiteral("Is regular expression"), QStringLiteral("IsRegularExpression"), QString(), QString(),
              gckCheckBox, 80);
    // A caption wider than its column would be cut: the column takes its width.
    for (int column = 0; column < ColumnCount(); ++column) {
        // A caption 90 pixels wide with a header margin of 4 needs 90 + 2 * 4 + 4 = 102, so a
        // column of 80 grows to 102 while one of 120 keeps its width.
        const int needed = header()->fontMetrics().horizontalAdvance(ColumnCaption(column))
                           + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
        if (columnWidth(column) < needed)
            setColumnWidth(column, needed);
    }
    SetVisibleButtons(4 | 16);
    SetAddButtonHint(QStringLiteral("Add comparison rule"));
    SetDeleteButtonHint(QStringLiteral("Delete comparison rule"));
    UpdatePopupMenu();
}

TFormComparisonRules::TFormComparisonRules(TBRNComparisonRules& rules, QWidget* owner)
    : TFormSTD(owner), m_rules(rules)
{
    setObjectName(QStringLiteral("frmComparisonRules"));
    setWindowTitle(QStringLiteral("Custom comparison rules"));
    HelpTopic = QStringLiteral("Comparisonrules");
    lInfo = new QLabel(Panel1);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    lInfo->setText(QStringLiteral(
        "With custom comparison rules you can control what will be seen as a difference or not. You define search "
        "and replace criteria which will be applied to both schemas. This way you can eliminate unwanted "
        "differences. Regular expressions are supported."));
    pComparisonRules = new QWidget(Panel1);
    pComparisonRules->setObjectName(QStringLiteral("pComparisonRules"));
    Grid = new TBRNComparisonRulesGrid(pComparisonRules);
    Grid->ObjectList = &m_rows;
    Grid->OnButtonClick = [this](QObject* button) {
        if (button == Grid->AddButton)
            AddRule();
        else if (button == Grid->DeleteButton)
            DeleteRule();
    };
    resize(820, 400);
}

TFormComparisonRules::~TFormComparisonRules()
{
    // The grid goes after this dialog's members: nothing may call back.
    Grid->CancelEditNode();
    Grid->OnButtonClick = nullptr;
    Grid->ObjectList = nullptr;
}

void TFormComparisonRules::RebuildRows()
{
    m_rows.clear();
    for (const auto& rule : m_rules)
        m_rows.append(rule.get());
    Grid->RefreshRows();
}

void TFormComparisonRules::PrepareShow()
{
    TFormSTD::PrepareShow();
    RebuildRows();
}

void TFormComparisonRules::AddRule()
{
    // An open cell is written first because the rebuild below replaces the rows. When EndEditNode
    // returns false, no rule is added.
    if (Grid->IsEditing() && !Grid->EndEditNode())
        return;
    auto rule = std::make_unique<TBRNComparisonRule>();
    rule->SetName(QStringLiteral("New rule"));
    rule->TextToFind = QStringLiteral("Text to find");
    rule->ReplaceText = QStringLiteral("Replace text");
    // Taken before the move, which leaves rule empty. The pointer stays valid because the list
    // holds the owner and the rule object itself does not move when the list grows.
    TBRNComparisonRule* added = rule.get();
    m_rules.push_back(std::move(rule));
    RebuildRows();
    Grid->setFocus();
    Grid->FocusObject(added);
}

void TFormComparisonRules::DeleteRule()
{
    // Used as an address to look for: the matching entry owns the rule, the grid does not.
    TBRNNamedObject* focused = Grid->GetFocusedObject();
    if (!focused)
        return;
    Grid->CancelEditNode();  // the row goes: what was typed in it goes too
    const auto it = std::find_if(m_rules.begin(), m_rules.end(),
                                 [focused](const auto& rule) { return rule.get() == focused; });
    // Erasing frees the rule while m_rows still holds its address, so the rebuild has to follow at
    // once.
    if (it != m_rules.end())
        m_rules.erase(it);
    RebuildRows();
}

void TFormComparisonRules::done(int result)
{
    // A cell still open is written before the rules are taken.
    if (result == QDialog::Accepted && Grid->IsEditing() && !Grid->EndEditNode())
        return;
    TFormSTD::done(result);
}

void TFormComparisonRules::resizeEvent(QResizeEvent* event)
{
    TFormSTD::resizeEvent(event);
    const int width = Panel1->width();
    // The label wraps, so its height depends on the width. With a panel 500 wide the label gets
    // 484; if the text then needs 32 pixels, it covers 8 to 39 and the grid area starts at 39 + 8
    // = 47.
    const int infoHeight = lInfo->heightForWidth(width - 16);
    lInfo->setGeometry(8, 8, width - 16, std::max(infoHeight, 16));
    const int top = lInfo->geometry().bottom() + 8;
    pComparisonRules->setGeometry(0, top, width, std::max(0, Panel1->height() - top));
    Grid->SetBounds(QRect(8, 0, pComparisonRules->width() - 16, pComparisonRules->height() - 8));
}

bool ShowComparisonRules(QString& rulesText)
{
    // The list is the call's own and is freed however the dialog ends.
    TBRNComparisonRules rules;
    ParseComparisonRules(rulesText, rules);
    TFormComparisonRules form(rules, AppMainForm());
    // With any other result rulesText is left alone, and the edits go with the local list.
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    rulesText = ComparisonRulesToText(rules);
    return true;
}
