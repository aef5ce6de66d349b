/*
 * Keeps the rows of one import run in an SQLite file of its own and reads them back by query. Open
 * makes sure the template exists, copies its bytes to a numbered working file, collects the
 * columns of the listed tables and starts a transaction; it has to succeed before rows are added
 * or read. AddRow checks table and field names against those columns and writes through prepared
 * statements cached by table and field names. The statements and the raw handle belong to the Qt
 * connection, so Close drops them first. The destructor closes and then deletes the working file.
 */
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DBDataSet.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// The tables of the import model in their fixed order.
const char *const importdb_Tables[] = {"tables",
                                       "columns",
                                       "views",
                                       "triggers",
                                       "procedures",
                                       "sequences",
                                       "indexes",
                                       "domains",
                                       "foreign_key_constraints",
                                       "primary_key_constraints",
                                       "unique_constraints",
                                       "check_constraints",
                                       "default_constraints",
                                       "comments",
                                       "definitions",
                                       "queries",
                                       "scripts"};

// An empty folder stays empty, so a name built on it is relative instead of starting at the root:
// "/data" becomes "/data/", while "" and "/data/" come back unchanged.
QString importdb_WithSlash(const QString &folder) {
  return folder.isEmpty() || folder.endsWith(QLatin1Char('/'))
             ? folder
             : folder + QLatin1Char('/');
}

// The statements of the schema script: cut at ";", pieces holding only
// blanks and "--" comments dropped.
QStringList importdb_ScriptStatements(const QString &text) {
  // The cut looks at neither quotes nor trigger bodies, so the script may use ";" at the end of a
  // statement and nowhere else. "create table a (x); -- done" gives one statement, as the second
  // piece has no code.
  QStringList result;
  for (const QString &piece : text.split(QLatin1Char(';'))) {
    bool hasCode = false;
    for (const QString &line : piece.split(QLatin1Char('\n'))) {
      const QString t = line.trimmed();
      if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) {
        hasCode = true;
        break;
      }
    }
    if (hasCode)
      result.append(piece.trimmed());
  }
  return result;
}

} // namespace

// A prepared insert, on the SQLite handle of the Qt connection itself: rows
// are bound straight to the statement, without the Qt layer's per-value work.
struct TBRNSQLiteImportModel::TInsert {
  // Stays null until the prepare succeeds; sqlite3_finalize does nothing on null, so the
  // destructor needs no test.
  sqlite3_stmt *Statement = nullptr;
  ~TInsert() { sqlite3_finalize(Statement); }
};

