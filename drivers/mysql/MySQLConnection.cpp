/*
 * Connects to MySQL and MariaDB servers, reads their catalogue into a data dictionary, splits
 * scripts into statements, and writes the MySQL-specific parts of altering a table. Connecting
 * comes first, because it also records whether the server is MariaDB, which changes how defaults
 * and check constraints are read. Tables are loaded before relationships and triggers, since those
 * look up their tables in the dictionary by name. Code read from the server is stored with name
 * placeholders and escaped percent signs, so that the templates can fill it in again. For the
 * alter part, the auto-number flag of a column is switched off briefly while a statement is
 * written and then put back.
 */
#include "drivers/mysql/MySQLConnection.h"
#include "model/NameTemplates.h"

#include "dbms/BRNTemplateFiller.h"
#include "dbms/BRNTemplateText.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
#include "dbms/SQLTextUtils.h"
#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QSet>

namespace {

// A row of a catalogue read: the texts of its columns (NULL as a null QString).
using mysql_Row = QStringList;

QString mysql_OptionValue(const QString& name, const QString& value)
{
    // Connection options are joined with ";", so a value holding one would be read as the start of
    // another option. It is refused instead, and the message names the parameter but does not show
    // its value.
    if (value.contains(QLatin1Char(';')))
        throw EBRNException(QStringLiteral("The connection parameter \"%1\" may not contain \";\".").arg(name));
    return value;
}

// The dictionary's tables by their exact names.
QHash<QString, TBRNEntity*> mysql_Tables(TBRNDataDictionary* dictionary)
{
    QHash<QString, TBRNEntity*> tables;
    QList<TBRNNamedObject*> list;
    dictionary->GetEntities(list);
    // The first table of a name wins if the dictionary holds several. The hash compares names by
    // exact case, so a lookup must use the server's spelling.
    for (TBRNNamedObject* object : std::as_const(list))
        if (!tables.contains(object->Name))
            tables.insert(object->Name, static_cast<TBRNEntity*>(object));
    return tables;
}

// The column of the table with exactly that name (MySQL column names ignore
// case, so a second try ignores it too).
TBRNAttribute* mysql_Column(TBRNEntity* table, const QString& name)
{
    // The exact match comes first so that the looser search cannot pick another column when one
    // fits precisely. Callers check the result for null.
    for (int i = 0; i < table->AttributeCount(); ++i)
        if (table->GetAttribute(i)->Name == name)
            return table->GetAttribute(i);
    return table->FindAttributeByName(name);
}

// Turns the catalogue's wording of a foreign key rule into the number that AddLoadedRelationship
// takes. Case and outer blanks do not matter, so " set null " gives 3.
quint8 mysql_Rule(const QString& text)
{
    const QString rule = text.trimmed().toUpper();
    if (rule == QLatin1String("CASCADE"))
        return 2;
    if (rule == QLatin1String("SET NULL"))
        return 3;
    if (rule == QLatin1String("SET DEFAULT"))
        return 4;
    return 1; // RESTRICT, NO ACTION and a missing clause all restrict
}

// The text after the head "CREATE ... <kind> `name`" of a SHOW CREATE text.
qsizetype mysql_AfterName(const QString& code, const QString& kind)
{
    // The kind is searched with a blank on both sides, so clauses between CREATE and the kind are
    // skipped. The first hit counts. In "CREATE VIEW `v` AS select 1" the hit is at 6, the name
    // starts at 6 + 4 + 2 = 12, and the result is 15, just behind the closing back-quote.
    const qsizetype at = code.indexOf(QLatin1Char(' ') + kind + QLatin1Char(' '), 0, Qt::CaseInsensitive);
    if (at < 0)
        return -1;
    qsizetype i = at + kind.size() + 2;
    while (i < code.size() && code.at(i).isSpace())
        ++i;
    if (i < code.size() && code.at(i) == QLatin1Char('`')) {
        // `name` with doubled back-quotes inside; maybe `db`.`name`.
        for (;;) {
            ++i;
            while (i < code.size()) {
                if (code.at(i) == QLatin1Char('`')) {
                    // Two back-quotes in a row are one character of the name, so both are stepped
                    // over; a single one closes the name.
                    if (i + 1 < code.size() && code.at(i + 1) == QLatin1Char('`')) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            // After a closing back-quote, a dot and another back-quote mean that only the database
            // name has been read. The index is moved to the opening back-quote, and the loop's
            // first step then enters the second name.
            if (i + 1 < code.size() && code.at(i) == QLatin1Char('.') && code.at(i + 1) == QLatin1Char('`')) {
                ++i;
                continue;
            }
            return i;
        }
    }
    // A name without back-quotes ends at a blank or at the parenthesis of a parameter list,
    // whichever comes first.
    while (i < code.size() && !code.at(i).isSpace() && code.at(i) != QLatin1Char('('))
        ++i;
    return i;
}

} // namespace

// --- Connection -------------------------------------------------------------------------

TMySQLConnection::TMySQLConnection() : TQtPackDBConnection(QStringLiteral("QMYSQL"))
{
    Restructure = std::make_unique<TMySQLRestructure>(this);
    DefaultQuery = CreateQuery();
}

TMySQLConnection::~TMySQLConnection()
{
    // The query was made with a pointer to AccessConnection, so it goes before the connection is
    // closed.
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

QString TMySQLConnection::GetConnectionDisplayText()
{
    return ConnectionParameters.GetValue(QStringLiteral("DatabaseName")) + QStringLiteral(" on ")
        + ConnectionParameters.GetValue(QStringLiteral("Host"));
}

// Writes the text as a MySQL string literal. Backslashes are doubled as well as quotes, because
// MySQL reads a backslash in a string as an escape by default: it's C:\x becomes 'it''s C:\\x'.
QString TMySQLConnection::StringLiteral(const QString& text)
{
    QString value = text;
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString TMySQLConnection::QuoteCatalogValue(const QString& text)
{
    // Takes the escaped literal and cuts one quote from each end, for places where the surrounding
    // statement already has the quotes. The text it's gives it''s, and an empty text stays empty.
    return StringLiteral(text).mid(1).chopped(1);
}

// Quotes an identifier in MySQL's way, doubling back-quotes inside it: a`b becomes `a``b`.
// mysql_AfterName reads the same form back.
QString TMySQLConnection::QuoteName(const QString& name)
{
    QString value = name;
    value.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + value + QLatin1Char('`');
}

QString TMySQLConnection::CleanTableComment(const QString& text)
{
    if (text.trimmed().isEmpty())
        return text;
    // Only a text that holds what the server adds to a comment is cut: a
    // comment of the user's own may hold ";" and "`".
    const QString whole = text.toUpper();
    if (!whole.contains(QLatin1String("INNODB FREE")) && !whole.contains(QLatin1String(" REFER ")))
        return text;
    // The first piece without a server marker or a back-quote is taken as the comment. "My note;
    // InnoDB free: 4096 kB" gives "My note"; a text that holds only the free-space note gives an
    // empty comment.
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString upper = piece.toUpper();
        if (!upper.contains(QLatin1String("INNODB FREE")) && !upper.contains(QLatin1String(" REFER "))
            && !upper.contains(QLatin1Char('`')))
            return piece;
    }
    return QString();
}

// Turns a catalogue default into the form the model stores. The two servers differ: MariaDB gives
// an SQL expression, so a text default arrives in quotes, while MySQL gives the bare text. An
// empty result means no default, and an empty string as default is therefore returned as two
// quotes.
QString TMySQLConnection::ColumnDefault(const QVariant& value, const QString& columnType, bool mariaDB)
{
    if (value.isNull())
        return QString();
    const QString text = value.toString();
    if (mariaDB) {
        // MariaDB writes the word NULL for a nullable column without a default of its own, which
        // here means the same as no default. A text default 'NULL' still has its quotes at this
        // point and does not match.
        if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            return QString();
        // One string literal gives its text; an expression stays as written.
        const qsizetype n = text.size();
        if (n < 2 || text.front() != QLatin1Char('\'') || text.back() != QLatin1Char('\''))
            return text;
        QString inner;
        // The loop runs between the outer quotes and undoes the escaping. 'it''s' gives it's,
        // while 'a' + 'b' meets a lone quote at index 2 followed by a blank, so it is no single
        // literal and is returned unchanged.
        for (qsizetype i = 1; i < n - 1; ++i) {
            QChar c = text.at(i);
            if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
                if (i + 1 >= n - 1 || (c == QLatin1Char('\'') && text.at(i + 1) != c))
                    return text; // the literal ends before the text does
                c = text.at(++i);
                // Only a backslash gives the next character a special meaning; a doubled quote
                // just stands for one quote. After a backslash, a character missing from the table
                // stands for itself.
                if (text.at(i - 1) == QLatin1Char('\\')) {
                    static const char* const escapes[][2] = {{"n", "\n"}, {"t", "\t"}, {"r", "\r"}, {"0", "\0"}};
                    for (const auto& e : escapes)
                        if (c == QLatin1Char(e[0][0]))
                            c = QLatin1Char(e[1][0]);
                }
            }
            inner.append(c);
        }
        // An empty literal keeps its two quotes, since an empty return value would mean that the
        // column has no default.
        return inner.isEmpty() ? QStringLiteral("''") : inner;
    }
    // MySQL gives the text of a literal without quotes.
    return text.isEmpty() && !columnType.isEmpty() ? QStringLiteral("''") : text;
}

// Reduces the text of SHOW CREATE VIEW to its query and breaks it into lines. The head with its
// algorithm, definer and security clauses falls away with the name. A text without " VIEW " in it
// is not cut, only broken into lines.
QString TMySQLConnection::TidyViewCode(const QString& code)
{
    QString text = code;
    // The query alone: what follows "VIEW `name` AS".
    const qsizetype afterName = mysql_AfterName(text, QStringLiteral("VIEW"));
    if (afterName >= 0) {
        const QString rest = text.mid(afterName).trimmed();
        // Both forms tested are three characters long, which is why three characters are cut
        // before the query.
        if (rest.startsWith(QLatin1String("AS "), Qt::CaseInsensitive) || rest.startsWith(QLatin1String("AS\n")))
            text = rest.mid(3).trimmed();
    }
    // One clause a line, outside quoted text.
    static const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral(",`"), QStringLiteral("\r\n,`")},
        {QStringLiteral(" FROM "), QStringLiteral("\r\nFROM ")},
        {QStringLiteral(" WHERE "), QStringLiteral("\r\nWHERE ")},
        {QStringLiteral(" SELECT "), QStringLiteral("\r\nSELECT ")},
        {QStringLiteral(" AND "), QStringLiteral("\r\nAND ")},
        {QStringLiteral(" OR "), QStringLiteral("\r\nOR ")},
        {QStringLiteral(" ON "), QStringLiteral("\r\nON ")},
        {QStringLiteral(" ON("), QStringLiteral("\r\nON(")},
        {QStringLiteral(" LEFT JOIN "), QStringLiteral("\r\nLEFT JOIN ")},
        {QStringLiteral(" RIGHT JOIN "), QStringLiteral("\r\nRIGHT JOIN ")},
    };
    return ReplaceInCode(text, pairs,
                         CodeQuotingOf(QStringLiteral("mysql"), QStringLiteral("`"), QStringLiteral("`"), true));
}

