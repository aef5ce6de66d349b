// The catalogue texts of the Oracle driver: those the shared loaders ask for
// by kind, and those of the driver's own passes.
#include "drivers/oracle/OracleConnection.h"

namespace {

// Doubles each single quote so that a value can stand inside an SQL string literal: O'NEIL becomes
// O''NEIL. The surrounding quotes are not added here; the query texts bring their own.
QString ora_Quoted(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return result;
}

} // namespace

// The list comes with its parentheses, ready to follow NOT IN. The names are in capitals because
// Oracle compares strings by case and stores unquoted names that way. The texts below use the list
// only when no schema name is set, except IndexesQuery, which applies it in both cases.
QString TOracleConnection::ExcludedOwners()
{
    return QStringLiteral("('CTXSYS', 'DBSNMP', 'FLOWS_020100', 'MDSYS', 'SYS', 'OUTLN', 'ORDSYS', 'DSSYS', "
                          "'ORDPLUGINS', 'WKSYS', 'WMSYS', 'CHANGEMANAGER', 'SYSTEM', 'XDB', 'TSMSYS', 'OLAPSYS', "
                          "'FLOWS_FILES')");
}

// Read from the connection parameters at each call, so a changed parameter takes effect with the
// next text that is built. An empty value is no error: the texts then drop their condition on a
// single owner.
QString TOracleConnection::SchemaName() const
{
    return ConnectionParameters.GetValue(QStringLiteral("SCHEMANAME"));
}

// Callers put the placeholder into a text only when a schema name is set; without one the text
// comes back unchanged. With formatted set, a schema A%B goes in as A%%B, and the later formatting
// turns it back into A%B.
QString TOracleConnection::WithSchemaName(const QString& text, bool formatted) const
{
    QString value = ora_Quoted(SchemaName());
    // A text that the shared loaders format again keeps a percent sign of
    // the name as the formatting reads it.
    if (formatted)
        value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString result = text;
    // The inserted value is not searched again, so a schema name that happens to contain the
    // placeholder is not expanded twice. "%schemaobject" does not match and stays in the text.
    result.replace(QStringLiteral("%schemaname"), value, Qt::CaseSensitive);
    return result;
}

