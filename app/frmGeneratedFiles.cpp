/*
 * Shows the files of a run and, when a version ID is given, lets the user rename or delete the
 * model version archived with it. The window doesn't know the project: it reaches the version
 * through the functions of TArchivedVersionAccess, which ProjectVersionAccess binds to a project.
 * m_versionID ties the parts together: empty at the start it hides the version group, and
 * DeleteVersion empties it so that a later rename is refused. The buttons and the double click
 * reach the public methods through RunGuarded, while the two function fields stand in for the
 * desktop and the label prompt.
 */
#include "app/frmGeneratedFiles.h"

#include "app/core/AppGuard.h"
#include "app/core/ArchivedVersions.h"

#include "editors/frmExtendedEditor.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The access struct is copied, so the caller may pass a temporary as ShowLastGeneratedFiles does.
// Whatever its functions capture must still outlive the window.
TFormGeneratedFiles::TFormGeneratedFiles(const QStringList& files, const QString& versionID,
                                         const TArchivedVersionAccess& versions, QWidget* owner)
    : TFormSTD(owner), m_versionID(versionID), m_versions(versions)
{
    setObjectName(QStringLiteral("FormGeneratedFiles"));
    setWindowTitle(QStringLiteral("Results"));
    resize(560, 360);
    bOK->hide();
    bHelp->hide();
    bCancel->setText(QStringLiteral("&Close"));
    ArrangeButtons();

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* caption = new QLabel(QStringLiteral("Generated files"), Panel1);
    caption->setObjectName(QStringLiteral("lGeneratedFiles"));
    layout->addWidget(caption);
    auto* row = new QHBoxLayout;
    lbFiles = new QListWidget(Panel1);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->addItems(files);
    // With the first row current, "&View" works without a click. An empty list keeps no current
    // item, and ViewSelected then returns at once.
    if (lbFiles->count() > 0)
        lbFiles->setCurrentRow(0);
    bView = new QPushButton(QStringLiteral("&View"), Panel1);
    bView->setObjectName(QStringLiteral("bView"));
    row->addWidget(lbFiles, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(bView);
    side->addStretch(1);
    row->addLayout(side);
    layout->addLayout(row, 1);

    gbVersioning = new QGroupBox(QStringLiteral("Versioning: "), Panel1);
    gbVersioning->setObjectName(QStringLiteral("gbVersioning"));
    auto* versioning = new QVBoxLayout(gbVersioning);
    auto* info = new QLabel(QStringLiteral("Your physical model was archived automatically. This archived version will "
                                           "be stored in the project file and enables you to compare two versions of "
                                           "your model."),
                            gbVersioning);
    info->setWordWrap(true);
    versioning->addWidget(info);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(QStringLiteral("Archived version:"), gbVersioning));
    eVersion = new QLineEdit(gbVersioning);
    eVersion->setObjectName(QStringLiteral("eVersion"));
    eVersion->setReadOnly(true);
    versionRow->addWidget(eVersion, 1);
    bRename = new QPushButton(QStringLiteral("&Rename..."), gbVersioning);
    bRename->setObjectName(QStringLiteral("bRename"));
    bDelete = new QPushButton(QStringLiteral("&Delete"), gbVersioning);
    bDelete->setObjectName(QStringLiteral("bDelete"));
    versionRow->addWidget(bRename);
    versionRow->addWidget(bDelete);
    versioning->addLayout(versionRow);
    layout->addWidget(gbVersioning);
    // An empty ID hides the whole group, which leaves ShowLastGeneratedFiles with a plain file
    // list.
    gbVersioning->setVisible(!m_versionID.isEmpty());
    // Each access function may be unset, and calling an empty std::function throws, so it is
    // tested first.
    if (!m_versionID.isEmpty() && m_versions.GetLabel)
        eVersion->setText(m_versions.GetLabel(m_versionID));

    // Both hooks are read at the moment of use, so one assigned after construction replaces this
    // default.
    OpenWithDesktop = [](const QString& fileName) { return OpenLinkSafely(fileName); };
    AskLabel = [this](QString& label) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Rename version"),
                                                   QStringLiteral("Archived version label"), QLineEdit::Normal, label,
                                                   &ok);
        // The caller's label changes only on OK; Cancel leaves it as it was.
        if (ok)
            label = text;
        return ok;
    };
    connect(bView, &QPushButton::clicked, this, [this] { RunGuarded([this] { ViewSelected(); }); });
    connect(lbFiles, &QListWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { ViewSelected(); }); });
    connect(bRename, &QPushButton::clicked, this, [this] { RunGuarded([this] { RenameVersion(); }); });
    connect(bDelete, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteVersion(); }); });
}