// Appends the names of base tables to the list without clearing it first. The full form of the
// command adds a second column with the kind of object, which is what keeps views out.
void TMySQLConnection::GetTableNames(QStringList& list, bool leaveOutSchema)
{
    QList<QStringList> rows;
    try {
        rows = CatalogueRows(QStringLiteral("show full tables"));
    } catch (const std::exception&) {
        // The plain form returns one column a row. The size test below then accepts each row,
        // because the kind of object is not known.
        rows = CatalogueRows(QStringLiteral("show tables"));
    }
    for (const QStringList& row : std::as_const(rows))
        if (row.size() < 2 || row.at(1).toUpper() == QLatin1String("BASE TABLE"))
            list.append(row.value(0));
}

// Reads the catalogue for the whole database in a few queries and then puts each table together
// from the rows kept in memory, instead of querying table by table. Within a table the columns
// come first, because indexes, the primary key and column checks look their columns up by name.
// Connect must have run, as m_mariaDB selects the check query and the way defaults are read.
void TMySQLConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving tables. "), [&] {
        QStringList names;
        GetTableNames(names, true);
        QStringList toLoad;
        for (const QString& name : std::as_const(names))
            if (IsTableToLoad(name))
                toLoad.append(name);
        // With nothing selected, the queries over the whole database are not sent at all.
        if (toLoad.isEmpty())
            return;
        // Every kind of row for the whole database at once, by table.
        const auto byTable = [this](const QString& sql) {
            QHash<QString, QList<QStringList>> result;
            for (QStringList& row : CatalogueRows(sql)) {
                // The table name is taken off the row to serve as the key, so the positions used
                // below are one lower than in the select lists. Rows of one table keep the order
                // in which the server sent them.
                const QString table = row.takeFirst();
                result[table].append(row);
            }
            return result;
        };
        const auto tables = byTable(QStringLiteral(
            "SELECT TABLE_NAME, ENGINE, TABLE_COMMENT, TABLE_COLLATION FROM information_schema.TABLES"
            " WHERE TABLE_SCHEMA = DATABASE()"));
        // Once the table name is gone, the positions are 0 name, 1 type, 2 nullable, 3 default, 4
        // extra, 5 character set, 6 collation and 7 comment. The column loop reads by these
        // numbers, so a change to the select list must be carried over there.
        const auto columns = byTable(QStringLiteral(
            "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, CHARACTER_SET_NAME,"
            " COLLATION_NAME, COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
            " ORDER BY TABLE_NAME, ORDINAL_POSITION"));
        // The positions left are 0 non-unique, 1 index name, 2 sequence, 3 column, 4 direction, 5
        // index type and 6 prefix length. The rows have no set order, which is why the parts are
        // sorted later.
        const auto indexes = byTable(QStringLiteral(
            "SELECT TABLE_NAME, NON_UNIQUE, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, COLLATION, INDEX_TYPE, SUB_PART"
            " FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()"));
        // Both forms of the query return name, clause and level, so one loop can read either.
        // MySQL's view of check constraints has no table name, hence the join, and its level is
        // the constant 'Table'. If the query fails, the hash stays empty and the tables get no
        // checks.
        QHash<QString, QList<QStringList>> checks;
        try {
            checks = byTable(
                m_mariaDB ? QStringLiteral("SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE, LEVEL"
                                           " FROM information_schema.CHECK_CONSTRAINTS"
                                           " WHERE CONSTRAINT_SCHEMA = DATABASE()")
                          : QStringLiteral("SELECT tc.TABLE_NAME, cc.CONSTRAINT_NAME, cc.CHECK_CLAUSE, 'Table'"
                                           " FROM information_schema.TABLE_CONSTRAINTS tc"
                                           " JOIN information_schema.CHECK_CONSTRAINTS cc"
                                           " ON cc.CONSTRAINT_SCHEMA = tc.CONSTRAINT_SCHEMA"
                                           " AND cc.CONSTRAINT_NAME = tc.CONSTRAINT_NAME"
                                           " WHERE tc.TABLE_SCHEMA = DATABASE() AND tc.CONSTRAINT_TYPE = 'CHECK'"));
        } catch (const std::exception&) {
            // A server without check constraints.
        }

        // The database's own collation: a table of another one says so.
        QString databaseCollation;
        // An empty result and an error both leave the name empty, and the comparison further down
        // then adds no COLLATE option to any table.
        try {
            databaseCollation = CatalogueRows(QStringLiteral(
                "SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = DATABASE()"))
                                    .value(0)
                                    .value(0);
        } catch (const std::exception&) {
            // A server without the view: the tables keep no collation.
        }

        // Servers of the old targets have no column details to read.
        const QString id = DBID().toUpper();
        // A target ID ending in 3 or 4 leaves out the character set, collation and comment of
        // columns. The columns themselves are still loaded.
        const bool details = !id.endsWith(QLatin1Char('3')) && !id.endsWith(QLatin1Char('4'));
        for (const QString& name : std::as_const(toLoad)) {
            TBRNEntity* entity = nullptr;
            LoadGuarded(QStringLiteral("Error while retrieving table \"%1\". ").arg(name), [&] {
                entity = static_cast<TBRNEntity*>(dictionary->AddNew(ClassOf<TBRNEntity>()));
                entity->SetName(name);
                // A table without a row here gives an empty list, and value() then returns empty
                // texts, so the table is loaded without options or comment.
                const QStringList table = tables.value(name).value(0);
                const QString engine = table.value(0);
                if (!engine.isEmpty())
                    entity->TableOptions = QStringLiteral("ENGINE = ") + engine.toUpper();
                entity->Comment = ConvertComment(CleanTableComment(table.value(1)));
                const QString tableCollation = table.value(2);
                // Only a collation that differs from the database's is written out. An InnoDB
                // table with utf8mb4_bin in a database with utf8mb4_general_ci gets "ENGINE =
                // INNODB COLLATE = utf8mb4_bin".
                if (!databaseCollation.isEmpty() && !tableCollation.isEmpty() && tableCollation != databaseCollation)
                    entity->TableOptions += (entity->TableOptions.isEmpty() ? QString() : QStringLiteral(" "))
                        + QStringLiteral("COLLATE = ") + tableCollation;
                ReportObjectAdded(QStringLiteral("table"), entity);

                for (const QStringList& c : columns.value(name)) {
                    TBRNAttribute* attribute = entity->AddAttribute(false); // named right away
                    LoadGuarded(QStringLiteral("Error while retrieving column \"%1.%2\".") .arg(entity->Name, c.value(0)), [&] {
                        attribute->SetName(c.value(0));
                        ParseDataTypeText(c.value(1), *attribute->DataType);
                        // Of the integer display widths only tinyint(1), the
                        // boolean column, means something of its own.
                        if (attribute->DataType->ListName.compare(QLatin1String("TINYINT"), Qt::CaseInsensitive) == 0
                            && attribute->DataType->Length != QLatin1String("1"))
                            attribute->DataType->SetLength(QStringLiteral("0"));
                        const QString extra = c.value(4).toUpper();
                        if (extra.contains(QLatin1String("AUTO_INCREMENT")))
                            attribute->DataType->SetAutoNumber(true);
                        // The catalogue says YES or NO, so whatever does not start with Y makes
                        // the column NOT NULL.
                        attribute->SetNotNull(!c.value(2).toUpper().startsWith(QLatin1Char('Y')));
                        const QString catalogueDefault = c.at(3).isNull() ? QString() : c.at(3);
                        // No default and an empty default must stay apart. A null text is
                        // therefore passed on as an empty QVariant, which ColumnDefault tests for,
                        // and an empty text as a variant holding a string.
                        attribute->SetDefaultValue(
                            ColumnDefault(c.at(3).isNull() ? QVariant() : QVariant(c.at(3)), c.value(1), m_mariaDB));
                        // MariaDB gives an expression (json_array(), 1 + 2) as
                        // it stands; one the script would write as a text
                        // literal is kept as an expression.
                        if (m_mariaDB && !catalogueDefault.isEmpty() && attribute->GetDefaultValue() == catalogueDefault
                            && !catalogueDefault.startsWith(QLatin1Char('\''))
                            && attribute->DefaultCon()->GetTargetExpression() != catalogueDefault)
                            attribute->SetDefaultValue(QLatin1Char('[') + catalogueDefault + QLatin1Char(']'));
                        if (extra.contains(QLatin1String("ON UPDATE CURRENT_TIMESTAMP")))
                            attribute->Options = QStringLiteral("ON UPDATE CURRENT_TIMESTAMP");
                        // Only what differs from the table's own collation.
                        const QString collation = c.value(6);
                        // Columns without text, such as numbers, have no collation and are left
                        // alone. The character set goes along with the collation, so both are set
                        // or neither is.
                        if (details && !collation.isEmpty() && collation != tableCollation) {
                            attribute->DataType->SetCharacterSet(c.value(5));
                            attribute->DataType->SetCollation(collation);
                        }
                        if (details)
                            attribute->Comment = ConvertComment(c.value(7));
                        Log(TBRNLogger::Info, nullptr,
                            QStringLiteral("Adding column \"%1.%2\".").arg(entity->Name, attribute->Name));
                    });
                }

                // Index rows grouped by index, in the server's order of indexes.
                QStringList order;
                // A hash has no order of its own, so the names are also kept in the list in the
                // order in which they first appear.
                QHash<QString, QList<QStringList>> parts;
                for (const QStringList& row : indexes.value(name)) {
                    if (!parts.contains(row.value(1)))
                        order.append(row.value(1));
                    parts[row.value(1)].append(row);
                }
                // MySQL calls every primary key PRIMARY, so the key keeps no name of its own.
                entity->PrimaryKey->SetNameTemplate(QString());
                for (const QString& indexName : std::as_const(order)) {
                    QList<QStringList> rows = parts.value(indexName);
                    // Sorts the parts by their place in the index. The places are compared as
                    // numbers, because as text "10" would come before "2".
                    std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
                        return a.value(2).toInt() < b.value(2).toInt();
                    });
                    if (indexName.toUpper() == QLatin1String("PRIMARY")) {
                        Log(TBRNLogger::Info, nullptr,
                            QStringLiteral("Adding primary key constraint for \"%1\".").arg(entity->Name));
                        // Collects the column IDs in the order of the key, which may differ from
                        // the order in the table: for a table (a, b) with PRIMARY KEY (b, a) the
                        // list is b, a. It replaces the key's own list only if both have the same
                        // length, so a column that was not found leaves that list as it was.
                        QStringList keyOrder;
                        for (const QStringList& row : std::as_const(rows))
                            if (TBRNAttribute* attribute = mysql_Column(entity, row.value(3))) {
                                attribute->SetPrimaryKey(true);
                                keyOrder << attribute->ID;
                            }
                        // The key's own order: the post-processing puts it in
                        // column order and makes its foreign keys follow.
                        if (keyOrder.size() == entity->PrimaryKey->GetAttributeIDs().size())
                            static_cast<QStringList&>(entity->PrimaryKey->GetAttributeIDs()) = keyOrder;
                        continue;
                    }
                    TBRNIndex* index = entity->AddIndex();
                    // The name is stored as a template, so it is escaped first to be taken as
                    // plain text.
                    index->SetNameTemplate(EscapeNameTemplate(indexName));
                    const QString type = rows.first().value(5).toUpper();
                    // A non-unique value of 0 marks a unique index. The value is the same in each
                    // row of an index, so the first row is enough.
                    if (rows.first().value(0) == QLatin1String("0"))
                        index->IndexType = QStringLiteral("UNIQUE");
                    else if (type == QLatin1String("FULLTEXT") || type == QLatin1String("SPATIAL"))
                        index->IndexType = type;
                    // The index takes its direction from its first part. The loop below also
                    // records the direction for each column, which covers indexes of mixed
                    // direction.
                    if (rows.first().value(4) == QLatin1String("D"))
                        index->SortOption = QStringLiteral("DESC");
                    // FULLTEXT and SPATIAL definitions take no prefix length, so a length reported
                    // for them is ignored and the plain column is used.
                    const bool prefixes = index->IndexType != QLatin1String("FULLTEXT")
                                          && index->IndexType != QLatin1String("SPATIAL");
                    for (const QStringList& row : std::as_const(rows)) {
                        TBRNAttribute* attribute = mysql_Column(entity, row.value(3));
                        if (!attribute)
                            continue;
                        // A part of the column's first characters (name(10),
                        // the only way to index a TEXT column) is kept as
                        // an expression: the column alone would index more.
                        const QString prefix = prefixes ? row.value(6) : QString();
                        // With a prefix the index column has no attribute, only the expression: a
                        // length of 10 on the column name gives `name`(10).
                        TBRNIndexColumn* column =
                            prefix.isEmpty() ? index->AddColumn(attribute)
                                             : index->AddColumn(nullptr, TMySQLConnection::QuoteName(attribute->Name)
                                                                             + QLatin1Char('(') + prefix + QLatin1Char(')'));
                        if (row.value(4) == QLatin1String("D"))
                            column->SortOption = QStringLiteral("DESC");
                    }
                }

                for (const QStringList& row : checks.value(name)) {
                    // A check of column level carries the column's name as its constraint name, so
                    // that name leads to the column. If no such column is found, the check is
                    // added to the table instead of being lost.
                    if (row.value(2).compare(QLatin1String("Column"), Qt::CaseInsensitive) == 0) {
                        if (TBRNAttribute* attribute = mysql_Column(entity, row.value(0))) {
                            attribute->SetCheckExpression(row.value(1));
                            continue;
                        }
                    }
                    TBRNConstraint* check = entity->AddTableConstraint(ctCheck, clTable);
                    check->Value = row.value(1);
                    check->SetNameTemplate(EscapeNameTemplate(row.value(0)));
                    check->Selected = true; // written inside the table's statement
                }
            });
        }
    });
}

