// The catalogue texts of the SQL Server driver, per server generation. The
// result column aliases (re_*) are what the loaders read.
#include "drivers/mssql/SQLServerConnection.h"

namespace {

// The piece when a schema is chosen, else the alternative.
QString mssql_Piece(bool schema, const char* piece, const char* otherwise = "")
{
    // The pieces are plain Latin-1 literals whose %schemaname mark is still unfilled;
    // WithSchemaName puts the name in once the whole text is joined. With the default alternative
    // the piece vanishes when no schema is chosen, so the text around it must be valid SQL both
    // with and without it, including the space or the WHERE before it.
    return QString::fromLatin1(schema ? piece : otherwise);
}

} // namespace

// Fills the %schemaname mark of a finished catalogue text with the chosen schema. The texts write
// the mark between single quotes, so this method only makes the name fit inside a literal and adds
// no quotes itself. A text without the mark comes back unchanged, which is the case when
// mssql_Piece left the filter out, and an empty text stays empty.
QString TSQLServerConnection::WithSchemaName(const QString& text, bool formatted) const
{
    QString value = SchemaName();
    // A quote inside the name would end the SQL literal early, so it is doubled: O'Neil becomes
    // O''Neil, and the filter reads u.name='O''Neil'. This must be done on the name alone, before
    // it goes into the text, as the text's own quotes have to stay single.
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    // A text that the loaders format again keeps a percent sign of the
    // name as the formatting reads it.
    if (formatted)
        value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString result = text;
    // The name is put in by one pass over the text and what was put in is not searched again, so a
    // schema name that itself contains the mark does no harm. Every occurrence is filled.
    result.replace(QStringLiteral("%schemaname"), value, Qt::CaseSensitive);
    return result;
}

