// Importing a folder of xBase tables through the real main window, offscreen:
// for dBase IV, FoxPro and Clipper a few tables with memo fields and index
// tags are written by the target's driver (one with memo values in its memo
// file), then Database | Import database | <target> is run on an empty
// window with the folder typed into the import dialog and the selection
// kept (indexes on alternate keys not ignored, so the unique tag stays).
// The tables, their columns and index tags with their names land on the
// main diagram, and the project saved and opened again is the same. A
// missing folder, a folder without tables and damaged files are reported.
#include "ImportTestFixtures.h"
#include "MainWindowFixture.h"

#include "app/core/ImportMenus.h"
#include "app/core/ImportRun.h"
#include "app/frmNewMessagesList.h"
#include "ui/BRNMessagesPanel.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "diagram/DGPanelView.h"
#include "drivers/xbase/XBaseFiles.h"
#include "drivers/xbase/XBaseIndex.h"
#include "import/core/ImportEntryPoints.h"
#include "import/frmImportDatabase.h"
#include "import/frmSelectObjectsToAddToProject.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "ui/UiTestSupport.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"
#include "ui/zSettingsListInspector.h"
#include "ui/zFilteredListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

namespace {

// The tests write real xBase files, import them through the menu command and compare the resulting
// model with a fixed text description. mwxbi_WriteTables makes the folder, mwxbi_Describe turns a
// dictionary into sorted lines, and mwxbi_Expected holds the lines they must equal, both right
// after the import and after saving and reopening. Dialogs are answered by the fixture's answer
// callback, which must be set before the menu item is triggered; messages are read from
// services.log. The first test repeats the road for each target with a new window and folder,
// while the second keeps one window for two imports that bring nothing and one that partly
// succeeds.
struct mwxbi_Target {
    const char* DBID;
    const char* Key;
    TXBaseFlavour Flavour;
    const char* IndexExtension;
};

// The order matters: the damaged-files test takes the FoxPro row by its position, index 1.
const mwxbi_Target mwxbi_Targets[] = {
    {"dbase4", "dbase", TXBaseFlavour::dBaseIV, ".MDX"},
    {"foxpro", "foxpro", TXBaseFlavour::FoxPro, ".CDX"},
    {"clipper", "clipper", TXBaseFlavour::Clipper, ".NTX"},
};

// Lengths are passed as text and decimals as a number, the way the data type takes them; "12" with
// 2 decimals is later described as NUMBER(12,2).
TBRNAttribute* mwxbi_Column(TBRNEntity* table, const QString& name, const QString& type, const QString& length,
                            int decimals = 0)
{
    TBRNAttribute* column = table->AddAttribute(false);
    column->SetName(name);
    column->DataType->SetDataType(type);
    column->DataType->SetLength(length);
    column->DataType->SetPrecision(decimals);
    return column;
}

// The tables of a model as lines: the table, its columns with their types,
// its index tags with their columns; sorted by table.
QStringList mwxbi_Describe(TBRNDataDictionary& dictionary)
{
    QStringList lines;
    QList<TBRNNamedObject*> tables;
    dictionary.GetEntities(tables);
    // The cast is unchecked and relies on GetEntities filling the list with entities only.
    for (TBRNNamedObject* object : std::as_const(tables)) {
        auto* table = static_cast<TBRNEntity*>(object);
        QStringList parts{table->GetName()};
        for (int i = 0; i < table->AttributeCount(); ++i) {
            TBRNAttribute* c = table->GetAttribute(i);
            // The three texts are put in by one call, so a percent sign in a name is not taken for
            // a placeholder; the number then fills the remaining %4. A total column reads "TOTAL
            // NUMBER(12,2)".
            parts << QStringLiteral("%1 %2(%3,%4)")
                         .arg(c->GetName(), c->DataType->ListName, c->DataType->Length)
                         .arg(c->DataType->Precision);
        }
        for (int i = 0; i < table->Indexes.Count(); ++i) {
            TBRNIndex* index = table->GetIndex(i);
            QStringList columns;
            for (int k = 0; k < index->ColumnCount(); ++k)
                columns << index->GetColumn(k)->GetName();
            // An index without a type leaves an empty place before the bracket, as in "index
            // BYNAME [NAME] ASC"; a unique one reads "index BYCUSTDATE UNIQUE[CUSTNO+PLACED] ASC".
            parts << QStringLiteral("index %1 %2[%3] %4")
                         .arg(index->GetName(), index->IndexType, columns.join(QLatin1Char('+')), index->SortOption);
        }
        lines << parts.join(QStringLiteral("; "));
    }
    // Only the tables are sorted, so their order in the dictionary does not count. Columns and
    // indexes keep their order within a line, and a change there makes the comparison fail.
    lines.sort();
    return lines;
}

// Writes the tables through the target's driver into the folder: two made
// by the driver's restructure from a model, one with memo values written
// straight into its table and memo files with a tag over its records.
void mwxbi_WriteTables(const mwxbi_Target& target, const QString& folder)
{
    std::unique_ptr<TDBConnection> c = CreateDBConnection(QString::fromLatin1(target.Key));
    // A failed ASSERT leaves only this helper, not the test that called it, which is why callers
    // look at HasFatalFailure() afterwards.
    ASSERT_NE(c, nullptr);
    c->SetDBID(QString::fromLatin1(target.DBID));
    c->ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), folder);
    // The tables have to end up as files in the folder, not just as a script, because the import
    // reads them from there.
    c->Restructure->ScriptMode = false;

    TBRNDataDictionary model;
    model.SetDBID(QString::fromLatin1(target.DBID));
    auto* customer = static_cast<TBRNEntity*>(model.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("CUSTOMER")));
    mwxbi_Column(customer, QStringLiteral("CUSTNO"), QStringLiteral("NUMBER"), QStringLiteral("8"));
    TBRNAttribute* name = mwxbi_Column(customer, QStringLiteral("NAME"), QStringLiteral("CHARACTER"), QStringLiteral("40"));
    mwxbi_Column(customer, QStringLiteral("NOTES"), QStringLiteral("MEMO"), QStringLiteral("10"));
    TBRNIndex* byName = customer->AddIndex();
    byName->SetName(QStringLiteral("BYNAME"));
    byName->AddColumn(name);

    auto* orders = static_cast<TBRNEntity*>(model.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("ORDERS")));
    TBRNAttribute* customerNo = mwxbi_Column(orders, QStringLiteral("CUSTNO"), QStringLiteral("NUMBER"), QStringLiteral("8"));
    TBRNAttribute* placed = mwxbi_Column(orders, QStringLiteral("PLACED"), QStringLiteral("DATE"), QStringLiteral("8"));
    mwxbi_Column(orders, QStringLiteral("TOTAL"), QStringLiteral("NUMBER"), QStringLiteral("12"), 2);
    mwxbi_Column(orders, QStringLiteral("PAID"), QStringLiteral("LOGICAL"), QStringLiteral("1"));
    mwxbi_Column(orders, QStringLiteral("REMARK"), QStringLiteral("MEMO"), QStringLiteral("10"));
    TBRNIndex* byCustomer = orders->AddIndex();
    byCustomer->SetName(QStringLiteral("BYCUSTDATE"));
    // This is the one unique tag in the folder, and the one the import option about alternate keys
    // decides on.
    byCustomer->IndexType = QStringLiteral("UNIQUE");
    byCustomer->AddColumn(customerNo);
    byCustomer->AddColumn(placed);

    TDBRestructure* rs = c->Restructure.get();
    rs->GenerateCreateScript(&model, false);
    ASSERT_EQ(rs->ErrorCount, 0) << rs->Messages.join(QLatin1Char('\n')).toStdString();

    const QString notes = QDir(folder).filePath(QStringLiteral("NOTE.DBF"));
    // The rows are deliberately not in NOTENO order: 2, 1, 3. The first memo has 20 + 700 = 720
    // characters and a line break inside, the last one is empty. The later check for "First note"
    // depends on that row staying second.
    XBaseFiles::CreateTable(notes, target.Flavour,
                            {{QStringLiteral("NOTENO"), 'N', 5, 0, 0},
                             {QStringLiteral("WRITTEN"), 'D', 8, 0, 0},
                             {QStringLiteral("BODY"), 'M', 10, 0, 0}},
                            {{QStringLiteral("2"), QStringLiteral("20261201"),
                              QStringLiteral("Second note,\r\nlong: ") + QString(700, QLatin1Char('x'))},
                             {QStringLiteral("1"), QStringLiteral("20261130"), QStringLiteral("First note")},
                             {QStringLiteral("3"), QStringLiteral("20261218"), QString()}});
    TXBaseIndexTag tag;
    tag.Name = QStringLiteral("BYNUMBER");
    // The descending order must survive the import; it shows as DESC in the expected line for
    // NOTE.
    tag.Descending = true;
    // The index file shares the table's base name and differs only by the target's extension, for
    // example NOTE.CDX beside NOTE.DBF.
    XBaseIndexes::CreateTag(notes, QDir(folder).filePath(QStringLiteral("NOTE") + QLatin1String(target.IndexExtension)),
                            tag, {QStringLiteral("NOTENO")});
    // Reading the rows back shows that the hand-made table is readable before the import is blamed
    // for anything.
    ASSERT_EQ(XBaseFiles::ReadRows(notes).size(), 3);
}