// Builds one relationship for each foreign key whose two tables were both loaded, so it has to run
// after LoadTables. Keys that point into another database are left out by the query.
void TMySQLConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngRelationships")))
        return;
    LoadGuarded(QStringLiteral("Error while retrieving relationships."), [&] {
        // The sort by ordinal position matters, since the rows of a key are paired in the order
        // they arrive. The join also compares the table name, so a constraint name used in several
        // tables does not mix their rules.
        const QList<QStringList> rows = CatalogueRows(QStringLiteral(
            "SELECT k.TABLE_NAME, k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_SCHEMA,"
            " k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, r.UPDATE_RULE, r.DELETE_RULE"
            " FROM information_schema.KEY_COLUMN_USAGE k JOIN information_schema.REFERENTIAL_CONSTRAINTS r"
            " ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME"
            " AND r.TABLE_NAME = k.TABLE_NAME"
            " WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_NAME IS NOT NULL"
            " AND k.REFERENCED_TABLE_SCHEMA = k.TABLE_SCHEMA"
            " ORDER BY k.TABLE_NAME, k.CONSTRAINT_NAME, k.ORDINAL_POSITION"));
        const QHash<QString, TBRNEntity*> tables = mysql_Tables(dictionary);
        // One foreign key per (table, constraint), its columns in order.
        QList<QPair<QString, QString>> keys;
        QHash<QPair<QString, QString>, QList<QStringList>> columns;
        for (const QStringList& row : rows) {
            const QPair<QString, QString> key(row.value(0), row.value(1));
            // A foreign key over two columns comes as two rows with the same table and constraint
            // name. The key is noted once, and both rows are collected under it.
            if (!columns.contains(key))
                keys.append(key);
            columns[key].append(row);
        }
        for (const auto& key : std::as_const(keys)) {
            const QList<QStringList>& parts = columns[key];
            TBRNEntity* child = tables.value(key.first);
            TBRNEntity* parent = tables.value(parts.first().value(4));
            // Either table may be missing from the dictionary, for example because it was not
            // selected for loading.
            if (!child || !parent)
                continue;
            QList<QPair<TBRNAttribute*, TBRNAttribute*>> pairs;
            for (const QStringList& part : parts) {
                TBRNAttribute* parentColumn = mysql_Column(parent, part.value(5));
                TBRNAttribute* childColumn = mysql_Column(child, part.value(2));
                if (parentColumn && childColumn)
                    pairs.append(qMakePair(parentColumn, childColumn));
            }
            // A foreign key is taken whole or not at all: with one of two column pairs missing,
            // the rest would describe a different constraint.
            if (pairs.isEmpty() || pairs.size() != parts.size())
                continue;
            // Position 7 is the delete rule and 6 the update rule, so they are passed in the
            // reverse of the select order. All rows of a key carry the same rules, and the first
            // one is used.
            TBRNRelationship* relationship = AddLoadedRelationship(
                dictionary, parent, child, key.second, mysql_Rule(parts.first().value(7)), mysql_Rule(parts.first().value(6)));
            for (const auto& [parentColumn, childColumn] : std::as_const(pairs))
                relationship->AddPair(parentColumn->ID, childColumn->ID);
        }
    });
}

