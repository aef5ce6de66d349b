/*
 * Creates a new target database definition by copying the files of an existing one under a new id.
 * ShowCreateNewTarget runs the dialog, whose ApplyOK only checks the input and writes nothing.
 * Once the dialog is accepted, the trimmed id and name and the id of the chosen source go to
 * CreateTargetDefinition, which checks the id again, copies the files and puts the new name into
 * the copied definition. The target list passed in is shared by both steps and is read again from
 * disk at the end.
 */
#include "editors/frmCreateNewTarget.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DefinitionFiles.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the dialog and CreateTargetDefinition, so both refuse an id in the same words. The
// text only describes the rule that IsValidTargetId enforces, so a change to one needs a change to
// the other.
QString newtarget_IdRefused(const QString& id)
{
    return QStringLiteral("The target database ID \"%1\" may hold only letters, digits, \"_\", \".\" and \"-\" "
                          "(at most 30 characters).")
        .arg(id);
}

} // namespace

TFormCreateNewTarget::TFormCreateNewTarget(TTargetDatabases& targets, QWidget* owner)
    : TFormSTD(owner), m_targets(targets)
{
    setObjectName(QStringLiteral("FormCreateNewTarget"));
    setWindowTitle(QStringLiteral("Create new target database"));
    HelpTopic = QStringLiteral("CreatingnewtargetDBMS");
    resize(460, 250);
    bOK->setText(QStringLiteral("Create"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    lInfo = new QLabel(QStringLiteral("Fill out an ID (for ex. \"ib7\") and a database name (for ex. \"Interbase 7\"). "
                                      "Two files will be created then: database definition file \"ib7.def\" and "
                                      "data types in \"ib7.typ\"."),
                       Panel1);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    auto* form = new QFormLayout;
    eID = new QLineEdit(Panel1);
    eID->setObjectName(QStringLiteral("eID"));
    eName = new QLineEdit(Panel1);
    eName->setObjectName(QStringLiteral("eName"));
    cbBasedOn = new QComboBox(Panel1);
    cbBasedOn->setObjectName(QStringLiteral("cbBasedOn"));
    QStringList names;
    m_targets.GetConcreteNames(names);
    names.sort(Qt::CaseInsensitive);
    cbBasedOn->addItems(names);
    // addItems selects the first entry of an empty combo box by itself. Resetting to -1 makes the
    // user choose a source, and ApplyOK tests for exactly this value.
    cbBasedOn->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Target database ID:"), eID);
    form->addRow(QStringLiteral("Target database name:"), eName);
    form->addRow(QStringLiteral("Initially copy definition from:"), cbBasedOn);
    layout->addLayout(form);
    layout->addStretch(1);
}

void TFormCreateNewTarget::AfterShow()
{
    eID->setFocus();
}

// Stops at the first problem, in the order of the fields, and moves the focus to an empty id or
// name. A name that is already taken is not looked for here; CreateTargetDefinition does that.
void TFormCreateNewTarget::ApplyOK()
{
    const QString id = eID->text().trimmed();
    if (id.isEmpty()) {
        eID->setFocus();
        throw EBRNException(QStringLiteral("%1 may not be empty.").arg(QStringLiteral("Target database ID:")));
    }
    if (eName->text().trimmed().isEmpty()) {
        eName->setFocus();
        throw EBRNException(QStringLiteral("%1 may not be empty.").arg(QStringLiteral("Target database name:")));
    }
    if (cbBasedOn->currentIndex() < 0)
        throw EBRNException(QStringLiteral("No \"copy from database\" selected."));
    if (!IsValidTargetId(id))
        throw EBRNException(newtarget_IdRefused(id));
    if (!FindTargetFile(id, QStringLiteral(".def")).isEmpty())
        throw EBRNException(QStringLiteral("There already exists a target DBMS with ID \"%1\".").arg(id));
}

void CreateTargetDefinition(TTargetDatabases& targets, const QString& newID, const QString& newName,
                            const QString& sourceID)
{
    // The destructor does the reload, so it happens on a normal return and also when one of the
    // checks below throws. It must be declared before the first check.
    struct Reload {
        TTargetDatabases& list;
        ~Reload() { list.LoadDefinitions(); }
    } reload{targets};

    QStringList names;
    targets.GetNames(names);
    // Case is ignored, so "INTERBASE 7" clashes with an existing "Interbase 7".
    for (const QString& name : std::as_const(names))
        if (name.compare(newName, Qt::CaseInsensitive) == 0)
            throw EBRNException(QStringLiteral("Unable to create new target DBMS because there already exists a "
                                               "target DBMS with name \"%1\".")
                                    .arg(newName));
    // The id becomes a file name in the definitions folder: nothing that
    // could lead anywhere else.
    if (!IsValidTargetId(newID))
        throw EBRNException(newtarget_IdRefused(newID));
    if (!FindTargetFile(newID, QStringLiteral(".def")).isEmpty())
        throw EBRNException(QStringLiteral("Unable to create new target DBMS because there already exists a target "
                                           "DBMS with ID \"%1\".")
                                .arg(newID));
    const QString folder = GetDefinitionsFolder();
    // All four paths are looked up before anything is copied, so a missing file stops the work
    // with the folder unchanged. The first two extensions are required; a missing ".dcr" or ".fcr"
    // leaves an empty path that the copy loop skips.
    QString sourceFiles[4];
    const char* const extensions[4] = {".def", ".typ", ".dcr", ".fcr"};
    for (int i = 0; i < 4; ++i) {
        const QString ext = QString::fromLatin1(extensions[i]);
        sourceFiles[i] = FindTargetFile(sourceID, ext);
        if (i < 2 && sourceFiles[i].isEmpty())
            throw EBRNException(QStringLiteral("Unable to find file \"%1\"").arg(folder + sourceID + ext));
    }
    try {
        // Plain concatenation, so the folder must end with a path separator. With the id "ib7" the
        // first file becomes "ib7.def".
        for (int i = 0; i < 4; ++i)
            if (!sourceFiles[i].isEmpty())
                CopyTextFile(sourceFiles[i], folder + newID + QString::fromLatin1(extensions[i]));
        // The copied ".def" still carries the name of its source. The id is set before loading so
        // that the new copy is read, then only the name is replaced and the definition saved.
        TBRNDatabaseSettings settings;
        settings.ID = newID;
        settings.LoadDefinition();
        settings.dbmsname = newName;
        settings.SaveDefinition();
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Unable to save definition file(s) in the definitions directory. Please be "
                                        "sure you've got write access to the definitions directory \"%1\".")
                             .arg(folder));
    }
}

bool ShowCreateNewTarget()
{
    TTargetDatabases& targets = TargetDatabases();
    TFormCreateNewTarget form(targets, AppMainForm());
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // The form is a local object, so its fields can still be read after the dialog has closed.
    const QString id = form.eID->text().trimmed();
    CreateTargetDefinition(targets, id, form.eName->text().trimmed(),
                           targets.GetIdByName(form.cbBasedOn->currentText()));
    ShowInfoMessage(QStringLiteral("New target DBMS has been added. You can modify the data types now by selecting "
                                   "the appropriate menu. You can modify the database settings by opening the file "
                                   "\"%1.def\" with a text editor.")
                        .arg(id));
    return true;
}