// Builds the text that lists one kind of top-level object: tables, views, routines, domains or
// foreign keys. Each case picks a text by server group and adds the schema filter where it has
// one; the mark in that filter is filled once, at the end. The branches of a case do not all give
// the same columns: table comments, for one, are absent from the Azure text, so a reader must cope
// with an alias that is not there.
QString TSQLServerConnection::GetMetadataQuery(int kind)
{
    const TSQLServerGroup group = Group();
    const bool azure = group == TSQLServerGroup::Azure;
    const bool older = group == TSQLServerGroup::Older;
    // Decides whether filters are put in. In this method the texts for the older group use it for
    // relationships only; their table, view, routine and domain texts read the whole database
    // whatever schema is chosen.
    const bool s = !SchemaName().isEmpty();
    QString text;
    switch (kind) {
    // Names only, without comments. The last text leaves out tables that carry the
    // microsoft_database_tools_support property, which the Microsoft tools put on their own helper
    // tables. It does so with an outer join and "ep.major_id IS NULL": a table with the property
    // finds a match and is dropped, and one without it gets NULL and stays. Turning that join into
    // an inner one would return no tables at all. The Azure and older texts have no such test.
    case mqTableNames:
        if (azure)
            text = QStringLiteral("SELECT o.name as re_tablename, u.name AS re_schemaname"
                                  " FROM sys.objects o "
                                  " INNER JOIN sys.schemas u ON u.schema_id = o.schema_id "
                                  " WHERE o.type in ('U')")
                   + mssql_Piece(s, " AND u.name='%schemaname'") + QStringLiteral(" ORDER BY o.name, u.name");
        else if (older)
            text = QStringLiteral("SELECT u.name AS re_schemaname, o.name as re_tablename"
                                  " FROM sysobjects o "
                                  " INNER JOIN sysusers u ON u.uid = o.uid "
                                  " WHERE o.type in ('U') ");
        else
            text = QStringLiteral("SELECT o.name as re_tablename, u.name AS re_schemaname"
                                  " FROM sys.objects o "
                                  " INNER JOIN sys.schemas u ON u.schema_id = o.schema_id "
                                  " LEFT OUTER JOIN sys.extended_properties ep ON ep.major_id = o.object_id AND "
                                  "ep.class_desc = 'OBJECT_OR_COLUMN'"
                                  " AND ep.name = 'microsoft_database_tools_support'"
                                  " WHERE o.type in ('U') AND ep.major_id IS NULL")
                   + mssql_Piece(s, " AND u.name='%schemaname'") + QStringLiteral(" ORDER BY o.name, u.name");
        break;
    // The same table lists with the MS_Description property added as re_comment. The zero in
    // p.minor_id (p.smallid on the older group) picks the property of the table itself; without
    // it, each described column would repeat the table's row. The outer join keeps tables without
    // a description, whose comment is then NULL. The property value is a sql_variant, so it is
    // cast to text, and anything past 8000 characters is cut off.
    case mqTables:
        if (azure)
            text = QStringLiteral("SELECT o.name as re_tablename, u.name AS re_schemaname"
                                  " FROM sys.objects o "
                                  " INNER JOIN sys.schemas u ON u.schema_id = o.schema_id "
                                  " WHERE o.type in ('U')")
                   + mssql_Piece(s, " AND u.name='%schemaname'") + QStringLiteral(" ORDER BY o.name, u.name");
        else if (older)
            text = QStringLiteral("SELECT u.name AS re_schemaname, o.name as re_tablename"
                                  ", CAST(p.[value] AS varchar(8000)) AS re_comment"
                                  " FROM sysobjects o "
                                  " INNER JOIN sysusers u ON u.uid = o.uid "
                                  " LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.smallid = 0 AND p.name = "
                                  "'MS_Description' "
                                  " WHERE o.type in ('U') ");
        else
            text = QStringLiteral("SELECT o.name as re_tablename, u.name AS re_schemaname"
                                  ", CAST(p.[value] AS varchar(8000)) AS re_comment "
                                  " FROM sys.objects o "
                                  " INNER JOIN sys.schemas u ON u.schema_id = o.schema_id "
                                  " LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND "
                                  "p.minor_id = 0 AND p.name = 'MS_Description' "
                                  " LEFT OUTER JOIN sys.extended_properties ep ON ep.major_id = o.object_id AND "
                                  "ep.class_desc = 'OBJECT_OR_COLUMN'"
                                  " AND ep.name = 'microsoft_database_tools_support'"
                                  " WHERE o.type in ('U') AND ep.major_id IS NULL")
                   + mssql_Piece(s, " AND u.name='%schemaname'") + QStringLiteral(" ORDER BY o.name, u.name");
        break;
    // The body comes from sys.all_sql_modules on Azure, which holds a definition whole in one row,
    // and from syscomments elsewhere, which splits a long one over several rows. One view can
    // therefore come back as more than one row with the same name. Two system views that
    // sysobjects lists among the rest are left out by name. The older text gives no re_schemaname.
    case mqViews:
        if (azure)
            text = QStringLiteral("SELECT o.name as re_viewname, s.name as re_schemaname, "
                                  " re_body = CAST(m.definition AS TEXT)"
                                  " FROM sysobjects o INNER JOIN "
                                  "      sys.all_sql_modules m ON o.id = m.object_id INNER JOIN "
                                  "      sys.objects so ON so.object_id = o.id INNER JOIN "
                                  "      sys.schemas s ON s.schema_id = so.schema_id "
                                  " WHERE o.xtype = 'V' and (o.name <> 'syssegments') and (o.name <> "
                                  "'sysconstraints')")
                   + mssql_Piece(s, " AND s.name = '%schemaname'");
        else if (older)
            text = QStringLiteral("SELECT o.name as re_viewname, "
                                  " re_body = CAST(m.text AS TEXT)"
                                  " FROM sysobjects o INNER JOIN "
                                  "      syscomments m ON o.id = m.id "
                                  " WHERE o.xtype = 'V' and (o.name <> 'syssegments') and (o.name <> "
                                  "'sysconstraints')");
        else
            text = QStringLiteral("SELECT o.name as re_viewname, s.name as re_schemaname, "
                                  " re_body = CAST(m.text AS TEXT)"
                                  " FROM sysobjects o INNER JOIN "
                                  "      syscomments m ON o.id = m.id INNER JOIN "
                                  "      sys.objects so ON so.object_id = o.id INNER JOIN "
                                  "      sys.schemas s ON s.schema_id = so.schema_id "
                                  " WHERE o.xtype = 'V' and (o.name <> 'syssegments') and (o.name <> "
                                  "'sysconstraints')")
                   + mssql_Piece(s, " AND s.name = '%schemaname'");
        break;
    // Procedures and functions come in one list, with no column that tells them apart; the type
    // codes cover procedures (P) and scalar (FN), multi-statement (TF) and inline (IF) table
    // functions. The outer joins keep a routine whose text cannot be found, with a NULL body. As
    // with views, syscomments may give several rows for one long routine. In the newer servers'
    // sysobjects the uid column holds the schema's id, which is why it is matched to schema_id.
    case mqProcedures:
        if (azure)
            text = QStringLiteral("select sch.name as re_schemaname, so.name as re_procname, sc.definition as re_body"
                                  " from sysobjects so"
                                  "   left join sys.all_sql_modules sc on sc.object_id = so.id"
                                  "   left join sys.schemas sch on sch.schema_id = so.uid"
                                  " where xtype in ('P', 'FN', 'TF', 'IF')")
                   + mssql_Piece(s, " and sch.name = '%schemaname'");
        else if (older)
            text = QStringLiteral("select su.name as re_schemaname, so.name as re_procname, sc.text as re_body "
                                  " from sysobjects so"
                                  "   left join syscomments sc on sc.id = so.id"
                                  "   left join sysusers su on su.uid = so.uid"
                                  " where xtype in ('P', 'FN', 'TF', 'IF')");
        else
            text = QStringLiteral("select sch.name as re_schemaname, so.name as re_procname, sc.text as re_body"
                                  " from sysobjects so"
                                  "   left join syscomments sc on sc.id = so.id"
                                  "   left join sys.schemas sch on sch.schema_id = so.uid"
                                  " where xtype in ('P', 'FN', 'TF', 'IF')")
                   + mssql_Piece(s, " and sch.name = '%schemaname'");
        break;
    // Domains are the user-defined types of systypes, taken as those with an xusertype above 256:
    // a type numbered 257 is listed, 256 is not. No filter is added in this case, so types of all
    // schemas are returned even when a schema is chosen, and re_schemaname tells them apart.
    case mqDomains: {
        // The part common to all groups. It ends without a comma, so each continuation has to
        // start with one. The aliases t and bt are bound in the FROM that follows: t is the user's
        // type and bt the built-in type under it, found by matching t.xtype to bt.xusertype.
        const QString head = QStringLiteral("SELECT t.xusertype"
                                            ", t.name as re_domainname"
                                            ", bt.name as re_datatype"
                                            ", t.length as re_length"
                                            ", t.prec as re_precision"
                                            ", t.scale as re_scale");
        // tdefault and domain hold the object ids of a default and a rule bound to the type. Each
        // is joined twice, once for the object's name and once for its text, and all by outer
        // joins, so that a type with neither is still listed with NULL in those four columns. Only
        // the place the texts are read from differs between this branch and the next, apart from
        // the owner or schema join.
        if (azure)
            text = head + QStringLiteral(", ss.name as re_schemaname"
                                         ", t.allownulls as re_notrequired"
                                         ", d.name as re_defaultconname"
                                         ", dcm.definition as re_defaultvalue"
                                         ", r.name as re_checkconname"
                                         ", rcm.definition as re_checkconstraint"
                                         ", t.collation as re_collation "
                                         "FROM              systypes t "
                                         " LEFT OUTER JOIN  systypes bt         ON t.xtype = bt.xusertype"
                                         " LEFT OUTER JOIN  sysobjects d        ON d.id = t.tdefault "
                                         " LEFT OUTER JOIN  sys.all_sql_modules dcm ON dcm.object_id = t.tdefault "
                                         " LEFT OUTER JOIN  sysobjects r        ON r.id = t.domain "
                                         " LEFT OUTER JOIN  sys.all_sql_modules rcm ON rcm.object_id = t.domain "
                                         " LEFT OUTER JOIN  sys.schemas ss        ON ss.schema_id = t.uid WHERE "
                                         "t.xusertype>256");
        else
            text = head + (older ? QStringLiteral(", u.name as re_schemaname") : QStringLiteral(", ss.name as re_schemaname"))
                   + QStringLiteral(", t.allownulls as re_notrequired"
                                    ", d.name as re_defaultconname"
                                    ", dcm.text as re_defaultvalue"
                                    ", r.name as re_checkconname"
                                    ", rcm.text as re_checkconstraint"
                                    ", t.collation as re_collation "
                                    "FROM              systypes t "
                                    " LEFT OUTER JOIN  systypes bt         ON t.xtype = bt.xusertype"
                                    " LEFT OUTER JOIN  sysobjects d        ON d.id = t.tdefault "
                                    " LEFT OUTER JOIN  syscomments dcm ON dcm.id = t.tdefault "
                                    " LEFT OUTER JOIN  sysobjects r        ON r.id = t.domain "
                                    " LEFT OUTER JOIN  syscomments rcm ON rcm.id = t.domain ")
                   + (older ? QStringLiteral(" LEFT OUTER JOIN  sysusers u        ON u.uid = t.uid WHERE t.xusertype>256")
                            : QStringLiteral(" LEFT OUTER JOIN  sys.schemas ss        ON ss.schema_id = t.uid WHERE "
                                             "t.xusertype>256"));
        break;
    }
    // One row comes back for each column pair of a foreign key. A key (a, b) that refers to (x, y)
    // gives the rows a-x and b-y. Rows are sorted by child table and then by position, not by key
    // name, so two keys of one table can be interleaved; re_conname says which key a row belongs
    // to. The schema filter looks at the child's side, so a parent in another schema is still
    // reported.
    case mqRelationships:
        // The older text pairs the columns by ordinal position: without that last join condition a
        // two-column key would give four rows instead of two. The newer text needs no such step,
        // as each row of sys.foreign_key_columns is already a pair. The rule names differ as well:
        // the information schema says NO ACTION, sys.foreign_keys says NO_ACTION, so a reader has
        // to accept both. The older filter starts with AND because a WHERE is already there; the
        // newer one brings its own WHERE.
        if (older)
            text = QStringLiteral("SELECT "
                                  " C.TABLE_SCHEMA as re_childschema,"
                                  " C.TABLE_NAME re_child,"
                                  " KCU.COLUMN_NAME re_childcolumn,"
                                  " C2.TABLE_SCHEMA re_parentschema,"
                                  " C2.TABLE_NAME re_parent,"
                                  " KCU2.COLUMN_NAME re_parentcolumn,"
                                  " RC.UPDATE_RULE as re_updaterule,"
                                  " RC.DELETE_RULE as re_deleterule,"
                                  " C.CONSTRAINT_NAME as re_conname"
                                  " FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS C"
                                  " INNER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU"
                                  " ON C.CONSTRAINT_SCHEMA = KCU.CONSTRAINT_SCHEMA"
                                  " AND C.CONSTRAINT_NAME = KCU.CONSTRAINT_NAME"
                                  " INNER JOIN INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS RC"
                                  " ON C.CONSTRAINT_SCHEMA = RC.CONSTRAINT_SCHEMA"
                                  " AND C.CONSTRAINT_NAME = RC.CONSTRAINT_NAME"
                                  " INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS C2"
                                  " ON RC.UNIQUE_CONSTRAINT_SCHEMA = C2.CONSTRAINT_SCHEMA"
                                  " AND RC.UNIQUE_CONSTRAINT_NAME = C2.CONSTRAINT_NAME"
                                  " INNER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU2"
                                  " ON C2.CONSTRAINT_SCHEMA = KCU2.CONSTRAINT_SCHEMA"
                                  " AND C2.CONSTRAINT_NAME = KCU2.CONSTRAINT_NAME"
                                  " AND KCU.ORDINAL_POSITION = KCU2.ORDINAL_POSITION"
                                  " WHERE  C.CONSTRAINT_TYPE = 'FOREIGN KEY'")
                   + mssql_Piece(s, " AND C.CONSTRAINT_SCHEMA='%schemaname'")
                   + QStringLiteral(" ORDER BY C.TABLE_NAME, KCU.ORDINAL_POSITION");
        else
            text = QStringLiteral(" select "
                                  " schc.name as [re_childschema], "
                                  " tbl.name as [re_child] , "
                                  " cfk.name as [re_childcolumn] , "
                                  " schp.name as [re_parentschema], "
                                  " tblp.name as [re_parent], "
                                  " crk.name as [re_parentcolumn], "
                                  " cstr.update_referential_action_desc as [re_updaterule], "
                                  " cstr.delete_referential_action_desc as [re_deleterule], "
                                  " cstr.name as [re_conname] "
                                  " from sys.tables as tbl "
                                  " inner join sys.foreign_keys as cstr "
                                  " on cstr.parent_object_id=tbl.object_id"
                                  " inner join sys.foreign_key_columns as fk"
                                  " on fk.constraint_object_id=cstr.object_id"
                                  " inner join sys.columns as cfk"
                                  " on fk.parent_column_id = cfk.column_id"
                                  " and fk.parent_object_id = cfk.object_id"
                                  " inner join sys.columns as crk"
                                  " on fk.referenced_column_id = crk.column_id"
                                  " and fk.referenced_object_id = crk.object_id"
                                  " inner join sys.schemas as schc"
                                  " on tbl.schema_id = schc.schema_id"
                                  " inner join sys.tables tblp"
                                  " on fk.referenced_object_id = tblp.object_id"
                                  " inner join sys.schemas schp"
                                  " on tblp.schema_id = schp.schema_id")
                   + mssql_Piece(s, " WHERE schc.name='%schemaname'")
                   + QStringLiteral(" order by [re_child] asc ,"
                                    " fk.constraint_column_id asc");
        break;
    // A kind this method does not know leaves the text empty, and the caller gets an empty string
    // instead of a query.
    default:
        break;
    }
    // These three kinds are marked as texts that are formatted again, so a schema named a%b goes
    // in as a%%b and the later formatting turns it back into a%b. For the other kinds a doubled
    // sign would stay doubled and match no schema. The domain texts contain no mark, so for them
    // the flag changes nothing.
    return WithSchemaName(text, kind == mqProcedures || kind == mqDomains || kind == mqRelationships);
}

