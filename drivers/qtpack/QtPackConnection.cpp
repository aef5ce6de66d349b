/*
 * Connects to a database through a Qt SQL plugin and runs statements on it as datasets. The
 * connection registers its QSqlDatabase under a fresh name when it opens and removes that name
 * when it closes; it also keeps the set of datasets attached to it, so that their queries are gone
 * before the database is. Opening a dataset and executing one share a single run routine, which
 * parses the parameters, binds them by position, executes and, when rows are wanted, builds the
 * fields. Moving to another row refills those same fields. Failures to connect or to run a
 * statement surface as EDBError.
 */
#include "drivers/qtpack/QtPackConnection.h"

#include "dbms/ConnectionCheck.h"
#include "dbms/SQLParams.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>

#include <atomic>

namespace {

// Shared by all connections of the process and atomic, so two threads opening at once still get
// different names; addDatabase would replace a connection registered under the same name.
std::atomic<quint64> qtpack_ConnectionCounter{0};

// Works from the type the plugin reports for the column, not from a value, so it also holds for a
// result without rows.
TDBFieldType qtpack_FieldType(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ftInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    case QMetaType::QString:
        return ftString;
    default:
        return ftUnknown;
    }
}

// The value bound for a parameter. NULL stays NULL; an empty text or byte
// array is bound as an empty value (Qt would bind a null QString as NULL).
QVariant qtpack_BindValue(const TDBParam& param)
{
    // An invalid QVariant is what Qt binds as NULL, so this test comes before the ones that turn
    // null strings and arrays into empty values.
    if (param.IsNull())
        return QVariant();
    const QVariant& v = param.Value;
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    if (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull())
        return QVariant(QByteArray("", 0));
    // Text given for a blob parameter is sent as its UTF-8 bytes: "é" becomes the two bytes C3 A9.
    if (param.DataType == ftBlob && v.typeId() == QMetaType::QString)
        return QVariant(v.toString().toUtf8());
    return v;
}

