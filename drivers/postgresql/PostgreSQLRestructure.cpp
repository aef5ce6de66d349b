/*
 * Adapts the general restructure steps to PostgreSQL's rules for sequences, identity and serial
 * columns, column order and exclusion constraints. Statement texts are built from the target's
 * templates or by hand and go out through EmitStatement, whose results are combined so that one
 * failure does not stop the statements after it. Identity clauses pass through WithIdentityBounds
 * before they are sent, and GetIdentityResetSQL supplies the statements that move numbering past
 * existing rows, both after a data copy and after a column gains an identity. Several overrides
 * hand over to TDBRestructure when the settings, the connection or the old counterpart they need
 * is absent.
 */
#include "drivers/postgresql/PostgreSQLRestructure.h"

#include "dbms/BRNTemplateFiller.h"
#include "dbms/DBConnection.h"
#include "dbms/DBQuery.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zDataDictionary.h"
#include "model/zSequence.h"

#include <QHash>
#include <QRegularExpression>

// Writes the missing bound into the model's sequence itself. PostgreSQL gives an ascending
// sequence a minimum of 1 and a descending one a maximum of -1, and refuses a start value outside
// them.
void TPostgreSQLRestructure::PrepareSequenceForCreate(TBRNSequence* sequence)
{
    if (!sequence)
        return;
    // An increment of 0 counts as ascending. Seed 0 with an empty Min gives Min "0"; a Min that is
    // already set stays, even when the seed lies below it.
    if (sequence->Increment >= 0) {
        if (sequence->Min.trimmed().isEmpty() && sequence->Seed < 1)
            sequence->Min = QString::number(sequence->Seed);
    } else if (sequence->Max.trimmed().isEmpty() && sequence->Seed > -1) {
        // The descending case: increment -1 with seed 10 and no Max gives Max "10".
        sequence->Max = QString::number(sequence->Seed);
    }
}

bool TPostgreSQLRestructure::CreateSequence(TBRNSequence* sequence)
{
    // Has to run before the base call, which receives the same sequence object with the bound
    // filled in.
    PrepareSequenceForCreate(sequence);
    return TDBRestructure::CreateSequence(sequence);
}

// Returns only the outcome of the identity resets; a false from the base call does not reach the
// caller.
bool TPostgreSQLRestructure::AfterInsertData(TBRNEntity* table)
{
    // The target's own statement is often empty (false without an error);
    // a failure of it is logged all the same.
    TDBRestructure::AfterInsertData(table);
    bool ok = true;
    for (const QString& statement : GetIdentityResetSQL(table))
        ok = EmitStatement(statement, table) && ok;
    return ok;
}

// Column order alone decides. Type changes do not force a new table, since AlterColumnDataType
// makes them in place.
bool TPostgreSQLRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    return ColumnsNeedRecreation(newTable, oldTable);
}

// ADD COLUMN can only append, so a new column is possible without recreation only behind all the
// kept ones. With old columns a, b, the new order a, b, c gives false and a, c, b gives true.
// Dropped columns play no part, and a missing table on either side gives false.
bool TPostgreSQLRestructure::ColumnsNeedRecreation(const TBRNEntity* newTable, const TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    for (int i = 0; i < newTable->AttributeCount(); ++i)
        if (newTable->GetAttribute(i)->DiffMoved)
            return true;
    bool keptSeen = false;
    // Walks from the last column backwards: new columns are accepted until the first kept one is
    // met, and a new one found after that sits in front of a kept column. Matching goes by ID, so
    // a renamed column still counts as kept.
    for (int i = newTable->AttributeCount() - 1; i >= 0; --i) {
        const bool kept = oldTable->FindAttributeByID(newTable->GetAttribute(i)->ID) != nullptr;
        if (kept)
            keptSeen = true;
        else if (keptSeen)
            return true;
    }
    return false;
}