// What the import makes of the tables: the format's names and lengths;
// dates, logicals and memos take no length in the model.
QStringList mwxbi_Expected()
{
    // The lines stand in the sorted order mwxbi_Describe gives, and the damaged-files test picks
    // single lines by position. The memo columns were made with length 10 and come back as
    // MEMO(0,0).
    return {
        QStringLiteral("CUSTOMER; CUSTNO NUMBER(8,0); NAME CHARACTER(40,0); NOTES MEMO(0,0); index BYNAME [NAME] ASC"),
        QStringLiteral("NOTE; NOTENO NUMBER(5,0); WRITTEN DATE(0,0); BODY MEMO(0,0); index BYNUMBER [NOTENO] DESC"),
        QStringLiteral("ORDERS; CUSTNO NUMBER(8,0); PLACED DATE(0,0); TOTAL NUMBER(12,2); PAID LOGICAL(0,0); "
                       "REMARK MEMO(0,0); index BYCUSTDATE UNIQUE[CUSTNO+PLACED] ASC"),
    };
}

} // namespace

class MainWindowXBaseImportTest : public TMainWindowFixture {
protected:
    // The import must start without an open project, so the base fixture is told not to load its
    // sample.
    bool OpensSampleOnSetUp() const override { return false; }
    void StartEmpty()
    {
        // The old window is destroyed first. With the assignment alone, the new window would be
        // built while the old one still existed.
        window.reset();
        window = importfix::EmptyWindow(&noUpdates);
    }
};

