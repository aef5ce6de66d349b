/*
 * Builds and runs a connection form whose fields depend on the chosen target DBMS and on the
 * purpose. A new id enters through SetDatabaseId; RebuildParameterControls then deletes the old
 * controls, loads the definition into m_settings, creates one control per plan and fills in the
 * defaults through SetParameters. From then on m_controls is the list that reading, writing,
 * hiding and filter setting walk. A control's hidden state is data as well: validation, the
 * connection test and the database list leave hidden parameters out. Security settings have no
 * field here; they live in m_security and take part while the Security button is not hidden.
 */
#include "ui/framLoadDatabase.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "dbms/ConnectionCheck.h"
#include "model/ConnectionParameterGroups.h"
#include "model/ConnectionParameters.h"
#include "model/TargetDatabases.h"
#include "ui/brennholtctrls.h"
#include "ui/DialogRunner.h"
#include "ui/brennholtutils.h"
#include "ui/frmLoadDatabaseSecurity.h"
#include "ui/frmPickList.h"
#include "ui/UIServices.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// The comparison is case-sensitive, unlike the lookup in ParameterControl, so a key spelled in
// lower case keeps the picker's ordinary button.
bool fld_IsOutputFile(const QString& key)
{
    return key == QLatin1String("SQLCREATEFILE") || key == QLatin1String("SQLDROPFILE")
           || key == QLatin1String("SQLMODIFYFILE");
}

// "Text|pattern|Text|pattern" as the name filters of a file dialog.
QStringList fld_NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Walks the parts in pairs: "SQL files|*.sql|All files (*.*)|*.*" gives "SQL files (*.sql)"
    // and "All files (*.*)". A text that already has a parenthesis is taken as it is, a last part
    // without a partner is dropped, and an empty filter gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << (parts[i].contains(QLatin1Char('('))
                        ? parts[i]
                        : QString(parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')')));
    return filters;
}

} // namespace