namespace {

// The type name in the variant tells which driver made the handle; the cast below is valid only
// for "sqlite3*". Null goes back for any other driver, and Open turns it into an error.
sqlite3 *importdb_Handle(const QSqlDatabase &db) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
    return nullptr;
  // The variant stores the pointer itself, so its data is the address of a sqlite3* and is read
  // once through.
  return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

// Settles the two paths and leaves the database work to Open. Script and template share
// TemplateBaseName, "importmodel-v1-3.sql" and "importmodel-v1-3.db"; a changed schema needs a new
// base name, because an existing template is not rebuilt.
TBRNSQLiteImportModel::TBRNSQLiteImportModel(const QString &dataFolder,
                                             const QString &scriptFile)
    : m_dataFolder(importdb_WithSlash(dataFolder.isEmpty() ? GetUserDataFolder()
                                                           : dataFolder)),
      m_scriptFile(scriptFile.isEmpty()
                       ? GetAppFolder() + QStringLiteral("importmodel/") +
                             TemplateBaseName() + QStringLiteral(".sql")
                       : scriptFile) {}

TBRNSQLiteImportModel::~TBRNSQLiteImportModel() {
  // An exception leaving a destructor ends the program, and a failed close must not keep the file
  // from being deleted below.
  try {
    Close();
  } catch (...) {
  }
  // Comes after Close, since some platforms refuse to delete an open file. The name is empty when
  // Open never got as far as creating the copy.
  if (!m_workingFile.isEmpty())
    QFile::remove(m_workingFile);
}

// Can be called on a model that was never opened or whose Open failed halfway: each step copes
// with what is not there.
void TBRNSQLiteImportModel::Close() {
  // The statements go before the connection that holds them.
  m_shapes.clear();
  // m_shapes and m_inserts share their statements, so a statement is finalized only when both
  // lists have let go of it. SQLite does not fully close a connection that still has statements.
  m_inserts.clear();
  m_handle = nullptr;
  if (m_connection) {
    if (m_connection->InTransaction())
      m_connection->Rollback();
    m_connection->Close();
    m_connection.reset();
  }
}

QString TBRNSQLiteImportModel::TemplateFileName() const {
  return m_dataFolder + TemplateBaseName() + QStringLiteral(".db");
}

QStringList TBRNSQLiteImportModel::TableNames() const {
  QStringList names;
  for (const char *t : importdb_Tables)
    names.append(QString::fromLatin1(t));
  return names;
}

void TBRNSQLiteImportModel::EnsureTemplate() {
  const QString templateFile = TemplateFileName();
  // An existing template is taken as it is; Open finds out later whether its tables fit.
  if (QFileInfo::exists(templateFile))
    return;
  QFile script(m_scriptFile);
  if (!script.open(QIODevice::ReadOnly))
    throw EBRNException(
        QStringLiteral("The import model schema script \"%1\" cannot be read.")
            .arg(m_scriptFile));
  const QStringList statements =
      importdb_ScriptStatements(QString::fromUtf8(script.readAll()));
  // Without this test a template with no tables would be left behind and found as finished by
  // later runs.
  if (statements.isEmpty())
    throw EBRNException(
        QStringLiteral("The import model schema script \"%1\" is empty.")
            .arg(m_scriptFile));
  // Built under a name of its own and renamed into place, so that a second
  // instance never opens a half-built template.
  QString building;
  // NewOnly fails on an existing file, so a building name belongs to one process, and a file left
  // by an aborted run is skipped: ".building1" taken, ".building2" tried. The bound ends the loop
  // where no file can be created at all, as in a read-only folder.
  for (int n = 1;; ++n) {
    building = templateFile + QStringLiteral(".building") + QString::number(n);
    QFile f(building);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      break;
    if (n > 10000)
      throw EBRNException(
          QStringLiteral("Cannot create the import model template in \"%1\".")
              .arg(m_dataFolder));
  }
  try {
    TQtPackConnection connection(QStringLiteral("QSQLITE"));
    connection.DatabaseName = building;
    connection.Open();
    {
      // Lives in a block of its own, so that the query is gone before the connection closes.
      QSqlQuery query(connection.Database());
      for (const QString &statement : statements)
        if (!query.exec(statement))
          throw EBRNException(
              QStringLiteral("The import model schema script \"%1\" failed: %2")
                  .arg(m_scriptFile, query.lastError().text()));
    }
    connection.Close();
  } catch (...) {
    // The connection was destroyed while the exception left the try block, so the file is no
    // longer held open by it.
    QFile::remove(building);
    throw;
  }
  // QFile::rename does not overwrite. When another instance put its template there first, this one
  // is deleted and the other is used.
  if (!QFile::rename(building, templateFile)) {
    QFile::remove(building);
    if (!QFileInfo::exists(templateFile)) // another instance may have won
      throw EBRNException(
          QStringLiteral("Cannot create the import model template \"%1\".")
              .arg(templateFile));
  }
}

void TBRNSQLiteImportModel::Open() {
  if (m_connection)
    throw EBRNException(QStringLiteral("The import model is open already."));
  if (!QFileInfo(m_dataFolder).isDir())
    throw EBRNException(
        QStringLiteral("The folder \"%1\" of the import model does not exist.")
            .arg(m_dataFolder));
  EnsureTemplate();
  QFile source(TemplateFileName());
  if (!source.open(QIODevice::ReadOnly))
    throw EBRNException(
        QStringLiteral("Cannot read the import model template \"%1\".")
            .arg(source.fileName()));
  // Read once, so that further attempts below write the same bytes without reading the template
  // again.
  const QByteArray bytes = source.readAll();
  // The working copy is created exclusively: a name another run took in
  // the meantime moves on to the next number.
  for (int attempt = 0;; ++attempt) {
    const QString name = MakeNumberedFileName(
        m_dataFolder, QStringLiteral("importmodel"), QStringLiteral(".db"));
    QFile target(name);
    if (target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // Noted before the bytes are written, so that the destructor deletes the file also when the
      // write fails.
      m_workingFile = name;
      // The flush brings errors of buffered data to light here. Leaving the loop closes the file
      // before SQLite opens it.
      if (target.write(bytes) != bytes.size() || !target.flush())
        throw EBRNException(
            QStringLiteral("Cannot write the import model \"%1\".").arg(name));
      break;
    }
    if (attempt > 100)
      throw EBRNException(
          QStringLiteral("Cannot create the import model \"%1\".").arg(name));
  }
  m_connection = std::make_unique<TQtPackConnection>(QStringLiteral("QSQLITE"));
  m_connection->DatabaseName = m_workingFile;
  m_connection->Open();
  {
    QSqlDatabase db = m_connection->Database();
    for (const QString &table : TableNames()) {
      const QSqlRecord record = db.record(table);
      // Qt gives an empty record for a table it does not find, which happens when the template
      // came from a different script.
      if (record.isEmpty())
        throw EBRNException(
            QStringLiteral(
                "The import model has no table \"%1\"; its template \"%2\" "
                "does not match the schema script.")
                .arg(table, TemplateFileName()));
      QSet<QString> columns;
      // Lower case on both sides makes the field check in AddRow ignore case, as SQLite does for
      // column names.
      for (int i = 0; i < record.count(); ++i)
        columns.insert(record.fieldName(i).toLower());
      m_columns.insert(table, columns);
      m_tableNames.insert(table.toLower(), table);
    }
    {
      QSqlQuery pragma(db);
      // SQLite does not change these two settings inside a transaction, so they come before
      // StartTransaction.
      pragma.exec(QStringLiteral("pragma journal_mode = off"));
      pragma.exec(QStringLiteral("pragma synchronous = off"));
    }
  }
  m_handle = importdb_Handle(m_connection->Database());
  if (!m_handle)
    throw EBRNException(
        QStringLiteral("The import model \"%1\" is not an SQLite database.")
            .arg(m_workingFile));
  m_connection->StartTransaction();
}

void TBRNSQLiteImportModel::AddRow(const QString &tableName,
                                   const TBRNSettingsList &values) {
  // Tested before anything else: a row of a table outside the restriction is dropped without an
  // error, even if the table is unknown or the model is not open.
  if (!TableRestriction.isEmpty()) {
    bool listed = false;
    // With "tables, columns" the second piece is " columns", so rows of "columns" are dropped.
    for (const QString &piece : TableRestriction.split(QLatin1Char(',')))
      if (piece.compare(tableName, Qt::CaseInsensitive) == 0) {
        listed = true;
        break;
      }
    if (!listed)
      return;
  }
  if (!m_connection)
    throw EBRNException(QStringLiteral("The import model is not open."));
  // The two lists run in parallel: the text at position i belongs to the name at position i, and
  // Insert binds by that position.
  const QStringList &names = values.Names();
  const QStringList &texts = values.Values();
  // Rows of one statement mostly share a few shapes: the last ones used are
  // found by comparing names, most recent first.
  TInsert *known = nullptr;
  // The comparison is exact, so "Name" and "name" make two shapes, both of which point to the one
  // statement kept under the lower-case key.
  for (qsizetype i = m_shapes.size() - 1; i >= 0; --i) {
    const TShape &shape = m_shapes.at(i);
    if (shape.Table == tableName && shape.Names == names) {
      known = shape.Insert.get();
      break;
    }
  }
  if (known) {
    Insert(*known, tableName, texts);
    return;
  }
  const QString table = m_tableNames.value(tableName.toLower());
  if (table.isEmpty())
    throw EBRNException(
        QStringLiteral("The import model has no table \"%1\".").arg(tableName));
  QString key = table;
  // The separator keeps different lists apart: "ab","c" and "a","bc" would otherwise give the same
  // key.
  for (const QString &name : names)
    key += QLatin1Char('\x1f') + name.toLower();
  // operator[] creates an empty entry for a new key. The error paths below remove it again and
  // throw at once, as the reference is dead after that.
  std::shared_ptr<TInsert> &insert = m_inserts[key];
  if (!insert) {
    const QSet<QString> &columns = m_columns[table];
    QStringList quoted;
    for (const QString &name : names) {
      if (!columns.contains(name.toLower())) {
        m_inserts.remove(key);
        throw EBRNException(
            QStringLiteral(
                "Field \"%2\" not found in the import model table \"%1\".")
                .arg(table, name));
      }
      // Quoted, so that a column named like an SQL keyword works.
      quoted.append(QLatin1Char('"') + name.toLower() + QLatin1Char('"'));
    }
    auto made = std::make_shared<TInsert>();
    QString sql = QStringLiteral("insert into \"%1\"").arg(table);
    // SQLite has no insert with an empty column list, hence the separate form. Names Id and Name
    // on "tables" give: insert into "tables" ("id","name") values (?,?).
    if (names.isEmpty())
      sql += QStringLiteral(" default values");
    else
      sql += QStringLiteral(" (%1) values (%2)")
                 .arg(quoted.join(QLatin1Char(',')),
                      QStringList(names.size(), QStringLiteral("?"))
                          .join(QLatin1Char(',')));
    // The length counts bytes, two for each UTF-16 unit.
    if (sqlite3_prepare16_v2(m_handle, sql.utf16(), int(sql.size() * 2),
                             &made->Statement, nullptr) != SQLITE_OK) {
      m_inserts.remove(key);
      throw EBRNException(
          QStringLiteral("Cannot write to the import model table \"%1\": %2")
              .arg(table, QString::fromUtf8(sqlite3_errmsg(m_handle))));
    }
    insert = made;
  }
  // Bounds the linear search above. Shapes beyond 64 are still written, through the key in
  // m_inserts.
  if (m_shapes.size() < 64)
    m_shapes.append({tableName, names, insert});
  Insert(*insert, tableName, texts);
}

void TBRNSQLiteImportModel::Insert(TInsert &insert, const QString &tableName,
                                   const QStringList &texts) {
  sqlite3_stmt *statement = insert.Statement;
  // A null text is NULL, an empty one ''; the texts live until the step
  // (the length is given, so no terminating zero is needed).
  int rc = SQLITE_OK;
  // SQLite numbers parameters from 1. The first failed bind ends the loop, and its code skips the
  // step below.
  for (int i = 0; i < texts.size() && rc == SQLITE_OK; ++i) {
    const QString &text = texts.at(i);
    rc = text.isNull() ? sqlite3_bind_null(statement, i + 1)
                       : sqlite3_bind_text16(statement, i + 1, text.constData(),
                                             int(text.size() * 2),
                                             SQLITE_STATIC);
  }
  if (rc == SQLITE_OK)
    rc = sqlite3_step(statement);
  const bool written = rc == SQLITE_DONE;
  // Read before the reset, since a later call on the connection can replace the message.
  const QString error =
      written ? QString() : QString::fromUtf8(sqlite3_errmsg(m_handle));
  // Every value is bound again before the next step.
  sqlite3_reset(statement);
  if (!written)
    throw EBRNException(
        QStringLiteral("Cannot write to the import model table \"%1\": %2")
            .arg(m_tableNames.value(tableName.toLower(), tableName), error));
}

// Nothing happens without an open transaction, so a second call is harmless. No new transaction is
// begun here.
void TBRNSQLiteImportModel::Commit() {
  if (m_connection && m_connection->InTransaction())
    m_connection->Commit();
}

void TBRNSQLiteImportModel::ForEachRow(
    const QString &sql, const std::function<void(const QSqlQuery &)> &row) {
  if (!m_connection)
    throw EBRNException(QStringLiteral("The import model is not open."));
  QSqlQuery query(m_connection->Database());
  // Lets Qt pass the rows through without keeping those already visited; row can therefore look at
  // the current row but not go back.
  query.setForwardOnly(true);
  if (!query.exec(sql))
    throw EBRNException(QStringLiteral("Cannot read the import model: %1")
                            .arg(query.lastError().text()));
  while (query.next())
    row(query);
}

// Only the first statement of sql is run. Column pointers that row takes from the statement hold
// until the next step, so texts to be kept must be copied.
void TBRNSQLiteImportModel::ForEachStatementRow(
    const QString &sql, const std::function<void(sqlite3_stmt *)> &row) {
  if (!m_connection || !m_handle)
    throw EBRNException(QStringLiteral("The import model is not open."));
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare16_v2(m_handle, sql.utf16(), int(sql.size() * 2),
                           &statement, nullptr) != SQLITE_OK) {
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    sqlite3_finalize(statement);
    throw EBRNException(
        QStringLiteral("Cannot read the import model: %1").arg(error));
  }
  // Finalized however the loop ends, also when row throws.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(
      statement, sqlite3_finalize);
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
      break;
    if (rc != SQLITE_ROW)
      throw EBRNException(QStringLiteral("Cannot read the import model: %1")
                              .arg(QString::fromUtf8(sqlite3_errmsg(m_handle))));
    row(statement);
  }
}