// The kind picks the text, and the presence of a schema name picks one of two owner conditions
// inside it. Result columns get re_ aliases, so the code that reads the rows depends on the alias
// and not on the name of the catalogue column.
QString TOracleConnection::GetMetadataQuery(int kind)
{
    const bool schema = !SchemaName().isEmpty();
    const QString excluded = ExcludedOwners();
    QString text;
    switch (kind) {
    case 0:
        text = QStringLiteral("SELECT owner as re_schemaname, table_name as re_tablename")
            + (schema ? QStringLiteral(" FROM all_tables WHERE owner='%schemaname'")
                      : QStringLiteral(" FROM all_tables WHERE OWNER NOT IN ") + excluded);
        break;
    // The join compares the owner as well as the name; otherwise SCOTT.EMP and HR.EMP would each
    // be listed with both comments.
    case 1:
        text = QStringLiteral("SELECT t.owner as re_schemaname, t.table_name as re_tablename, c.comments as re_comment"
                              " FROM all_tables t, all_tab_comments c")
            + (schema ? QStringLiteral(" WHERE t.owner = c.owner AND t.table_name = c.table_name AND t.owner='%schemaname'")
                      : QStringLiteral(" WHERE t.owner = c.owner AND t.table_name = c.table_name AND t.OWNER NOT IN ")
                     + excluded);
        break;
    // Two markers outlive this method: '%s' for the table name and, when no schema name is set,
    // '%schemaobject' for the owner. WithSchemaName touches neither, so the text is not ready to
    // run as returned.
    case 2:
        // The columns of the table of the owner the table was read from, not
        // of every owner's table of that name.
        text = QStringLiteral("select col.column_name as re_columnname ,col.data_type as re_datatype"
                              " ,col.data_length as re_length ,col.char_length as re_char_length"
                              " ,col.data_precision as re_precision ,col.data_scale as re_scale"
                              " ,col.nullable as re_notrequired ,col.column_id as re_pos"
                              " ,col.data_default as re_defaultvalue ,col.character_set_name as re_characterset"
                              " , c.COMMENTS as re_comment FROM ALL_TAB_COLUMNS col, ALL_COL_COMMENTS c"
                              " WHERE col.TABLE_NAME = '%s' AND col.TABLE_NAME = c.TABLE_NAME"
                              " AND col.COLUMN_NAME = c.COLUMN_NAME AND col.OWNER = c.OWNER")
            + (schema ? QStringLiteral(" AND (col.OWNER='%schemaname')") : QStringLiteral(" AND (col.OWNER='%schemaobject')"))
            + QStringLiteral(" ORDER BY col.COLUMN_ID");
        break;
    // RE_BODY is the bare query of the view. LoadViews puts a CREATE before it when the view
    // template of the target has none.
    case 8:
        text = QStringLiteral("SELECT VIEW_NAME AS re_viewname ,TEXT AS re_body, OWNER as RE_SCHEMANAME FROM")
            + (schema ? QStringLiteral(" ALL_VIEWS WHERE OWNER='%schemaname'")
                      : QStringLiteral(" ALL_VIEWS WHERE OWNER NOT IN ") + excluded);
        break;
    // Procedures and functions differ only in the OBJECT_TYPE literal. The rows hold names without
    // code; LoadSources fetches the code afterwards, object by object, with SourceQuery.
    case 9:
    case 10:
        text = QStringLiteral("SELECT OWNER as re_schemaname,OBJECT_NAME as re_procname FROM ALL_OBJECTS WHERE OBJECT_TYPE='")
            + (kind == 9 ? QStringLiteral("PROCEDURE") : QStringLiteral("FUNCTION")) + QStringLiteral("'")
            + (schema ? QStringLiteral(" AND (OWNER='%schemaname')") : QStringLiteral(" AND OWNER NOT IN ") + excluded);
        break;
    // Gives owners and names alone. LoadSequences of this driver opens SequencesQuery instead,
    // because it also needs the bounds, the increment and the cache size.
    case 12:
        text = QStringLiteral("SELECT SEQUENCE_OWNER RE_SCHEMANAME, SEQUENCE_NAME RE_SEQUENCENAME FROM ALL_SEQUENCES ")
            + (schema ? QStringLiteral(" WHERE SEQUENCE_OWNER='%schemaname' ")
                      : QStringLiteral(" WHERE SEQUENCE_OWNER NOT IN ") + excluded);
        break;
    // One row stands for one pair of parent and child columns. Comparing the two POSITION values
    // makes the pairs: a key of two columns gives two rows, where the join without it would give
    // four. The parent may be a primary key or a unique constraint. A set schema name restricts
    // the owner of the parent, not of the child.
    case 13:
        text = QStringLiteral("SELECT pkc.OWNER as re_parentschema , pkc.TABLE_NAME as re_parent"
                              " , pkacc.COLUMN_NAME as re_parentcolumn , fkc.OWNER as re_childschema"
                              " , fkc.TABLE_NAME as re_child , fkacc.COLUMN_NAME as re_childcolumn"
                              " , pkacc.POSITION as re_pos , fkc.DELETE_RULE as re_deleterule"
                              " , fkc.constraint_name as re_conname , pkc.constraint_name as re_parentconname"
                              " , fkc.deferrable as re_deferrable FROM ALL_CONS_COLUMNS pkacc, ALL_CONS_COLUMNS fkacc,"
                              " ALL_CONSTRAINTS pkc, ALL_CONSTRAINTS fkc WHERE")
            + (schema ? QStringLiteral(" pkacc.constraint_name = pkc.constraint_name AND pkacc.owner = pkc.owner"
                                       " AND pkacc.owner = '%schemaname' AND pkacc.table_name = pkc.table_name"
                                       " AND fkacc.constraint_name = fkc.constraint_name AND fkacc.owner = fkc.owner"
                                       " AND fkacc.table_name = fkc.table_name AND pkacc.position = fkacc.position"
                                       " AND pkc.constraint_name = fkc.r_constraint_name AND pkc.owner = fkc.r_owner"
                                       " AND (pkc.constraint_type = 'U' or pkc.constraint_type = 'P')"
                                       " AND fkc.constraint_type = 'R'")
                      : QStringLiteral(" (pkc.constraint_type = 'U' OR pkc.constraint_type = 'P')"
                                       " AND fkc.constraint_type = 'R' AND pkacc.constraint_name = pkc.constraint_name"
                                       " AND pkacc.owner = pkc.owner AND pkacc.table_name = pkc.table_name"
                                       " AND fkacc.constraint_name = fkc.constraint_name AND fkacc.owner = fkc.owner"
                                       " AND fkacc.table_name = fkc.table_name AND pkacc.position = fkacc.position"
                                       " AND pkc.constraint_name = fkc.r_constraint_name AND pkc.owner = fkc.r_owner"))
            + QStringLiteral(" ORDER BY pkacc.POSITION ASC");
        break;
    // A kind without a text here gives a null string, not an exception.
    default:
        return QString();
    }
    // The texts of the kinds 2, 9, 10 and 13 are formatted again by the
    // shared loaders.
    return WithSchemaName(text, kind == 2 || kind == 9 || kind == 10 || kind == 13);
}

