// Dump-shaped scripts (as pg_dump --schema-only and mysqldump write them)
// round trip through the live servers. Each script is
// - loaded into a database by the server's own client, errors fatal (A);
// - imported as a file, and the import's create script run on an empty
//   database by the client, errors fatal (C).
// A and C read back through the driver compare equal. The model read back
// from A generates a create script that runs as well (B): views, functions,
// triggers and sequences read from the server come back as statements that
// run.
#include "import/core/BRNImportModelSQLite.h"

#include "../ChinookLines.h"
#include "dbms/DBRestructure.h"
#include "dbms/DbmsStartup.h"
#include "drivers/mysql/MySQLConnection.h"
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "foundation/FileUtils.h"
#include "live/LiveRoundTrip.h"
#include "model/zDataDictionary.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

// pg_dump --schema-only of a small shop: a trigger function with its owner
// statement, sequences with NO MINVALUE / NO MAXVALUE and INCREMENT without
// BY, a view, a composite key written out of column order with a foreign key
// to it, a unique constraint and a unique index, an index with a sort order,
// and the table written both with and without its schema.
const char* const dumprt_PgDump = R"(--
-- PostgreSQL database dump
--

SET statement_timeout = 0;
SET lock_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', 'public', false);
SET check_function_bodies = false;
SET client_min_messages = warning;

--
-- Name: touch(); Type: FUNCTION; Schema: public; Owner: %USER%
--

CREATE FUNCTION public.touch() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
  NEW.changed := now();
  RETURN NEW;
END;
$$;


ALTER FUNCTION public.touch() OWNER TO %USER%;

--
-- Name: total(integer, integer); Type: FUNCTION; Schema: public; Owner: %USER%
--

CREATE FUNCTION public.total(a integer, b integer) RETURNS integer
    LANGUAGE sql IMMUTABLE
    AS $$SELECT a + b$$;


ALTER FUNCTION public.total(a integer, b integer) OWNER TO %USER%;

SET default_tablespace = '';

--
-- Name: customer; Type: TABLE; Schema: public; Owner: %USER%
--

CREATE TABLE public.customer (
    id integer NOT NULL,
    name character varying(60) NOT NULL,
    email character varying(120),
    changed timestamp without time zone
);


ALTER TABLE public.customer OWNER TO %USER%;

--
-- Name: TABLE customer; Type: COMMENT; Schema: public; Owner: %USER%
--

COMMENT ON TABLE public.customer IS 'Customers';

--
-- Name: customer_id_seq; Type: SEQUENCE; Schema: public; Owner: %USER%
--

CREATE SEQUENCE public.customer_id_seq
    AS integer
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


ALTER SEQUENCE public.customer_id_seq OWNER TO %USER%;

CREATE SEQUENCE public.step_seq
    START WITH 10
    INCREMENT 2
    MINVALUE 10
    NO MAXVALUE
    CACHE 1;

CREATE TABLE orders (
    order_no integer NOT NULL,
    line_no integer NOT NULL,
    customer_id integer,
    note text
);

CREATE TABLE public.order_part (
    line_no integer NOT NULL,
    order_no integer NOT NULL,
    part character varying(30)
);

--
-- Name: customer_orders; Type: VIEW; Schema: public; Owner: %USER%
--

CREATE VIEW public.customer_orders AS
 SELECT c.name,
    o.order_no
   FROM (public.customer c
     JOIN public.orders o ON ((o.customer_id = c.id)));


ALTER VIEW public.customer_orders OWNER TO %USER%;

ALTER TABLE ONLY public.customer
    ADD CONSTRAINT customer_pkey PRIMARY KEY (id);

ALTER TABLE ONLY public.customer
    ADD CONSTRAINT customer_email_key UNIQUE (email);

ALTER TABLE ONLY public.orders
    ADD CONSTRAINT orders_pkey PRIMARY KEY (line_no, order_no);

CREATE UNIQUE INDEX customer_name_uq ON public.customer USING btree (name);

CREATE INDEX orders_note_idx ON public.orders USING btree (note DESC);

CREATE TRIGGER customer_touch BEFORE UPDATE ON public.customer FOR EACH ROW EXECUTE FUNCTION public.touch();

ALTER TABLE ONLY public.orders
    ADD CONSTRAINT orders_customer_id_fkey FOREIGN KEY (customer_id) REFERENCES public.customer(id);

ALTER TABLE ONLY public.order_part
    ADD CONSTRAINT order_part_fkey FOREIGN KEY (line_no, order_no) REFERENCES public.orders(line_no, order_no);

