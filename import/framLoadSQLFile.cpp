/*
 * Stacks a DBMS type box above an SQL file picker and translates between the DBMS names shown in
 * the box and the ids that callers use. The box has to be filled before an id is selected, because
 * the selection searches its entries for the matching name. Names and ids are looked up in the
 * target list set by the owner, or in the global one when none was set. The panels are placed by
 * hand, so construction, a resize and a change of the type box's visibility each lay them out
 * again.
 */
#include "import/framLoadSQLFile.h"

#include "model/TargetDatabases.h"
#include "ui/brennholtctrls.h"

#include <QResizeEvent>

namespace {
// Rows of the frame: a caption above each field.
constexpr int loadsql_RowHeight = 48;
constexpr int loadsql_FieldTop = 20;
} // namespace

TFrameLoadSQLFile::TFrameLoadSQLFile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framLoadSQLFile"));
    pDatabaseType = new QWidget(this);
    pDatabaseType->setObjectName(QStringLiteral("pDatabaseType"));
    cbDatabaseType = new TBRNLabeledComboBox(pDatabaseType);
    cbDatabaseType->setObjectName(QStringLiteral("cbDatabaseType"));
    cbDatabaseType->SetCaption(QStringLiteral("Database type:"));
    cbDatabaseType->SetLabelPosition(lpAbove);
    pSQLFile = new QWidget(this);
    pSQLFile->setObjectName(QStringLiteral("pSQLFile"));
    eSQLFile = new TBRNLabeledFilePicker(pSQLFile);
    eSQLFile->setObjectName(QStringLiteral("eSQLFile"));
    eSQLFile->SetCaption(QStringLiteral("SQL file:"));
    eSQLFile->SetLabelPosition(lpAbove);
    eSQLFile->FileFilter = QStringLiteral("SQL file (*.sql)|*.sql|Text file (*.txt)|*.txt|All files (*.*)|*.*");
    eSQLFile->DefaultExt = QStringLiteral("sql");
    setMinimumHeight(2 * loadsql_RowHeight);
    LayoutPanels();
}

void TFrameLoadSQLFile::SetDatabaseTypeVisible(bool visible)
{
    pDatabaseType->setVisible(visible);
    LayoutPanels();
}

void TFrameLoadSQLFile::SetDatabaseTypes(const QStringList& names)
{
    cbDatabaseType->clear();
    cbDatabaseType->addItems(names);
    // Qt selects the first entry when an empty combo box is filled, so the selection is taken back
    // here.
    cbDatabaseType->setCurrentIndex(-1);
}

void TFrameLoadSQLFile::SetDatabaseTypeEnabled(bool enabled) { cbDatabaseType->setEnabled(enabled); }

QString TFrameLoadSQLFile::GetDatabaseId() const
{
    const QString name = cbDatabaseType->currentText();
    if (name.isEmpty())
        return QString();
    const TTargetDatabases& targets = m_targets ? *m_targets : TargetDatabases();
    return targets.GetInfoByName(name).Id;
}

void TFrameLoadSQLFile::SetDatabaseId(const QString& id)
{
    if (id.isEmpty()) {
        cbDatabaseType->setCurrentIndex(-1);
        return;
    }
    const TTargetDatabases& targets = m_targets ? *m_targets : TargetDatabases();
    // A name that is not in the box makes findText return -1, which clears the selection.
    cbDatabaseType->setCurrentIndex(cbDatabaseType->findText(targets.GetInfoById(id).DBMSName));
}

QString TFrameLoadSQLFile::GetSQLFile() const { return eSQLFile->text(); }
void TFrameLoadSQLFile::SetSQLFile(const QString& fileName) { eSQLFile->setText(fileName); }

void TFrameLoadSQLFile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPanels();
}

void TFrameLoadSQLFile::LayoutPanels()
{
    int top = 0;
    const int w = width();
    const int fieldHeight = cbDatabaseType->sizeHint().height();
    // isVisibleTo also answers correctly before the dialog is shown, when isVisible would still be
    // false. With the type box hidden, top stays 0 and the file panel moves up; otherwise it
    // starts at 48.
    if (pDatabaseType->isVisibleTo(this)) {
        pDatabaseType->setGeometry(0, top, w, loadsql_RowHeight);
        // The type box as wide as its panel.
        cbDatabaseType->SetBounds(0, loadsql_FieldTop, w, fieldHeight);
        top += loadsql_RowHeight;
    }
    pSQLFile->setGeometry(0, top, w, loadsql_RowHeight);
    // The picker leaves room for its button.
    eSQLFile->SetBounds(0, loadsql_FieldTop, std::max(0, w - 24), fieldHeight);
}
