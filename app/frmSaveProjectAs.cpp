/*
 * Asks for a project's name, location and format and turns them into one file name. The fields
 * start from ProposeSaveProjectAs, and each change passes through Choice and SaveProjectAsInfoText
 * to refresh the text below them. ApplyOK validates the same choice and keeps the resulting name,
 * which ShowSaveProjectAs hands to its caller.
 */
#include "app/frmSaveProjectAs.h"

#include "foundation/BRNException.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormSaveProjectAs::TFormSaveProjectAs(const QString& fileName, QWidget* owner)
    : TFormSTD(owner), m_openedWith(fileName)
{
    setObjectName(QStringLiteral("FormSaveProjectAs"));
    setWindowTitle(QStringLiteral("Save project"));
    HelpTopic = QStringLiteral("Savingaproject");
    bOK->setText(QStringLiteral("Save"));
    resize(560, 270);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* form = new QFormLayout;
    eName = new QLineEdit(Panel1);
    eName->setObjectName(QStringLiteral("eName"));
    form->addRow(QStringLiteral("Project name:"), eName);
    auto* location = new QHBoxLayout;
    eLocation = new QLineEdit(Panel1);
    eLocation->setObjectName(QStringLiteral("eLocation"));
    bBrowse = new QPushButton(QStringLiteral("Browse..."), Panel1);
    bBrowse->setObjectName(QStringLiteral("bBrowse"));
    location->addWidget(eLocation, 1);
    location->addWidget(bBrowse);
    form->addRow(QStringLiteral("Location:"), location);
    auto* format = new QHBoxLayout;
    rbSingleFile = new QRadioButton(QStringLiteral("Single file"), Panel1);
    rbSingleFile->setObjectName(QStringLiteral("rbSingleFile"));
    rbFolderBased = new QRadioButton(QStringLiteral("Folder based"), Panel1);
    rbFolderBased->setObjectName(QStringLiteral("rbFolderBased"));
    format->addWidget(rbSingleFile);
    format->addWidget(rbFolderBased);
    format->addStretch(1);
    form->addRow(QStringLiteral("Project format:"), format);
    layout->addLayout(form);
    mInfo = new QPlainTextEdit(Panel1);
    mInfo->setObjectName(QStringLiteral("mInfo"));
    mInfo->setReadOnly(true);
    mInfo->setFixedHeight(52);
    mInfo->setFrameShape(QFrame::NoFrame);
    mInfo->setBackgroundRole(QPalette::Window);
    layout->addWidget(mInfo);
    layout->addStretch(1);

    const TSaveProjectAsChoice choice = ProposeSaveProjectAs(fileName);
    eName->setText(choice.Name);
    eLocation->setText(choice.Location);
    (choice.FolderBased ? rbFolderBased : rbSingleFile)->setChecked(true);
    // The fields were filled before their signals are connected, so the first text has to be set
    // by hand.
    updateInfo();

    ChooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Select project location"), start);
    };
    connect(eName, &QLineEdit::textChanged, this, [this] { updateInfo(); });
    connect(eLocation, &QLineEdit::textChanged, this, [this] { updateInfo(); });
    // One button is enough: the two exclude each other, so choosing either one toggles this one.
    connect(rbSingleFile, &QRadioButton::toggled, this, [this] { updateInfo(); });
    connect(bBrowse, &QPushButton::clicked, this, [this] { browse(); });
}

TSaveProjectAsChoice TFormSaveProjectAs::Choice() const
{
    TSaveProjectAsChoice choice;
    choice.Name = eName->text();
    choice.Location = eLocation->text();
    choice.FolderBased = rbFolderBased->isChecked();
    return choice;
}

void TFormSaveProjectAs::updateInfo()
{
    mInfo->setPlainText(SaveProjectAsInfoText(Choice()));
}

void TFormSaveProjectAs::browse()
{
    // An empty answer means the picker was cancelled, and the location stays as it was.
    QString folder = ChooseFolder ? ChooseFolder(eLocation->text()) : QString();
    if (folder.isEmpty())
        return;
    // The location gets a closing slash once: "/home/work" becomes "/home/work/", while "/" stays
    // "/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Refreshes the info text too, through textChanged.
    eLocation->setText(folder);
}

void TFormSaveProjectAs::ApplyOK()
{
    try {
        // Assigned after validation has succeeded, so a refused choice leaves the earlier result
        // in place.
        m_result = ValidateSaveProjectAs(Choice(), m_openedWith);
    } catch (const EBRNException&) {
        // A name of blanks counts as empty. For other problems the focus stays where it is, and
        // the exception goes on to the caller either way.
        if (eName->text().trimmed().isEmpty())
            eName->setFocus();
        throw;
    }
}

bool ShowSaveProjectAs(QString& fileName)
{
    TFormSaveProjectAs form(fileName, AppMainForm());
    // Without an accepted dialog the caller's file name is left unchanged.
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    fileName = form.FileName();
    return true;
}
