/*
 * Edits the project's attribute-hiding rules as plain text. PrepareShow joins the stored list into
 * the edit box, one rule a line, and ApplyOK splits the text back through HidingRulesFromText and
 * compares the result with the stored list. A difference replaces the list in the project
 * settings, after which the project's diagrams are refreshed and repainted. Without a project both
 * methods do nothing.
 */
#include "editors/frmHiddenAttributes.h"

#include "diagram/core/zDiagram.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormHiddenAttributes::TFormHiddenAttributes(TBRNProject* project, QWidget* owner) : TFormSTD(owner), m_project(project)
{
    setObjectName(QStringLiteral("FormHiddenAttributes"));
    setWindowTitle(QStringLiteral("Globally hidden attributes"));
    HelpTopic = QStringLiteral("Hidingattributes");
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* info = new QLabel(QStringLiteral("One rule a line: an attribute name hides the attributes of that name in "
                                           "every diagram; [diagram name].attribute name hides them in that diagram "
                                           "only."),
                            Panel1);
    info->setObjectName(QStringLiteral("lInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    memHiddenAttributes = new QPlainTextEdit(Panel1);
    memHiddenAttributes->setObjectName(QStringLiteral("memHiddenAttributes"));
    layout->addWidget(memHiddenAttributes, 1);
    resize(420, 360);
}

// Trims before testing for emptiness, so a line of spaces is dropped too: "ID", "   " and "
// [Main].NAME " give the two rules "ID" and "[Main].NAME". Order and duplicates are kept, and the
// form of a rule is not checked.
QStringList HidingRulesFromText(const QString& text)
{
    QStringList rules;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString rule = line.trimmed();
        if (!rule.isEmpty())
            rules << rule;
    }
    return rules;
}

void TFormHiddenAttributes::PrepareShow()
{
    if (m_project)
        memHiddenAttributes->setPlainText(m_project->ProjectSettings->RulesForHidingAttributes.join(QLatin1Char('\n')));
}

void TFormHiddenAttributes::AfterShow() { memHiddenAttributes->setFocus(); }

void TFormHiddenAttributes::ApplyOK()
{
    if (!m_project)
        return;
    const QStringList rules = HidingRulesFromText(memHiddenAttributes->toPlainText());
    QStringList& stored = m_project->ProjectSettings->RulesForHidingAttributes;
    // Compared as lists, so merely reordering the lines counts as a change. This must come before
    // the assignment below, because stored refers to the project's own list.
    Changed = rules != stored;
    if (!Changed)
        return;
    stored = rules;
    for (TBRNDiagram* diagram : m_project->Diagrams->Items()) {
        RefreshDiagramControls(diagram);
        diagram->Repaint();
    }
}

bool ShowHiddenAttributeRules()
{
    TBRNProject* project = GetActiveProject();
    if (!project)
        return false;
    TFormHiddenAttributes form(project, AppMainForm());
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