// Builds one setval statement for each auto-number column; the list is empty without a table or a
// connection. No terminator is appended here.
QStringList TPostgreSQLRestructure::GetIdentityResetSQL(const TBRNEntity* table) const
{
    QStringList statements;
    if (!table || !Connection)
        return statements;
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    const QString open = settings ? settings->DELIMITERDMLBEGIN : QStringLiteral("\"");
    const QString close = settings ? settings->DELIMITERDMLEND : QStringLiteral("\"");
    const QString tableName = Connection->QuoteTableNameForDML(table->GetQualifiedName());
    for (int i = 0; i < table->AttributeCount(); ++i) {
        const TBRNAttribute* attribute = table->GetAttribute(i);
        if (!attribute->IsAutoNumber())
            continue;
        QString column = attribute->GetUnquotedName();
        // Taken before the next line changes the name: pg_get_serial_sequence reads its second
        // argument as the bare column name, so it must not carry doubled identifier delimiters.
        const QString columnLiteral = Connection->QuoteCatalogValue(column);
        // A closing delimiter inside the name is doubled, so a"b becomes "a""b" between double
        // quotes.
        column.replace(close, close + close);
        const QString columnName = open + column + close;
        const int seed = attribute->DataType->Seed;
        // The final false makes the next number exactly the value set. With seed 100, a highest
        // value of 250 gives 251, a highest value of 41 gives 100, and an empty table gives 100
        // through COALESCE. All texts go into one arg call, so a "%1" inside a name is not taken
        // for a placeholder.
        statements << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                     "GREATEST(COALESCE(MAX(%3) + 1, %4), %4), false) FROM %5")
                          .arg(Connection->QuoteCatalogValue(tableName), columnLiteral, columnName,
                               QString::number(seed), tableName);
    }
    return statements;
}

// Adds the bound an identity needs when its start lies outside the server's default range, by the
// same rule as PrepareSequenceForCreate. "AS IDENTITY (START WITH 0 INCREMENT BY 1)" becomes "AS
// IDENTITY (START WITH 0 INCREMENT BY 1 MINVALUE 0)". Works on a whole statement and treats each
// matching clause separately.
QString TPostgreSQLRestructure::WithIdentityBounds(const QString& text)
{
    // The closing parenthesis must follow directly, so a clause that already carries further
    // options does not match and stays as it is.
    static const QRegularExpression identity(
        QStringLiteral("AS IDENTITY \\(START WITH (-?\\d+)(?: INCREMENT BY (-?\\d+))?\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = identity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qlonglong start = match.captured(1).toLongLong();
        // INCREMENT BY may be left out, which the server takes as 1.
        const qlonglong increment = match.captured(2).isEmpty() ? 1 : match.captured(2).toLongLong();
        QString bound;
        if (increment >= 0 && start < 1)
            bound = QStringLiteral(" MINVALUE ") + match.captured(1);
        else if (increment < 0 && start > -1)
            bound = QStringLiteral(" MAXVALUE ") + match.captured(1);
        // Position of the clause's closing parenthesis. The bound goes in front of it, and the
        // next piece copied starts with it.
        const qsizetype close = match.capturedEnd() - 1;
        result += text.mid(from, close - from) + bound;
        from = close;
    }
    result += text.mid(from);
    return result;
}

// Fills the create template here instead of in the base, because the finished text has to be
// changed before it is sent.
bool TPostgreSQLRestructure::CreateTable(TBRNEntity* table)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return TDBRestructure::CreateTable(table);
    return EmitStatement(WithIdentityBounds(Filler->FillTableTemplate(table, settings->SQLCreateTable)), table);
}

bool TPostgreSQLRestructure::AddTableColumn(TBRNAttribute* column)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return TDBRestructure::AddTableColumn(column);
    return EmitStatement(WithIdentityBounds(Filler->FillColumnTemplate(column, settings->SQLAddColumn)), column);
}