TEST_F(MainWindowXBaseImportTest, FolderOfTablesImportsThroughTheMenuAndSavesTheSame)
{
    for (const mwxbi_Target& target : mwxbi_Targets) {
        const QString dbid = QString::fromLatin1(target.DBID);
        // Names the target in every failure of this round, since all three rounds share the same
        // lines.
        SCOPED_TRACE(target.DBID);
        StartEmpty();
        ASSERT_EQ(GetActiveProject(), nullptr);
        const QString folder = dir.file(dbid + QStringLiteral("-tables"));
        ASSERT_TRUE(QDir().mkpath(folder));
        mwxbi_WriteTables(target, folder);
        if (HasFatalFailure())
            return;

        QMenu* importMenu = window->Menu(QStringLiteral("mnuImportDatabase"));
        ASSERT_TRUE(importMenu);
        QAction* item = importfix::FindItem(importMenu, QStringLiteral("ImportFromDatabaseClick_") + dbid);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(item->text(), ImportMenuCaption(TargetDatabases().GetNameById(dbid), false));

        // Dialogs and messages of the previous round are dropped, so the lists checked below
        // belong to this import alone.
        dialogs.clear();
        services.log.clear();
        QStringList offered;
        // One callback serves both dialogs and tells them apart by type. It refers to locals of
        // this round, so each round sets a new one before triggering the import.
        answer = [&](QDialog& d) {
            if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
                TFrameLoadDatabase* frame = form->framLoadDatabase;
                EXPECT_EQ(frame->DatabaseId(), dbid);
                EXPECT_EQ(frame->ParameterKeys(), QStringList{QStringLiteral("DATABASEDIRECTORY")});
                auto* picker =
                    dynamic_cast<TBRNLabeledDirectoryPicker*>(frame->ParameterControl(QStringLiteral("DATABASEDIRECTORY")));
                EXPECT_NE(picker, nullptr);
                // Without the picker no folder can be entered, so the dialog is cancelled rather
                // than a null pointer used.
                if (!picker)
                    return int(QDialog::Rejected);
                picker->setText(folder);
                // The files hold no keys: a unique tag is only kept when the
                // alternate-key indexes are not ignored.
                bool unchecked = false;
                // The option is looked up by its caption, not by a fixed row. The flag makes the
                // test fail when the caption is not found, instead of importing with the option
                // left as it was.
                for (int row = 0; row < form->Options->count(); ++row)
                    if (form->Options->GetName(row) == QLatin1String("Ignore indexes on alternate keys")) {
                        form->Options->SetValue(row, QStringLiteral("0"));
                        unchecked = true;
                    }
                EXPECT_TRUE(unchecked);
                uitest::Shot(*form, QStringLiteral("import_database_") + dbid);
                // The options page is brought to the front only for the second picture; the values
                // were already set above.
                form->PageControl->setCurrentWidget(form->tsOptions);
                uitest::Shot(*form, QStringLiteral("import_database_options_") + dbid);
                form->bOK->click();
            } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
                // The tables are on the first page of the selection dialog. The loop only reads
                // them: each must be offered already checked, and the selection is accepted
                // unchanged.
                TBRNFilteredListBox* tables = select->Pages[0].List;
                for (int i = 0; i < tables->count(); ++i) {
                    offered << tables->item(i)->text();
                    EXPECT_EQ(tables->item(i)->checkState(), Qt::Checked) << tables->item(i)->text().toStdString();
                }
                select->bOK->click();
            }
            // Both forms have closed themselves through their OK buttons, so their own result is
            // passed on.
            return d.result();
        };
        item->trigger();
        QCoreApplication::processEvents();
        // Exactly these two dialogs, in this order; an extra question in between would fail here.
        EXPECT_EQ(dialogs, (QStringList{QStringLiteral("FormImportDatabase"),
                                        QStringLiteral("FormSelectObjectsToAddToProject")}));
        // The order in which the dialog offers the tables is not part of the check.
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("NOTE"), QStringLiteral("ORDERS")}));
        ASSERT_FALSE(services.log.isEmpty());
        EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(0))
            << services.log.join(QLatin1Char('\n')).toStdString();

        TBRNProject* p = GetActiveProject();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->DataDictionary->GetDBID(), dbid);
        EXPECT_EQ(mwxbi_Describe(*p->DataDictionary), mwxbi_Expected());
        TBRNDiagram* main = p->Diagrams->GetMainDiagram();
        ASSERT_TRUE(main);
        EXPECT_EQ(p->GetActiveDiagram(), main);
        std::vector<TDGControl*> controls;
        main->GetControls(controls);
        // One control for each of the three tables, so the import has also placed them on the
        // diagram.
        EXPECT_EQ(int(controls.size()), 3);
        ASSERT_TRUE(window->ActiveView());
        EXPECT_EQ(window->ActiveView()->Panel(), main);
        // A completed import leaves one entry among the old versions; the imports that bring
        // nothing, in the next test, leave none.
        EXPECT_EQ(p->OldVersions->Count(), 1);
        // The folder is kept for the next import of the target.
        EXPECT_EQ(QDir::cleanPath(store.readString(StoredImportParametersKey(dbid), QStringLiteral("DATABASEDIRECTORY"))),
                  folder);
        // The import read the files and left them as they were.
        EXPECT_EQ(XBaseFiles::ReadRows(QDir(folder).filePath(QStringLiteral("NOTE.DBF"))).value(1).value(2),
                  QStringLiteral("First note"));

        const QString file = dir.file(dbid + QStringLiteral(".tvk"));
        // The reopened project is a separate object with its own dictionary, so the comparison
        // below reads what went through the file and not the model still in memory.
        std::unique_ptr<TBRNProject> reopened = importfix::SaveAndReopen(*p, file);
        EXPECT_EQ(mwxbi_Describe(*reopened->DataDictionary), mwxbi_Expected());
        std::vector<TDGControl*> reopenedControls;
        reopened->Diagrams->GetMainDiagram()->GetControls(reopenedControls);
        EXPECT_EQ(int(reopenedControls.size()), 3);
    }
}