--
-- PostgreSQL database dump complete
--
)";

// mysqldump of the same shop: conditional comments, a column named
// fulltext, an unnamed unique key, a composite key out of column order with a
// foreign key to it, a view with its algorithm and definer, and a procedure
// and a trigger between DELIMITER lines.
const char* const dumprt_MySQLDump = R"(-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: localhost    Database: shop
-- ------------------------------------------------------
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;

--
-- Table structure for table `customer`
--

DROP TABLE IF EXISTS `customer`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8 */;
CREATE TABLE `customer` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(60) NOT NULL,
  `fulltext` varchar(20) DEFAULT NULL,
  `key` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY (`name`),
  KEY `customer_fulltext` (`fulltext`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Table structure for table `orders`
--

DROP TABLE IF EXISTS `orders`;
CREATE TABLE `orders` (
  `order_no` int(11) NOT NULL,
  `line_no` int(11) NOT NULL,
  `customer_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`line_no`,`order_no`),
  KEY `orders_customer` (`customer_id`),
  CONSTRAINT `orders_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

DROP TABLE IF EXISTS `order_part`;
CREATE TABLE `order_part` (
  `line_no` int(11) NOT NULL,
  `order_no` int(11) NOT NULL,
  `part` varchar(30) DEFAULT NULL,
  KEY `order_part_fkey` (`line_no`,`order_no`),
  CONSTRAINT `order_part_fkey` FOREIGN KEY (`line_no`, `order_no`) REFERENCES `orders` (`line_no`, `order_no`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

--
-- Temporary table structure for view `customer_orders`
--

DROP TABLE IF EXISTS `customer_orders`;
/*!50001 DROP VIEW IF EXISTS `customer_orders`*/;
CREATE ALGORITHM=UNDEFINED DEFINER=CURRENT_USER SQL SECURITY DEFINER VIEW `customer_orders` AS select `c`.`name` AS `name`,`o`.`order_no` AS `order_no` from (`customer` `c` join `orders` `o` on(`o`.`customer_id` = `c`.`id`));

DELIMITER ;;
CREATE DEFINER=CURRENT_USER PROCEDURE `count_customers`(OUT n INT)
BEGIN
  SELECT COUNT(*) INTO n FROM customer;
END ;;
DELIMITER ;

DELIMITER ;;
CREATE DEFINER=CURRENT_USER TRIGGER `customer_name_upper` BEFORE INSERT ON `customer` FOR EACH ROW BEGIN
  SET NEW.name = UPPER(NEW.name);
END ;;
DELIMITER ;

/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;

-- Dump completed
)";

// One server with its dump. HostVariable is a full variable name, checked before anything runs;
// the other settings are found by dumprt_Env from a short name. Script may hold %USER%, which the
// test replaces before use.
struct dumprt_Server {
    const char* Name;
    const char* DBID;
    const char* HostVariable;
    const char* Script;
};

// Decides by the exact Name, so every choice of client, driver and variable prefix in these
// helpers hangs on that text.
bool dumprt_IsPg(const dumprt_Server& server)
{
    return QByteArray(server.Name) == "PostgreSQL";
}

// Takes the short name: "PORT" gives TARVIK_PG_PORT for PostgreSQL and TARVIK_MYSQL_PORT
// otherwise. An unset variable reads as an empty string.
QString dumprt_Env(const dumprt_Server& server, const char* name)
{
    const QByteArray variable = QByteArray(dumprt_IsPg(server) ? "TARVIK_PG_" : "TARVIK_MYSQL_") + name;
    return qEnvironmentVariable(variable.constData());
}

// Runs the script with the server's client in that database, errors fatal.
bool dumprt_RunClient(const dumprt_Server& server, const QString& database, const QString& script, QString& errors)
{
    // Starts from the environment of the test itself, so that PATH and the like still reach the
    // client; only the password is added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    QString program;
    if (dumprt_IsPg(server)) {
        program = QStringLiteral("psql");
        // The password travels in the environment, which keeps it out of the argument list and
        // spares the client a prompt.
        environment.insert(QStringLiteral("PGPASSWORD"), dumprt_Env(server, "PASSWORD"));
        // Without ON_ERROR_STOP psql would go on after a failed statement and still end with code
        // 0, so the test could not see the error. -X keeps a personal psqlrc from changing the
        // session.
        arguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-h"), dumprt_Env(server, "HOST"), QStringLiteral("-p"), dumprt_Env(server, "PORT"),
                     QStringLiteral("-U"), dumprt_Env(server, "USER"), QStringLiteral("-d"), database};
    } else {
        program = QStringLiteral("mariadb");
        environment.insert(QStringLiteral("MYSQL_PWD"), dumprt_Env(server, "PASSWORD"));
        // --no-defaults has to come first to be accepted. The character set is named because the
        // script is written to the client as UTF-8 below, and with option files ignored nothing
        // else would set it.
        arguments = {QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                     QStringLiteral("-h"), dumprt_Env(server, "HOST"), QStringLiteral("-P"), dumprt_Env(server, "PORT"),
                     QStringLiteral("-u"), dumprt_Env(server, "USER")};
        // An empty name means a session without a database, which is enough for CREATE DATABASE
        // and DROP DATABASE.
        if (!database.isEmpty())
            arguments << database;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        // The client never ran, so there is no error output to read; the caller gets this text in
        // its place.
        errors = program + QStringLiteral(" did not start");
        return false;
    }
    process.write(script.toUtf8());
    // The client reads until end of input, so the wait below can only end once this channel is
    // closed.
    process.closeWriteChannel();
    // No time limit: -1 replaces the default of 30 seconds.
    process.waitForFinished(-1);
    errors = QString::fromUtf8(process.readAllStandardError());
    // Both tests are needed, as the exit code is valid only if the process was not ended by a
    // crash.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Sets up a connection for the entry's driver and target, but does not open it. An empty database
// name serves callers that only import a file or generate a script; ReadBack passes a real one.
std::unique_ptr<TDBConnection> dumprt_Connection(const dumprt_Server& server, const QString& database)
{
    std::unique_ptr<TDBConnection> connection;
    if (dumprt_IsPg(server))
        connection = std::make_unique<TPostgreSQLConnection>();
    else
        connection = std::make_unique<TMySQLConnection>();
    connection->SetDBID(QString::fromLatin1(server.DBID));
    connection->ConnectionParameters.SetValue(QStringLiteral("Host"), dumprt_Env(server, "HOST"));
    connection->ConnectionParameters.SetValue(QStringLiteral("Port"), dumprt_Env(server, "PORT"));
    connection->ConnectionParameters.SetValue(QStringLiteral("UserName"), dumprt_Env(server, "USER"));
    connection->ConnectionParameters.SetValue(QStringLiteral("Password"), dumprt_Env(server, "PASSWORD"));
    connection->ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
    return connection;
}

// The model's lines of ChinookLines, with the code objects by name.
QStringList dumprt_Lines(const TBRNDataDictionary& dd)
{
    // The shared lines come first; what follows rewrites some of them and appends lines for views,
    // procedures and sequences.
    QStringList lines = chinookfix::chinook_Lines(dd);
    // A composite key is kept in column order and its foreign keys follow it
    // (the import says so): the pairs compare as a set.
    for (QString& line : lines) {
        if (!line.startsWith(QLatin1String("relationship ")))
            continue;
        // Cuts out the text between the first parenthesis and the last character, so the line must
        // end in the closing one. For "relationship r(b=y,a=x)" open is 14 and the size 23, so
        // mid(15, 7) gives "b=y,a=x", which is put back as "a=x,b=y".
        const qsizetype open = line.indexOf(QLatin1Char('('));
        QStringList pairs = line.mid(open + 1, line.size() - open - 2).split(QLatin1Char(','));
        pairs.sort();
        line = line.left(open + 1) + pairs.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QList<TBRNNamedObject*> list;
    dd.GetViews(list);
    // Only the name is compared, in lower case. The body is left out because a server may hand
    // back a view in another wording than it was given.
    for (TBRNNamedObject* o : list)
        lines << QStringLiteral("view ") + o->GetName().toLower();
    // The list is reused for the next kind of object, so it is emptied first to keep views from
    // being listed as procedures.
    list.clear();
    dd.GetProcedures(list);
    for (TBRNNamedObject* o : list)
        lines << QStringLiteral("procedure ") + o->GetName().toLower();
    list.clear();
    dd.GetSequences(list);
    for (TBRNNamedObject* o : list) {
        // The cast is unchecked and relies on GetSequences listing nothing but sequences.
        auto* s = static_cast<TBRNSequence*>(o);
        // Sequences are compared by value as well as by name: step_seq of the PostgreSQL dump
        // starts its line with "sequence step_seq increment=2 start=10". Min and Max are strings
        // and go in together in the last call, so a percent sign in one cannot be taken for a
        // place marker.
        lines << QStringLiteral("sequence %1 increment=%2 start=%3 min=%4 max=%5")
                     .arg(s->GetName().toLower())
                     .arg(s->Increment)
                     .arg(s->Seed)
                     .arg(s->Min, s->Max);
    }
    // Both models list their objects in an order of their own; sorting makes the reported
    // differences come out in a steady order.
    lines.sort();
    return lines;
}

} // namespace

// Gives each test its databases and takes them away again. SetUp checks the server and installs
// the import model, Create makes and records databases, ReadBack and CreateScript turn a database
// into a model and a model into a script, and TearDown drops whatever was recorded.
class DumpRoundTripLiveTest : public ::testing::TestWithParam<dumprt_Server> {
protected:
    void SetUp() override
    {
        const dumprt_Server& server = GetParam();
        // Leaving SetUp here does not keep TearDown from running; it then finds no recorded
        // databases and has nothing to drop.
        if (qEnvironmentVariableIsEmpty(server.HostVariable))
            TARVIK_LIVE_SKIP() << server.HostVariable << " is not set";
        // Looks up the same program names that dumprt_RunClient starts, so a client that is not on
        // PATH ends the test here and not halfway through.
        if (QStandardPaths::findExecutable(dumprt_IsPg(server) ? QStringLiteral("psql") : QStringLiteral("mariadb"))
                .isEmpty())
            TARVIK_LIVE_SKIP() << "the server's client is missing";
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
        const QString folder = dir.path();
        const QString schema = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
        // The maker keeps copies of the two paths and places its work in the fixture's temporary
        // folder, so it belongs to this test alone; TearDown registers the usual one again.
        SetImportModelMaker([folder, schema] { return std::make_unique<TBRNSQLiteImportModel>(folder, schema); });
    }
    void TearDown() override
    {
        RegisterSQLiteImportModel();
        QString errors;
        // Runs through admin(), since a session cannot drop the database it is connected to on
        // PostgreSQL. Errors are collected but not checked, so a failed drop does not fail the
        // test or stop the loop.
        for (const QString& database : std::as_const(created))
            dumprt_RunClient(GetParam(), admin(), QStringLiteral("DROP DATABASE IF EXISTS %1;\n").arg(database), errors);
    }
    // psql always connects to some database, so PostgreSQL needs one that exists beforehand; the
    // mariadb client can do without, hence the empty string.
    QString admin() const { return dumprt_IsPg(GetParam()) ? QStringLiteral("postgres") : QString(); }

    // A fresh empty database of this run.
    QString Create(const char* suffix)
    {
        // The process id keeps runs at the same time apart: process 4711 with suffix "a" gets
        // dumprt_4711_a. Letters in lower case, digits and underscores need no quoting on either
        // server, and the statements here and in TearDown rely on that.
        const QString database =
            QStringLiteral("dumprt_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
        QString errors;
        // Clears away a database left by an earlier run that had the same process id. The result
        // is not looked at, and errors is overwritten by the next call.
        dumprt_RunClient(GetParam(), admin(), QStringLiteral("DROP DATABASE IF EXISTS %1;\n").arg(database), errors);
        // EXPECT and not ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns one. After a failure the test goes on and stops at
        // its next ASSERT.
        EXPECT_TRUE(dumprt_RunClient(GetParam(), admin(), QStringLiteral("CREATE DATABASE %1;\n").arg(database), errors))
            << errors.toStdString();
        // Recorded even if the creation failed; the IF EXISTS in TearDown copes with a name that
        // was never made.
        created << database;
        return database;
    }

    // Fills the given dictionary, which outlives the connection made here. Each call opens a
    // connection of its own to the named database.
    void ReadBack(const QString& database, TBRNDataDictionary& into)
    {
        std::unique_ptr<TDBConnection> connection = dumprt_Connection(GetParam(), database);
        livefix::livefix_ReadBack(*connection, into, QString::fromLatin1(GetParam().DBID));
        // An open session would make PostgreSQL refuse the DROP DATABASE in TearDown.
        connection->Disconnect();
    }

    // Generates through the restructure object of a fresh connection, which supplies the target's
    // SQL; no database is named, as the model alone is the source.
    QString CreateScript(TBRNDataDictionary& dd)
    {
        std::unique_ptr<TDBConnection> generator = dumprt_Connection(GetParam(), QString());
        TDBRestructure* rs = generator->Restructure.get();
        rs->Clear();
        rs->Script.clear();
        // Not fatal, for the same reason as in Create. The script is returned even then, so the
        // caller's client run can still show what is wrong with it.
        EXPECT_TRUE(rs->GenerateCreateScript(&dd, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        // The entries are joined by line breaks, and a last one is added so that the final line is
        // complete when the client reads it.
        return rs->Script.join(QStringLiteral("\n")) + QStringLiteral("\n");
    }

    // Holds dump.sql and the files of the import model. As a member it is destroyed only after
    // TearDown has run.
    testsupport::TempDir dir;
    // Names of the databases to drop, in the order Create made them.
    QStringList created;
};

TEST_P(DumpRoundTripLiveTest, ImportedScriptRunsAndReadsBackAsTheDump)
{
    const dumprt_Server& server = GetParam();
    const QString dbid = QString::fromLatin1(server.DBID);
    QString dump = QString::fromUtf8(server.Script);
    // The owner statements must name a role that exists, or psql would stop at the first of them.
    // The MariaDB dump uses CURRENT_USER and has no such marker, so it passes unchanged.
    dump.replace(QStringLiteral("%USER%"), dumprt_Env(server, "USER"));

    // A: the dump run by the client.
    const QString a = Create("a");
    QString errors;
    // Fatal, because A is the reference: if the dump itself does not load, there is nothing to
    // compare with.
    ASSERT_TRUE(dumprt_RunClient(server, a, dump, errors)) << errors.toStdString();

    // C: the dump imported as a file, its create script run by the client.
    const QString file = dir.file(QStringLiteral("dump.sql"));
    // Writes the text after the replacement, so the file import and database A start from the same
    // statements.
    testsupport::writeBytes(file, dump.toUtf8());
    TBRNDataDictionary imported;
    QStringList messages;
    {
        // The block ends the connection as soon as the file is read; the dictionary and the
        // messages are declared outside it because they are needed to the end of the test.
        std::unique_ptr<TDBConnection> connection = dumprt_Connection(server, QString());
        imported.SetDBID(dbid);
        ASSERT_TRUE(connection->ReverseEngineer(&imported, file));
        // The import can succeed and still leave remarks. They are kept to be printed with later
        // failures, where they may explain a difference.
        messages = connection->Messages;
    }
    const QString importedScript = CreateScript(imported);
    // C starts empty, so everything read back from it was made by the generated script.
    const QString c = Create("c");
    ASSERT_TRUE(dumprt_RunClient(server, c, importedScript, errors))
        << errors.toStdString() << "\n--- script:\n" << importedScript.toStdString() << "\n--- import messages:\n"
        << messages.join(QLatin1Char('\n')).toStdString();

    // B: the model read from A generates a script that runs.
    TBRNDataDictionary fromA;
    ReadBack(a, fromA);
    // The model now comes from the server's catalog and not from the dump's text, which tests the
    // generator on statements as the server words them.
    const QString readScript = CreateScript(fromA);
    const QString b = Create("b");
    // It is enough that this script runs without error; B is not read back or compared.
    ASSERT_TRUE(dumprt_RunClient(server, b, readScript, errors))
        << errors.toStdString() << "\n--- script:\n" << readScript.toStdString();

    TBRNDataDictionary fromC;
    ReadBack(c, fromC);
    // Both sides come from a live server through the same driver, so the server's own rewriting of
    // types and defaults affects them alike and does not show as a difference.
    const QStringList expected = dumprt_Lines(fromA);
    const QStringList actual = dumprt_Lines(fromC);
    QStringList differences;
    // Searched both ways, as one direction alone would miss objects that only the import produced.
    // Repeated lines are not counted.
    for (const QString& line : expected)
        if (!actual.contains(line))
            differences << QStringLiteral("dump only: ") + line;
    for (const QString& line : actual)
        if (!expected.contains(line))
            differences << QStringLiteral("import only: ") + line;
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString() << "\n--- import messages:\n"
                                       << messages.join(QLatin1Char('\n')).toStdString();
    // A and C could agree by both lacking something, so these two checks pin down the reference:
    // the view must be there, and so must the two foreign keys, from orders to customer and from
    // order_part to orders.
    EXPECT_FALSE(expected.filter(QStringLiteral("view customer_orders")).isEmpty());
    EXPECT_EQ(expected.filter(QStringLiteral("relationship ")).size(), 2);
}

// The mysql8 target stands for MariaDB in this test as well. The lambda turns Name into the end of
// each test's name, so it has to stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Servers, DumpRoundTripLiveTest,
                         ::testing::Values(dumprt_Server{"PostgreSQL", "postgresql15", "TARVIK_PG_HOST", dumprt_PgDump},
                                           dumprt_Server{"MariaDB", "mysql8", "TARVIK_MYSQL_HOST", dumprt_MySQLDump}),
                         [](const auto& info) { return std::string(info.param.Name); });
