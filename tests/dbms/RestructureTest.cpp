// The restructure object: statement sink, header, comments, sections, the
// add and drop operations and the execute mode of the create run.
#include "RestructureFixture.h"

#include <QDir>
#include <QFile>

// Writes the script first, picks the single statements out of it, then runs the same model on a
// second connection and expects exactly these statements in the same order.
TEST_F(RestructureTest, ExecuteModeRunsTheSameStatementsWithoutHeaderAndDatabaseScripts)
{
    BuildShop();
    rs->DatabaseScripts.SetValue(QStringLiteral("BEGINDATABASESCRIPT"), QStringLiteral("SET SCHEMA shop;"));
    rs->DatabaseScripts.SetValue(QStringLiteral("ENDDATABASESCRIPT"), QStringLiteral("COMMIT;"));
    ASSERT_TRUE(rs->GenerateCreateScript(&dd, true));
    QStringList written;
    // A statement takes two script items, an empty one and then its text. The text after each
    // empty item is therefore taken, unless it is a block comment or empty itself. The loop stops
    // one short of the end because it looks ahead.
    for (int i = 0; i + 1 < rs->Script.size(); ++i)
        if (rs->Script[i].isEmpty() && !rs->Script[i + 1].startsWith(QLatin1String("/*")) &&
            !rs->Script[i + 1].isEmpty())
            written << rs->Script[i + 1];
    ASSERT_EQ(written.first(), QStringLiteral("SET SCHEMA shop;"));
    ASSERT_EQ(written.last(), QStringLiteral("COMMIT;"));
    // The begin and end scripts are written to a script only, so they are taken off before the
    // comparison with the executed statements.
    written.removeFirst();
    written.removeLast();

    // A record of its own keeps these calls apart from those of the fixture's connection. It is
    // declared first, so it outlives the connection that points to it.
    restruct::restruct_Record runRecord;
    restruct::restruct_Connection runConnection(&runRecord);
    TDBRestructure* run = runConnection.Restructure.get();
    // The model has already been through a run. The full list of statements is expected all the
    // same, so marks left by the first run must not make the second one skip objects.
    ASSERT_TRUE(run->GenerateCreateScript(&dd, false)) << run->Messages.join(QLatin1Char('\n')).toStdString();
    // A run disconnects before it connects, so it starts with a fresh connection, and it
    // disconnects once more at the end.
    QStringList expected{QStringLiteral("disconnect"), QStringLiteral("connect")};
    for (const QString& statement : std::as_const(written))
        expected << QStringLiteral("exec:") + statement;
    expected << QStringLiteral("disconnect");
    EXPECT_EQ(runRecord.Calls, expected);
    // One log message for each executed statement.
    EXPECT_TRUE(run->Messages.filter(QStringLiteral("SQL executed: ")).size() == written.size());
    // Captions still go to the script; statements do not.
    EXPECT_FALSE(run->Script.join(QString()).contains(QLatin1String("CREATE TABLE")));
    EXPECT_FALSE(run->Script.join(QString()).contains(QLatin1String("Script type:")));
}

TEST_F(RestructureTest, FailingStatementIsOneErrorAndTheRunGoesOn)
{
    BuildShop();
    // products lies in the middle of the table order, so there are tables both before and after
    // the failure.
    record.FailOn = QStringLiteral("CREATE TABLE \"products\"");
    EXPECT_FALSE(rs->GenerateCreateScript(&dd, false));
    EXPECT_EQ(rs->ErrorCount, 1);
    const QStringList errors = rs->Messages.filter(QStringLiteral("object already exists"));
    // The failure is logged once, and the message holds both the driver's text and the statement
    // that caused it.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QLatin1String("CREATE TABLE \"products\"")));
    // Later tables and the foreign keys still ran.
    EXPECT_TRUE(record.Calls.filter(QStringLiteral("CREATE TABLE \"order_items\"")).size() == 1);
    // All three keys are counted, even the one that refers to products: the recording connection
    // does not check whether a table exists.
    EXPECT_EQ(record.Calls.filter(QStringLiteral("FOREIGN KEY")).size(), 3);
    // The failed table must not carry the mark of a written one.
    EXPECT_NE(products->GenerationState, gsGenerated);
}