// Builds the text that reads one kind of table detail for the whole schema, or the whole database,
// in a single query rather than table by table. Each row names its table in re_tablename, and the
// sort order mostly keeps the rows of a table together, so a reader can hand them out as they
// come. The texts of the older group put in no schema filter. The kinds differ from those of
// GetMetadataQuery, and a kind of that method gives an empty string here.
QString TSQLServerConnection::GetSchemaWideQuery(int kind)
{
    const TSQLServerGroup group = Group();
    const bool azure = group == TSQLServerGroup::Azure;
    const bool older = group == TSQLServerGroup::Older;
    // The 2005 group otherwise shares the newer texts; it only has to do without catalogue columns
    // which that server does not have: is_sparse for columns and filter_definition for indexes.
    // Naming either one there would make the entire query fail.
    const bool v2005 = group == TSQLServerGroup::V2005;
    const bool s = !SchemaName().isEmpty();
    QString text;
    switch (kind) {
    // The seed and increment functions take a table, so every column row of a table with an
    // identity carries the same two values; re_autonumber says which column is the identity.
    // re_notrequired is 1 for a column that allows NULL. A computed column is only flagged here:
    // its expression is read by ComputedColumnQuery. In the newer text the collation is NULL for a
    // column of a user-defined type. Its ROWGUIDCOL and SPARSE options are joined without a space,
    // which is enough because the server does not allow both on one column. The Azure text has no
    // re_comment.
    case mqTableColumns:
        // This text is complete in itself and leaves the switch by its own break, as the pieces
        // below use sys views that the older group lacks. The schema is returned as the fixed
        // value dbo rather than read from the catalogue.
        if (older) {
            text = QStringLiteral("SELECT c.name as re_columnname,"
                                  " t.name AS re_datatype,"
                                  " c.length as re_length,"
                                  " c.prec as re_precision,"
                                  " c.scale as re_scale,"
                                  " d.name AS re_defaultconname,"
                                  " cm.text AS re_defaultvalue,"
                                  " c.isnullable AS re_notrequired,"
                                  " c.iscomputed AS re_iscomputed,"
                                  " ident_seed(tb.name) AS re_seed,"
                                  " ident_incr(tb.name) AS re_increment,"
                                  " CAST(p.[value] AS varchar(8000)) AS re_comment,"
                                  " c.collation as re_collation,"
                                  " COLUMNPROPERTY(c.id, c.name, 'IsIdentity') AS re_autonumber,"
                                  " tb.name as re_tablename, ('dbo') AS re_schemaname"
                                  " FROM syscolumns c"
                                  " INNER JOIN systypes t ON c.xusertype = t.xusertype"
                                  " LEFT OUTER JOIN sysobjects d ON d.id = c.cdefault"
                                  " LEFT OUTER JOIN syscomments cm ON c.cdefault = cm.id"
                                  " INNER JOIN sysobjects tb ON tb.id = c.id"
                                  " LEFT OUTER JOIN sysproperties p ON p.id = c.id AND p.smallid = c.colid AND "
                                  "p.type = 4 AND p.name = 'MS_Description'"
                                  " WHERE tb.type in ('U')"
                                  " ORDER BY tb.name, c.colid");
            break;
        }
        // The identity of a table is asked for by its schema-qualified,
        // quoted name, so that a table of the same name in another schema
        // is never the one read.
        text = QStringLiteral("SELECT c.name AS re_columnname, c.colid, c.id, t.name AS re_datatype, c.length AS "
                              "re_length, "
                              "  c.prec AS re_precision, c.scale AS re_scale, d.name AS re_defaultconname, ")
               + (azure ? QStringLiteral("  c.iscomputed AS re_iscomputed, cm.definition AS re_defaultvalue, "
                                         "c.isnullable AS re_notrequired, "
                                         "  IDENT_SEED(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_seed, ")
                        : QStringLiteral("  c.iscomputed AS re_iscomputed, cm.text AS re_defaultvalue, c.isnullable AS "
                                         "re_notrequired, "
                                         "  CAST(p.value AS varchar(8000)) AS re_comment, "
                                         "IDENT_SEED(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_seed, "))
               + QStringLiteral("  IDENT_INCR(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_increment, "
                                "cols.is_identity AS re_autonumber, ")
               + (v2005 ? QString()
                        : QStringLiteral("  re_columnoptions = CASE WHEN cols.is_rowguidcol = 1 THEN 'ROWGUIDCOL' ELSE "
                                         "'' END + "
                                         "  CASE WHEN cols.is_sparse = 1 THEN 'SPARSE' ELSE '' END,"))
               + QStringLiteral("  re_collation = CASE WHEN t.is_user_defined <> 1 THEN c.collation ELSE NULL END, "
                                "  s.name AS re_SchemaName, tb.name as re_tablename "
                                "FROM             sys.syscolumns   AS c  "
                                " LEFT OUTER JOIN sys.columns      AS cols ON cols.object_id = c.id and "
                                "cols.column_id = c.colid "
                                " LEFT OUTER JOIN sys.types        AS t    ON c.xusertype = t.user_type_id "
                                " LEFT OUTER JOIN sys.objects      AS d    ON d.object_id = c.cdefault ")
               + (azure ? QStringLiteral(" LEFT OUTER JOIN sys.all_sql_modules  AS cm   ON c.cdefault = cm.object_id ")
                        : QStringLiteral(" LEFT OUTER JOIN sys.syscomments  AS cm   ON c.cdefault = cm.id "))
               + QStringLiteral(" LEFT OUTER JOIN sys.objects      AS tb   ON tb.object_id = c.id "
                                " LEFT OUTER JOIN sys.schemas      AS s    ON tb.schema_id = s.schema_id ")
               + (azure ? QString()
                        : QStringLiteral(" LEFT OUTER JOIN sys.extended_properties AS p ON p.major_id = c.id AND "
                                         "p.minor_id =c.colid AND p.class = 1 AND p.name = 'MS_Description'"))
               + QStringLiteral(" WHERE tb.type in ('U')") + mssql_Piece(s, " AND (s.name = '%schemaname') ")
               + QStringLiteral("ORDER BY s.name, tb.name, c.colid ");
        break;
    // One row comes back per key column, in key order and not in table order: a key (b, a) gives b
    // with re_pos 1 and a with re_pos 2. Constraint names are unique only within a schema, so both
    // texts join on the schema as well as the name; without it, keys of the same name would mix
    // their columns. Only the newer text returns re_schemaname.
    case mqTablePKCon:
        if (older)
            text = QStringLiteral("SELECT COLS.CONSTRAINT_NAME AS re_conname,COLS.COLUMN_NAME AS re_columnname"
                                  " ,COLS.TABLE_NAME AS re_tablename"
                                  " ,COLS.ORDINAL_POSITION AS re_pos FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS COLS"
                                  " INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS CONS ON COLS.CONSTRAINT_NAME ="
                                  " CONS.CONSTRAINT_NAME "
                                  " AND COLS.CONSTRAINT_SCHEMA = CONS.CONSTRAINT_SCHEMA "
                                  " WHERE CONS.CONSTRAINT_TYPE = 'PRIMARY KEY'"
                                  " ORDER BY COLS.TABLE_NAME, COLS.CONSTRAINT_NAME, COLS.ORDINAL_POSITION");
        else
            text = QStringLiteral(" SELECT COLS.CONSTRAINT_NAME AS re_conname, COLS.COLUMN_NAME AS re_columnname, "
                                  "COLS.ORDINAL_POSITION AS re_pos, "
                                  "        COLS.TABLE_SCHEMA AS re_schemaname, COLS.TABLE_NAME AS re_tablename "
                                  " FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS COLS INNER JOIN "
                                  "      INFORMATION_SCHEMA.TABLE_CONSTRAINTS AS CONS ON COLS.TABLE_SCHEMA = "
                                  "CONS.TABLE_SCHEMA AND COLS.CONSTRAINT_NAME = CONS.CONSTRAINT_NAME "
                                  " WHERE (CONS.CONSTRAINT_TYPE = 'PRIMARY KEY') ")
                   + mssql_Piece(s, " AND (COLS.TABLE_SCHEMA = '%schemaname') ")
                   + QStringLiteral(" ORDER BY COLS.TABLE_SCHEMA, COLS.TABLE_NAME, re_conname, re_pos ");
        break;
    case mqTableUniqueCons:
    // Both kinds share one text on the newer servers, because a unique constraint is kept there as
    // an index. One condition near the end decides which of the two is listed.
    case mqTableIndexes: {
        // Only the index kind has a text for the older group. For unique constraints the break is
        // reached with the text still empty, so the caller gets an empty string and must not run
        // it as a query.
        if (older) {
            if (kind == mqTableIndexes)
                text = QStringLiteral(" SELECT "
                                      "  tb.name AS re_tablename, "
                                      "  si.name AS re_indexname, "
                                      "  cols.name AS re_columnname, "
                                      "  CASE WHEN (si.status & 16) <> 0 THEN 'CLUSTERED' ELSE 'NONCLUSTERED' END AS "
                                      "re_clustering, "
                                      "  CASE WHEN (si.status & 2) <> 0 THEN 'UNIQUE' ELSE '' END AS re_indextype, "
                                      "  indexkey_property(sk.id, sk.indid, sk.keyno, 'DESC') AS re_sortoption "
                                      " FROM sysindexes AS si "
                                      "  LEFT OUTER JOIN sysindexkeys AS sk   ON si.id = sk.id AND si.indid = sk.indid "
                                      "  LEFT OUTER JOIN syscolumns   AS cols ON sk.id = cols.id AND sk.colid = "
                                      "cols.colid "
                                      "  LEFT OUTER JOIN sysobjects   AS tb   ON tb.id = si.id "
                                      " WHERE tb.type in ('U')"
                                      " AND (cols.name IS NOT NULL) AND (si.indid < 255) AND ((si.status & 64) = 0) "
                                      "AND ((si.status & 2048) = 0) "
                                      " ORDER BY re_tablename, re_indexname, sk.keyno ");
            break;
        }
        // Primary keys are left out, and is_unique_constraint puts each remaining index in exactly
        // one of the two lists: a UNIQUE constraint appears only under mqTableUniqueCons, while
        // one made by CREATE UNIQUE INDEX appears under mqTableIndexes with re_indextype UNIQUE.
        // The conditions start with AND, so the piece before them must give a WHERE even without a
        // schema. re_included_columnname is a 0 or 1 flag, not a name. Included columns have
        // key_ordinal 0 and sort first: an index on (a, b) that includes c gives c, a, b.
        text = QStringLiteral(" SELECT "
                              "  s.name AS re_schemaname, "
                              "  tb.name AS re_tablename, "
                              "  si.name AS re_indexname, ")
               + (v2005 ? QString() : QStringLiteral("  si.filter_definition AS re_indexoptions, "))
               + QStringLiteral("  cols.name as re_columnname, "
                                "  sk.is_included_column as re_included_columnname, "
                                "  CASE WHEN (si.type_desc = 'CLUSTERED') THEN 'CLUSTERED' ELSE 'NONCLUSTERED' END AS "
                                "re_clustering, "
                                "  CASE WHEN (si.is_unique = 1) THEN 'UNIQUE' ELSE '' END AS re_indextype, "
                                "  CASE WHEN (sk.is_descending_key = 0) THEN 'ASC' ELSE 'DESC' END AS re_sortoption "
                                " FROM sys.index_columns AS sk "
                                "  LEFT OUTER JOIN sys.indexes AS si   ON si.index_id = sk.index_id AND si.object_id = "
                                "sk.object_id "
                                "  LEFT OUTER JOIN sys.columns AS cols ON cols.column_id = sk.column_id AND "
                                "cols.object_id = sk.object_id "
                                "  LEFT OUTER JOIN sys.objects AS tb   ON tb.object_id = si.object_id "
                                "  LEFT OUTER JOIN sys.schemas AS s    ON tb.schema_id = s.schema_id ")
               + mssql_Piece(s, " WHERE (s.name = '%schemaname') ", " WHERE s.name <> 'sys' ")
               + QStringLiteral("        AND si.is_primary_key = 0 ")
               + (kind == mqTableUniqueCons ? QStringLiteral("        AND si.is_unique_constraint = 1 ")
                                            : QStringLiteral("        AND si.is_unique_constraint = 0 "))
               + QStringLiteral(" ORDER BY re_schemaname, re_tablename, re_indexname, sk.key_ordinal ");
        break;
    }
    // CHECK_CONSTRAINTS holds the clause but not the table, so TABLE_CONSTRAINTS is joined in for
    // the table's name. The join is written as conditions in the WHERE, which is why the schema
    // filter can follow with AND.
    case mqTableCheckCons:
        // The two catalogue views are joined on the constraint's schema as
        // well as its name: names repeat across schemas.
        if (older)
            text = QStringLiteral("SELECT CC.CONSTRAINT_NAME AS re_conname,CC.CHECK_CLAUSE AS re_constraint "
                                  " , TC.TABLE_NAME AS re_tablename"
                                  " FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS TC, "
                                  "INFORMATION_SCHEMA.CHECK_CONSTRAINTS CC"
                                  " WHERE CC.CONSTRAINT_NAME=TC.CONSTRAINT_NAME "
                                  " AND CC.CONSTRAINT_SCHEMA=TC.CONSTRAINT_SCHEMA "
                                  " ORDER BY TC.TABLE_NAME");
        else
            text = QStringLiteral("SELECT CC.CONSTRAINT_NAME AS re_conname,CC.CHECK_CLAUSE AS re_constraint "
                                  " , TC.CONSTRAINT_SCHEMA AS re_schemaname"
                                  " , TC.TABLE_NAME AS re_tablename"
                                  " FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS TC, "
                                  "INFORMATION_SCHEMA.CHECK_CONSTRAINTS CC"
                                  " WHERE CC.CONSTRAINT_NAME=TC.CONSTRAINT_NAME "
                                  " AND CC.CONSTRAINT_SCHEMA=TC.CONSTRAINT_SCHEMA ")
                   + mssql_Piece(s, " AND (TC.CONSTRAINT_SCHEMA = '%schemaname') ")
                   + QStringLiteral(" ORDER BY TC.CONSTRAINT_SCHEMA, TC.TABLE_NAME");
        break;
    // parent_obj is the id of the object the trigger is on, and OBJECT_NAME turns it into
    // re_tablename. In the older text the sort by colid keeps the pieces of a long body from
    // syscomments in sequence under the trigger's name. Azure reads the body from
    // sys.all_sql_modules instead; the other pieces are common to the newer groups, and the alias
    // m stands for whichever source was joined.
    case mqTableTriggers:
        if (older)
            text = QStringLiteral("SELECT o.name as re_triggername,"
                                  " CAST(m.text AS TEXT) as re_body"
                                  " ,OBJECT_NAME(parent_obj) as re_tablename"
                                  " FROM sysobjects o INNER JOIN syscomments m"
                                  " ON o.id = m.id "
                                  " WHERE o.type = 'TR'"
                                  " ORDER BY o.name, colid");
        else
            text = (azure ? QStringLiteral(" SELECT o.name AS re_triggername, CAST(m.definition AS TEXT) AS re_body, "
                                           "sys.schemas.name AS re_schemaname ")
                          : QStringLiteral(" SELECT o.name AS re_triggername, CAST(m.text AS TEXT) AS re_body, "
                                           "sys.schemas.name AS re_schemaname "))
                   + QStringLiteral(" ,OBJECT_NAME(parent_obj) as re_tablename"
                                    " FROM sys.sysobjects AS o INNER JOIN ")
                   + (azure ? QStringLiteral("      sys.all_sql_modules AS m ON o.id = m.object_id INNER JOIN ")
                            : QStringLiteral("      sys.syscomments AS m ON o.id = m.id INNER JOIN "))
                   + QStringLiteral("      sys.objects ON o.id = sys.objects.object_id INNER JOIN "
                                    "      sys.schemas ON sys.objects.schema_id = sys.schemas.schema_id "
                                    " WHERE o.type = 'TR'")
                   + mssql_Piece(s, " AND (sys.schemas.name = '%schemaname') ")
                   + QStringLiteral(" ORDER BY sys.schemas.name, OBJECT_NAME(parent_obj)");
        break;
    default:
        break;
    }
    // No text of this method is marked as one to be formatted again, so a percent sign in the
    // schema name goes in as it is.
    return WithSchemaName(text);
}