TEST_F(MainWindowXBaseImportTest, DamagedFilesAreReportedAndMissingFoldersImportNothing)
{
    // This row and the menu item name used further down must both mean FoxPro, or the files and
    // the import would not fit together.
    const mwxbi_Target& foxpro = mwxbi_Targets[1];
    StartEmpty();
    const QString folder = dir.file(QStringLiteral("damaged"));
    ASSERT_TRUE(QDir().mkpath(folder));
    mwxbi_WriteTables(foxpro, folder);
    if (HasFatalFailure())
        return;
    // A table file cut in its header and an index file of garbage.
    testsupport::writeBytes(QDir(folder).filePath(QStringLiteral("BROKEN.DBF")), QByteArray("\x30\x7a\x0c", 3));
    // This replaces the index file the driver has just written for CUSTOMER. The table file itself
    // stays intact, so the table can still be imported, only without its tag.
    testsupport::writeBytes(QDir(folder).filePath(QStringLiteral("CUSTOMER.CDX")), QByteArray(1500, '\x7f'));
    // The path is only named and never created; a check further down makes sure the import does
    // not create it either.
    const QString missing = dir.file(QStringLiteral("no such folder"));
    const QString empty = dir.file(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));

    QAction* item = importfix::FindItem(window->Menu(QStringLiteral("mnuImportDatabase")),
                               QStringLiteral("ImportFromDatabaseClick_foxpro"));
    ASSERT_TRUE(item);
    // The callback refers to this variable, so the same answer serves all three imports and only
    // the folder changes between them.
    QString chosen;
    answer = [&chosen](QDialog& d) {
        if (auto* form = dynamic_cast<TFormImportDatabase*>(&d)) {
            if (auto* picker = dynamic_cast<TBRNLabeledDirectoryPicker*>(
                    form->framLoadDatabase->ParameterControl(QStringLiteral("DATABASEDIRECTORY"))))
                picker->setText(chosen);
            form->bOK->click();
        } else if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&d)) {
            select->bOK->click();
        }
        return d.result();
    };
    // No folder, or one without tables: a message each, nothing imported.
    const QString missingText = QStringLiteral("error: The folder \"%1/\" does not exist.").arg(missing);
    const QString emptyText = QStringLiteral("info: No database objects were found in the database. Nothing was imported.");
    // Both cases run before the damaged folder, while the project is still empty, so the counts of
    // zero below really show that nothing came in.
    for (const auto& [bad, message] : {std::pair{missing, missingText}, std::pair{empty, emptyText}}) {
        SCOPED_TRACE(bad.toStdString());
        chosen = bad;
        services.log.clear();
        item->trigger();
        ASSERT_FALSE(services.log.isEmpty());
        EXPECT_EQ(services.log.last(), message);
        // There is an active project even after an import without result, but its dictionary and
        // its old versions stay empty.
        ASSERT_TRUE(GetActiveProject());
        EXPECT_EQ(GetActiveProject()->DataDictionary->Count(), 0);
        EXPECT_EQ(GetActiveProject()->OldVersions->Count(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The damaged files are named in the messages pane; what could be read is
    // imported, the files as they were.
    const QByteArray index = testsupport::readBytes(QDir(folder).filePath(QStringLiteral("CUSTOMER.CDX")));
    chosen = folder;
    item->trigger();
    TBRNProject* p = GetActiveProject();
    ASSERT_TRUE(p);
    const QStringList tables = mwxbi_Describe(*p->DataDictionary);
    // CUSTOMER, NOTE and ORDERS: the table cut in its header adds no empty entity.
    ASSERT_EQ(tables.size(), 3);
    // The expected CUSTOMER line without its last part, "index BYNAME [NAME] ASC", because that
    // tag was in the overwritten index file.
    EXPECT_EQ(tables[0], QStringLiteral("CUSTOMER; CUSTNO NUMBER(8,0); NAME CHARACTER(40,0); NOTES MEMO(0,0)"));
    EXPECT_EQ(tables[1], mwxbi_Expected()[1]);
    // Only the name is compared. This run leaves the import options alone, so the check does not
    // depend on whether the unique tag of ORDERS is kept.
    EXPECT_TRUE(tables[2].startsWith(QLatin1String("ORDERS;")));
    QString messages;
    for (const TBRNMessage& m : window->MessagesList->MessagesPanel()->Messages())
        messages += m.Text + QLatin1Char('\n');
    EXPECT_TRUE(messages.contains(QStringLiteral("Error while retrieving table \"BROKEN\". \"%1\": is too short")
                                      .arg(QDir(folder).filePath(QStringLiteral("BROKEN.DBF")))))
        << messages.toStdString();
    // The index is named by its table followed by the index file name, hence CUSTOMER twice. The
    // reason after the colon is left open, while the message for BROKEN must also say that the
    // file is too short.
    EXPECT_TRUE(messages.contains(QStringLiteral("Error while retrieving index \"CUSTOMER.CUSTOMER.CDX\". \"%1\":")
                                      .arg(QDir(folder).filePath(QStringLiteral("CUSTOMER.CDX")))))
        << messages.toStdString();
    // The import must not repair or rebuild an index file it cannot read, so the bytes are
    // compared with those taken before the run.
    EXPECT_EQ(testsupport::readBytes(QDir(folder).filePath(QStringLiteral("CUSTOMER.CDX"))), index);
    // The closing notice does not call a partly failed import a success.
    ASSERT_FALSE(services.log.isEmpty());
    // The 2 matches the two files that failed, BROKEN.DBF and CUSTOMER.CDX.
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(0, 2));
}