TEST_F(RestructureTest, InlineForeignKeysAreNotAddedAgain)
{
    BuildShop();
    // With this template filled, the foreign keys are written inside CREATE TABLE. The braces
    // enclose an optional part that goes when the constraint has no name.
    connection->DatabaseSettings()->SQLCreateFKConstraint =
        QStringLiteral("#13#10  {CONSTRAINT %quotedsimpleconstraintname% }FOREIGN KEY (%constraintcolumns%) "
                       "REFERENCES %parenttablename% (%parentcolumns%)");
    ASSERT_TRUE(rs->GenerateCreateScript(&dd, true));
    const QString text = ScriptText();
    // Three relationships give three keys. Six would mean that they were added a second time after
    // the tables.
    EXPECT_EQ(text.count(QLatin1String("FOREIGN KEY")), 3) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("ALTER TABLE")));
    // The caption is written because there are foreign keys.
    EXPECT_TRUE(text.contains(QLatin1String("Add foreign key constraints")));
}

TEST_F(RestructureTest, EmptyModelAndNothingSelected)
{
    rs->DatabaseScripts.SetValue(QStringLiteral("BEGINDATABASESCRIPT"), QStringLiteral("-- begin"));
    rs->DatabaseScripts.SetValue(QStringLiteral("ENDDATABASESCRIPT"), QStringLiteral("-- end"));
    ASSERT_TRUE(rs->GenerateCreateScript(&dd, true));
    const int headerItems = 10;
    // 10 header items, 2 for the begin script (an empty item and the text), 1 caption and 2 for
    // the end script make 15.
    ASSERT_EQ(rs->Script.size(), headerItems + 2 + 1 + 2);
    EXPECT_EQ(rs->Script[headerItems + 1], QStringLiteral("-- begin"));
    // The caption for the tables is written even when there is no table, in contrast to the other
    // sections.
    EXPECT_TRUE(rs->Script[headerItems + 2].contains(QLatin1String("Add tables")));
    EXPECT_EQ(rs->Script.last(), QStringLiteral("-- end"));

    BuildShop();
    for (TBRNNamedObject* object : dd)
        object->Selected = false;
    // The constraint has a selection flag of its own, which clearing the objects of the dictionary
    // does not reach.
    for (TBRNRelationship* rel : {ordersToCustomers, itemsToOrders, itemsToProducts})
        rel->ForeignKeyConstraint->Selected = false;
    rs->Script.clear();
    rs->SelectionOnly = true;
    ASSERT_TRUE(rs->GenerateCreateScript(&dd, true));
    // A full model with nothing selected gives the same 15 items as an empty one.
    EXPECT_EQ(rs->Script.size(), headerItems + 2 + 1 + 2);
}

TEST_F(RestructureTest, DatabaseScriptsKeepBracesAndReplaceTheTerminator)
{
    // Braces mark optional parts in statement templates, but a database script is the user's own
    // SQL and keeps them. The terminator is found in capitals too, and #13#10 turns into a line
    // break.
    rs->DatabaseScripts.SetValue(QStringLiteral("BEGINDATABASESCRIPT"),
                                 QStringLiteral("SELECT '{x}' FROM t%terminator%#13#10SELECT 1%TERMINATOR%"));
    EXPECT_EQ(rs->PrepareDatabaseScript(QStringLiteral("BEGINDATABASESCRIPT")),
              QStringLiteral("SELECT '{x}' FROM t;\r\nSELECT 1;"));
    // A script that was not set gives an empty text.
    EXPECT_EQ(rs->PrepareDatabaseScript(QStringLiteral("ENDDATABASESCRIPT")), QString());
}