// Puts each trigger's statement together from its catalogue parts, giving for example "BEFORE
// INSERT ON `t`", a FOR EACH ROW line and the body. The placeholder for the trigger name stays
// outside the escaping; the rest is escaped, so that a percent sign in the body is not taken for a
// placeholder. Needs the tables to be loaded.
void TMySQLConnection::LoadTriggers(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngTriggers")))
        return;
    const QString id = DBID().toUpper();
    if (id.endsWith(QLatin1Char('3')) || id.endsWith(QLatin1Char('4')))
        return;
    try {
        const QHash<QString, TBRNEntity*> tables = mysql_Tables(dictionary);
        const QList<QStringList> rows = CatalogueRows(QStringLiteral(
            "SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT"
            " FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE()"
            " ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER"));
        for (const QStringList& row : rows) {
            TBRNEntity* table = tables.value(row.value(0).trimmed());
            // Triggers of tables that are not in the dictionary are passed over.
            if (!table)
                continue;
            LoadGuarded(QStringLiteral("Error while retrieving trigger \"%1.%2\".").arg(row.value(0), row.value(1)), [&] {
                TBRNTrigger* trigger = table->AddTrigger();
                trigger->SetName(row.value(1).trimmed());
                Log(TBRNLogger::Info, nullptr,
                    QStringLiteral("Adding trigger \"%1.%2\".").arg(table->Name, trigger->Name));
                // The table without the source database's name, so the code
                // creates the trigger wherever it runs.
                trigger->Code = QString(QStringLiteral("CREATE TRIGGER %triggername%\r\n")
                                        + TBRNTemplateText::EscapeCodePercents(
                                            row.value(2) + QLatin1Char(' ') + row.value(3) + QStringLiteral(" ON ")
                                            + QuoteName(table->Name) + QStringLiteral("\r\nFOR EACH ROW\r\n")
                                            + row.value(4)))
                                    .trimmed();
            });
        }
    } catch (const std::exception&) {
        // A server without trigger information has no triggers to read.
    }
}

