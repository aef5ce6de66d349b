/*
 * Runs the modal import dialog for a database or an SQL script and hands the user's choices to
 * lists owned by the caller. ShowImportDatabaseDialog loads the target definition first, so that a
 * failed read reaches its caller before anything is shown. PrepareShow then fills both pages from
 * m_settings, and done() collects the results on OK, keeping the dialog open when that raises. The
 * parameters typed in are stored after the modal loop, whichever way it ended.
 */
#include "import/frmImportDatabase.h"

#include "foundation/BRNException.h"
#include "foundation/RegistryStore.h"
#include "import/core/ImportEntryPoints.h"
#include "import/core/ImportOptions.h"
#include "import/framLoadSQLFile.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"
#include "ui/frmDialog.h"
#include "ui/zSettingsListInspector.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// Both input frames are created whatever the import kind is; PrepareShow hides the one not needed.
// DatabaseId is set only after construction, so nothing here may depend on the target.
TFormImportDatabase::TFormImportDatabase(QWidget* owner, int importKind) : TFormSimple(owner), ImportKind(importKind)
{
    setObjectName(QStringLiteral("FormImportDatabase"));
    setWindowTitle(QStringLiteral("Import"));
    SetSizeable(false);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pInfo = new QWidget(Panel1);
    pInfo->setObjectName(QStringLiteral("pInfo"));
    pInfo->setAutoFillBackground(true);
    QPalette white = pInfo->palette();
    white.setColor(QPalette::Window, Qt::white);
    pInfo->setPalette(white);
    Image1 = new QLabel(pInfo);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(MessageIcon(1).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image1->setGeometry(8, 8, 32, 32);
    lInfo = new QLabel(pInfo);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    lInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(pInfo);

    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* general = new QVBoxLayout(tsGeneral);
    general->setContentsMargins(8, 8, 8, 8);
    framLoadSQLFile = new TFrameLoadSQLFile(tsGeneral);
    framLoadSQLFile->SetTargetDatabases(&TargetDatabases());
    framLoadSQLFile->SetDatabaseTypeVisible(false);
    general->addWidget(framLoadSQLFile, 1);
    framLoadDatabase = new TFrameLoadDatabase(tsGeneral);
    framLoadDatabase->setObjectName(QStringLiteral("framLoadDatabase"));
    framLoadDatabase->SetCaptionWidth(170);
    framLoadDatabase->SetTargetDatabases(&TargetDatabases());
    framLoadDatabase->SetInfoVisible(false);
    framLoadDatabase->SetDatabaseTypeVisible(false);
    framLoadDatabase->SetTestConnectionVisible(true);
    framLoadDatabase->SetConnectionPurpose(TFrameLoadDatabase::cpImport);
    general->addWidget(framLoadDatabase, 1);
    PageControl->addTab(tsGeneral, QStringLiteral("General"));

    tsOptions = new QWidget;
    tsOptions->setObjectName(QStringLiteral("tsOptions"));
    auto* options = new QVBoxLayout(tsOptions);
    options->setContentsMargins(4, 4, 4, 4);
    Options = new TBRNSettingsListInspector(tsOptions);
    Options->setObjectName(QStringLiteral("Options"));
    Options->SetCheckBoxes(true);
    // The filter looks at m_settings each time it is called and so follows a definition loaded
    // later. Category rows are added with an empty key, which passes.
    Options->OnFilterItem = [this](TBRNSettingsListInspector*, const QString& name, bool& accept) {
        accept = name.isEmpty() || IsOptionShown(name);
    };
    options->addWidget(Options);
    PageControl->addTab(tsOptions, QStringLiteral("Options"));
    PageControl->setCurrentWidget(tsGeneral);

    connect(bHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("importdatabase")); });
    setFixedSize(560, 480);
}

TFormImportDatabase::~TFormImportDatabase() = default;

RegistryStore& TFormImportDatabase::store() const { return Store ? *Store : FormsRegistryStore(); }

bool TFormImportDatabase::IsOptionShown(const QString& key) const
{
    // Without a target id there is nothing to judge an option by, so every option is shown.
    return m_settings.ID.isEmpty() || IsImportOptionShown(m_settings, key);
}

void TFormImportDatabase::LoadTarget()
{
    // A definition already loaded is not read again, so the call in PrepareShow does nothing after
    // the opener's.
    if (DatabaseId.isEmpty() || m_settings.ID == DatabaseId)
        return;
    // LoadDefinition finds its file by this id, so it is set first.
    m_settings.ID = DatabaseId;
    m_settings.LoadDefinition();
}