TEST_F(RestructureTest, HeaderRowsAndSwitches)
{
    rs->HeaderDBMSNote = QStringLiteral("2011");
    rs->HeaderModelVersion = QStringLiteral("7");
    // 60 characters are more than the 48 a value has room for, so this row outgrows the frame.
    rs->HeaderProjectFile = QString(60, QLatin1Char('p'));
    rs->ShowAuthor = false;
    rs->AddScriptHeader(QStringLiteral("Alter database script"));
    const QStringList& s = rs->Script;
    // A rule, seven rows, the same rule again and an empty item at the end.
    ASSERT_EQ(s.size(), 10);
    // 72 characters between the two comment marks. A row splits them into 24 for the label and 48
    // for the value.
    EXPECT_EQ(s.first().size(), 2 + 72 + 2);
    EXPECT_EQ(s.first(), s[s.size() - 2]);
    EXPECT_TRUE(s.last().isEmpty());
    // The note follows the target's name in brackets. The value is then 32 characters long, and 16
    // blanks fill it up to 48.
    EXPECT_EQ(s[2], QStringLiteral("/* Target DBMS:           SQL script (standard SQL) (2011)") +
                        QString(48 - 32, QLatin1Char(' ')) + QStringLiteral("*/"));
    // A longer value makes its row longer; it is never cut.
    EXPECT_EQ(s[3], QStringLiteral("/* Project file:          ") + QString(60, QLatin1Char('p')) + QStringLiteral("*/"));
    EXPECT_FALSE(s.join(QString()).contains(QLatin1String("Author:")));
    EXPECT_TRUE(s[7].startsWith(QLatin1String("/* Model version:         7 ")));
    // Each row between the rules has the width of the frame, except the project file row at index
    // 3.
    for (int i = 1; i < s.size() - 2; ++i) {
        if (i != 3) {
            EXPECT_EQ(s[i].size(), s.first().size()) << s[i].toStdString();
        }
    }

    rs->Script.clear();
    rs->WriteHeader = false;
    rs->AddScriptHeader(QStringLiteral("Database creation script"));
    // Without the header not even the empty item at its end is written.
    EXPECT_TRUE(rs->Script.isEmpty());
}

TEST_F(RestructureTest, EmitStatementSink)
{
    // Set by hand, because the statement goes straight to the sink without a generating run around
    // it.
    rs->ScriptMode = true;
    // An asterisk in front holds a statement back: nothing is written and the answer is false.
    // Text made only of blanks and line breaks is treated the same way.
    EXPECT_FALSE(rs->EmitStatement(QStringLiteral("*DROP TABLE x;"), nullptr));
    EXPECT_FALSE(rs->EmitStatement(QStringLiteral("  \r\n "), nullptr));
    EXPECT_TRUE(rs->Script.isEmpty());
    EXPECT_TRUE(rs->EmitStatement(QStringLiteral("DROP TABLE x; "), nullptr));
    rs->StripTerminators = true;
    EXPECT_TRUE(rs->EmitStatement(QStringLiteral("DROP TABLE y;"), nullptr));
    // Each statement has an empty item before it. The first keeps its terminator and the blank
    // behind it, the second loses its terminator because of StripTerminators.
    EXPECT_EQ(rs->Script, (QStringList{QString(), QStringLiteral("DROP TABLE x; "), QString(),
                                       QStringLiteral("DROP TABLE y")}));
    // Without its terminator nothing is left of this statement, so it counts as empty.
    EXPECT_FALSE(rs->EmitStatement(QStringLiteral(";"), nullptr));

    rs->ScriptMode = false;
    // The asterisk also works in execute mode: the statement never reaches the connection.
    EXPECT_FALSE(rs->EmitStatement(QStringLiteral("*DROP TABLE z;"), nullptr));
    EXPECT_TRUE(record.Calls.isEmpty());
}

TEST_F(RestructureTest, CommentsFollowRemarksAndTheTerminatorSetting)
{
    rs->AddSectionComment(QStringLiteral("Drop indexes"));
    // The line break in front is part of the item, so a comment takes one script item and not two
    // like a statement.
    EXPECT_EQ(rs->Script, QStringList{QStringLiteral("\r\n/* Drop indexes */")});
    rs->Script.clear();
    connection->DatabaseSettings()->AddTerminatorAfterBlockComment = true;
    // The terminator is written in its coded form and decoded on output, which gives the line
    // break before GO.
    connection->DatabaseSettings()->TERMINATOR = QStringLiteral("#13#10GO");
    rs->AddComment(QStringLiteral("Add tables"));
    ASSERT_EQ(rs->Script.size(), 2);
    EXPECT_EQ(rs->Script[1], QStringLiteral("\r\nGO"));
    rs->Script.clear();
    rs->WriteRemarks = false;
    rs->AddComment(QStringLiteral("Add tables"));
    rs->AddSectionComment(QStringLiteral("Drop indexes"));
    EXPECT_TRUE(rs->Script.isEmpty());
    // One message from each of the two AddComment calls: the log gets the caption even when
    // remarks are switched off.
    EXPECT_EQ(rs->Messages.filter(QStringLiteral("Add tables")).size(), 2);
}