namespace {

// The integer type behind a serial type ("" for any other type). A serial
// type exists only in CREATE TABLE and ADD COLUMN: elsewhere the column is its
// integer type with a sequence of its own.
QString pgrs_SerialBase(const TBRNAttribute* column)
{
    static const QHash<QString, QString> bases = {{QStringLiteral("SMALLSERIAL"), QStringLiteral("SMALLINT")},
                                                  {QStringLiteral("SERIAL"), QStringLiteral("INTEGER")},
                                                  {QStringLiteral("BIGSERIAL"), QStringLiteral("BIGINT")}};
    return bases.value(column->DataType->ListName.toUpper());
}

// The column's type text without its identity, a serial type as its integer type.
QString pgrs_TypeText(TBRNAttribute* column)
{
    // The identity is cut off first, while it is still the end of the text. What remains is fit
    // for ALTER COLUMN ... TYPE, which accepts neither an identity clause nor a serial type.
    QString text = column->GetScriptDataTypeText();
    if (column->IsAutoNumber()) {
        const QString identity = column->DataType->GetAutoNumberText();
        if (!identity.isEmpty() && text.endsWith(identity))
            text.chop(identity.size());
    }
    // A generated column's expression is no part of its type there.
    if (!column->DataType->Expression().isEmpty()) {
        const qsizetype generated = text.lastIndexOf(QStringLiteral(" GENERATED ALWAYS AS ("));
        if (generated >= 0)
            text.truncate(generated);
    }
    const QString base = pgrs_SerialBase(column);
    if (!base.isEmpty()) {
        // The word boundaries limit the replacement to the whole type word. SERIAL and INTEGER
        // thus give the same text, and a change between them needs no TYPE statement.
        static const QRegularExpression serial(QStringLiteral("\\b(?:SMALL|BIG)?SERIAL\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        text.replace(serial, base);
    }
    return text.trimmed();
}

// A name between double quotes.
QString pgrs_Quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// Sends up to four steps in a fixed order: drop the identity, change the type, settle the serial
// sequence, add the identity. An identity column must be of an integer type, so the drop precedes
// a change to, say, TEXT, and the add follows a change from it.
bool TPostgreSQLRestructure::AlterColumnDataType(TBRNAttribute* column)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    TBRNEntity* table = column ? column->GetEntity() : nullptr;
    TBRNAttribute* old = nullptr;
    if (OldDictionary && table)
        if (auto* oldTable = dynamic_cast<TBRNEntity*>(OldDictionary->FindCounterpart(table)))
            old = dynamic_cast<TBRNAttribute*>(oldTable->Attributes.FindCounterpart(column));
    if (!settings || !old || !Connection)
        return TDBRestructure::AlterColumnDataType(column);
    const QString prefix = Filler->FillColumnTemplate(column, QStringLiteral("ALTER TABLE %tablename% ALTER COLUMN %columnname% "));
    const QString terminator = settings->TERMINATOR;
    const bool was = old->IsAutoNumber();
    const bool is = column->IsAutoNumber();
    // A new seed or increment is applied by dropping the identity and adding it again, so both
    // branches below run.
    const bool numberingChanged = was && is
        && (old->DataType->Seed != column->DataType->Seed || old->DataType->Increment != column->DataType->Increment);
    bool ok = true;
    if (was && (!is || numberingChanged))
        ok = EmitStatement(prefix + QStringLiteral("DROP IDENTITY IF EXISTS") + terminator, column) && ok;
    const QString type = pgrs_TypeText(column);
    if (type != pgrs_TypeText(old))
        ok = EmitStatement(prefix + QStringLiteral("TYPE ") + type + terminator, column) && ok;
    // Must come before the identity is added: the server refuses an identity on a column that
    // still has a default, such as a serial's nextval.
    ok = AlterSerialSequence(column, old) && ok;
    if (is && (!was || numberingChanged)) {
        // GetAutoNumberText follows "ADD" directly, so its text has to bring its own leading
        // space. The new identity starts at its seed whatever the rows hold, hence the resets
        // after it.
        ok = EmitStatement(WithIdentityBounds(prefix + QStringLiteral("ADD")
                                              + column->DataType->GetAutoNumberText())
                               + terminator,
                           column)
            && ok;
        // The numbering goes on after the rows the table holds.
        for (const QString& statement : GetIdentityResetSQL(table))
            if (statement.contains(Connection->QuoteCatalogValue(column->GetUnquotedName())))
                ok = EmitStatement(statement, column) && ok;
    }
    return ok;
}

// Handles the sequence behind a serial column when the type turns into a serial, stops being one,
// or changes to another serial type. The caller must have checked settings, connection and table,
// which are used here unchecked.
bool TPostgreSQLRestructure::AlterSerialSequence(TBRNAttribute* column, TBRNAttribute* old)
{
    const QString base = pgrs_SerialBase(column);
    const QString oldBase = pgrs_SerialBase(old);
    // Covers both the same serial type and no serial type on either side.
    if (base == oldBase)
        return true;
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    TBRNEntity* table = column->GetEntity();
    const QString terminator = settings->TERMINATOR;
    const QString tableName = Connection->QuoteTableNameForDML(table->GetQualifiedName());
    const auto literal = [this](const QString& text) -> QString {
        return QLatin1Char('\'') + Connection->QuoteCatalogValue(text) + QLatin1Char('\'');
    };
    // The sequence of a serial column, found by the server whatever its name.
    const QString sequenceOf = QStringLiteral("pg_get_serial_sequence(%1, %2)")
                                   .arg(literal(tableName),
                                        literal(column->GetUnquotedName()));
    const QString prefix = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ALTER COLUMN ")
        + pgrs_Quoted(column->GetUnquotedName()) + QLatin1Char(' ');
    // ALTER SEQUENCE takes a name and not an expression, so a DO block puts the looked-up name
    // into the text. The function returns it already quoted where needed, hence %s and not %I.
    // SMALLSERIAL to BIGSERIAL runs ALTER SEQUENCE ... AS BIGINT.
    if (!oldBase.isEmpty() && !base.isEmpty())
        // One serial type for another: the sequence takes the new integer type.
        return EmitStatement(QStringLiteral("DO $$BEGIN EXECUTE format('ALTER SEQUENCE %s AS %s', ") + sequenceOf
                                 + QStringLiteral(", '") + base + QStringLiteral("'); END$$") + terminator,
                             column);
    // The default goes first because it depends on the sequence, and DROP SEQUENCE would be
    // refused while it exists. The sequence remains owned by the column, so the look-up still
    // finds it.
    if (!oldBase.isEmpty()) {
        // No serial any more: the numbering and its sequence go.
        bool ok = EmitStatement(prefix + QStringLiteral("DROP DEFAULT") + terminator, column);
        return EmitStatement(QStringLiteral("DO $$BEGIN EXECUTE format('DROP SEQUENCE %s', ") + sequenceOf
                                 + QStringLiteral("); END$$") + terminator,
                             column)
            && ok;
    }
    // A serial now: a sequence of the column's own, as CREATE TABLE makes it,
    // going on after the rows the table holds.
    const QString schema = table->SchemaName.isEmpty() ? QString() : pgrs_Quoted(table->SchemaName) + QLatin1Char('.');
    // Table "orders" with column "id" gives "orders_id_seq", in the table's schema if it has one.
    const QString sequence = schema + pgrs_Quoted(table->Name + QLatin1Char('_') + column->GetUnquotedName() + QStringLiteral("_seq"));
    const QString columnName = pgrs_Quoted(column->GetUnquotedName());
    // OWNED BY ties the sequence to the column, which lets pg_get_serial_sequence find it later
    // and drops it with the column. It must exist before the next statement, whose regclass cast
    // resolves its name.
    bool ok = EmitStatement(QStringLiteral("CREATE SEQUENCE ") + sequence + QStringLiteral(" AS ") + base
                                + QStringLiteral(" OWNED BY ") + tableName + QLatin1Char('.') + columnName + terminator,
                            column);
    ok = EmitStatement(prefix + QStringLiteral("SET DEFAULT nextval(") + literal(sequence)
                           + QStringLiteral("::regclass)") + terminator,
                       column)
        && ok;
    // Rows up to 41 make the next number 42; an empty table starts at 1.
    return EmitStatement(QStringLiteral("SELECT setval(") + literal(sequence)
                             + QStringLiteral(", GREATEST(COALESCE(MAX(") + columnName + QStringLiteral(") + 1, 1), 1), false) FROM ")
                             + tableName + terminator,
                         column)
        && ok;
}

// An exclusion constraint's index cannot be removed with DROP INDEX; the constraint has to be
// dropped instead. Whether the index is one is asked of the live database, so in script mode or
// without a connection it is dropped as a plain index.
bool TPostgreSQLRestructure::DropIndex(TBRNIndex* index)
{
    TBRNEntity* table = index ? dynamic_cast<TBRNEntity*>(index->GetEntity()) : nullptr;
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (ScriptMode || !table || !settings || !Connection || !Connection->IsConnected())
        return TDBRestructure::DropIndex(index);
    const QString tableName = Connection->QuoteTableNameForDML(table->GetQualifiedName());
    const QString name = index->GetName();
    bool exclusion = false;
    try {
        // The regclass cast raises an error for an unknown table, which the handler below turns
        // into "no exclusion constraint".
        std::unique_ptr<TDBQuery> query = Connection->NewQuery(
            QStringLiteral("SELECT 1 FROM pg_constraint WHERE contype = 'x' AND conrelid = '%1'::regclass AND conname = '%2'")
                .arg(Connection->QuoteCatalogValue(tableName), Connection->QuoteCatalogValue(name)));
        if (query) {
            query->Open();
            exclusion = !query->Eof();
        }
    } catch (const std::exception&) {
        // A table the database does not hold yet: a plain index.
    }
    if (!exclusion)
        return TDBRestructure::DropIndex(index);
    return EmitStatement(QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" DROP CONSTRAINT ") + pgrs_Quoted(name)
                             + settings->TERMINATOR,
                         index);
}

// After the base's copy, gives the serial columns' sequences the names they would have had without
// the temporary table name. Applies only when both tables have the same name, ignoring case, and
// the target has a rename template.
void TPostgreSQLRestructure::CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    TDBRestructure::CopyTableData(newTable, oldTable);
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!newTable || !oldTable || !settings || newTable->Name.compare(oldTable->Name, Qt::CaseInsensitive) != 0
        || settings->SQLRenameTable.trimmed().isEmpty())
        return;
    const auto quoted = [](QString name) -> QString { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    const QString schema = newTable->SchemaName.isEmpty() ? QString() : quoted(newTable->SchemaName) + QLatin1Char('.');
    for (int i = 0; i < newTable->AttributeCount(); ++i) {
        const TBRNAttribute* column = newTable->GetAttribute(i);
        if (!column->DataType->ListName.endsWith(QLatin1String("SERIAL")))
            continue;
        const QString name = column->GetUnquotedName();
        // The server names a serial's sequence after table and column, so "id" in a table created
        // as "orders_TMP" has "orders_TMP_id_seq", which becomes "orders_id_seq".
        const QString copy = newTable->Name + QStringLiteral("_TMP_") + name + QStringLiteral("_seq");
        const QString own = newTable->Name + QLatin1Char('_') + name + QStringLiteral("_seq");
        // PostgreSQL shortens identifiers beyond 63 bytes, so a longer name built here would not
        // match the real one; such a sequence keeps its name.
        if (copy.size() > 63)
            continue;
        // IF EXISTS lets a missing sequence pass without an error. RENAME TO takes a bare name, so
        // the schema stands only before the old one.
        EmitStatement(QStringLiteral("ALTER SEQUENCE IF EXISTS ") + schema + quoted(copy) + QStringLiteral(" RENAME TO ")
                          + quoted(own) + settings->TERMINATOR,
                      newTable);
    }
}