// Lists the routines first and then asks for the code of each one in its own guarded step, so the
// error text can name the routine. Needs an open connection but no loaded tables.
void TMySQLConnection::LoadProcedures(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngProcedures")))
        return;
    LoadGuarded(QStringLiteral("Error while retrieving procedures."), [&] {
        const QList<QStringList> routines = CatalogueRows(QStringLiteral(
            "SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()"
            " AND ROUTINE_TYPE IN ('PROCEDURE', 'FUNCTION') ORDER BY ROUTINE_NAME"));
        for (const QStringList& routine : routines) {
            const QString name = routine.value(0).trimmed();
            const QString kind = routine.value(1).toUpper() == QLatin1String("FUNCTION") ? QStringLiteral("FUNCTION")
                                                                                          : QStringLiteral("PROCEDURE");
            LoadGuarded(QStringLiteral("Error while retrieving procedure \"%1\".").arg(name), [&] {
                const QList<QStringList> rows =
                    CatalogueRows(QStringLiteral("SHOW CREATE %1 %2").arg(kind, QuoteName(routine.value(0))));
                if (rows.isEmpty())
                    return;
                // The third column of SHOW CREATE holds the statement. The server gives NULL there
                // when the account may not see the code; mysql_AfterName then returns -1, and only
                // the head with the name placeholder is stored.
                const QString code = rows.first().value(2);
                // Only the text behind the name is kept, so a DEFINER clause from the source
                // server is dropped and the name can be filled in again by the template.
                const qsizetype after = mysql_AfterName(code, kind);
                auto* procedure = static_cast<TBRNProcedure*>(dictionary->AddNew(ClassOf<TBRNProcedure>()));
                procedure->SetName(name);
                procedure->Code = QStringLiteral("CREATE ") + kind + QStringLiteral(" %procname%")
                                  + (after < 0 ? QString() : TBRNTemplateText::EscapeCodePercents(code.mid(after)));
                ReportObjectAdded(QStringLiteral("procedure"), procedure);
            });
        }
    });
}