TEST_F(RestructureTest, ObjectsAreWrittenOnceAndSectionsNeedAnObjectOfTheirKind)
{
    BuildShop();
    // A generating run would set the mode and the dictionary; single operations need them set by
    // hand.
    rs->ScriptMode = true;
    rs->Dictionary = &dd;
    rs->AddObject(products);
    // The first call marks the table as generated, and because of that mark the second writes and
    // logs nothing.
    rs->AddObject(products);
    EXPECT_EQ(rs->Script.filter(QStringLiteral("CREATE TABLE")).size(), 1);
    EXPECT_EQ(products->GenerationState, gsGenerated);
    EXPECT_EQ(rs->Messages.filter(QStringLiteral("Table \"products\" added.")).size(), 1);
    // A table marked as generated can still be dropped. The mark then changes to gsDropped, which
    // stops the second drop.
    rs->DropObject(products);
    rs->DropObject(products);
    EXPECT_EQ(rs->Script.filter(QStringLiteral("DROP TABLE")).size(), 1);
    EXPECT_EQ(products->GenerationState, gsDropped);

    rs->Script.clear();
    // The list holds only a table while the section is for views, so even the caption is left out.
    rs->AddSection(QList<TBRNNamedObject*>{products}, okView, true, QStringLiteral("ADDVIEWS"));
    EXPECT_TRUE(rs->Script.isEmpty());
}

TEST_F(RestructureTest, UnnamedConstraintIsDroppedOnlyWhenItsNameGroupCanVanish)
{
    BuildShop();
    rs->ScriptMode = true;
    TBRNConstraint* notNull = nullptr;
    // There is no break on purpose: customer_id has a NOT NULL constraint too, and the last match
    // is the one on email, the column the expected statement names.
    for (TBRNNamedObject* object : customers->GetAllConstraints())
        if (static_cast<TBRNConstraint*>(object)->ConstraintType == ctNotNull)
            notNull = static_cast<TBRNConstraint*>(object);
    ASSERT_NE(notNull, nullptr);
    ASSERT_TRUE(notNull->GetName().isEmpty());
    // The name stands outside any braces. Without a name the statement would be incomplete, so
    // nothing is written and the answer is false.
    EXPECT_FALSE(rs->DropConstraintWithTemplate(
        notNull, QStringLiteral("ALTER TABLE %tablename% DROP CONSTRAINT %quotedsimpleconstraintname%;")));
    EXPECT_TRUE(rs->Script.isEmpty());
    // Here the name stands inside the braces. The group vanishes together with the empty name, and
    // the rest is still a whole statement.
    EXPECT_TRUE(rs->DropConstraintWithTemplate(
        notNull, QStringLiteral("ALTER TABLE %tablename% ALTER COLUMN %constraintcolumns% DROP NOT NULL"
                                "{ CONSTRAINT %quotedsimpleconstraintname%};")));
    EXPECT_EQ(rs->Script.last(), QStringLiteral("ALTER TABLE \"customers\" ALTER COLUMN \"email\" DROP NOT NULL;"));
}