// Column names are the keys, so of two result columns with the same name the later one stays. NULL
// and an empty text look alike here.
QList<QHash<QString, QString>>
TBRNSQLiteImportModel::Select(const QString &sql) {
  QList<QHash<QString, QString>> rows;
  ForEachRow(sql, [&](const QSqlQuery &query) {
    const QSqlRecord record = query.record();
    QHash<QString, QString> row;
    for (int i = 0; i < record.count(); ++i)
      row.insert(record.fieldName(i),
                 query.isNull(i) ? QString() : query.value(i).toString());
    rows.append(row);
  });
  return rows;
}

QString TBRNSQLiteImportModel::GetFieldText(const QString &column,
                                            const QSqlQuery &row) {
  const int index = row.record().indexOf(column);
  if (index < 0 || row.isNull(index))
    return QString();
  return row.value(index).toString();
}

void TBRNSQLiteImportModel::SetImportOptions(const TBRNSettingsList &options) {
  // Options of an earlier call do not survive, also when the new list is empty.
  Options.Clear();
  for (int i = 0; i < options.GetCount(); ++i)
    Options.SetValue(options.GetName(i), options.Values().at(i));
}

void RegisterSQLiteImportModel() {
  // Each call of the maker gives a new, unopened model with the default folder and script.
  SetImportModelMaker([] { return std::make_unique<TBRNSQLiteImportModel>(); });
}