// The underscore counts as well, but letters outside ASCII do not: in ":größe" the name found is
// ":gr".
bool qtpack_IsAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Qt SQL looks for ":name" placeholders itself in every prepared text (also in
// comments, function bodies and array slices, where ours are not) and puts a
// "?" there. Most servers ignore a "?" in a comment; the PostgreSQL plugin
// numbers every "?" as a parameter, so the values no longer match their
// places (or "a[1:2]" breaks). The first such text left in a statement whose
// own parameters are already "?", or "" when none is left. The scan follows
// Qt's: quotes ', " and ` are skipped, a colon after a colon is no placeholder.
QString qtpack_QtPlaceholderLeft(const QString& text)
{
    QChar closing;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        // Inside quotes only the closing character matters. A doubled quote closes and at once
        // reopens the quoted part, so nothing is found in 'it''s :x'.
        if (!closing.isNull()) {
            if (ch == closing) {
                if (closing == QLatin1Char(']') && i + 1 < n && text.at(i + 1) == closing)
                    ++i;
                else
                    closing = QChar();
            }
            continue;
        }
        // For "a::int" neither colon qualifies: the first is followed by a colon, the second
        // preceded by one. In "a[1:2]" the colon does, and ":2" is returned.
        if (ch == QLatin1Char(':') && (i == 0 || text.at(i - 1) != QLatin1Char(':')) && i + 1 < n
            && qtpack_IsAsciiAlnum(text.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && qtpack_IsAsciiAlnum(text.at(end)))
                ++end;
            return text.mid(i, end - i);
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`'))
            closing = ch;
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------
// Connection

TQtPackConnection::TQtPackConnection(const QString& driverName) : DriverName(driverName) {}

TQtPackConnection::~TQtPackConnection()
{
    Close();
    // A dataset may outlive its connection. Clearing its pointer keeps its destructor from
    // detaching from an object that is gone.
    for (TQtPackDataSet* ds : std::set<TQtPackDataSet*>(m_dataSets))
        ds->m_connection = nullptr;
}

bool TQtPackConnection::IsDriverAvailable(const QString& driverName)
{
    return QSqlDatabase::isDriverAvailable(driverName);
}

QString TQtPackConnection::HidePassword(const QString& text) const
{
    return HideConnectionPassword(text, Password);
}

QString TQtPackConnection::ErrorText(const QSqlError& error) const
{
    QString text = error.databaseText().trimmed();
    const QString driverText = error.driverText().trimmed();
    // Both texts are joined, driver text first, unless the database text already contains it:
    // "Unable to connect" and "timeout" give "Unable to connect: timeout".
    if (text.isEmpty())
        text = driverText;
    else if (!driverText.isEmpty() && !text.contains(driverText))
        text = driverText + QStringLiteral(": ") + text;
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    return HidePassword(text);
}

QSqlDatabase TQtPackConnection::Database() const
{
    if (m_connectionName.isEmpty())
        return QSqlDatabase();
    // The false keeps Qt from opening the database again as a side effect, which would make
    // Connected() report a state it had just changed.
    return QSqlDatabase::database(m_connectionName, false);
}

bool TQtPackConnection::Connected() const
{
    return !m_connectionName.isEmpty() && Database().isOpen();
}

void TQtPackConnection::Open()
{
    if (Connected())
        return;
    // A name can still be registered although its database is no longer open; this clears it and
    // closes the datasets before a new name is taken.
    Close();
    if (!QSqlDatabase::isDriverAvailable(DriverName))
        throw EDBError(QStringLiteral("The database driver \"%1\" is not available on this system.").arg(DriverName));
    const QString name = QStringLiteral("tarvik-qtpack-%1").arg(++qtpack_ConnectionCounter);
    QString error;
    {
        // The handle lives in a block of its own because removeDatabase below needs every
        // QSqlDatabase object and query of that connection to be gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(DriverName, name);
        db.setHostName(HostName);
        // The default of -1 leaves the choice of port to the plugin.
        if (Port > 0)
            db.setPort(Port);
        db.setDatabaseName(DatabaseName);
        db.setUserName(UserName);
        db.setPassword(Password);
        db.setConnectOptions(ConnectOptions);
        if (!db.open())
            error = ErrorText(db.lastError());
    }
    if (!error.isNull()) {
        QSqlDatabase::removeDatabase(name);
        throw EDBError(QStringLiteral("Cannot connect to the database: %1").arg(error));
    }
    // The name is stored only after a successful open, so a failed one leaves the object closed.
    m_connectionName = name;
    m_inTransaction = false;
}

void TQtPackConnection::Close()
{
    // Queries must be released before the database is removed. The datasets stay attached and can
    // run again after the next Open.
    for (TQtPackDataSet* ds : std::set<TQtPackDataSet*>(m_dataSets))
        ds->Close();
    if (m_connectionName.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        // Work not committed by now is rolled back; the result is not checked, as the connection
        // closes either way.
        if (m_inTransaction && db.isOpen())
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    m_inTransaction = false;
}

void TQtPackConnection::StartTransaction()
{
    if (!Connected())
        throw EDBError(QStringLiteral("The connection is not open."));
    if (m_inTransaction)
        throw EDBError(QStringLiteral("A transaction is already active."));
    QSqlDatabase db = Database();
    if (!db.transaction())
        throw EDBError(QStringLiteral("Cannot start a transaction: %1").arg(ErrorText(db.lastError())));
    m_inTransaction = true;
}

void TQtPackConnection::Commit()
{
    if (!m_inTransaction || !Connected())
        return;
    QSqlDatabase db = Database();
    // When the commit fails the flag stays set, so the caller can still roll back.
    if (!db.commit())
        throw EDBError(QStringLiteral("Cannot commit the transaction: %1").arg(ErrorText(db.lastError())));
    m_inTransaction = false;
}

void TQtPackConnection::Rollback()
{
    if (!m_inTransaction || !Connected())
        return;
    // Cleared before the call, unlike in Commit: after a failed rollback the transaction counts as
    // over and a second Rollback does nothing.
    m_inTransaction = false;
    QSqlDatabase db = Database();
    if (!db.rollback())
        throw EDBError(QStringLiteral("Cannot roll back the transaction: %1").arg(ErrorText(db.lastError())));
}

// ---------------------------------------------------------------------------
// Dataset

TQtPackDataSet::TQtPackDataSet(TQtPackConnection* connection)
{
    SetConnection(connection);
}

TQtPackDataSet::~TQtPackDataSet()
{
    releaseQuery();
    if (m_connection)
        m_connection->detach(this);
}

void TQtPackDataSet::SetConnection(TQtPackConnection* connection)
{
    if (connection == m_connection)
        return;
    // The query belongs to the old connection, so it is released before the pointer changes.
    Close();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (m_connection)
        m_connection->attach(this);
}

void TQtPackDataSet::RefreshParams()
{
    Params.SetNames(SQLParamNames(SQLText()));
}

QString TQtPackDataSet::errorText(const QString& what) const
{
    // m_query exists only while m_connection is set: run checks the connection before making the
    // query, and SetConnection closes the dataset first.
    const QString reason = m_query ? m_connection->ErrorText(m_query->lastError()) : QString();
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

void TQtPackDataSet::releaseQuery()
{
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
}

void TQtPackDataSet::Close()
{
    releaseQuery();
    m_fields.clear();
    m_active = false;
    m_eof = true;
}

void TQtPackDataSet::run(bool wantRows)
{
    Close();
    // Stays -1 when the run fails, so the count of an earlier statement is not mistaken for this
    // one's.
    m_rowsAffected = -1;
    if (!m_connection || !m_connection->Connected())
        throw EDBError(QStringLiteral("The connection is not open."));
    const QString text = SQLText();
    if (text.trimmed().isEmpty())
        throw EDBError(QStringLiteral("The statement is empty."));

    const TSQLParamText parsed = ParseSQLParams(text);
    RefreshParams();

    m_query = std::make_unique<QSqlQuery>(m_connection->Database());
    // Has to be set before the statement executes. Scrolling is kept only for a dataset that wants
    // rows and is not UniDirectional.
    m_query->setForwardOnly(UniDirectional || !wantRows);
    bool ok;
    if (parsed.Names.isEmpty()) {
        // No parameters: the text goes to the server as written.
        ok = m_query->exec(text);
    } else {
        const QSqlDriver* driver = m_connection->Database().driver();
        const QString left = driver && driver->dbmsType() == QSqlDriver::PostgreSQL
                                 ? qtpack_QtPlaceholderLeft(parsed.Text)
                                 : QString();
        if (!left.isEmpty()) {
            // Qt would bind a value there as well: the values would no longer
            // match their places.
            releaseQuery();
            throw EDBError(QStringLiteral("The statement has parameters and also the text \"%1\" outside them, "
                                          "which the database library would take for a parameter.")
                               .arg(left));
        }
        ok = m_query->prepare(parsed.Text);
        // The n-th name in parsed.Names supplies the n-th "?", so the values must be added in
        // exactly this order.
        if (ok) {
            for (const QString& name : parsed.Names)
                m_query->addBindValue(qtpack_BindValue(*Params.ParamByName(name)));
            ok = m_query->exec();
        }
    }
    if (!ok) {
        // The message is built first because it reads the error from the query that the next line
        // releases.
        const QString message = errorText(QStringLiteral("The statement failed"));
        releaseQuery();
        throw EDBError(message);
    }
    // DDL changes no rows (and some plugins warn when asked).
    static const QRegularExpression ddl(
        QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|GRANT|REVOKE|COMMENT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    m_rowsAffected = ddl.match(text).hasMatch() ? 0 : m_query->numRowsAffected();
    // ExecSQL drops the rows of a SELECT here. For Open, the earlier Close already left no fields
    // and Eof set, so only the active flag is missing.
    if (!wantRows || !m_query->isSelect()) {
        releaseQuery();
        if (wantRows)
            m_active = true;  // a statement without rows opens empty
        return;
    }
    const QSqlRecord record = m_query->record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        m_fields.push_back(std::make_unique<TDBField>(f.name(), qtpack_FieldType(f.metaType())));
    }
    m_active = true;
    // A new result stands before its first row. If there is none, Eof is set and readRow gives the
    // fields null values.
    m_eof = !m_query->next();
    readRow();
}

// Field i takes column i of the query's current row. At Eof every field is set to null, so no
// values of the last row linger.
void TQtPackDataSet::readRow()
{
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_eof || !m_query || m_query->isNull(i)) {
            m_fields[size_t(i)]->SetValue(QVariant());
            continue;
        }
        m_fields[size_t(i)]->SetValue(m_query->value(i));
    }
}

void TQtPackDataSet::Open()
{
    run(true);
}

void TQtPackDataSet::ExecSQL()
{
    run(false);
}

void TQtPackDataSet::First()
{
    if (!m_active)
        return;
    if (!m_query)
        return;  // no rows
    if (m_query->isForwardOnly()) {
        // Position 0 means the first row is still the current one, so the statement need not run
        // again.
        if (m_query->at() == 0)
            return;
        // A forward-only result cannot go back. The statement is executed anew with the present
        // SQL and parameter values, so the rows may differ from before.
        run(true);
        return;
    }
    m_eof = !m_query->first();
    readRow();
}

void TQtPackDataSet::Next()
{
    if (!m_active || m_eof || !m_query)
        return;
    m_eof = !m_query->next();
    readRow();
}

bool TQtPackDataSet::Seek(int row)
{
    if (!m_active || !m_query || m_query->isForwardOnly() || row < 0) {
        // A refused seek leaves the dataset at Eof with null fields, not on its former row.
        m_eof = true;
        readRow();
        return false;
    }
    // A successful seek also clears Eof, so reading can go on from a row after the end was
    // reached.
    m_eof = !m_query->seek(row);
    readRow();
    return !m_eof;
}

QVariant TQtPackDataSet::RowValue(int row, int field) const
{
    if (!m_active || !m_query || m_query->isForwardOnly() || row < 0 || field < 0 || field >= FieldCount())
        return QVariant();
    // The query's cursor really moves here although the method is const; readRow is not called, so
    // the fields stay as they were.
    const int current = m_query->at();
    QVariant value;
    if (m_query->seek(row) && !m_query->isNull(field))
        value = m_query->value(field);
    // Back to the row the fields show (or past the end, as the dataset is).
    if (current == QSql::AfterLastRow)
        m_query->seek(RecordCount());
    else
        m_query->seek(current);
    return value;
}

int TQtPackDataSet::RecordCount() const
{
    if (!m_active)
        return 0;
    if (!m_query)
        return 0;
    // Qt gives -1 when the driver cannot tell the size; the walk below is then the only way to
    // count.
    const int size = m_query->size();
    if (size >= 0)
        return size;
    if (m_query->isForwardOnly())
        return -1;
    // Count by walking to the last row and back.
    const int current = m_query->at();
    // at() counts from 0: a last row at 4 means 5 rows. Without rows last() fails and the count
    // stays 0.
    int count = 0;
    if (m_query->last())
        count = m_query->at() + 1;
    if (current >= 0)
        m_query->seek(current);
    else if (current == QSql::AfterLastRow)
        m_query->seek(count);  // stays after the last row
    return count;
}