TEST_F(RestructureTest, DropRunClearsAnEarlierRunAndDatabaseCreationCanEndTheRun)
{
    BuildShop();
    // Makes each table fail, so the first run leaves errors and messages behind for the drop run
    // to clear.
    record.FailOn = QStringLiteral("CREATE TABLE");
    EXPECT_FALSE(rs->GenerateCreateScript(&dd, false));
    EXPECT_GT(rs->ErrorCount, 0);
    EXPECT_TRUE(rs->GenerateDropScript(&dd));
    EXPECT_EQ(rs->ErrorCount, 0);
    EXPECT_TRUE(rs->Messages.filter(QStringLiteral("already exists")).isEmpty());
    // The captions of the first run are gone as well: the script begins with the header of the
    // drop run.
    EXPECT_TRUE(rs->Script.first().startsWith(QLatin1String("/* ---")));

    // A driver whose database creation answers false: header only, no error.
    class NoDatabase : public TDBRestructure {
    public:
        using TDBRestructure::TDBRestructure;
        bool DoCreateDatabase() override { return false; }
    } noDatabase(connection.get());
    // An answer of false from DoCreateDatabase ends the run early but is not an error, so the run
    // itself still reports success.
    EXPECT_TRUE(noDatabase.GenerateCreateScript(&dd, true));
    EXPECT_EQ(noDatabase.Script.size(), 10);
    // With this option at 0 the database is not created, DoCreateDatabase no longer decides, and
    // the whole script follows the header.
    noDatabase.CreateOptions.SetValue(QStringLiteral("FrdCreateDB"), QStringLiteral("0"));
    noDatabase.Script.clear();
    EXPECT_TRUE(noDatabase.GenerateCreateScript(&dd, true));
    EXPECT_GT(noDatabase.Script.size(), 10);
}

// Produces errors in two places, at the creation of the database and at the tables, and looks for
// the connection's password in the messages and scripts of both runs.
TEST_F(RestructureTest, PasswordOfTheConnectionNeverReachesTheLog)
{
    BuildShop();
    connection->ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("s3cret-pw"));
    record.FailOn = QStringLiteral("CREATE TABLE");
    class LeakyDatabase : public TDBRestructure {
    public:
        using TDBRestructure::TDBRestructure;
        bool DoCreateDatabase() override
        {
            // The driver's own error text carries the password, so it has to be taken out before
            // the text is logged.
            throw EDBError(QStringLiteral("cannot create database with password=s3cret-pw"));
        }
    } leaky(connection.get());
    EXPECT_FALSE(leaky.GenerateCreateScript(&dd, false));
    EXPECT_TRUE(rs->GenerateCreateScript(&dd, false) == false);
    for (const TDBRestructure* r : {static_cast<const TDBRestructure*>(&leaky), static_cast<const TDBRestructure*>(rs)}) {
        EXPECT_FALSE(r->Messages.join(QString()).contains(QLatin1String("s3cret-pw")));
        EXPECT_FALSE(r->Script.join(QString()).contains(QLatin1String("s3cret-pw")));
    }
    // The problem itself is still reported; only the password is missing from the message.
    EXPECT_TRUE(leaky.Messages.join(QString()).contains(QLatin1String("Problem creating database.")));
}

TEST_F(RestructureTest, ObjectThatCannotBeBuiltIsLoggedAndTheTableEventsFire)
{
    BuildShop();
    class Failing : public TDBRestructure {
    public:
        using TDBRestructure::TDBRestructure;
        // Throws for orders before any statement is built and leaves the other tables to the base
        // class.
        bool CreateTable(TBRNEntity* table) override
        {
            if (table->GetName() == QLatin1String("orders"))
                throw EBRNException(QStringLiteral("no columns to write"));
            return TDBRestructure::CreateTable(table);
        }
    } failing(connection.get());
    QStringList events;
    // The handlers write to a local list by reference, so the list has to live as long as they can
    // be called.
    failing.OnBeforeAddTable = [&events](TBRNEntity* t) { events << QStringLiteral("before ") + t->GetName(); };
    failing.OnAfterAddTable = [&events](TBRNEntity* t) { events << QStringLiteral("after ") + t->GetName(); };
    EXPECT_FALSE(failing.GenerateCreateScript(&dd, true));
    EXPECT_EQ(failing.ErrorCount, 1);
    // The message names the table and puts the cause on a line of its own.
    EXPECT_EQ(failing.Messages.filter(QStringLiteral("Problem adding table \"orders\". \r\nno columns to write")).size(),
              1)
        << failing.Messages.join(QLatin1Char('\n')).toStdString();
    // The event after a table fires for orders as well, although that table failed, so a handler
    // cannot take it as a sign of success.
    EXPECT_EQ(events, (QStringList{QStringLiteral("before customers"), QStringLiteral("after customers"),
                                   QStringLiteral("before products"), QStringLiteral("after products"),
                                   QStringLiteral("before orders"), QStringLiteral("after orders"),
                                   QStringLiteral("before order_items"), QStringLiteral("after order_items")}));
    // The rest of the run went on: the items table and the triggers were written.
    EXPECT_TRUE(failing.Script.join(QString()).contains(QLatin1String("CREATE TABLE \"order_items\"")));
    // The model's only trigger belongs to orders, so it is written even though its table was not.
    EXPECT_TRUE(failing.Script.join(QString()).contains(QLatin1String("CREATE TRIGGER")));
}