// The order by table, owner and position is a precondition of LoadAllPrimaryKeys: it detects a new
// key by comparing a row with the one before, and adds the columns in the order they arrive.
QString TOracleConnection::PrimaryKeysQuery() const
{
    return WithSchemaName(
        QStringLiteral("SELECT C.CONSTRAINT_NAME as re_conname, COLS.COLUMN_NAME as re_columnname, C.TABLE_NAME as re_tablename"
                       " ,COLS.POSITION as re_pos, C.OWNER as re_schemaname FROM ALL_CONSTRAINTS C,ALL_CONS_COLUMNS COLS"
                       " WHERE C.CONSTRAINT_TYPE = 'P' AND COLS.TABLE_NAME=C.TABLE_NAME AND"
                       " COLS.CONSTRAINT_NAME=C.CONSTRAINT_NAME AND c.OWNER=COLS.OWNER")
        + (SchemaName().isEmpty() ? QString() : QStringLiteral(" AND COLS.OWNER='%schemaname' "))
        + QStringLiteral(" ORDER BY C.TABLE_NAME, C.OWNER, COLS.POSITION ASC"));
}

// Type C covers NOT NULL conditions as well as written checks, and LoadAllCheckConstraints tells
// them apart by the condition text. A constraint is a single row here, so no position or order is
// needed.
QString TOracleConnection::CheckConstraintsQuery() const
{
    return WithSchemaName(QStringLiteral("SELECT C.CONSTRAINT_NAME as re_conname,C.SEARCH_CONDITION as re_constraint, "
                                         " C.TABLE_NAME as re_tablename, C.OWNER as re_schemaname "
                                         " FROM ALL_CONSTRAINTS C WHERE C.CONSTRAINT_TYPE = 'C' ")
                          + (SchemaName().isEmpty() ? QString() : QStringLiteral(" AND (OWNER='%schemaname')")));
}

// Ordered by position alone, so the rows of different constraints are mixed: the first columns of
// all constraints come before the second ones. LoadAllUniqueConstraints therefore looks up the
// constraint by name for each row.
QString TOracleConnection::UniqueConstraintsQuery() const
{
    return WithSchemaName(
        QStringLiteral("SELECT C.CONSTRAINT_NAME as re_conname, COLS.COLUMN_NAME as re_columnname, COLS.POSITION as re_pos,"
                       " C.TABLE_NAME as re_tablename, C.OWNER as re_schemaname "
                       " FROM ALL_CONSTRAINTS C,ALL_CONS_COLUMNS COLS"
                       " WHERE C.CONSTRAINT_TYPE = 'U' AND COLS.TABLE_NAME=C.TABLE_NAME"
                       " AND COLS.CONSTRAINT_NAME=C.CONSTRAINT_NAME AND c.OWNER= COLS.OWNER")
        + (SchemaName().isEmpty() ? QString() : QStringLiteral(" AND COLS.OWNER='%schemaname' "))
        + QStringLiteral(" ORDER BY COLS.POSITION ASC"));
}

// The (+) marks are outer joins. ALL_IND_EXPRESSIONS has rows only for columns that are
// expressions, and a plain join would lose the ordinary index columns. Ordering by COLUMN_POSITION
// within the index name matters because LoadAllIndexes appends the columns as they come. The
// excluded owners stay out even when a schema name is set.
QString TOracleConnection::IndexesQuery() const
{
    return WithSchemaName(
        QStringLiteral("SELECT IND.INDEX_NAME AS re_indexname,  IND.TABLE_OWNER AS re_schemaname, "
                       " COLS.COLUMN_NAME AS re_columnname,  COLS.DESCEND AS re_sortoption, "
                       " IND.UNIQUENESS AS re_indextype,  IND.TABLE_NAME as re_tablename, "
                       " EXPS.COLUMN_EXPRESSION as re_expression "
                       " FROM ALL_INDEXES IND, ALL_IND_COLUMNS COLS, ALL_IND_EXPRESSIONS EXPS "
                       " WHERE IND.TABLE_OWNER NOT IN ")
        + ExcludedOwners()
        + QStringLiteral(" AND IND.TABLE_NAME = COLS.TABLE_NAME "
                         " AND IND.TABLE_OWNER = COLS.TABLE_OWNER "
                         " AND IND.INDEX_NAME = COLS.INDEX_NAME "
                         " AND COLS.TABLE_NAME = EXPS.TABLE_NAME(+) "
                         " AND COLS.INDEX_NAME = EXPS.INDEX_NAME(+) "
                         " AND COLS.TABLE_OWNER = EXPS.TABLE_OWNER(+) "
                         " AND COLS.COLUMN_POSITION = EXPS.COLUMN_POSITION(+) ")
        + (SchemaName().isEmpty() ? QString() : QStringLiteral(" AND IND.TABLE_OWNER='%schemaname' "))
        + QStringLiteral(" ORDER BY IND.INDEX_NAME, COLS.COLUMN_POSITION ASC "));
}