// Tries the desktop first and falls back to the internal viewer, after a message, when the hook is
// unset or returns false.
void TFormGeneratedFiles::ViewSelected()
{
    const QListWidgetItem* item = lbFiles->currentItem();
    if (!item)
        return;
    const QString fileName = item->text();
    if (OpenWithDesktop && OpenWithDesktop(fileName))
        return;
    // suffix() takes what follows the last dot: "model.sql" is reported as ".sql" and "a.tar.gz"
    // as ".gz". A name without a suffix leaves the quotes empty.
    ShowInfoMessage(QStringLiteral("Unable to find an application that can open \"%1\" files.")
                        .arg(QFileInfo(fileName).suffix().isEmpty() ? QString()
                                                                    : QLatin1Char('.') + QFileInfo(fileName).suffix())
                    + QStringLiteral(" The internal viewer will be used."));
    ViewFileText(fileName);
}

void TFormGeneratedFiles::RenameVersion()
{
    // DeleteVersion also disables the button, so this check serves direct calls to the method and
    // windows opened without a version.
    if (m_versionID.isEmpty())
        throw EBRNException(QStringLiteral("Archived version of your model was deleted."));
    QString label = eVersion->text();
    if (!AskLabel || !AskLabel(label))
        return;
    // Trimming serves this test only: "   " is refused, while "  v2" passes and keeps its blanks.
    if (label.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Name may not be empty."));
    // The label is stored as entered, leading blanks included.
    if (m_versions.SetLabel)
        m_versions.SetLabel(m_versionID, label);
    // Set after SetLabel has returned, so the old label stays in view if storing raises.
    eVersion->setText(label);
}

void TFormGeneratedFiles::DeleteVersion()
{
    if (m_versionID.isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("Are you sure you want to delete the archived version of your model?")))
        return;
    if (m_versions.Delete)
        m_versions.Delete(m_versionID);
    // Cleared only after Delete has returned: if that raises, the ID and the buttons stay usable
    // for another try. From here on VersionID() returns an empty string.
    m_versionID.clear();
    eVersion->setText(QStringLiteral("[Deleted]"));
    bRename->setEnabled(false);
    bDelete->setEnabled(false);
}

TArchivedVersionAccess ProjectVersionAccess(TBRNProject* project)
{
    TArchivedVersionAccess access;
    // Without a project all three functions stay unset, which the window allows for by testing
    // each before its call.
    if (!project)
        return access;
    // The three lambdas hold the bare project pointer and don't keep the project alive, so the
    // access must not be used after the project is gone.
    access.GetLabel = [project](const QString& id) { return ArchivedVersionLabel(*project, id); };
    access.SetLabel = [project](const QString& id, const QString& label) {
        RenameArchivedVersion(*project, id, label);
    };
    access.Delete = [project](const QString& id) { DeleteArchivedVersion(*project, id); };
    return access;
}

void ShowGeneratedFiles(const QStringList& files, const QString& versionID, const TArchivedVersionAccess& versions)
{
    TFormGeneratedFiles form(files, versionID, versions, AppMainForm());
    RunModal(form, QDialog::Rejected);
}

void ShowLastGeneratedFiles(const QStringList& files)
{
    TFormGeneratedFiles form(files, QString(), TArchivedVersionAccess(), AppMainForm());
    form.setWindowTitle(QStringLiteral("Last generated files"));
    RunModal(form, QDialog::Rejected);
}
