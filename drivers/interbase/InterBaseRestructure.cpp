#include "drivers/interbase/InterBaseRestructure.h"

#include "dbms/BRNTemplateFiller.h"
#include "dbms/DBConnection.h"
#include "dbms/DBQuery.h"
#include "dbms/SplitSQLScript.h"
#include "model/BRNDatabaseSettings.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"

namespace {

// A text as the content of an SQL string literal, quotes included.
QString ibrs_Literal(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Puts the names of the two tables back on leaving, also when a step raises.
class ibrs_NameRestorer {
public:
    explicit ibrs_NameRestorer(TBRNEntity* table) : m_table(table), m_name(table->Name) {}
    ~ibrs_NameRestorer() { m_table->Name = m_name; }
    ibrs_NameRestorer(const ibrs_NameRestorer&) = delete;
    ibrs_NameRestorer& operator=(const ibrs_NameRestorer&) = delete;

private:
    TBRNEntity* m_table;
    QString m_name;
};

} // namespace

TInterBaseRestructure::TInterBaseRestructure(TDBConnection* connection) : TDBRestructure(connection)
{
    // A rebuilt table's later steps need its earlier ones: a direct run ends
    // at the first failing statement, as isql does with errors fatal.
    StopAfterFailedStatement = true;
}

bool TInterBaseRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    if (newTable->Name != oldTable->Name)
        return true;
    return TDBRestructure::RecreateTableNeeded(newTable, oldTable);
}

QString TInterBaseRestructure::FillValue(const TBRNAttribute* column)
{
    switch (column->GetTypeGroup()) {
    case tgExactNumeric:
    case tgApproximateNumeric:
    case tgAutonumber:
        return QStringLiteral("0");
    case tgBoolean:
        return QStringLiteral("FALSE");
    case tgDateAndTime: {
        const QString type = column->GetDataType() ? column->GetDataType()->ListName.toUpper() : QString();
        if (type == QLatin1String("DATE"))
            return QStringLiteral("CURRENT_DATE");
        if (type.startsWith(QLatin1String("TIME")) && !type.startsWith(QLatin1String("TIMESTAMP")))
            return QStringLiteral("CURRENT_TIME");
        return QStringLiteral("CURRENT_TIMESTAMP");
    }
    default:
        return QStringLiteral("''");
    }
}

void TInterBaseRestructure::CopyColumnLists(TBRNEntity* newTable, TBRNEntity* oldTable, bool fromCopy, int fill,
                                            QStringList& intoFields, QStringList& selectFields)
{
    for (int i = 0; i < newTable->AttributeCount(); ++i) {
        TBRNAttribute* column = newTable->GetAttribute(i);
        if (!CopiesColumnData(column) || column->GetTypeGroup() == tgComputedBy)
            continue;
        auto* oldColumn = dynamic_cast<TBRNAttribute*>(oldTable->Attributes.FindCounterpart(column));
        const QString defaultValue = column->GetDefaultValue().isEmpty() || !column->DefaultCon()
                                         ? QString()
                                         : column->DefaultCon()->GetTargetExpression();
        if (oldColumn) {
            // The copy of a table holds the new table's column names.
            QString source = fromCopy ? column->GetQuotedQualifiedName() : oldColumn->GetQuotedQualifiedName();
            // A column that becomes NOT NULL: its empty rows take the default
            // (or the fill value) instead of failing the copy.
            if (fill && column->IsNotNull() && !oldColumn->IsNotNull() && !column->IsAutoNumber())
                source = QStringLiteral("COALESCE(") + source + QStringLiteral(", ")
                         + (defaultValue.isEmpty() ? FillValue(column) : defaultValue) + QLatin1Char(')');
            intoFields.append(column->GetQuotedQualifiedName());
            selectFields.append(source);
        } else if (fill == FillWithDefaults && !defaultValue.isEmpty()) {
            // The table holds no defaults yet: the new column's rows get it here.
            intoFields.append(column->GetQuotedQualifiedName());
            selectFields.append(defaultValue);
        } else if (fill && column->IsNotNull() && defaultValue.isEmpty() && !column->IsAutoNumber()) {
            // A new NOT NULL column without a default: the rows get a value
            // of its type. A new column with a default gets it from the insert.
            const QString value = FillValue(column);
            LogFor(Warning, column,
                   QStringLiteral("Column \"") + column->GetDisplayName()
                       + QStringLiteral("\" is new, NOT NULL and has no default: the rows copied get ") + value
                       + QLatin1Char('.'));
            intoFields.append(column->GetQuotedQualifiedName());
            selectFields.append(value);
        }
    }
}

