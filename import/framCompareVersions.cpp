/*
 * A panel for choosing two versions to compare and the database type to compare them for. A change
 * in either version box runs UpdateDatabaseType, which finds the target behind both labels and
 * either fixes the type or leaves the choice to the user. The getters translate the selected
 * labels into version objects, target ids and version ids through the version list, the dictionary
 * and the target list. If no dictionary or target list was set, the global ones are used. The
 * three rows are placed by hand in LayoutPanels, on each resize and when the type row is shown or
 * hidden.
 */
#include "import/framCompareVersions.h"

#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/zVersions.h"
#include "ui/brennholtctrls.h"

#include <QResizeEvent>
#include <QSignalBlocker>

namespace {
// A row is 48 pixels high and its field starts at 20, which leaves the space above the field for
// the caption.
constexpr int compversions_RowHeight = 48;
constexpr int compversions_FieldTop = 20;

TBRNLabeledComboBox* compversions_Box(QWidget* panel, const QString& name, const QString& caption)
{
    auto* box = new TBRNLabeledComboBox(panel);
    box->setObjectName(name);
    box->SetCaption(caption);
    box->SetLabelPosition(lpAbove);
    return box;
}

void compversions_SelectText(TBRNLabeledComboBox* box, const QString& text)
{
    // findText gives -1 for a text that is not in the box, and that clears the selection. In a
    // version box a changed index also runs UpdateDatabaseType.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
}
} // namespace

TFrameCompareVersions::TFrameCompareVersions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framCompareVersions"));
    pDatabaseType = new QWidget(this);
    pDatabaseType->setObjectName(QStringLiteral("pDatabaseType"));
    cbDatabaseType = compversions_Box(pDatabaseType, QStringLiteral("cbDatabaseType"), QStringLiteral("Database type:"));
    pToVersion = new QWidget(this);
    pToVersion->setObjectName(QStringLiteral("pToVersion"));
    cbToVersion = compversions_Box(pToVersion, QStringLiteral("cbToVersion"), QStringLiteral("To version:"));
    pFromVersion = new QWidget(this);
    pFromVersion->setObjectName(QStringLiteral("pFromVersion"));
    cbFromVersion = compversions_Box(pFromVersion, QStringLiteral("cbFromVersion"), QStringLiteral("From version:"));
    connect(cbToVersion, &QComboBox::currentIndexChanged, this, [this] { UpdateDatabaseType(); });
    connect(cbFromVersion, &QComboBox::currentIndexChanged, this, [this] { UpdateDatabaseType(); });
    // Room for all three rows, 144 pixels, also while the type row is hidden.
    setMinimumHeight(3 * compversions_RowHeight);
    LayoutPanels();
}

const TTargetDatabases& TFrameCompareVersions::targets() const { return m_targets ? *m_targets : TargetDatabases(); }

TBRNDataDictionary* TFrameCompareVersions::dictionary() const
{
    return m_dictionary ? m_dictionary : GetActiveDataDictionary();
}

void TFrameCompareVersions::SetDatabaseTypes(const QStringList& names)
{
    // The signals stay blocked while the list is rebuilt, since clearing and filling would report
    // passing selections.
    const QSignalBlocker quiet(cbDatabaseType);
    cbDatabaseType->clear();
    cbDatabaseType->addItems(names);
    cbDatabaseType->setCurrentIndex(-1);
}

void TFrameCompareVersions::SetFromVersions(const QStringList& labels)
{
    // Without the blocker, clear and addItems would each run UpdateDatabaseType on a half-built
    // state. Because it does not run here, the database type keeps its state until a version is
    // selected.
    const QSignalBlocker quiet(cbFromVersion);
    cbFromVersion->clear();
    cbFromVersion->addItems(labels);
    // Adding items to an empty combo box selects the first one, so the selection is removed
    // afterwards.
    cbFromVersion->setCurrentIndex(-1);
}

void TFrameCompareVersions::SetToVersions(const QStringList& labels)
{
    const QSignalBlocker quiet(cbToVersion);
    cbToVersion->clear();
    cbToVersion->addItems(labels);
    cbToVersion->setCurrentIndex(-1);
}

void TFrameCompareVersions::SetDatabaseTypeEnabled(bool enabled) { cbDatabaseType->setEnabled(enabled); }

void TFrameCompareVersions::SetDatabaseTypeVisible(bool visible)
{
    pDatabaseType->setVisible(visible);
    // Hiding a child does not resize this widget, so the rows below have to be moved up from here.
    LayoutPanels();
}

QString TFrameCompareVersions::GetDatabaseId() const
{
    const QString name = cbDatabaseType->currentText();
    return name.isEmpty() ? QString() : targets().GetInfoByName(name).Id;
}