// Works in three passes: it reads the code of all views, orders them by what they use, and then
// adds them to the dictionary. The order matters because a view can only be created after the
// views it selects from.
void TMySQLConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngViews")))
        return;
    try {
        QList<QPair<QString, QString>> views;
        for (const QStringList& row : CatalogueRows(QStringLiteral("show full tables"))) {
            if (row.value(1).toUpper() != QLatin1String("VIEW"))
                continue;
            const QString name = row.value(0).trimmed();
            LoadGuarded(QStringLiteral("Error while retrieving view \"%1\".").arg(name), [&] {
                const QList<QStringList> rows = CatalogueRows(QStringLiteral("SHOW CREATE VIEW ") + QuoteName(row.value(0)));
                // The second column holds the statement. If the server returns no row, the view is
                // kept with empty code.
                views.append(qMakePair(name, rows.isEmpty() ? QString() : rows.first().value(1)));
            });
        }
        // Each view after the views its code names.
        QList<QPair<QString, QString>> ordered;
        QSet<QString> placed;
        // Each pass moves one view over, so the loop ends even if views name each other. If a uses
        // b, b is ready first and a follows. The test looks for the back-quoted name in the code,
        // so a column of the same name counts too, which affects only the order.
        while (!views.isEmpty()) {
            // When no view is ready, as with two that name each other, the first one left is
            // taken.
            qsizetype pick = 0;
            for (qsizetype i = 0; i < views.size(); ++i) {
                bool ready = true;
                for (const auto& other : std::as_const(views))
                    if (other.first != views.at(i).first && !placed.contains(other.first)
                        && views.at(i).second.contains(QuoteName(other.first)))
                        ready = false;
                if (ready) {
                    pick = i;
                    break;
                }
            }
            placed.insert(views.at(pick).first);
            ordered.append(views.takeAt(pick));
        }
        for (const auto& [name, code] : std::as_const(ordered)) {
            auto* view = static_cast<TBRNView*>(dictionary->AddNew(ClassOf<TBRNView>()));
            view->SetName(name);
            view->Code = TBRNTemplateText::EscapeCodePercents(TidyViewCode(code));
            ReportObjectAdded(QStringLiteral("view"), view);
        }
    } catch (const std::exception&) {
        // An error of the whole step leaves the views read so far.
    }
}

std::unique_ptr<TDBQuery> TMySQLConnection::CreateQuery()
{
    // The queries made here share AccessConnection, so they must not outlive this object.
    return std::make_unique<TMySQLQuery>(this, &AccessConnection);
}

std::unique_ptr<TDBScript> TMySQLConnection::CreateScript()
{
    return std::make_unique<TMySQLScript>(this);
}

// Copies the connection parameters into a connection without opening it. With withDatabase false
// the database name stays empty, so the server can be reached before a database has been chosen.
void TMySQLConnection::ApplyAccessParameters(TQtPackConnection& target, bool withDatabase) const
{
    target.HostName = ConnectionParameters.GetValue(QStringLiteral("Host"));
    bool ok = false;
    const int port = ConnectionParameters.GetValue(QStringLiteral("Port")).trimmed().toInt(&ok);
    // A port that is empty or not a number gives 3306, MySQL's standard port; " 3307 " is trimmed
    // and gives 3307.
    target.Port = ok ? port : 3306;
    target.DatabaseName = withDatabase ? ConnectionParameters.GetValue(QStringLiteral("DatabaseName")) : QString();
    target.UserName = ConnectionParameters.GetValue(QStringLiteral("UserName"));
    target.Password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    // The timeout is at least one second, because zero would not set a usable limit. With a
    // timeout of 10 and a CA file the final text is
    // "MYSQL_OPT_CONNECT_TIMEOUT=10;SSL_CA=/etc/ca.pem".
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(qMax(1, ConnectTimeout))};
    if (ConnectionParameters.GetValue(QStringLiteral("SECURITY")) == QLatin1String("1")) {
        const struct {
            const char* parameter;
            const char* option;
        } ssl[] = {{"CLIENTKEY", "SSL_KEY"},
                   {"AUTHORITYCERTIFICATE", "SSL_CA"},
                   {"CLIENTCERTIFICATE", "SSL_CERT"},
                   {"CIPHER", "SSL_CIPHER"}};
        // Empty parameters are left out, so the client library keeps its own setting for them. A
        // value with ";" raises an error here, before any attempt to connect.
        for (const auto& s : ssl) {
            const QString name = QString::fromLatin1(s.parameter);
            const QString value = ConnectionParameters.GetValue(name);
            if (!value.isEmpty())
                options << QString::fromLatin1(s.option) + QLatin1Char('=') + mysql_OptionValue(name, value);
        }
    }
    target.ConnectOptions = options.join(QLatin1Char(';'));
}

// Opens the connection and turns any failure into one EDBError that names host, port and database.
// The server's own message is added after HidePassword has gone over it. The last two parts are
// filled in by a single call, so a "%4" in the database name is not replaced by the message.
void TMySQLConnection::OpenAccess(TQtPackConnection& target) const
{
    try {
        target.Open();
    } catch (const std::exception& e) {
        const QString where = target.HostName.isEmpty() ? QStringLiteral("localhost") : target.HostName;
        throw EDBError(QStringLiteral("Cannot connect to the MySQL server %1:%2%3. %4")
                           .arg(where)
                           .arg(target.Port)
                           .arg(target.DatabaseName.isEmpty() ? QString()
                                                              : QStringLiteral(", database \"%1\"").arg(target.DatabaseName),
                                target.HidePassword(LoadErrorMessage(e))));
    }
}