bool TInterBaseRestructure::CopyRows(TBRNEntity* newTable, TBRNEntity* oldTable, bool fromCopy, int fill)
{
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    QStringList intoFields;
    QStringList selectFields;
    CopyColumnLists(newTable, oldTable, fromCopy, fill, intoFields, selectFields);
    // One pass with the table's placeholders: a name holding
    // "%selectfields%" stays a name.
    const QString text = Filler->FillTableTemplate(newTable, settings->SQLCopyData,
                                                   {{QStringLiteral("%intofields%"), intoFields.join(QLatin1Char(','))},
                                                    {QStringLiteral("%selectfields%"), selectFields.join(QLatin1Char(','))}});
    return EmitStatement(text, newTable);
}

bool TInterBaseRestructure::RestartIdentities(TBRNEntity* table)
{
    bool ok = true;
    for (int i = 0; i < table->AttributeCount(); ++i) {
        TBRNAttribute* column = table->GetAttribute(i);
        if (!column->IsAutoNumber())
            continue;
        // The identity's generator has a name of the engine's choosing: it is
        // looked up and moved on to the highest value copied, never back.
        // No ":" before the variables: the pack would take them for parameters.
        const QString block =
            QStringLiteral("EXECUTE BLOCK AS\r\n"
                           "DECLARE GEN_NAME VARCHAR(63);\r\n"
                           "DECLARE MAX_VALUE BIGINT;\r\n"
                           "DECLARE CUR_VALUE BIGINT;\r\n"
                           "BEGIN\r\n"
                           "  SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$RELATION_FIELDS\r\n"
                           "    WHERE RDB$RELATION_NAME = %1 AND RDB$FIELD_NAME = %2 INTO GEN_NAME;\r\n"
                           "  SELECT MAX(%3) FROM %4 INTO MAX_VALUE;\r\n"
                           "  IF (GEN_NAME IS NOT NULL AND MAX_VALUE IS NOT NULL) THEN\r\n"
                           "  BEGIN\r\n"
                           "    EXECUTE STATEMENT 'SELECT GEN_ID(\"' || REPLACE(GEN_NAME, '\"', '\"\"') || '\", 0) FROM RDB$DATABASE'\r\n"
                           "      INTO CUR_VALUE;\r\n"
                           "    IF (MAX_VALUE > CUR_VALUE) THEN\r\n"
                           "      EXECUTE STATEMENT 'SELECT GEN_ID(\"' || REPLACE(GEN_NAME, '\"', '\"\"') || '\", '\r\n"
                           "        || (MAX_VALUE - CUR_VALUE) || ') FROM RDB$DATABASE' INTO CUR_VALUE;\r\n"
                           "  END\r\n"
                           "END")
                .arg(ibrs_Literal(table->Name), ibrs_Literal(column->Name), column->GetQuotedQualifiedName(),
                     table->GetQuotedQualifiedName());
        ok = EmitBlock(block, column) && ok;
    }
    return ok;
}

bool TInterBaseRestructure::EmitBlock(const QString& block, TBRNNamedObject* object)
{
    if (!ScriptMode)
        return EmitStatement(block, object);
    // isql reads a block up to a terminator of its own.
    return EmitStatement(QStringLiteral("SET TERM ^ ;\r\n") + block + QStringLiteral("^\r\nSET TERM ; ^"), object);
}

void TInterBaseRestructure::BeginStep()
{
    if (!ScriptMode)
        return;
    Script.append(QString());
    Script.append(QStringLiteral("SET AUTODDL OFF") + Terminator());
}