TEST_F(RestructureTest, FirstErrorEndsTheRunWhenErrorsDoNotContinue)
{
    BuildShop();
    record.FailOn = QStringLiteral("CREATE TABLE \"products\"");
    rs->ContinueOnError = false;
    // The exception leaves the run and reaches the caller, after the error has been counted once.
    EXPECT_THROW(rs->GenerateCreateScript(&dd, false), EBRNException);
    EXPECT_EQ(rs->ErrorCount, 1);
    // order_items comes after products in the table order, so nothing that names it may have run.
    EXPECT_TRUE(record.Calls.filter(QStringLiteral("order_items")).isEmpty());
    // The connection is closed even though the run ends with an exception.
    EXPECT_EQ(record.Calls.last(), QStringLiteral("disconnect"));
}

// A definition holds only the keys that differ: an absent key takes its
// default and the scripts are written. Only a file that is itself broken (cut
// inside a line, a file written whole cut at a line end before its last key,
// a line that is no INI line) stops generation, naming where.
TEST_F(RestructureTest, AnAbsentDefinitionKeyTakesItsDefaultAndOnlyADamagedFileIsRefused)
{
    BuildShop();
    // Without the header there is no creation time in the script, so scripts made at different
    // moments can be compared directly.
    rs->WriteHeader = false;
    ASSERT_TRUE(rs->GenerateCreateScript(&dd, true));
    const QStringList complete = rs->Script;

    // The target's files in an application folder of its own.
    testsupport::TempDir app;
    // The test overwrites the definition, so it works on a copy and leaves the source folder as it
    // is.
    QDir().mkpath(app.path() + "/definitions");
    for (const QString& name : QDir(testsupport::sourceDir() + "/definitions").entryList({"sql*"}, QDir::Files))
        QFile::copy(testsupport::sourceDir() + "/definitions/" + name, app.path() + "/definitions/" + name);
    const QString defFile = app.path() + "/definitions/sql.def";
    const QByteArray definition = testsupport::readBytes(defFile);
    SetAppFolder(app.path());
    TBRNDatabaseSettings* settings = rs->GetDatabaseSettings();
    // Reads the definition from disk again, so that the file as last written counts, and clears
    // the messages and script of the call before. True gives the create script, false the drop
    // script.
    const auto generate = [&](bool create) {
        settings->LoadDefinition();
        rs->Clear();
        rs->Script.clear();
        return create ? rs->GenerateCreateScript(&dd, true) : rs->GenerateDropScript(&dd);
    };

    // A few keys only.
    testsupport::writeBytes(defFile, "[general]\r\ndbmsname=Few keys\r\n"
                                     "[scriptelements]\r\nDELIMITERDDLBEGIN=\"\r\nDELIMITERDDLEND=\"\r\n"
                                     "[sqlcommands]\r\n"
                                     "SQLCreateTable=CREATE TABLE %tablename% (%tablecolumns%)%terminator%\r\n"
                                     "SQLCreateColumn=%columnname% %datatype%\r\n"
                                     "SQLDropTable=DROP TABLE %tablename%%terminator%\r\n");
    // Templates missing from the short file count as empty, and the statements they would give are
    // left out without an error.
    ASSERT_TRUE(generate(true)) << rs->Messages.join('\n').toStdString();
    const QString created = ScriptText();
    EXPECT_EQ(settings->dbmsname, QStringLiteral("Few keys"));
    // Only the layout of the statements may differ from the full definition; the number of tables
    // stays the same.
    EXPECT_EQ(created.count(QLatin1String("CREATE TABLE")), complete.join('\n').count(QLatin1String("CREATE TABLE")))
        << created.toStdString();
    EXPECT_TRUE(created.contains(QLatin1String("CREATE TABLE \"products\" (\"product_id\" "))) << created.toStdString();
    EXPECT_FALSE(created.contains(QLatin1String("FOREIGN KEY"))); // no template: its default is empty
    ASSERT_TRUE(generate(false)) << rs->Messages.join('\n').toStdString();
    EXPECT_TRUE(ScriptText().contains(QLatin1String("DROP TABLE \"products\";"))) << ScriptText().toStdString();

    // The whole definition cut inside a line, or at a line end before its
    // last key, is damaged, and both scripts say so; cut after its last key
    // (only comments lost) it makes the same scripts.
    const qsizetype lastKeyEnd = [&] {
        // Finds the line break that ends the last key line, where a key line has an equals sign
        // and does not start with a semicolon. In "a=1\n;b=2\n" that is offset 3. Without any key
        // the result is -1.
        qsizetype end = -1;
        for (qsizetype at = 0; at < definition.size();) {
            qsizetype next = definition.indexOf('\n', at);
            // A last line without a line break ends with the file.
            if (next < 0)
                next = definition.size();
            const QByteArray line = definition.mid(at, next - at).trimmed();
            if (line.contains('=') && !line.startsWith(';'))
                end = next;
            at = next + 1;
        }
        return end;
    }();
    int cuts = 0;
    // Goes through the definition line by line; end is the offset of the line break that closes
    // the current line.
    for (qsizetype end = definition.indexOf('\n'); end >= 0; end = definition.indexOf('\n', end + 1)) {
        const qsizetype lineStart = definition.lastIndexOf('\n', end - 1) + 1;
        // Two cuts for each line, one just after its line break and one in its middle. A line from
        // 100 with its break at 120 is cut at 121 and at 110.
        for (const qsizetype cut : {end + 1, lineStart + (end - lineStart) / 2}) {
            // A line of at most one character before its break has its middle at its own start,
            // which would only repeat the cut at the end of the line before.
            if (cut <= lineStart && cut != end + 1)
                continue;
            const bool inside = cut != end + 1;
            // If only blanks remain of the line, the file is not cut inside any content, so the
            // case is passed over.
            if (inside && definition.mid(lineStart, cut - lineStart).trimmed().isEmpty())
                continue;
            SCOPED_TRACE(definition.left(cut).toStdString());
            testsupport::writeBytes(defFile, definition.left(cut));
            for (const bool create : {true, false}) {
                const bool written = generate(create);
                // Only a cut at a line end behind the last key leaves a usable file. A cut inside
                // a line counts as damage even in the comments at the end.
                if (!inside && cut > lastKeyEnd) {
                    EXPECT_TRUE(written) << rs->Messages.join('\n').toStdString();
                } else {
                    // Counts scripts, not places: each refused cut adds two, one for create and
                    // one for drop.
                    ++cuts;
                    EXPECT_FALSE(written);
                    // Either message will do, since a cut can also leave a file that holds no
                    // statements at all.
                    EXPECT_FALSE(rs->Messages.filter("The definition \"sql\" is damaged: ").isEmpty()
                                 && rs->Messages.filter("The definition \"sql\" holds none of the statements").isEmpty())
                        << rs->Messages.join('\n').toStdString();
                }
            }
        }
    }
    // Makes sure that the loop really tested something and did not pass for want of lines.
    EXPECT_GT(cuts, 100);
    // A line that is no INI line anywhere in the file.
    QByteArray broken = definition;
    // The added line has no equals sign, so it is neither a key nor a section nor a comment. All
    // the keys of the definition are still there.
    broken.insert(definition.indexOf("[sqlcommands]"), "SQLCreateTable CREATE TABLE\r\n");
    testsupport::writeBytes(defFile, broken);
    EXPECT_FALSE(generate(true));
    // The message has to name the file and the number of the line at fault.
    EXPECT_FALSE(rs->Messages.filter(QRegularExpression("damaged: in \".*sql.def\", line [0-9]+ is neither")).isEmpty())
        << rs->Messages.join('\n').toStdString();
    // Whole again: the same script as at first.
    testsupport::writeBytes(defFile, definition);
    ASSERT_TRUE(generate(true));
    // None of the refused runs may leave anything behind that changes a later script.
    EXPECT_EQ(rs->Script, complete);
}