void TFormImportDatabase::PrepareShow()
{
    // 1. (An error here would cross the event loop: the opener has read the
    // definition already.)
    try {
        LoadTarget();
    } catch (const std::exception&) {
        m_settings.ID = DatabaseId;
    }
    const QString dbmsName = m_settings.dbmsname.isEmpty() ? DatabaseId : m_settings.dbmsname;
    // 2.
    if (ImportKind != 0) {
        setWindowTitle(QStringLiteral("Import a ") + dbmsName + QStringLiteral(" SQL file"));
        framLoadDatabase->hide();
        framLoadSQLFile->show();
    } else {
        framLoadSQLFile->hide();
        framLoadDatabase->show();
        setWindowTitle(QStringLiteral("Import a ") + dbmsName + QStringLiteral(" database"));
    }
    // 3. The option rows; a row the target does not support stays hidden.
    Options->ClearItems();
    QFontMetrics metrics(Options->font());
    int widest = 0;
    for (const TImportOptionRow& row : ImportOptionRows(m_settings)) {
        if (!row.Category.isEmpty())
            Options->AddItem(row.Category, QString(), QString(), TCustomInspector::vkNone);
        Options->AddItem(row.Caption, row.Key, row.Default, TCustomInspector::vkBoolean);
        widest = std::max(widest, metrics.horizontalAdvance(row.Caption) + 2 * Options->RowHeight() + 8);
    }
    // The splitter is at least 210 wide: a caption of 150 with rows 20 high needs 150 + 40 + 8 =
    // 198 and still gets 210.
    Options->SetSplitter(std::max(210, widest));
    Options->ShowItems();
    // 4. The parameters: the definition's, with what was typed in last time.
    if (ImportKind == 0) {
        TBRNSettingsList parameters;
        // The definition's parameters go in first and the stored ones are loaded over them, before
        // the frame receives the list.
        parameters.Assign(&m_settings.REDBParams);
        framLoadDatabase->SetDatabaseTypeEnabled(false);
        framLoadDatabase->SetDatabaseId(DatabaseId);
        LoadStoredImportParameters(store(), DatabaseId, parameters);
        framLoadDatabase->SetParameters(parameters);
    }
    // 5. The info area.
    QString info = ImportKind != 0 ? QStringLiteral("Select the SQL file you want to import.") : m_settings.reInfoText;
    // reInfoText is a plain text key, which loading leaves undecoded, so its line break markers
    // are replaced here.
    info.replace(QLatin1String("#13#10"), QLatin1String("\n"));
    lInfo->setText(info);
    // The 56 are the label's left edge at 48 plus 8 on the right: a width of 560 leaves 504.
    const int infoWidth = std::max(100, width() - 56);
    const int labelHeight = lInfo->heightForWidth(infoWidth);
    lInfo->setGeometry(48, 8, infoWidth, std::max(labelHeight, lInfo->fontMetrics().height()));
    // The area ends 24 below the lower of label and icon. QRect::bottom is top + height - 1, so
    // the icon alone gives 39 + 24 = 63.
    pInfo->setFixedHeight(std::max(lInfo->geometry().bottom() + 24, Image1->geometry().bottom() + 24));
    // 6. The height that shows every parameter.
    int client = 0;
    if (ImportKind != 0) {
        client = pInfo->height() + pButtons->height() + 370;
    } else {
        // A short parameter list counts as 300, which with the 70 makes the same 370 as for a
        // script. A frame that needs 400 gives 432 + 70 = 502, plus the info and button areas.
        client = std::max(framLoadDatabase->GetRequiredHeight() + 32, 300) + pInfo->height() + pButtons->height() + 70;
    }
    setFixedSize(width(), client);  // not sizeable: the fixed size follows the parameters
}

void TFormImportDatabase::CollectResults()
{
    if (ImportKind != 0) {
        SQLFileName = framLoadSQLFile->GetSQLFile();
    } else {
        // Validation precedes the clearing below, so an exception here leaves the caller's
        // connection list as it was.
        framLoadDatabase->ValidateParameters();
        if (ConnectionParameters) {
            ConnectionParameters->Clear();
            framLoadDatabase->GetParameters(*ConnectionParameters, false);
        }
    }
    if (ImportOptions)
        CollectImportOptions(
            m_settings, [this](const QString& key) { return Options->GetValue(key); }, *ImportOptions);
}

void TFormImportDatabase::StoreParameters()
{
    // A script import has no connection parameters, and without an id there is nothing to file
    // them under.
    if (ImportKind != 0 || DatabaseId.isEmpty())
        return;
    TBRNSettingsList typed;
    framLoadDatabase->GetParameters(typed, false);
    StoreImportParameters(store(), DatabaseId, typed);
}

// Only OK collects results; every other way of closing goes straight to the base class. When
// collecting raises, the base is not called, so the dialog stays open with its entries.
void TFormImportDatabase::done(int result)
{
    if (result == QDialog::Accepted) {
        LastErrorMessage.clear();
        try {
            CollectResults();
        } catch (const std::exception& e) {
            const auto* brn = dynamic_cast<const EBRNException*>(&e);
            LastErrorMessage = brn ? brn->Message() : QString::fromLocal8Bit(e.what());
            ::ShowErrorMessage(LastErrorMessage);
            return;
        }
    }
    TFormSimple::done(result);
}

// The caller's lists are filled through the pointers set here while the dialog is still running.
// sqlFileName is copied afterwards, and only when a script import ended with OK.
bool ShowImportDatabaseDialog(const QString& dbmsId, int importKind, TBRNSettingsList& parameters,
                              TBRNSettingsList& options, QString& sqlFileName)
{
    TFormImportDatabase form(nullptr, importKind);
    form.DatabaseId = dbmsId;
    form.ConnectionParameters = &parameters;
    form.ImportOptions = &options;
    form.LoadTarget();
    const bool ok = RunModal(form, QDialog::Rejected) == QDialog::Accepted;
    // Every close keeps what was typed in, without the password.
    try {
        form.StoreParameters();
    } catch (const std::exception&) {
        // A registry that cannot be written loses only the convenience.
    }
    if (ok && importKind != 0)
        sqlFileName = form.SQLFileName;
    return ok;
}