// Closes any earlier connection before the parameters change, then opens the new one. The version
// query has to come last as it needs the open connection. Its answer sets m_mariaDB anew each
// time, so a switch from one kind of server to the other is noticed.
void TMySQLConnection::Connect()
{
    AccessConnection.Close();
    ApplyAccessParameters(AccessConnection, true);
    OpenAccess(AccessConnection);
    const QList<QStringList> version = CatalogueRows(QStringLiteral("SELECT VERSION()"));
    m_mariaDB = !version.isEmpty() && version.first().value(0).contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
}

// Uses a connection of its own without a database, so the list can be read before Connect and
// AccessConnection is not disturbed. Names are appended to the list as the server sends them, and
// a failure to connect is thrown to the caller.
void TMySQLConnection::GetDatabaseNames(QStringList& list)
{
    TQtPackConnection server(QStringLiteral("QMYSQL"));
    ApplyAccessParameters(server, false);
    OpenAccess(server);
    TQtPackDataSet dataSet(&server);
    dataSet.SQL = QStringList{QStringLiteral("SHOW DATABASES")};
    dataSet.Open();
    for (; !dataSet.Eof(); dataSet.Next())
        list.append(dataSet.Fields().at(0)->Value().toString());
    dataSet.Close();
    server.Close();
}

// --- Query ------------------------------------------------------------------------------

int TMySQLQuery::GetRecordCount()
{
    // A negative count, as reported when the number is not known, becomes 0, and so does a query
    // without a data set.
    return DataSet ? qMax(0, DataSet->RowsAffected()) : 0;
}