TFrameLoadDatabase::TFrameLoadDatabase(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameLoadDatabase"));
    ChooseOutputFile = [this](const QString& current, const QString& filter, const QString& defaultExt,
                              QString& chosen) {
        QFileDialog dialog(window(), QStringLiteral("Save as"));
        dialog.setObjectName(QStringLiteral("OutputFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The generation run asks before it replaces a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = fld_NameFilters(filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        // The suffix goes in without its dot, so ".sql" and "sql" both arrive as "sql".
        dialog.setDefaultSuffix(defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt);
        if (!current.isEmpty())
            dialog.selectFile(current);
        // The result is written only after this test, so a cancelled dialog leaves the caller's
        // string as it was.
        if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().constFirst();
        return true;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    pInfo = new QWidget(this);
    pInfo->setObjectName(QStringLiteral("pInfo"));
    auto* infoLayout = new QVBoxLayout(pInfo);
    infoLayout->setContentsMargins(4, 4, 4, 4);
    InfoLabel = new QLabel(pInfo);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setWordWrap(true);
    infoLayout->addWidget(InfoLabel);
    layout->addWidget(pInfo);

    pDatabaseType = new QWidget(this);
    pDatabaseType->setObjectName(QStringLiteral("pDatabaseType"));
    pDatabaseType->setFixedHeight(30);
    cbDatabaseType = new TBRNLabeledComboBox(pDatabaseType);
    cbDatabaseType->setObjectName(QStringLiteral("cbDatabaseType"));
    cbDatabaseType->SetCaption(QStringLiteral("Database type:"));
    // QComboBox emits activated only for a choice by the user. SetDatabaseId can therefore move
    // the index from code without coming back here.
    QObject::connect(cbDatabaseType, &QComboBox::activated, this,
                     [this](int index) { Guarded([this, index] { DatabaseTypeChosen(cbDatabaseType->itemText(index)); }); });
    layout->addWidget(pDatabaseType);

    gpConnectionParameters = new QGroupBox(this);
    gpConnectionParameters->setObjectName(QStringLiteral("gpConnectionParameters"));
    gpConnectionParameters->setTitle(QString());
    layout->addWidget(gpConnectionParameters);

    pTestConnection = new QWidget(this);
    pTestConnection->setObjectName(QStringLiteral("pTestConnection"));
    lInfoLink = new QLabel(pTestConnection);
    lInfoLink->setObjectName(QStringLiteral("lInfoLink"));
    lInfoLink->setTextFormat(Qt::RichText);
    lInfoLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lInfoLink->hide();
    // The link's own target is ignored; InfoLinkClick works out the address from the current
    // definition at the time of the click.
    QObject::connect(lInfoLink, &QLabel::linkActivated, this, [this](const QString&) {
        Guarded([this] { InfoLinkClick(); });
    });
    bSecurity = new QPushButton(QStringLiteral("Security..."), pTestConnection);
    bSecurity->setObjectName(QStringLiteral("bSecurity"));
    // Whether this button is hidden also decides if SetParameters and GetParameters handle the
    // security settings, so hiding it is more than a matter of looks.
    bSecurity->hide();
    QObject::connect(bSecurity, &QPushButton::clicked, this, [this] { Guarded([this] { ShowDatabaseSecurity(); }); });
    bTestConnection = new QPushButton(QStringLiteral("Test connection"), pTestConnection);
    bTestConnection->setObjectName(QStringLiteral("bTestConnection"));
    QObject::connect(bTestConnection, &QPushButton::clicked, this, [this] { Guarded([this] { TestConnection(); }); });
    layout->addWidget(pTestConnection);
    layout->addStretch(1);
    LayoutTestConnection();
}

// Catches every exception, because Qt does not support exceptions that leave a slot and pass
// through its event loop. Direct callers of the wrapped methods get the exception themselves. The
// template is defined in this source file, so it can be used only here.
template <class Action>
void TFrameLoadDatabase::Guarded(Action action)
{
    try {
        action();
    } catch (...) {
        ShowErrorMessage(CurrentExceptionMessage());
    }
}

TFrameLoadDatabase::~TFrameLoadDatabase() = default;

// Only the file filters follow at once. The controls stay those built for the earlier purpose, and
// SetDatabaseId with the same id does not replace them, so the purpose has to be set before the
// target is chosen.
void TFrameLoadDatabase::SetConnectionPurpose(int purpose)
{
    m_purpose = purpose;
    SetFileFilters();
}

void TFrameLoadDatabase::SetInfoVisible(bool visible)
{
    // The wish is stored apart from the panel's state, because a panel without text stays hidden
    // either way. RebuildParameterControls combines the two again when the next target brings its
    // own text.
    m_infoVisible = visible;
    pInfo->setVisible(visible && !InfoLabel->text().isEmpty());
}

bool TFrameLoadDatabase::GetInfoVisible() const { return m_infoVisible; }
void TFrameLoadDatabase::SetDatabaseTypeVisible(bool visible) { pDatabaseType->setVisible(visible); }

void TFrameLoadDatabase::SetTestConnectionVisible(bool visible)
{
    pTestConnection->setVisible(visible);
}

int TFrameLoadDatabase::GetRequiredHeight() const
{
    // The panels are asked with isHidden, which looks at their own state. With isVisible their
    // heights would drop out of the sum whenever a parent, such as a tab page, is hidden.
    int height = gpConnectionParameters->height();
    if (!pDatabaseType->isHidden())
        height += pDatabaseType->height();
    if (!pInfo->isHidden())
        height += pInfo->minimumHeight();
    if (!pTestConnection->isHidden())
        height += pTestConnection->height();
    return height;
}

void TFrameLoadDatabase::SetDatabaseTypes(const QStringList& names)
{
    cbDatabaseType->clear();
    cbDatabaseType->addItems(names);
    // Filling an empty combo box selects its first entry. Taking that back keeps the box from
    // showing a type that was never chosen.
    cbDatabaseType->setCurrentIndex(-1);
}

void TFrameLoadDatabase::SetDatabaseTypeEnabled(bool enabled) { cbDatabaseType->setEnabled(enabled); }

// The reference points into this frame's members, so its content changes with the next target;
// copy it to keep it. Without an id the empty set is returned, since clearing the id does not
// reload m_settings and its lists may still belong to the last target. A purpose other than
// generate or modify counts as import.
const TBRNSettingsList& TFrameLoadDatabase::GetParameterSet() const
{
    if (m_dbid.isEmpty())
        return m_emptySet;
    switch (m_purpose) {
    case cpGenerate:
        return m_settings.FEDBParams;
    case cpModify:
        return m_settings.MODDBParams;
    default:
        return m_settings.REDBParams;
    }
}

QString TFrameLoadDatabase::GetInfoText() const
{
    if (m_dbid.isEmpty())
        return QString();
    switch (m_purpose) {
    case cpGenerate:
        return m_settings.feinfotext;
    case cpModify:
        return m_settings.modinfotext;
    default:
        return m_settings.reInfoText;
    }
}

// An unknown name throws before the id is touched, so the present target stays.
// OnDatabaseTypeChange runs only after SetDatabaseId has succeeded, but it also runs when the user
// picks the same type again.
void TFrameLoadDatabase::DatabaseTypeChosen(const QString& name)
{
    if (name.isEmpty()) {
        SetDatabaseId(QString());
    } else {
        TTargetDatabases& targets = m_targets ? *m_targets : TargetDatabases();
        if (targets.IndexOfName(name) < 0)
            throw EBRNException(QStringLiteral("Unable to find target DBMS with name \"%1\".").arg(name));
        SetDatabaseId(targets.GetIdByName(name));
    }
    if (OnDatabaseTypeChange)
        OnDatabaseTypeChange();
}

void TFrameLoadDatabase::SetDatabaseId(const QString& id)
{
    // The same id is skipped only while it has controls; a target that produced none is built
    // again. An empty id returns at once when nothing is chosen.
    if (id == m_dbid && (!m_controls.empty() || id.isEmpty()))
        return;
    m_dbid = id;
    try {
        RebuildParameterControls();
    } catch (...) {
        // A target whose definition cannot be read is not chosen: the frame
        // stays usable and asks for a database type again.
        m_dbid.clear();
        m_settings.ID.clear();
        cbDatabaseType->setCurrentIndex(-1);
        InfoLabel->clear();
        pInfo->hide();
        // RebuildParameterControls hides the box at its start and shows it at its end, so after an
        // exception it has to be brought back here.
        gpConnectionParameters->show();
        LayoutTestConnection();
        // Passing the error on makes DatabaseTypeChosen skip its change event and lets Guarded
        // show the message.
        throw;
    }
    if (!id.isEmpty()) {
        TTargetDatabases& targets = m_targets ? *m_targets : TargetDatabases();
        // Brings the type box in line when the id came from code. A name the box does not list
        // gives index -1 and so no selection.
        const QString name = targets.GetNameById(id);
        if (cbDatabaseType->currentText() != name)
            cbDatabaseType->setCurrentIndex(cbDatabaseType->findText(name));
    } else {
        cbDatabaseType->setCurrentIndex(-1);
    }
}

// Replaces the whole form for m_dbid; an empty id leaves it without parameters. The order matters:
// the old controls go first, then the definition is loaded, the new controls are built, and the
// values come last.
void TFrameLoadDatabase::RebuildParameterControls()
{
    gpConnectionParameters->hide();
    m_settings.ID = m_dbid;
    // The controls are deleted and the list is cleared before LoadDefinition, which may throw. The
    // list is then empty and holds no pointers to deleted widgets.
    for (const TParameterControl& c : m_controls)
        delete c.Control;
    m_controls.clear();
    m_groups.Clear();
    bSecurity->hide();
    lInfoLink->hide();
    if (!m_dbid.isEmpty())
        m_settings.LoadDefinition();

    const TBRNSettingsList& set = GetParameterSet();
    QStringList problems;
    const bool listsDatabases = !m_dbid.isEmpty() && m_settings.getdatabasenamessupported;
    for (const TConnectionControlPlan& plan : PlanConnectionControls(set, listsDatabases, &problems))
        CreateParameterControl(plan);
    // A problem in the definition is only logged; the controls that could be planned still appear.
    for (const QString& problem : std::as_const(problems))
        qWarning("%s", qPrintable(QStringLiteral("Target \"%1\": %2").arg(m_dbid, problem)));

    if (!m_dbid.isEmpty()) {
        bSecurity->setVisible(m_settings.sslsupport);
        const QString linkCaption = GetSettingFromText(m_settings.reInfoLink, QStringLiteral("caption"));
        if (!InfoLinkURL().isEmpty()) {
            // The label reads rich text while the caption is plain text, so it is escaped: a
            // caption such as "A & B <C>" shows as written.
            lInfoLink->setText(QStringLiteral("<a href=\"info\">%1</a>")
                                   .arg((linkCaption.isEmpty() ? QStringLiteral("More information") : linkCaption)
                                            .toHtmlEscaped()));
            lInfoLink->show();
        }
    }
    // Has to follow the visibility of the Security button set above, because the positions and the
    // panel's height depend on it.
    LayoutTestConnection();

    const QString info = GetInfoText();
    // The info text carries its line breaks as the six characters #13#10: "One#13#10Two" shows as
    // two lines.
    InfoLabel->setText(QString(info).replace(QLatin1String("#13#10"), QLatin1String("\n")));
    // The panel takes no room while the target has no text.
    pInfo->setVisible(m_infoVisible && !info.isEmpty());
    // Comes after the info text is set, because SetParameters ends in LayoutParameters, which
    // measures that text for the panel's height.
    SetParameters(set);
    gpConnectionParameters->show();
}

// Each case has to set both pointers to the same new object: control for the widget side, labeled
// for the caption. The lines after the switch use both without a test, so a new kind needs its own
// case.
void TFrameLoadDatabase::CreateParameterControl(const TConnectionControlPlan& plan)
{
    const QString& key = plan.Key;
    QWidget* control = nullptr;
    TBRNLabeledControl* labeled = nullptr;
    switch (plan.Kind) {
    case TConnectionControlKind::Choice: {
        auto* box = new TBRNLabeledComboBox(gpConnectionParameters);
        box->setObjectName(QStringLiteral("cb") + key);
        box->addItems(plan.Choices);
        m_groups.SetValue(key, plan.GroupText);
        // Capturing by value copies the key's text, so the handler does not depend on the plan,
        // which is gone after the build. The layout runs again because the group may have changed
        // which rows are shown.
        QObject::connect(box, &QComboBox::activated, this, [this, key, box](int) {
            ApplyGroup(key, box->currentText());
            LayoutParameters();
        });
        control = box;
        labeled = box;
        break;
    }
    case TConnectionControlKind::Password: {
        auto* e = new TBRNLabeledEdit(gpConnectionParameters);
        e->setEchoMode(QLineEdit::Password);
        control = e;
        labeled = e;
        break;
    }
    case TConnectionControlKind::Memo: {
        auto* m = new TBRNLabeledMemo(gpConnectionParameters);
        m->setFixedHeight(60);
        control = m;
        labeled = m;
        break;
    }
    case TConnectionControlKind::ButtonEdit: {
        auto* b = new TBRNLabeledButtonEdit(gpConnectionParameters);
        // The button is tied to the database list whatever the key is; BrowseDatabaseNames puts
        // its result into the DATABASENAME control.
        QObject::connect(b->BoundButton(), &QToolButton::clicked, this,
                         [this] { Guarded([this] { BrowseDatabaseNames(); }); });
        control = b;
        labeled = b;
        break;
    }
    case TConnectionControlKind::File: {
        auto* f = new TBRNLabeledFilePicker(gpConnectionParameters);
        // A script the run writes may not exist yet: its button asks for a
        // file to save, not for one to open.
        if (fld_IsOutputFile(key) && m_purpose != cpImport) {
            // Removes the picker's own click handler, so that only the one below answers the
            // button. The new handler reads the filter at the click and so sees later changes by
            // SetFileFilters; with the picker as its context it ends together with it.
            QObject::disconnect(f->BoundButton(), &QToolButton::clicked, f, nullptr);
            QObject::connect(f->BoundButton(), &QToolButton::clicked, f, [this, f] {
                QString chosen;
                if (ChooseOutputFile && ChooseOutputFile(f->text(), f->FileFilter, f->DefaultExt, chosen))
                    f->setText(chosen);
            });
        }
        control = f;
        labeled = f;
        break;
    }
    case TConnectionControlKind::Directory: {
        auto* d = new TBRNLabeledDirectoryPicker(gpConnectionParameters);
        control = d;
        labeled = d;
        break;
    }
    case TConnectionControlKind::Integer: {
        auto* n = new TBRNLabeledIntegerEdit(gpConnectionParameters);
        // A QSpinBox clamps to its range, by default 0 to 99, which would turn a port such as 5432
        // into 99.
        n->setRange(INT_MIN, INT_MAX);
        control = n;
        labeled = n;
        break;
    }
    case TConnectionControlKind::Edit: {
        auto* e = new TBRNLabeledEdit(gpConnectionParameters);
        control = e;
        labeled = e;
        break;
    }
    }
    // Only the choice box has named itself so far, as "cb" plus the key; the others get "e" plus
    // the key, for example "eDATABASENAME".
    if (control->objectName().isEmpty())
        control->setObjectName(QStringLiteral("e") + key);
    // One row of the column, as high as the edits; the memo keeps its 60.
    if (plan.Kind != TConnectionControlKind::Memo)
        control->setFixedHeight(22);
    labeled->SetCaption(plan.Caption);
    labeled->SetCaptionWidth(m_captionWidth);
    // A new child widget counts as hidden until it is shown. Without this call GetParameters would
    // skip it when only visible parameters are wanted.
    control->show();
    m_controls.push_back({key, control});
}

// Ignores case and returns the first match. nullptr is an ordinary answer that callers test for,
// since a group may name a key that has no control.
QWidget* TFrameLoadDatabase::ParameterControl(const QString& key) const
{
    for (const TParameterControl& c : m_controls)
        if (c.Key.compare(key, Qt::CaseInsensitive) == 0)
            return c.Control;
    return nullptr;
}

QStringList TFrameLoadDatabase::ParameterKeys() const
{
    QStringList keys;
    for (const TParameterControl& c : m_controls)
        keys << c.Key;
    return keys;
}

void TFrameLoadDatabase::SetParameters(const TBRNSettingsList& list)
{
    if (OnBeforeSetParameters)
        OnBeforeSetParameters(list);
    for (const TParameterControl& c : m_controls) {
        const QString value = list.GetValue(c.Key);
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(c.Control)) {
            memo->setPlainText(value);
        } else if (auto* number = dynamic_cast<QSpinBox*>(c.Control)) {
            bool ok = false;
            const int n = value.trimmed().toInt(&ok);
            // Text that is not a whole number becomes 0, so both "" and "abc" show 0.
            number->setValue(ok ? n : 0);
        } else if (auto* box = dynamic_cast<QComboBox*>(c.Control)) {
            // The match is exact, including case. A value that is not among the choices falls back
            // to the first one, so that the group has a real choice to work with; only a box
            // without entries stays at -1.
            int index = box->findText(value);
            if (index < 0 && box->count() > 0)
                index = 0;
            box->setCurrentIndex(index);
        } else if (auto* edit = dynamic_cast<QLineEdit*>(c.Control)) {
            edit->setText(value);
        }
    }
    // The old security settings go even if the list has none. Only keys present in the list are
    // taken over, so a missing key stays missing rather than becoming an empty value.
    m_security.Clear();
    if (!bSecurity->isHidden())
        for (const QString& key : ConnectionSecurityKeys())
            if (list.IndexOf(key) >= 0)
                m_security.SetValue(key, list.GetValue(key));
    // Groups come after the values, because the selectors' new texts decide what is shown, and the
    // layout comes after the groups, because it depends on the rows shown.
    ApplyAllGroups();
    LayoutParameters();
}

QString TFrameLoadDatabase::ControlValue(const TParameterControl& c) const
{
    if (auto* memo = dynamic_cast<QPlainTextEdit*>(c.Control))
        return memo->toPlainText();
    // A spin box still holds a number after its text was cleared, so the text is checked first and
    // an empty field is passed on as empty.
    if (auto* number = dynamic_cast<QSpinBox*>(c.Control))
        return number->text().trimmed().isEmpty() ? QString() : QString::number(number->value());
    if (auto* box = dynamic_cast<QComboBox*>(c.Control))
        return box->currentText();
    // Both pickers are line edits too, so they have to be tested before the general QLineEdit
    // case, which would return their text unchanged. A directory gets a closing slash: "/data"
    // becomes "/data/", while an empty one stays empty instead of turning into the root.
    if (dynamic_cast<TBRNLabeledDirectoryPicker*>(c.Control)) {
        const QString text = static_cast<QLineEdit*>(c.Control)->text();
        return text.isEmpty() || text.endsWith(QLatin1Char('/')) ? text : QString(text + QLatin1Char('/'));
    }
    if (dynamic_cast<TBRNLabeledFilePicker*>(c.Control))
        return MakeDocumentsPath(static_cast<QLineEdit*>(c.Control)->text());
    if (auto* edit = dynamic_cast<QLineEdit*>(c.Control))
        return edit->text();
    return QString();
}

void TFrameLoadDatabase::GetParameters(TBRNSettingsList& list, bool onlyVisible) const
{
    // Skipped parameters are not removed from the list, and a value it already had for them stays.
    // Callers that want only the visible ones start with an empty list.
    for (const TParameterControl& c : m_controls) {
        if (onlyVisible && c.Control->isHidden())
            continue;
        list.SetValue(c.Key, ControlValue(c));
    }
    if (!bSecurity->isHidden())
        // Settings the user turned off do not linger from an older list.
        for (const QString& key : ConnectionSecurityKeys()) {
            if (m_security.IndexOf(key) >= 0)
                list.SetValue(key, m_security.GetValue(key));
            else if (list.IndexOf(key) >= 0)
                list.Delete(key);
        }
}

void TFrameLoadDatabase::ValidateParameters() const
{
    TBRNSettingsList visible;
    if (!m_dbid.isEmpty())
        GetParameters(visible, true);
    ValidateConnectionParameters(m_dbid, visible);
}

void TFrameLoadDatabase::ApplyGroup(const QString& selectorKey, const QString& value)
{
    QStringList shown, hidden;
    // Hiding runs before showing, so a key in both lists ends up shown. The rows are not moved
    // here; callers run LayoutParameters afterwards.
    ConnectionGroupKeys(m_groups.GetValue(selectorKey), value, shown, hidden);
    for (const QString& key : std::as_const(hidden))
        if (QWidget* w = ParameterControl(key))
            w->hide();
    for (const QString& key : std::as_const(shown))
        if (QWidget* w = ParameterControl(key))
            w->show();
}

void TFrameLoadDatabase::ApplyAllGroups()
{
    // The groups apply one after the other, so where two of them name the same parameter the later
    // one decides.
    for (const QString& selector : m_groups.Names())
        if (auto* box = dynamic_cast<QComboBox*>(ParameterControl(selector)))
            ApplyGroup(selector, box->currentText());
}

void TFrameLoadDatabase::LayoutParameters()
{
    // Narrower frames are laid out as if 200 wide. The 8 used for the info label is its layout's
    // margin of 4 on both sides: at width 400 the text wraps at 392, and its height grows by 8.
    const int width = std::max(200, this->width());
    // The info panel takes the height of its wrapped text, never less.
    if (!InfoLabel->text().isEmpty())
        pInfo->setFixedHeight(InfoLabel->heightForWidth(width - 8) + 8);
    const int height = LayoutGroupBox(gpConnectionParameters, width, m_captionWidth);
    gpConnectionParameters->setFixedHeight(height);
    cbDatabaseType->SetCaptionWidth(m_captionWidth);
    // Leaves 10 pixels free on the right: with width 400 and caption width 130 the box starts at
    // 138, is 252 wide and ends at 390.
    cbDatabaseType->SetBounds(m_captionWidth + 8, 4, width - m_captionWidth - 18, 22);
    // Running with every layout, this also gives freshly built pickers their filter.
    SetFileFilters();
}

void TFrameLoadDatabase::SetFileFilters()
{
    if (m_dbid.isEmpty())
        return;
    const QString filter = m_purpose == cpGenerate ? m_settings.fefilefilter
                           : m_purpose == cpModify ? m_settings.modfilefilter
                                                   : m_settings.refilefilter;
    for (const TParameterControl& c : m_controls)
        if (auto* picker = dynamic_cast<TBRNLabeledFilePicker*>(c.Control)) {
            picker->FileFilter = filter;
            picker->DefaultExt = DefaultExtensionOfFilter(filter);
        }
}

// Places the panel's children by hand, the buttons at the right edge. With width 400 and buttons
// 110 wide, left is 280; Security sits at 4, the test button at 33, and the panel is 62 high, or
// 33 without Security. The link runs from 138 to 272 with caption width 130.
void TFrameLoadDatabase::LayoutTestConnection()
{
    const int buttonWidth = std::max({110, bTestConnection->sizeHint().width(), bSecurity->sizeHint().width()});
    const int buttonHeight = 25;
    const int width = std::max(200, this->width());
    const int left = width - buttonWidth - 10;
    int top = 4;
    if (!bSecurity->isHidden()) {
        bSecurity->setGeometry(left, top, buttonWidth, buttonHeight);
        top += buttonHeight + 4;
    }
    bTestConnection->setGeometry(left, top, buttonWidth, buttonHeight);
    lInfoLink->setGeometry(m_captionWidth + 8, 4, std::max(0, left - m_captionWidth - 16), buttonHeight);
    pTestConnection->setFixedHeight(top + buttonHeight + 4);
}

void TFrameLoadDatabase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The parameter rows, the type box and the test panel's children are placed by hand and follow
    // a new width only through these calls.
    LayoutParameters();
    LayoutTestConnection();
}

QString TFrameLoadDatabase::InfoLinkURL() const
{
    if (m_dbid.isEmpty())
        return QString();
    return ConnectionInfoPageURL(m_settings.reInfoLink);
}

void TFrameLoadDatabase::InfoLinkClick()
{
    const QString url = InfoLinkURL();
    if (!url.isEmpty())
        OpenLinkSafely(url);
}

void TFrameLoadDatabase::TestConnection()
{
    // Throws on the first bad parameter, so no connection is tried. The success message is
    // likewise reached only if the test returns without an exception.
    ValidateParameters();
    TBRNSettingsList parameters;
    GetParameters(parameters, true);
    TestDatabaseConnection(m_dbid, parameters);
    ShowInfoMessage(QStringLiteral("Connected successfully."));
}

void TFrameLoadDatabase::BrowseDatabaseNames()
{
    TBRNSettingsList parameters;
    // There is no validation before this, unlike in TestConnection, so a database name that is
    // still empty does not stop the user here.
    GetParameters(parameters, true);
    const QStringList names = CollectDatabaseNames(m_dbid, parameters);
    const QString chosen = ShowPickList(names, QStringLiteral("Select a database"));
    if (chosen.isEmpty())
        return;
    if (auto* edit = dynamic_cast<QLineEdit*>(ParameterControl(QStringLiteral("DATABASENAME")))) {
        edit->setText(chosen);
        if (edit->isVisible() && edit->isEnabled())
            edit->setFocus();
    }
}

void TFrameLoadDatabase::ShowDatabaseSecurity()
{
    // The dialog works on m_security itself; the result reaches a caller's list with the next
    // GetParameters.
    ShowDatabaseSecurityDialog(m_security);
}