// An empty id clears the selection. For an id the target list lacks, the exception of the lookup
// reaches the caller, whereas UpdateDatabaseType catches it.
void TFrameCompareVersions::SetDatabaseId(const QString& id)
{
    if (id.isEmpty())
        cbDatabaseType->setCurrentIndex(-1);
    else
        compversions_SelectText(cbDatabaseType, targets().GetInfoById(id).DBMSName);
}

QString TFrameCompareVersions::GetFromVersionLabel() const { return cbFromVersion->currentText(); }
void TFrameCompareVersions::SetFromVersionLabel(const QString& label) { compversions_SelectText(cbFromVersion, label); }
QString TFrameCompareVersions::GetToVersionLabel() const { return cbToVersion->currentText(); }
void TFrameCompareVersions::SetToVersionLabel(const QString& label) { compversions_SelectText(cbToVersion, label); }

TBRNVersionInfo* TFrameCompareVersions::versionOf(const QString& label) const
{
    return m_versions ? m_versions->FindVersionByLabel(label) : nullptr;
}

// The current version, an unknown label and an empty selection all give the dictionary's own DBID;
// without a dictionary that is an empty text.
QString TFrameCompareVersions::dbidOf(const QString& label) const
{
    TBRNDataDictionary* dd = dictionary();
    const QString current = dd ? dd->GetDBID() : QString();
    if (label == QLatin1String(CurrentVersionLabel))
        return current;
    const TBRNVersionInfo* version = versionOf(label);
    return version ? version->DBID : current;
}

// An empty result stands for the current version as well as for a label that was not found, so
// callers cannot tell the two apart by it.
QString TFrameCompareVersions::versionIDOf(const QString& label) const
{
    if (label == QLatin1String(CurrentVersionLabel))
        return QString();
    const TBRNVersionInfo* version = versionOf(label);
    return version ? version->VersionID : QString();
}

TBRNVersionInfo* TFrameCompareVersions::GetFromVersion() const { return versionOf(GetFromVersionLabel()); }
TBRNVersionInfo* TFrameCompareVersions::GetToVersion() const { return versionOf(GetToVersionLabel()); }
QString TFrameCompareVersions::GetFromDBID() const { return dbidOf(GetFromVersionLabel()); }
QString TFrameCompareVersions::GetToDBID() const { return dbidOf(GetToVersionLabel()); }
QString TFrameCompareVersions::GetFromVersionID() const { return versionIDOf(GetFromVersionLabel()); }
QString TFrameCompareVersions::GetToVersionID() const { return versionIDOf(GetToVersionLabel()); }

// The type is open to choice only when both versions are database independent. Otherwise the box
// is disabled and shows the "to" target if that is a specific one, else the "from" target. For
// example, from Oracle to an independent version shows Oracle.
void TFrameCompareVersions::UpdateDatabaseType()
{
    const TTargetDatabases& list = targets();
    // An id the list lacks counts as a target of its own (not independent).
    const auto info = [&list](const QString& id) {
        TTargetDatabaseInfo result;
        try {
            result = list.GetInfoById(id);
        } catch (const EBRNException&) {
            result = TTargetDatabaseInfo();
        }
        return result;
    };
    const TTargetDatabaseInfo from = info(GetFromDBID());
    const TTargetDatabaseInfo to = info(GetToDBID());
    // The id test keeps out the blank info of a failed lookup, whatever target type it starts
    // with.
    const bool fromIndependent = from.TargetType == ttDatabaseIndependent && !from.Id.isEmpty();
    const bool toIndependent = to.TargetType == ttDatabaseIndependent && !to.Id.isEmpty();
    cbDatabaseType->setEnabled(fromIndependent && toIndependent);
    // A blank info has no name, so a failed "to" lookup falls through to the "from" target. If
    // neither branch applies, the selection stays as it was.
    if (!toIndependent && !to.DBMSName.isEmpty())
        compversions_SelectText(cbDatabaseType, to.DBMSName);
    else if (!fromIndependent && !from.DBMSName.isEmpty())
        compversions_SelectText(cbDatabaseType, from.DBMSName);
}

void TFrameCompareVersions::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPanels();
}

void TFrameCompareVersions::LayoutPanels()
{
    int top = 0;
    const int w = width();
    // One height serves all three fields, so they look alike even when the type row is hidden.
    const int fieldHeight = cbDatabaseType->sizeHint().height();
    for (auto [panel, box] : {std::pair{pDatabaseType, cbDatabaseType}, std::pair{pToVersion, cbToVersion},
                              std::pair{pFromVersion, cbFromVersion}}) {
        // Asks whether the panel would show once this widget does. Plain isVisible is false for
        // every panel until the window appears, and the constructor's call would then place
        // nothing. A hidden panel takes no space: the tops are 0, 48 and 96 with all rows, and 0
        // and 48 without the type row.
        if (!panel->isVisibleTo(this))
            continue;
        panel->setGeometry(0, top, w, compversions_RowHeight);
        box->SetBounds(0, compversions_FieldTop, w, fieldHeight);
        top += compversions_RowHeight;
    }
}