QString TMySQLQuery::GetParamPlaceholder(const TDBColumnRef& column)
{
    const QString placeholder = TQtPackQuery::GetParamPlaceholder(column);
    // A geometry value is sent as text, which MySQL does not accept for such a column directly, so
    // the placeholder is wrapped in the conversion function. Other types keep the plain
    // placeholder.
    if (column.DataTypeName.compare(QLatin1String("GEOMETRY"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ST_GeomFromText(") + placeholder + QLatin1Char(')');
    return placeholder;
}

// --- Script -----------------------------------------------------------------------------

void TMySQLScript::RemoveComments()
{
    StripScriptComments(Script, QStringLiteral("'"), QStringLiteral("'"), QStringLiteral("\\"));
}

void TMySQLScript::ParseStatements()
{
    // The lines are joined with line ends rather than blanks, because the splitter recognises a
    // DELIMITER command only at the start of a line. The statements are added behind those already
    // there.
    for (const QString& text : SplitMySQLScript(Script.join(QStringLiteral("\r\n")))) {
        auto statement = std::make_unique<TBRNStatement>();
        statement->SQL = text;
        Statements.push_back(std::move(statement));
    }
}

// Splits a script the way the mysql command-line client does, walking through it once. Text
// gathers in current until the delimiter in force turns up outside quotes and comments. Pieces
// that are blank are dropped, and the last statement needs no delimiter.
QStringList SplitMySQLScript(const QString& text)
{
    static const TSQLSkipRules rules = [] {
        TSQLSkipRules r = SQLSkipRulesForDialect(QStringLiteral("mysql"));
        r.HashAnywhere = true;
        r.Brackets = false;
        return r;
    }();
    QStringList statements;
    QString delimiter = QStringLiteral(";");
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool lineStart = true;
    const auto finish = [&] {
        if (!current.trimmed().isEmpty())
            statements.append(current.trimmed());
        current.clear();
    };
    while (i < n) {
        const QChar c = text.at(i);
        // A DELIMITER line of the client, at the start of a line outside a statement.
        if (lineStart && current.trimmed().isEmpty()) {
            qsizetype j = i;
            while (j < n && (text.at(j) == QLatin1Char(' ') || text.at(j) == QLatin1Char('\t')))
                ++j;
            // The command is ten characters long with its blank, so the value starts at j + 10. In
            // "DELIMITER $$" that gives "$$", which ends statements from then on. Only the first
            // word counts, and a command without a value keeps the old delimiter, so the delimiter
            // is never empty.
            if (text.mid(j, 10).compare(QLatin1String("DELIMITER "), Qt::CaseInsensitive) == 0) {
                qsizetype end = text.indexOf(QLatin1Char('\n'), j);
                if (end < 0)
                    end = n;
                const QString value = text.mid(j + 10, end - j - 10).trimmed();
                if (!value.isEmpty())
                    delimiter = value.split(QLatin1Char(' ')).first();
                current.clear();
                // Goes on at the line end rather than behind it, so the next line is again seen as
                // the start of a line.
                i = end;
                continue;
            }
        }
        lineStart = c == QLatin1Char('\n');
        // Quoted texts and comments by the client's rules: backslash escapes,
        // "#" anywhere, "--" before a blank; an executable comment "/*! */"
        // stays in the statement.
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        // Quoted text is copied whole, so a ";" inside 'a;b' does not end the statement. The end
        // is at least i + 1, which keeps the loop moving.
        if (span.Kind == TSQLSpanKind::Text || span.Kind == TSQLSpanKind::Name) {
            const qsizetype end = qMax(span.End, i + 1);
            current += QStringView(text).mid(i, end - i);
            i = end;
            continue;
        }
        if (span.Kind == TSQLSpanKind::LineComment || span.Kind == TSQLSpanKind::BlockComment) {
            const qsizetype end = qMax(span.End, i + 1);
            if (span.Kind == TSQLSpanKind::BlockComment && i + 2 < n && text.at(i + 2) == QLatin1Char('!'))
                current += QStringView(text).mid(i, end - i);
            i = end;
            continue;
        }
        // Reached only outside quotes and comments. Case is ignored, so a delimiter made of
        // letters works in either case. The delimiter itself does not become part of the
        // statement.
        if (QStringView(text).mid(i, delimiter.size()).compare(delimiter, Qt::CaseInsensitive) == 0) {
            finish();
            i += delimiter.size();
            continue;
        }
        current += c;
        ++i;
    }
    finish();
    return statements;
}

// --- Restructure ------------------------------------------------------------------------

TBRNAttribute* TMySQLRestructure::FirstAutoNumberKeyColumn(TBRNEntity* table) const
{
    // Gives the first numbering column of the primary key, or null when the table has no key in
    // use or none of its key columns numbers itself.
    if (!table || !table->PrimaryKey || !table->PrimaryKey->IsInUse())
        return nullptr;
    const TBRNAttributeIDs& ids = table->PrimaryKey->GetAttributeIDs();
    for (int i = 0; i < ids.size(); ++i)
        if (auto* column = dynamic_cast<TBRNAttribute*>(ids.GetAttribute(i)); column && column->DataType
            && column->DataType->AutoNumber)
            return column;
    return nullptr;
}

// Prepares a table for losing its primary key. MySQL demands that an AUTO_INCREMENT column is part
// of a key, so the column is first modified to a plain one. Returns false when there is no such
// column and nothing had to be written. AfterAddPrimaryKey is the other half and turns the
// numbering on again.
bool TMySQLRestructure::BeforeDropPrimaryKey(TBRNEntity* table)
{
    TBRNAttribute* column = FirstAutoNumberKeyColumn(table);
    if (!column)
        return false;
    AddSectionComment(QStringLiteral("Remove autoinc for PK drop"));
    // The counter is kept for the moment the column numbers again.
    EmitStatement(QStringLiteral("SET @tarvik_autoinc = (SELECT AUTO_INCREMENT FROM information_schema.TABLES"
                                 " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %1);")
                      .arg(TMySQLConnection::StringLiteral(table->Name)),
                  table);
    // ModifyColumn works from the model, so the flag is cleared just for this call. It is put back
    // on both ways out, because the model describes the final table, in which the column does
    // number itself.
    column->DataType->AutoNumber = false;
    try {
        ModifyColumn(column);
    } catch (...) {
        column->DataType->AutoNumber = true;
        throw;
    }
    column->DataType->AutoNumber = true;
    return true;
}

// Modifies a column while its table may have no key, leaving out AUTO_INCREMENT, which the server
// would refuse at that moment. The flag is restored even if the call throws, so the model is
// unchanged afterwards.
bool TMySQLRestructure::ModifyColumnWithoutKey(TBRNAttribute* column)
{
    if (!column->DataType || !column->DataType->AutoNumber)
        return ModifyColumn(column);
    column->DataType->AutoNumber = false;
    bool result = false;
    try {
        result = ModifyColumn(column);
    } catch (...) {
        column->DataType->AutoNumber = true;
        throw;
    }
    column->DataType->AutoNumber = true;
    return result;
}

// Turns the numbering on again once a key exists, and sets the counter to the value saved by
// BeforeDropPrimaryKey. Both must run in the same session, because the value is held in a user
// variable. Returns false if no column of the table numbers itself.
bool TMySQLRestructure::AfterAddPrimaryKey(TBRNEntity* table)
{
    // The numbering column may have left the key (another index holds it
    // now): the table has one at most.
    TBRNAttribute* column = FirstAutoNumberKeyColumn(table);
    // Runs only if the key has no numbering column, and stops at the first one found in the table.
    for (int i = 0; !column && table && i < table->AttributeCount(); ++i)
        if (TBRNAttribute* candidate = table->GetAttribute(i); candidate->DataType && candidate->DataType->AutoNumber)
            column = candidate;
    if (!column)
        return false;
    ModifyColumn(column);
    // The counter goes on where it stood before the key was dropped.
    const QString alter = QStringLiteral("ALTER TABLE ") + TMySQLConnection::QuoteName(table->Name)
                          + QStringLiteral(" AUTO_INCREMENT = ");
    // ALTER TABLE takes only a plain number for AUTO_INCREMENT, not a variable, so the statement
    // is built as text and run through PREPARE. A saved value of 57 gives a text ending in
    // "AUTO_INCREMENT = 57"; if nothing was saved, COALESCE makes it 1. The order is fixed: set,
    // prepare, execute, release.
    for (const QString& statement :
         {QStringLiteral("SET @tarvik_sql = CONCAT(%1, COALESCE(@tarvik_autoinc, 1));")
              .arg(TMySQLConnection::StringLiteral(alter)),
          QStringLiteral("PREPARE tarvik_autoinc FROM @tarvik_sql;"), QStringLiteral("EXECUTE tarvik_autoinc;"),
          QStringLiteral("DEALLOCATE PREPARE tarvik_autoinc;")})
        EmitStatement(statement, table);
    return true;
}

// Wraps a statement whose body holds semicolons so that a client sends it in one piece. "BEGIN ...
// END;" with terminator ";" becomes a DELIMITER $$ line, "BEGIN ... END$$" and a DELIMITER ; line.
// SplitMySQLScript reads this form back as one statement.
QString TMySQLRestructure::WithClientDelimiter(const QString& statement, const QString& terminator)
{
    QString body = statement;
    // Blanks are cut twice: first so that the terminator is found at the very end, then again for
    // those that stood before it.
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    if (!terminator.isEmpty() && body.endsWith(terminator))
        body.chop(terminator.size());
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    return QStringLiteral("DELIMITER $$\r\n") + body + QStringLiteral("$$\r\nDELIMITER ;");
}

bool TMySQLRestructure::EmitBody(const QString& statement, TBRNNamedObject* object)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // DELIMITER is a command of the client and not SQL, so the wrapping is used only when a script
    // is written. A blank statement, or one starting with "*", is passed to EmitStatement as it
    // is.
    if (!ScriptMode || !settings || statement.trimmed().isEmpty() || statement.startsWith(QLatin1Char('*')))
        return EmitStatement(statement, object);
    Script.append(QString());
    Script.append(WithClientDelimiter(statement, settings->TERMINATOR));
    return true;
}

// Fills the trigger template and passes it to EmitBody, because a trigger body may hold several
// statements. Without database settings there is no template, and the base class takes over.
bool TMySQLRestructure::CreateTrigger(TBRNTrigger* trigger)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return TDBRestructure::CreateTrigger(trigger);
    return EmitBody(Filler->FillTriggerTemplate(trigger, settings->SQLCreateTrigger), trigger);
}

// Works like CreateTrigger, with the template for procedures.
bool TMySQLRestructure::CreateProcedure(TBRNProcedure* procedure)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return TDBRestructure::CreateProcedure(procedure);
    return EmitBody(Filler->FillProcedureTemplate(procedure, settings->SQLCreateProcedure), procedure);
}

void RegisterMySQLDriver()
{
    // Registers a function and not an object, so each call of it makes a new connection. This has
    // to run before a connection of the kind "mysql" is asked for.
    RegisterDBConnectionClass(QStringLiteral("mysql"), [] { return std::make_unique<TMySQLConnection>(); });
}
