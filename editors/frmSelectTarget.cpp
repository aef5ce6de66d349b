/*
 * Asks for a target DBMS or the database-independent model and returns the id of the choice. The
 * constructor fills the list and restores the stored choice, the radio buttons decide whether the
 * list is enabled, and Result turns the current state into an id. Closing goes through done, which
 * stores that id before the base class ends the dialog. SelectTargetDatabase wraps this and reads
 * Result once more after OK.
 */
#include "editors/frmSelectTarget.h"

#include "foundation/FileUtils.h"
#include "foundation/zTarvikGlobals.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormSelectTarget::TFormSelectTarget(TTargetDatabases& targets, bool targetOnly, QWidget* owner)
    : TFormSTD(owner), m_targets(targets), m_targetOnly(targetOnly)
{
    setObjectName(QStringLiteral("FormSelectTarget"));
    setWindowTitle(QStringLiteral("New project"));
    HelpTopic = QStringLiteral("Creatinganewproject");
    resize(420, targetOnly ? 360 : 470);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    pIndependent = new QWidget(Panel1);
    pIndependent->setObjectName(QStringLiteral("pIndependent"));
    auto* independent = new QVBoxLayout(pIndependent);
    independent->setContentsMargins(0, 0, 0, 0);
    rbIndependent = new QRadioButton(QStringLiteral("Database-independent data model"), pIndependent);
    rbIndependent->setObjectName(QStringLiteral("rbIndependent"));
    QFont bold = rbIndependent->font();
    bold.setBold(true);
    rbIndependent->setFont(bold);
    lIndependent = new QLabel(QStringLiteral("You work with a list of portable data types and you must select the "
                                             "target DBMS when generating or altering your database."),
                              pIndependent);
    lIndependent->setWordWrap(true);
    lIndependent->setContentsMargins(20, 0, 0, 0);
    independent->addWidget(rbIndependent);
    independent->addWidget(lIndependent);
    layout->addWidget(pIndependent);

    bvTarget = new QFrame(Panel1);
    bvTarget->setObjectName(QStringLiteral("bvTarget"));
    // The member is declared as a plain QWidget, so the frame calls need the cast; the object
    // created above is a QFrame.
    static_cast<QFrame*>(bvTarget)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(bvTarget)->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bvTarget);
    rbTarget = new QRadioButton(QStringLiteral("Data model for specific target DBMS"), Panel1);
    rbTarget->setObjectName(QStringLiteral("rbTarget"));
    rbTarget->setFont(bold);
    layout->addWidget(rbTarget);
    lTargets = new QLabel(QStringLiteral("Please select a target DBMS:"), Panel1);
    lTargets->setObjectName(QStringLiteral("lTargets"));
    layout->addWidget(lTargets);
    lbTargets = new QListWidget(Panel1);
    lbTargets->setObjectName(QStringLiteral("lbTargets"));
    layout->addWidget(lbTargets, 1);

    // The two choices sit on different panels: one group keeps them exclusive.
    auto* choices = new QButtonGroup(this);
    choices->addButton(rbIndependent);
    choices->addButton(rbTarget);

    QStringList names;
    m_targets.GetConcreteNames(names);
    // Sorted before the list is filled and before indexOf below, so that an index in names is also
    // the row in lbTargets.
    names.sort(Qt::CaseInsensitive);
    lbTargets->addItems(names);
    if (m_targetOnly) {
        pIndependent->hide();
        rbTarget->hide();
        bvTarget->hide();
    }

    // The last choice.
    const QString remembered = ReadRegString(RegistryKey(), QStringLiteral("DBID"), QStringLiteral("oracle11"));
    const QString rememberedName = m_targets.GetNameById(remembered);
    // The stored value is an id while the list holds names, so it is translated first. Row is -1
    // when the id has no name or when its name is not among the concrete targets, as can happen
    // with the database-independent id.
    const int row = rememberedName.isEmpty() ? -1 : names.indexOf(rememberedName);
    if (row >= 0) {
        lbTargets->setCurrentRow(row);
        rbTarget->setChecked(true);
    } else {
        // Without a remembered row the first target is preselected, even if the independent choice
        // gets checked below. Switching to rbTarget then finds a row already selected.
        if (!names.isEmpty())
            lbTargets->setCurrentRow(0);
        const QString independentId = m_targets.GetDatabaseIndependentId();
        // The independent choice is restored only if it is offered, has an id and matches the
        // stored id regardless of case. Every other case falls back to rbTarget, including a
        // stored id that is no longer known.
        const bool independentChoice = !m_targetOnly && !independentId.isEmpty()
                                       && remembered.compare(independentId, Qt::CaseInsensitive) == 0;
        (independentChoice ? rbIndependent : rbTarget)->setChecked(true);
    }
    connect(rbIndependent, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(rbTarget, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    // Clicks the OK button instead of calling accept, so a double click takes the same path as OK.
    connect(lbTargets, &QListWidget::itemDoubleClicked, this, [this] { bOK->click(); });
    // The radio buttons were set before their signals were connected, so the first enabled state
    // has to be set by hand.
    updateEnabled();
    lbTargets->setFocus();
}

TFormSelectTarget::~TFormSelectTarget() = default;

QString TFormSelectTarget::RegistryKey()
{
    return AppRegistryKey + QStringLiteral("\\SelectTarget");
}

void TFormSelectTarget::updateEnabled()
{
    // With m_targetOnly the radio buttons are hidden and the list stays usable whatever they say.
    lbTargets->setEnabled(m_targetOnly || rbTarget->isChecked());
}

QString TFormSelectTarget::Result() const
{
    if (!m_targetOnly && rbIndependent->isChecked())
        return m_targets.GetDatabaseIndependentId();
    const QListWidgetItem* item = lbTargets->currentItem();
    // An item can be current without being selected, for instance after a Ctrl+click took the
    // selection away. That counts as no choice.
    if (!item || !item->isSelected())
        return QString();
    return m_targets.GetIdByName(item->text());
}

void TFormSelectTarget::done(int result)
{
    // The choice is remembered however the dialog closes, Cancel included.
    if (!m_remembered) {
        // Set before the write, so a second call of done does not write again, even if the first
        // attempt threw.
        m_remembered = true;
        try {
            WriteRegString(RegistryKey(), QStringLiteral("DBID"), Result());
        } catch (const std::exception&) {
            // A registry that cannot be written only forgets the choice.
        }
    }
    TFormSTD::done(result);
}

QString SelectTargetDatabase(const QString& caption, bool targetOnly)
{
    TFormSelectTarget form(TargetDatabases(), targetOnly, AppMainForm());
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return QString();
    // The id is empty too when OK was pressed with no target selected, so callers cannot tell that
    // from Cancel.
    return form.Result();
}