bool TInterBaseRestructure::EndStep(TBRNEntity* table, const QString& rowsKeptIn)
{
    if (ScriptMode) {
        Script.append(QString());
        Script.append(QStringLiteral("COMMIT") + Terminator());
        Script.append(QString());
        Script.append(QStringLiteral("SET AUTODDL ON") + Terminator());
        return true;
    }
    if (!StatementFailed)
        return true;
    // A direct run commits each statement (the engine checks metadata
    // changes only at the commit, and the pack cannot roll back a commit
    // that failed): the run stops here and says where the rows are.
    if (table->GenerationState == gsGenerated || !rowsKeptIn.isEmpty())
        Log(Error, nullptr,
            QStringLiteral("Table \"") + table->GetDisplayName()
                + QStringLiteral("\" was not made anew; its rows are kept in table \"") + rowsKeptIn
                + QStringLiteral("\"."));
    return false;
}

void TInterBaseRestructure::Commit()
{
    if (ScriptMode) {
        Script.append(QString());
        Script.append(QStringLiteral("COMMIT") + Terminator());
    }
    // A direct run outside a step commits every statement on its own.
}

QString TInterBaseRestructure::Terminator() const
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    return settings ? settings->TERMINATOR : QStringLiteral(";");
}

bool TInterBaseRestructure::TableCanGo(TBRNEntity* oldTable)
{
    if (ScriptMode || !Connection)
        return true;
    // What the engine would refuse only at the commit (a view, procedure or
    // trigger of another table reading it, a foreign key of another table):
    // asked first, as a commit that failed cannot be rolled back cleanly.
    const QString name = ibrs_Literal(oldTable->Name);
    const QString sql =
        QStringLiteral("SELECT DISTINCT TRIM(d.RDB$DEPENDENT_NAME) FROM RDB$DEPENDENCIES d"
                       " WHERE d.RDB$DEPENDED_ON_NAME = %1 AND d.RDB$DEPENDENT_NAME <> %1"
                       " AND NOT EXISTS (SELECT 1 FROM RDB$TRIGGERS t WHERE t.RDB$TRIGGER_NAME = d.RDB$DEPENDENT_NAME"
                       " AND t.RDB$RELATION_NAME = %1)"
                       " UNION SELECT DISTINCT TRIM(fk.RDB$CONSTRAINT_NAME) FROM RDB$REF_CONSTRAINTS rc"
                       " JOIN RDB$RELATION_CONSTRAINTS uq ON uq.RDB$CONSTRAINT_NAME = rc.RDB$CONST_NAME_UQ"
                       " JOIN RDB$RELATION_CONSTRAINTS fk ON fk.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME"
                       " WHERE uq.RDB$RELATION_NAME = %1 AND fk.RDB$RELATION_NAME <> %1")
            .arg(name);
    QStringList users;
    try {
        std::unique_ptr<TDBQuery> query = Connection->NewQuery(sql);
        query->Open();
        while (!query->Eof()) {
            users.append(QStringLiteral("\"") + TDBQuery::FieldText(query->Fields().at(0)) + QLatin1Char('"'));
            query->Next();
        }
    } catch (const std::exception& e) {
        StatementFailed = true;
        LogFor(Error, oldTable, ErrorText(e) + QStringLiteral("\r\n") + sql);
        return false;
    }
    if (users.isEmpty())
        return true;
    StatementFailed = true;
    LogFor(Error, oldTable,
           QStringLiteral("Table \"") + oldTable->GetDisplayName() + QStringLiteral("\" cannot be made anew: ")
               + users.join(QStringLiteral(", "))
               + QStringLiteral(" of the database depend on it. The table was left as it is, and the run stops."));
    return false;
}

void TInterBaseRestructure::DropOldTable(TBRNEntity* oldTable)
{
    // The table's constraints, indexes and triggers go with it: dropped
    // first on their own they would be lost when the table cannot go.
    DropObject(oldTable);
    if (oldTable->GenerationState != gsDropped)
        return;
    TBRNConstraintsList& oldAll = oldTable->GetAllConstraints();
    for (int i = 0; i < oldAll.Count(); ++i)
        if (TBRNConstraint* constraint = oldAll.GetConstraint(i); constraint && constraint->GenerationState != gsDropped) {
            constraint->GenerationState = gsDropped;
            LogFor(Info, constraint,
                   QStringLiteral("Constraint \"") + constraint->GetDisplayName() + QStringLiteral("\" dropped with its table."));
        }
    for (int i = 0; i < oldTable->Indexes.Count(); ++i)
        if (TBRNIndex* index = oldTable->GetIndex(i); index->GenerationState != gsDropped) {
            index->GenerationState = gsDropped;
            LogFor(Info, index, QStringLiteral("Index \"") + index->GetDisplayName() + QStringLiteral("\" dropped with its table."));
        }
    // The run makes the triggers again.
    for (TBRNNamedObject* object : oldTable->Triggers)
        if (auto* trigger = dynamic_cast<TBRNTrigger*>(object))
            trigger->GenerationState = gsDropped;
}