// Unlike the two methods above, this one does not look at the server group. sys.sequences does not
// exist on the 2005 server or before it, so the caller must ask only where sequences are
// supported. Apart from the two upper-case aliases, the result columns keep the names they have in
// sys.sequences.
QString TSQLServerConnection::SequencesQuery() const
{
    // A user-defined type shares the system_type_id of the type it is based on. With a type MyInt
    // based on int, matching that id alone would return each int sequence twice, once as int and
    // once as MyInt. Asking also for user_type_id = system_type_id leaves just the built-in type.
    const QString head = QStringLiteral(
        "select sch.name as SEQUENCE_SCHEMA, t.name AS SEQUENCE_INTEGERTYPE, s.* from sys.sequences s left OUTER join "
        "sys.types t on (s.system_type_id = t.system_type_id and t.user_type_id=t.system_type_id) left join "
        "sys.schemas sch on sch.schema_id = s.schema_id ");
    // The head ends with a space and has no WHERE of its own, so the filter can be added directly
    // or left out.
    return SchemaName().isEmpty() ? head : WithSchemaName(head + QStringLiteral("WHERE sch.name = '%schemaname' "));
}

// Gives the query for the expression of one computed column. A column that is not computed, or a
// table the server cannot find, gives no rows rather than an error. The names are passed as they
// are in the catalogue, without quotes or brackets, since the method adds both.
QString TSQLServerConnection::ComputedColumnQuery(const QString& schema, const QString& table,
                                                  const QString& column) const
{
    // By the table's object id and the column's name: the position of a
    // column among those loaded so far is not its column id.
    auto literal = [](QString value) -> QString { return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    // A closing bracket in a name is doubled so that it does not end the quoted name: a]b becomes
    // [a]]b]. An opening bracket needs no change.
    auto bracket = [](QString value) -> QString { return QLatin1Char('[') + value.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']'); };
    // The parts are bracketed one by one before the dot is put in, so a dot inside a name is not
    // read as a separator. The result is made a literal only afterwards, because OBJECT_ID parses
    // the name out of a string: schema my.app and table O'Neil end up as '[my.app].[O''Neil]'.
    // Without a schema the server looks the table up by its own default rules.
    const QString object = schema.isEmpty() ? bracket(table) : bracket(schema) + QLatin1Char('.') + bracket(table);
    // In syscomments the text of a computed column is stored under the table's id, with the
    // column's colid in number, hence the join on both. A long expression can take several rows.
    if (Group() == TSQLServerGroup::Older)
        return QStringLiteral("select sc.text from syscomments sc, syscolumns scol where scol.id = sc.id and "
                              "scol.colid = sc.number and scol.id = OBJECT_ID(%1) and scol.name = %2")
            .arg(literal(object), literal(column));
    // Both names go in through a single arg call, which fills %1 and %2 in one pass. With two
    // calls in a row, a table named A%2 would have its own %2 replaced by the column. The result
    // column is called definition here and text in the older query, so it cannot be read under one
    // name for all groups.
    return QStringLiteral("select cc.definition from sys.computed_columns cc where cc.object_id = OBJECT_ID(%1) and "
                          "cc.name = %2")
        .arg(literal(object), literal(column));
}