// RE_SCHEMANAME is the owner of the table, since the loader finds the table by it, while the
// condition tests the owner of the trigger. The body is not selected; LoadAllTriggers gets it
// through ReadSource.
QString TOracleConnection::TriggersQuery() const
{
    return WithSchemaName(QStringLiteral("SELECT TRIGGER_NAME as re_triggername, table_OWNER as RE_SCHEMANAME, "
                                         "table_name as RE_TABLENAME  FROM ALL_TRIGGERS ")
                          + (SchemaName().isEmpty() ? QString() : QStringLiteral("WHERE OWNER = '%schemaname' ")));
}

QString TOracleConnection::TableOptionsQuery() const
{
    // ALL_TABLES: the storage settings of every table the user can see,
    // without the rights that DBA_TABLES needs.
    return WithSchemaName(QStringLiteral("SELECT * FROM ALL_TABLES")
                          + (SchemaName().isEmpty() ? QString() : QStringLiteral(" WHERE OWNER='%schemaname' "))
                          + QStringLiteral(" ORDER BY TABLE_NAME, OWNER ASC"));
}

// Selects whole rows, which LoadSequences reads under the column names of Oracle, such as
// INCREMENT_BY and CACHE_SIZE, without re_ aliases.
QString TOracleConnection::SequencesQuery() const
{
    if (!SchemaName().isEmpty())
        return QStringLiteral("SELECT * FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER='%1'").arg(ora_Quoted(SchemaName()));
    return QStringLiteral("SELECT * FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER NOT IN ") + ExcludedOwners();
}

// Lists the columns by which a table is tied to its cluster. An empty owner leaves out the owner
// condition instead of comparing with an empty string, which Oracle treats as NULL and which would
// match no row.
QString TOracleConnection::ClusterColumnsQuery(const QString& table, const QString& cluster, const QString& owner)
{
    QString text = QStringLiteral("SELECT * FROM dba_clu_columns WHERE TABLE_NAME = '") + ora_Quoted(table)
        + QStringLiteral("'  AND CLUSTER_NAME = '") + ora_Quoted(cluster) + QStringLiteral("' ");
    if (!owner.isEmpty())
        text += QStringLiteral(" AND OWNER = '") + ora_Quoted(owner) + QStringLiteral("'");
    return text;
}

// A row is one source line, so ReadSource relies on the order by LINE to put the text together.
// All values go into a single arg call, which fills the markers in one pass: a name containing %2
// is not expanded again.
QString TOracleConnection::SourceQuery(const QString& name, const QString& type, const QString& owner)
{
    if (!owner.isEmpty())
        return QStringLiteral("SELECT * FROM ALL_SOURCE WHERE NAME='%1' AND TYPE='%2' AND OWNER='%3' ORDER BY LINE ASC")
            .arg(ora_Quoted(name), ora_Quoted(type), ora_Quoted(owner));
    return QStringLiteral("SELECT * FROM ALL_SOURCE WHERE NAME='%1' AND TYPE='%2' ORDER BY LINE ASC")
        .arg(ora_Quoted(name), ora_Quoted(type));
}

// RE_DISABLED holds the status word of the trigger, not a flag; IsTriggerDisabled compares it with
// DISABLED.
QString TOracleConnection::DisabledTriggerQuery(const QString& trigger)
{
    return QStringLiteral("SELECT TRIGGER_NAME as re_triggername, table_OWNER as RE_SCHEMANAME,  table_name as "
                          "RE_TABLENAME, status as RE_DISABLED FROM ALL_TRIGGERS  WHERE TRIGGER_NAME = '")
        + ora_Quoted(trigger) + QStringLiteral("' ");
}