void TInterBaseRestructure::AddNewTable(TBRNEntity* newTable)
{
    // The whole definition at once: defaults and NOT NULL stand in the
    // table's text, so no row is ever checked against a half-made column.
    AddObject(newTable);
    TBRNConstraintsList& newAll = newTable->GetAllConstraints();
    QList<TBRNConstraint*> added;
    for (int i = 0; i < newAll.Count(); ++i)
        if (TBRNConstraint* constraint = newAll.GetConstraint(i); constraint && constraint->ConstraintType != ctForeignKey)
            added.append(constraint);
    for (TBRNConstraint* constraint : std::as_const(added))
        AddObject(constraint);
    for (int i = 0; i < newTable->Indexes.Count(); ++i)
        AddObject(newTable->GetIndex(i));
    // The new table has none of the old one's comments: they are written
    // without comparing them with the database's.
    TBRNDataDictionary* const database = OldDictionary;
    OldDictionary = nullptr;
    try {
        AddObjectComments(newTable);
        for (int i = 0; i < newTable->AttributeCount(); ++i)
            AddObjectComments(newTable->GetAttribute(i));
    } catch (...) {
        OldDictionary = database;
        throw;
    }
    OldDictionary = database;
}

void TInterBaseRestructure::CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!newTable || !oldTable || !settings)
        return;
    if (newTable->Name != oldTable->Name) {
        // Renamed: the new table stands beside the old one, which still
        // holds the names of the constraints; they are added once it is gone.
        if (!TableCanGo(oldTable) || !EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLCreateTempTable), newTable))
            return;
        Commit();
        BeginStep();
        CopyRows(newTable, oldTable, false, FillWithDefaults);
        DropOldTable(oldTable);
        if (!EndStep(newTable, QString()))
            return;
        RestartIdentities(newTable);
        newTable->GenerationState = gsGenerated;
        AddNewTable(newTable);
        return;
    }

    // The same name: the rows wait in a copy while the table is made anew.
    // The copy is made first; filling it, dropping the table and making it
    // anew go in one transaction of a script, so a failure there leaves the
    // table as it was.
    const QString ownName = newTable->Name;
    const QString copyName = ownName + QStringLiteral("_TMP");
    if (!TableCanGo(oldTable))
        return;
    {
        ibrs_NameRestorer restore(newTable);
        newTable->Name = copyName;
        EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLCreateTempTable), newTable);
    }
    if (StatementFailed)
        return;
    Commit();
    BeginStep();
    {
        ibrs_NameRestorer restore(newTable);
        newTable->Name = copyName;
        CopyRows(newTable, oldTable, false, NoFill);
    }
    DropOldTable(oldTable);
    AddObject(newTable);
    if (!EndStep(newTable, oldTable->GenerationState == gsDropped ? copyName : QString()))
        return;
    {
        ibrs_NameRestorer restore(oldTable);
        oldTable->Name = copyName;
        CopyRows(newTable, oldTable, true, FillNotNull);
    }
    Commit();
    RestartIdentities(newTable);
    {
        ibrs_NameRestorer restore(newTable);
        newTable->Name = copyName;
        EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLDropTable), newTable);
    }
    // The table itself was made above.
    newTable->GenerationState = gsGenerated;
    AddNewTable(newTable);
}

bool TInterBaseRestructure::CreateSequence(TBRNSequence* sequence)
{
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return false;
    const QString text = Filler->FillSequenceTemplate(sequence, settings->SQLCreateSequence);
    QList<QStringList> statements;
    SplitSQLScript(text, settings->sqldialect, settings->TERMINATOR, statements);
    if (statements.size() < 2)
        return EmitStatement(text, sequence);
    bool ok = true;
    for (const QStringList& lines : statements)
        ok = EmitStatement(lines.join(QStringLiteral("\r\n")) + settings->TERMINATOR, sequence) && ok;
    return ok;
}
