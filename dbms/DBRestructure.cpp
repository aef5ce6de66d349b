/*
 * Turns model objects into DDL by filling the target definition's templates, and either appends
 * the statements to Script or runs them on the connection. The two script flows collect objects by
 * kind and pass them through sections to AddObject or DropObject, which choose the operation for
 * the object's class; that operation fills one template and hands the text to EmitStatement.
 * GenerationState and CommentState in the model objects record what was emitted, so an object
 * reached twice is not emitted twice. A flow must therefore reset these flags, and set the
 * dictionaries and ScriptMode, before it collects anything. An exception in the work on one object
 * is normally logged there and the run goes on, with ErrorCount giving the flow's result.
 */
#include "dbms/DBRestructure.h"

#include <optional>

#include "dbms/BRNTemplateFiller.h"
#include "dbms/DBConnection.h"
#include "dbms/SQLTextUtils.h"
#include "dbms/ViewOrder.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/ModelConversion.h"
#include "model/NameTemplates.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QDateTime>

#include <algorithm>
#include <exception>

namespace {

// The member pointer lets one function serve all templates. Without a definition the template is
// empty, and an empty statement is later dropped by EmitStatement.
QString dbrs_Template(const TBRNDatabaseSettings* settings, QString TBRNDatabaseSettings::*member)
{
    if (!settings)
        return QString();
    // A key the definition lacks has its default; a file cut inside a line
    // would give a template cut short.
    settings->CheckUndamaged();
    return settings->*member;
}

// A message's object: the model object's display name, made only when the
// logger asks for it.
class dbrs_LogName : public TBRNLogObject {
public:
    // Keeps a plain pointer to the object, which must be non-null and outlive this name; LogFor
    // ensures both.
    explicit dbrs_LogName(const TBRNNamedObject* object)
        : m_object(object)
    {
    }
    QString LogDisplayName() const override { return m_object->GetDisplayName(); }

private:
    const TBRNNamedObject* m_object;
};

// Key and Text are read as Latin-1 by the constructor, so both must stay within that character
// set.
struct dbrs_Caption {
    const char* Key;
    const char* Text;
};

// Default captions, copied into SectionCaptions by the constructor, where an entry can be replaced
// without touching this table. AddTable and DropWholeTable expand the percent names of their
// captions for the table at hand; AddSection and DropSection write theirs as they stand.
const dbrs_Caption dbrs_Captions[] = {
    {"ADDSEQUENCES", "Add sequences"},
    {"ADDPROCEDURES", "Add procedures"},
    {"ADDVIEWS", "Add views"},
    {"ADDTRIGGERS", "Add triggers"},
    {"ADDDOMAINS", "Add domains"},
    {"ADDTABLES", "Add tables"},
    {"ADDFOREIGNKEYCONSTRAINTS", "Add foreign key constraints"},
    {"DROPSEQUENCES", "Drop sequences"},
    {"DROPPROCEDURES", "Drop procedures"},
    {"DROPVIEWS", "Drop views"},
    {"DROPTRIGGERS", "Drop triggers"},
    {"DROPDOMAINS", "Drop domains"},
    {"DROPFOREIGNKEYCONSTRAINTS", "Drop foreign key constraints"},
    {"DROPCONSTRAINTS", "Drop constraints"},
    {"DROPINDEXES", "Drop indexes"},
    {"REPAIRPROCEDURES", "Repair/add procedures"},
    {"REPAIRVIEWS", "Repair/add views"},
    {"REPAIRTRIGGERS", "Repair/add triggers"},
    {"ALTERTABLE", "Alter table \"%nonquotedqualifiedtablename%\""},
    {"ADDTABLE", "Add table \"%nonquotedqualifiedtablename%\""},
    {"DROPTABLE", "Drop table \"%nonquotedqualifiedtablename%\""},
    {"DROPANDRECREATETABLE", "Drop and recreate table \"%nonquotedqualifiedtablename%\""},
    {"ALTERDOMAIN", "Alter domain \"%nonquotedqualifieddomainname%\""},
};

bool dbrs_IsConstraint(const TBRNNamedObject* object)
{
    return dynamic_cast<const TBRNConstraint*>(object) != nullptr;
}

// Whether the object belongs to a section of the kind; every constraint
// class counts as a constraint.
bool dbrs_IsOfKind(const TBRNNamedObject* object, int kind)
{
    // The three constraint kinds are one kind here and the class decides, so asking for
    // okTableConstraint also takes a column constraint. For other kinds the object's Kind must
    // match exactly.
    if (kind == okConstraint || kind == okTableConstraint || kind == okColumnConstraint)
        return dbrs_IsConstraint(object);
    return object->Kind == kind;
}

// The kind's term as messages write it ("table", "sequence/generator" ...).
QString dbrs_KindTerm(const TBRNNamedObject* object)
{
    // The class is tested before Kind, so that messages use one term for constraints whatever Kind
    // they carry.
    if (dbrs_IsConstraint(object))
        return ObjectKindDatabaseTerm(okConstraint);
    return ObjectKindDatabaseTerm(object->Kind);
}

// The label takes 23 places and the value 48, which with the leading blank makes 72, the same as
// the blank, 70 dashes and blank of the frame in AddScriptHeader. The right edges therefore line
// up as long as the value fits. The longest label, "Script generated with:", has 22 characters and
// so keeps one blank before its value. The value passes CommentSafeText before padding, so that
// the width is counted on the text really written.
QString dbrs_HeaderRow(const QString& begin, const QString& end, const QString& label, const QString& value)
{
    return begin + QLatin1Char(' ') + PadRight(label, QLatin1Char(' '), 23)
           + PadRight(CommentSafeText(value, begin, end), QLatin1Char(' '), 48) +
           end;
}

} // namespace

TDBRestructure::TDBRestructure(TDBConnection* connection)
    : Connection(connection)
    , Filler(std::make_unique<TBRNTemplateFiller>())
{
    // Filler gets the definition once, here, while GetDatabaseSettings asks the connection on
    // every call. Code that changes the connection's definition later has to set it on Filler as
    // well.
    Filler->DatabaseSettings = GetDatabaseSettings();
    // GenerateCreateScript leaves out the database creation for the value "0" alone; this default
    // keeps the step switched on.
    CreateOptions.SetValue(QStringLiteral("FrdCreateDB"), QStringLiteral("1"));
    for (const dbrs_Caption& caption : dbrs_Captions)
        SectionCaptions.SetValue(QLatin1String(caption.Key), QLatin1String(caption.Text));
}

// Defined in this file because deleting Filler through its unique_ptr needs the complete
// TBRNTemplateFiller type.
TDBRestructure::~TDBRestructure() = default;

TBRNDatabaseSettings* TDBRestructure::GetDatabaseSettings() const
{
    return Connection ? Connection->DatabaseSettings() : nullptr;
}

// Makes the text of an error for the log, with the values of connection parameters named Password,
// in any letter case, replaced by eight asterisks. With the password "abc" the message "login abc
// refused" becomes "login ******** refused". The replacement is case-sensitive and works anywhere
// in the text, also inside longer words.
QString TDBRestructure::ErrorText(const std::exception& error) const
{
    QString text = QString::fromUtf8(error.what());
    if (!Connection)
        return text;
    // A driver's message may repeat what it was connected with.
    const TBRNSettingsList& parameters = Connection->ConnectionParameters;
    for (int i = 0; i < parameters.GetCount(); ++i) {
        if (parameters.GetName(i).compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            continue;
        const QString password = parameters.Values().value(i);
        // An empty search text matches between all characters, so without this test an empty
        // password would scatter asterisks through the whole message.
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("********"));
    }
    return text;
}

QString TDBRestructure::SectionCaption(const QString& key) const
{
    return SectionCaptions.GetValue(key);
}

// Runs one step and turns its exception into a log entry of the given level. True means that the
// step came back without an exception, not that it emitted a statement; callers that need to know
// this set a variable of their own inside the step. failText is a function so that the message is
// composed on failure alone.
bool TDBRestructure::RunGuarded(const TBRNNamedObject* object, quint8 level,
                                const std::function<QString()>& failText, const std::function<void()>& step)
{
    const int errorsBefore = ErrorCount;
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        // A changed ErrorCount means that an error was already counted while the step ran. The
        // exception then travels on to the caller instead of being logged a second time: with 3
        // before and 4 now it is rethrown, with 3 and 3 it is logged here.
        if (ErrorCount != errorsBefore)
            throw;
        LogFor(level, object, failText() + ErrorText(e));
        return false;
    }
}

void TDBRestructure::LogFor(quint8 level, const TBRNNamedObject* object, const QString& text)
{
    if (!object) {
        Log(level, nullptr, text);
        return;
    }
    // The name lives on the stack for the length of this call, so a logger that wants to keep it
    // must take the text, not the pointer.
    const dbrs_LogName name(object);
    Log(level, &name, text);
}

// ---------------------------------------------------------------------------------------
// Statement sink, header, comments

bool TDBRestructure::EmitStatement(const QString& text, TBRNNamedObject* object)
{
    // A text with a star as its very first character is not emitted. Returning false tells
    // AddObject and DropObject that nothing happened, so they leave the object's state alone.
    if (text.startsWith(QLatin1Char('*')))
        return false;
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    QString statement = text;
    // Stripping comes before the test for an empty text, so a template that leaves nothing but a
    // terminator is dropped as well.
    if (StripTerminators && settings)
        statement = StripTrailingTerminator(statement, settings->TERMINATOR);
    if (statement.trimmed().isEmpty())
        return false;
    // In script mode a statement becomes two entries, a blank line and the text, and counts as
    // done at once. The connection is not touched, so a script can be made without one.
    if (ScriptMode) {
        Script.append(QString());
        Script.append(statement);
        return true;
    }
    // StatementFailed stays set until a new creation run clears it, so with this option one
    // failure turns the later statements of the run into warnings. They return false, which keeps
    // their objects from being marked as generated or dropped.
    if (StopAfterFailedStatement && StatementFailed) {
        LogFor(Warning, object, QStringLiteral("Not run, as a statement before it failed: \r\n") + statement);
        return false;
    }
    try {
        if (!Connection)
            throw EBRNException(QStringLiteral("No connection to run the statement on."));
        Connection->ExecuteSQL(statement);
    } catch (const std::exception& e) {
        // The failure ends here with a log entry and false, so RunGuarded sees a step that
        // returned normally. What it catches itself is mainly what goes wrong before this point,
        // such as an error while a template is filled.
        StatementFailed = true;
        LogFor(Error, object, ErrorText(e) + QStringLiteral("\r\n") + statement);
        return false;
    }
    LogFor(Info, object, QStringLiteral("SQL executed: \r\n") + statement);
    return true;
}

// Writes the comment block at the top of a script, framed by two equal dash lines. The rows for
// target, script type and creation time are written whenever the header is; the others depend on
// their Show switch or on a text that is not empty. Without a definition the comment marks are
// empty, and the rows stand as plain text.
void TDBRestructure::AddScriptHeader(const QString& scriptType)
{
    if (!WriteHeader)
        return;
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    const QString begin = settings ? settings->BLOCKCOMMENTBEGIN : QString();
    const QString end = settings ? settings->BLOCKCOMMENTEND : QString();
    const QString frame = begin + QLatin1Char(' ') + QString(70, QLatin1Char('-')) + QLatin1Char(' ') + end;
    Script.append(frame);
    if (ShowGeneratedWith)
        Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Script generated with:"),
                                     HeaderProductName + QLatin1Char(' ') + HeaderProductVersion));
    // A note follows the database name in brackets: name "X" and note "Y" give "X (Y)".
    QString dbms = settings ? settings->dbmsname : QString();
    if (!HeaderDBMSNote.isEmpty())
        dbms += QStringLiteral(" (") + HeaderDBMSNote + QLatin1Char(')');
    Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Target DBMS:"), dbms));
    if (ShowProjectFile)
        Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Project file:"), HeaderProjectFile));
    if (ShowProjectName)
        Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Project name:"), HeaderProjectName));
    if (ShowAuthor)
        Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Author:"), HeaderAuthor));
    Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Script type:"), scriptType));
    Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Created on:"),
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
    if (!HeaderModelVersion.isEmpty())
        Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("Model version:"), HeaderModelVersion));
    if (!HeaderFromModelVersion.isEmpty())
        Script.append(dbrs_HeaderRow(begin, end, QStringLiteral("From model version:"), HeaderFromModelVersion));
    Script.append(frame);
    Script.append(QString());
}

// Announces a main section or a table, in the script as a framed comment and in the log as plain
// text. Switching WriteRemarks off removes the script part; the log entry remains.
void TDBRestructure::AddComment(const QString& caption)
{
    if (WriteRemarks) {
        TBRNDatabaseSettings* settings = GetDatabaseSettings();
        const QString begin = settings ? settings->BLOCKCOMMENTBEGIN : QString();
        const QString end = settings ? settings->BLOCKCOMMENTEND : QString();
        Script.append(FormatFramedComment(caption, begin, end));
        // Some targets need a terminator after a block comment. It goes straight into Script, past
        // the template filler, so its written-out line break "#13#10" has to be converted here:
        // "#13#10GO" becomes a line break followed by GO. The replacement works on a copy and
        // leaves the definition unchanged.
        if (settings && settings->AddTerminatorAfterBlockComment)
            Script.append(QString(settings->TERMINATOR).replace(QStringLiteral("#13#10"), QStringLiteral("\r\n")));
    }
    Log(Info, nullptr, caption);
}

// The smaller form of AddComment, used for the sections inside a table: one comment line without a
// frame, and no terminator after it.
void TDBRestructure::AddSectionComment(const QString& caption)
{
    if (WriteRemarks) {
        TBRNDatabaseSettings* settings = GetDatabaseSettings();
        Script.append(FormatLineComment(caption, settings ? settings->BLOCKCOMMENTBEGIN : QString(),
                                        settings ? settings->BLOCKCOMMENTEND : QString()));
    }
    Log(Info, nullptr, caption);
}

// ---------------------------------------------------------------------------------------
// Virtual operations: one template each

// A template of the target definition; a template key that the definition
// file lacks has its default; a definition file that is damaged (cut inside a
// line) raises instead of giving a template cut short.
#define DBRS_SETTING(member) dbrs_Template(GetDatabaseSettings(), &TBRNDatabaseSettings::member)

// The pattern of the operations that follow: the filler puts the object's data into one template,
// and EmitStatement gets the text together with the object, which it names in its log messages.
// The result says whether a statement was written or run, and a template that comes out empty
// gives false.
bool TDBRestructure::CreateTable(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLCreateTable)), table);
}

bool TDBRestructure::AddTableColumn(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLAddColumn)), column);
}

bool TDBRestructure::CreateIndex(TBRNIndex* index)
{
    return EmitStatement(Filler->FillIndexTemplate(index, DBRS_SETTING(SQLCreateIndex)), index);
}

bool TDBRestructure::CreateDomain(TBRNDomain* domain)
{
    // DropDomain makes the same choice by IsCreateAsType, so that what was created as a type is
    // also dropped as a type. The two tests have to stay alike.
    const QString templ = domain->IsCreateAsType() ? DBRS_SETTING(SQLCreateType) : DBRS_SETTING(SQLCreateDomain);
    return EmitStatement(Filler->FillDomainTemplate(domain, templ), domain);
}

bool TDBRestructure::CreateTrigger(TBRNTrigger* trigger)
{
    return EmitStatement(Filler->FillTriggerTemplate(trigger, DBRS_SETTING(SQLCreateTrigger)), trigger);
}

bool TDBRestructure::CreateView(TBRNView* view)
{
    return EmitStatement(Filler->FillViewTemplate(view, DBRS_SETTING(SQLCreateView)), view);
}

bool TDBRestructure::CreateSequence(TBRNSequence* sequence)
{
    return EmitStatement(Filler->FillSequenceTemplate(sequence, DBRS_SETTING(SQLCreateSequence)), sequence);
}

bool TDBRestructure::CreateProcedure(TBRNProcedure* procedure)
{
    return EmitStatement(Filler->FillProcedureTemplate(procedure, DBRS_SETTING(SQLCreateProcedure)), procedure);
}

// One of two ways to fill a constraint template. The six Add operations for constraints use this
// one; the drops and the changes of a column's default or NOT NULL go through EmitConstraint.
bool TDBRestructure::EmitConstraintOnce(TBRNConstraint* constraint, const QString& templ)
{
    return EmitStatement(Filler->FillConstraintTemplateOnce(constraint, templ), constraint);
}

bool TDBRestructure::EmitConstraint(TBRNConstraint* constraint, const QString& templ)
{
    return EmitStatement(Filler->FillConstraintTemplate(constraint, templ), constraint);
}

bool TDBRestructure::AddPKConstraint(TBRNConstraint* constraint)
{
    return EmitConstraintOnce(constraint, DBRS_SETTING(SQLAddPKConstraint));
}

bool TDBRestructure::AddFKConstraint(TBRNConstraint* constraint)
{
    return EmitConstraintOnce(constraint, DBRS_SETTING(SQLAddFKConstraint));
}

bool TDBRestructure::AddNotNullConstraint(TBRNConstraint* constraint)
{
    return EmitConstraintOnce(constraint, DBRS_SETTING(SQLAddNotNullConstraint));
}

bool TDBRestructure::AddUniqueConstraint(TBRNConstraint* constraint)
{
    return EmitConstraintOnce(constraint, DBRS_SETTING(SQLAddUniqueConstraint));
}

bool TDBRestructure::AddCheckConstraint(TBRNConstraint* constraint)
{
    return EmitConstraintOnce(constraint, DBRS_SETTING(SQLAddCheckConstraint));
}

bool TDBRestructure::AddDefaultConstraint(TBRNConstraint* constraint)
{
    return EmitConstraintOnce(constraint, DBRS_SETTING(SQLAddDefaultConstraint));
}

bool TDBRestructure::AddTableComment(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLAddTableComment)), table);
}

bool TDBRestructure::AddColumnComment(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLAddColumnComment)), column);
}

bool TDBRestructure::AddViewComment(TBRNView* view)
{
    return EmitStatement(Filler->FillViewTemplate(view, DBRS_SETTING(SQLAddViewComment)), view);
}

bool TDBRestructure::AddProcedureComment(TBRNProcedure* procedure)
{
    return EmitStatement(Filler->FillProcedureTemplate(procedure, DBRS_SETTING(SQLAddProcedureComment)),
                         procedure);
}

bool TDBRestructure::AddSequenceComment(TBRNSequence* sequence)
{
    return EmitStatement(Filler->FillSequenceTemplate(sequence, DBRS_SETTING(SQLAddSequenceComment)), sequence);
}

// Emits the statement for the table alone. DropWholeTable calls it through DropObject after the
// constraints, indexes and comments have been handled.
bool TDBRestructure::DropTable(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLDropTable)), table);
}

// The shared path of the six constraint drops. It decides whether a constraint without a name can
// be dropped at all, then fills the template through EmitConstraint.
bool TDBRestructure::DropConstraintWithTemplate(TBRNConstraint* constraint, const QString& templ)
{
    // A blank name is accepted only if the template has a constraint name directly before a
    // closing brace, which makes the name the end of a braced group. "DROP {CONSTRAINT
    // %constraintname%}" passes, while "DROP CONSTRAINT %constraintname%" gives false and no
    // statement, as the name would be missing from it. A blank between the placeholder and the
    // brace also counts as no match.
    if (constraint->GetName().trimmed().isEmpty()) {
        static const char* const closingNames[] = {
            "%quotedqualifiedconstraintname%}", "%nonquotedqualifiedconstraintname%}",
            "%quotedsimpleconstraintname%}",    "%nonquotedsimpleconstraintname%}",
            "%constraintname%}",
        };
        const bool closesGroup = std::any_of(std::begin(closingNames), std::end(closingNames),
                                             [&templ](const char* name) {
                                                 return templ.contains(QLatin1String(name));
                                             });
        if (!closesGroup)
            return false;
    }
    return EmitConstraint(constraint, templ);
}

bool TDBRestructure::DropPKConstraint(TBRNConstraint* constraint)
{
    return DropConstraintWithTemplate(constraint, DBRS_SETTING(SQLDropPKConstraint));
}

bool TDBRestructure::DropFKConstraint(TBRNConstraint* constraint)
{
    return DropConstraintWithTemplate(constraint, DBRS_SETTING(SQLDropFKConstraint));
}

bool TDBRestructure::DropNotNullConstraint(TBRNConstraint* constraint)
{
    return DropConstraintWithTemplate(constraint, DBRS_SETTING(SQLDropNotNullConstraint));
}

bool TDBRestructure::DropUniqueConstraint(TBRNConstraint* constraint)
{
    return DropConstraintWithTemplate(constraint, DBRS_SETTING(SQLDropUniqueConstraint));
}

bool TDBRestructure::DropCheckConstraint(TBRNConstraint* constraint)
{
    return DropConstraintWithTemplate(constraint, DBRS_SETTING(SQLDropCheckConstraint));
}

bool TDBRestructure::DropDefaultConstraint(TBRNConstraint* constraint)
{
    return DropConstraintWithTemplate(constraint, DBRS_SETTING(SQLDropDefaultConstraint));
}

bool TDBRestructure::DropIndex(TBRNIndex* index)
{
    return EmitStatement(Filler->FillIndexTemplate(index, DBRS_SETTING(SQLDropIndex)), index);
}

bool TDBRestructure::DropColumn(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLDropColumn)), column);
}

// IsCreateAsType must still have the value it had at creation, otherwise the statement for the
// other sort of object is chosen.
bool TDBRestructure::DropDomain(TBRNDomain* domain)
{
    const QString templ = domain->IsCreateAsType() ? DBRS_SETTING(SQLDropType) : DBRS_SETTING(SQLDropDomain);
    return EmitStatement(Filler->FillDomainTemplate(domain, templ), domain);
}

bool TDBRestructure::DropTrigger(TBRNTrigger* trigger)
{
    return EmitStatement(Filler->FillTriggerTemplate(trigger, DBRS_SETTING(SQLDropTrigger)), trigger);
}

bool TDBRestructure::DropView(TBRNView* view)
{
    return EmitStatement(Filler->FillViewTemplate(view, DBRS_SETTING(SQLDropView)), view);
}

bool TDBRestructure::DropSequence(TBRNSequence* sequence)
{
    return EmitStatement(Filler->FillSequenceTemplate(sequence, DBRS_SETTING(SQLDropSequence)), sequence);
}

bool TDBRestructure::DropProcedure(TBRNProcedure* procedure)
{
    return EmitStatement(Filler->FillProcedureTemplate(procedure, DBRS_SETTING(SQLDropProcedure)), procedure);
}

bool TDBRestructure::DropTableComment(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLDropTableComment)), table);
}

bool TDBRestructure::DropColumnComment(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLDropColumnComment)), column);
}

bool TDBRestructure::ModifyColumn(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLModifyColumn)), column);
}

// Emits the bare statement; ModifyColumnDataType wraps it with error handling and the log message.
bool TDBRestructure::AlterColumnDataType(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLModifyColumnDataType)), column);
}

// Has no test for an old model of its own; ModifyColumnPosition makes that test before it comes
// here.
bool TDBRestructure::AlterColumnPosition(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLModifyPosition)), column);
}

bool TDBRestructure::ModifyTableComment(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLModifyTableComment)), table);
}

bool TDBRestructure::ModifyColumnComment(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLModifyColumnComment)), column);
}

bool TDBRestructure::ModifyViewComment(TBRNView* view)
{
    return EmitStatement(Filler->FillViewTemplate(view, DBRS_SETTING(SQLModifyViewComment)), view);
}

bool TDBRestructure::ModifyProcedureComment(TBRNProcedure* procedure)
{
    return EmitStatement(Filler->FillProcedureTemplate(procedure, DBRS_SETTING(SQLModifyProcedureComment)),
                         procedure);
}

bool TDBRestructure::ModifySequenceComment(TBRNSequence* sequence)
{
    return EmitStatement(Filler->FillSequenceTemplate(sequence, DBRS_SETTING(SQLModifySequenceComment)),
                         sequence);
}

bool TDBRestructure::RenameTable(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLRenameTable)), table);
}

bool TDBRestructure::RenameColumn(TBRNAttribute* column)
{
    return EmitStatement(Filler->FillColumnTemplate(column, DBRS_SETTING(SQLRenameColumn)), column);
}

// Emits nothing and reports success, so that CreateDatabase lets the creation run go on. An
// override that returns false ends the run before the first object.
bool TDBRestructure::DoCreateDatabase()
{
    return true;
}

// Both tables are ignored and nothing is emitted; true tells the caller that there was no
// obstacle.
bool TDBRestructure::WrapDataCopy(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    return true;
}

// The data of every column is copied unless an override excludes some.
bool TDBRestructure::CopiesColumnData(const TBRNAttribute* column) const
{
    return true;
}

// Forms a pair with AfterInsertData around the filling of a table. Either template may be empty,
// in which case that half emits nothing and returns false.
bool TDBRestructure::BeforeInsertData(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLBeforeInsertData)), table);
}

bool TDBRestructure::AfterInsertData(TBRNEntity* table)
{
    return EmitStatement(Filler->FillTableTemplate(table, DBRS_SETTING(SQLAfterInsertData)), table);
}

// False stands for "nothing emitted", as in the next two operations. DropWholeTable calls this one
// before it drops the constraints and ignores the result.
bool TDBRestructure::BeforeDropPrimaryKey(TBRNEntity* table)
{
    return false;
}

bool TDBRestructure::ModifyColumnWithoutKey(TBRNAttribute* column)
{
    return false;
}

bool TDBRestructure::AfterAddPrimaryKey(TBRNEntity* table)
{
    return false;
}

// A default is a constraint in the model, so the constraint filler is used although the statement
// changes a column. It goes to EmitConstraint directly, without the name test of
// DropConstraintWithTemplate, so a default without a name is accepted too.
bool TDBRestructure::SetColumnDefault(TBRNConstraint* constraint)
{
    return EmitConstraint(constraint, DBRS_SETTING(SQLModifyColumnSetDefault));
}

bool TDBRestructure::DropColumnDefault(TBRNConstraint* constraint)
{
    return EmitConstraint(constraint, DBRS_SETTING(SQLModifyColumnDropDefault));
}

// Works like SetColumnDefault, with the NOT NULL constraint of the column as its object.
bool TDBRestructure::SetColumnNotNull(TBRNConstraint* constraint)
{
    return EmitConstraint(constraint, DBRS_SETTING(SQLModifyColumnSetNotNull));
}

bool TDBRestructure::DropColumnNotNull(TBRNConstraint* constraint)
{
    return EmitConstraint(constraint, DBRS_SETTING(SQLModifyColumnDropNotNull));
}

#undef DBRS_SETTING

// ---------------------------------------------------------------------------------------
// Adding and dropping objects

bool TDBRestructure::IsSkippedBySelection(const TBRNNamedObject* object) const
{
    // With SelectionOnly off nothing is skipped here, and a selected object passes whatever its
    // kind.
    if (!SelectionOnly || object->Selected)
        return false;
    // These five kinds are chosen by their own Selected flag. Columns, indexes, constraints and
    // triggers get through even when not selected themselves, because they come along with a table
    // that was chosen before: an unselected index of a selected table is still created.
    switch (object->Kind) {
    case okEntity:
    case okDomain:
    case okSequence:
    case okProcedure:
    case okView:
        return true;
    default:
        return false;
    }
}

// Creates one object of any class and marks it as generated. It is the common way into the Create
// and Add operations, so the state check, the selection, the error handling and the log message
// have one place.
void TDBRestructure::AddObject(TBRNNamedObject* object)
{
    auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
    // A null pointer fails the cast as well and ends here, before it is used. An object in state
    // gsDropped is let through, which is what allows dropping it and creating it again in one run.
    if (!dbObject || dbObject->GenerationState == gsGenerated)
        return;
    if (IsSkippedBySelection(object))
        return;
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem adding ") + dbrs_KindTerm(object) + QStringLiteral(" \"") +
               object->GetDisplayName() + QStringLiteral("\". \r\n");
    };
    RunGuarded(object, Error, failText, [&] {
        // Stays false when the class is not handled, the template is empty or the statement
        // failed. The object then keeps its state, and a later call tries it again.
        bool done = false;
        if (auto* table = dynamic_cast<TBRNEntity*>(object))
            done = CreateTable(table);
        else if (auto* constraint = dynamic_cast<TBRNConstraint*>(object))
            done = AddConstraint(constraint);
        else if (auto* index = dynamic_cast<TBRNIndex*>(object))
            done = CreateIndex(index);
        else if (auto* column = dynamic_cast<TBRNAttribute*>(object))
            done = AddTableColumn(column);
        else if (auto* trigger = dynamic_cast<TBRNTrigger*>(object))
            done = CreateTrigger(trigger);
        else if (auto* sequence = dynamic_cast<TBRNSequence*>(object)) {
            // Sequences, procedures and views get their comment straight after their creation.
            // Tables and columns get theirs in AddTable, once the table, its indexes and its
            // constraints have been added. AddObjectComments has its own state and error handling,
            // so it does not affect done.
            done = CreateSequence(sequence);
            AddObjectComments(sequence);
        } else if (auto* procedure = dynamic_cast<TBRNProcedure*>(object)) {
            done = CreateProcedure(procedure);
            AddObjectComments(procedure);
        } else if (auto* view = dynamic_cast<TBRNView*>(object)) {
            done = CreateView(view);
            AddObjectComments(view);
        } else if (auto* domain = dynamic_cast<TBRNDomain*>(object))
            done = CreateDomain(domain);
        if (done) {
            dbObject->GenerationState = gsGenerated;
            LogFor(Info, object,
                   CapitalizeText(dbrs_KindTerm(object)) + QStringLiteral(" \"") + object->GetDisplayName() +
                       QStringLiteral("\" added."));
        }
    });
}

bool TDBRestructure::AddConstraint(TBRNConstraint* constraint)
{
    // Repeats the check of AddObject so that a direct call cannot emit a constraint twice either.
    if (constraint->GenerationState == gsGenerated)
        return false;
    switch (constraint->ConstraintType) {
    case ctCheck:
        return AddCheckConstraint(constraint);
    case ctUnique:
        return AddUniqueConstraint(constraint);
    case ctPrimaryKey:
        return AddPKConstraint(constraint);
    case ctForeignKey:
        return AddFKConstraint(constraint);
    case ctNotNull:
        return AddNotNullConstraint(constraint);
    case ctDefault:
        return AddDefaultConstraint(constraint);
    default:
        return false;
    }
}

// Takes the list in its given order, so the caller has to sort by dependency first. Null entries
// and objects that are already generated are passed over.
void TDBRestructure::AddObjects(const TObjectList& list)
{
    for (TBRNNamedObject* object : list) {
        auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
        if (dbObject && dbObject->GenerationState != gsGenerated)
            AddObject(object);
    }
}

// The counterpart of AddObject, with one difference: it does not look at the selection. Callers
// have to filter, as the Collect methods and DropWholeTable do, or unselected objects are dropped
// too.
void TDBRestructure::DropObject(TBRNNamedObject* object)
{
    auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
    if (!dbObject || dbObject->GenerationState == gsDropped)
        return;
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem dropping ") + dbrs_KindTerm(object) + QStringLiteral(" \"") +
               object->GetDisplayName() + QStringLiteral("\".\r\n");
    };
    RunGuarded(object, Error, failText, [&] {
        bool done = false;
        if (auto* table = dynamic_cast<TBRNEntity*>(object))
            done = DropTable(table);
        else if (auto* constraint = dynamic_cast<TBRNConstraint*>(object))
            done = DropConstraint(constraint);
        else if (auto* index = dynamic_cast<TBRNIndex*>(object))
            done = DropIndex(index);
        else if (auto* column = dynamic_cast<TBRNAttribute*>(object))
            done = DropColumn(column);
        else if (auto* trigger = dynamic_cast<TBRNTrigger*>(object))
            done = DropTrigger(trigger);
        else if (auto* sequence = dynamic_cast<TBRNSequence*>(object))
            done = DropSequence(sequence);
        else if (auto* procedure = dynamic_cast<TBRNProcedure*>(object))
            done = DropProcedure(procedure);
        else if (auto* view = dynamic_cast<TBRNView*>(object))
            done = DropView(view);
        else if (auto* domain = dynamic_cast<TBRNDomain*>(object))
            done = DropDomain(domain);
        // The state changes only after a statement was written or run, so an object whose drop
        // failed can be tried again.
        if (done) {
            LogFor(Info, object,
                   CapitalizeText(dbrs_KindTerm(object)) + QStringLiteral(" \"") + object->GetDisplayName() +
                       QStringLiteral("\" dropped."));
            dbObject->GenerationState = gsDropped;
        }
    });
}

bool TDBRestructure::DropConstraint(TBRNConstraint* constraint)
{
    // Keeps a constraint that was already dropped, for example in the foreign key section, from
    // being dropped again by a direct call.
    if (constraint->GenerationState == gsDropped)
        return false;
    switch (constraint->ConstraintType) {
    case ctCheck:
        return DropCheckConstraint(constraint);
    case ctUnique:
        return DropUniqueConstraint(constraint);
    case ctPrimaryKey:
        return DropPKConstraint(constraint);
    case ctForeignKey:
        return DropFKConstraint(constraint);
    case ctNotNull:
        return DropNotNullConstraint(constraint);
    case ctDefault:
        return DropDefaultConstraint(constraint);
    default:
        return false;
    }
}

void TDBRestructure::DropObjects(const TObjectList& list)
{
    for (TBRNNamedObject* object : list)
        DropObject(object);
}

namespace {

// The objects of the kind, in position order for views, procedures and
// sequences (of equal positions the first found first).
QList<TBRNNamedObject*> dbrs_SectionObjects(const QList<TBRNNamedObject*>& list, int kind)
{
    // Collects into a new list, so sorting leaves the caller's list as it was.
    QList<TBRNNamedObject*> objects;
    for (TBRNNamedObject* object : list)
        if (object && dbrs_IsOfKind(object, kind))
            objects.append(object);
    // The stable sort keeps the found order among equal positions: objects at positions 2, 1, 1
    // come out as the two at 1 in their old order, then the one at 2. Other kinds keep the order
    // of the list.
    if (kind == okView || kind == okProcedure || kind == okSequence)
        std::stable_sort(objects.begin(), objects.end(), [](const TBRNNamedObject* a, const TBRNNamedObject* b) {
            return a->GetPosNR() < b->GetPosNR();
        });
    return objects;
}

} // namespace

// Writes the caption and then creates the list's objects of one kind. A section without such
// objects leaves no caption behind, but one whose objects were all generated earlier still does,
// because the state is tested later.
void TDBRestructure::AddSection(const TObjectList& list, int kind, bool framed, const QString& captionKey)
{
    QList<TBRNNamedObject*> objects = dbrs_SectionObjects(list, kind);
    if (objects.isEmpty())
        return;
    // Runs after the sort by position. A view that reads another view has to be created after it
    // and dropped before it, hence the opposite flag in DropSection.
    if (kind == okView)
        OrderViewsByReads(objects, false);
    if (framed)
        AddComment(SectionCaption(captionKey));
    else
        AddSectionComment(SectionCaption(captionKey));
    AddObjects(objects);
}

void TDBRestructure::DropSection(const TObjectList& list, int kind, bool framed, const QString& captionKey)
{
    QList<TBRNNamedObject*> objects = dbrs_SectionObjects(list, kind);
    if (objects.isEmpty())
        return;
    // The flag is true here because a view that reads another must go first. Using the value of
    // AddSection could drop a view that is still being read.
    if (kind == okView)
        OrderViewsByReads(objects, true);
    if (framed)
        AddComment(SectionCaption(captionKey));
    else
        AddSectionComment(SectionCaption(captionKey));
    DropObjects(objects);
}

// Adds a table with its indexes, its own constraints and the comments, in that order, since the
// later statements refer to the table. The result is true even if a statement failed; failures
// show in ErrorCount.
bool TDBRestructure::AddTable(TBRNEntity* table)
{
    // A table left out by the selection counts as success, and neither of the two hooks is called
    // for it.
    if (SelectionOnly && !table->Selected)
        return true;
    // The hook runs before the caption, so anything it adds to Script stands above the table's
    // heading.
    if (OnBeforeAddTable)
        OnBeforeAddTable(table);
    AddComment(ExpandNameTemplate(table, SectionCaption(QStringLiteral("ADDTABLE"))));
    AddObject(table);
    AddObjects(table->Indexes.Items());
    // The table's constraints in use without its foreign keys (those follow
    // in a section of their own).
    TBRNConstraintsList constraints(false);
    table->GetConstraintsWithoutForeignKeys(constraints);
    const QList<TBRNNamedObject*> ownConstraints = constraints.Items();
    for (TBRNNamedObject* constraint : ownConstraints)
        AddObject(constraint);
    // Comments come last because the table and its columns must exist by then. AddObjectComments
    // itself decides which of them have something to write.
    AddObjectComments(table);
    for (TBRNNamedObject* column : table->Attributes)
        AddObjectComments(column);
    if (OnAfterAddTable)
        OnAfterAddTable(table);
    return true;
}

// Drops a table from the outside in: constraints, indexes, comments and then the table. As in
// AddTable, true does not say that the statements succeeded.
bool TDBRestructure::DropWholeTable(TBRNEntity* table)
{
    if (SelectionOnly && !table->Selected)
        return true;
    AddComment(ExpandNameTemplate(table, SectionCaption(QStringLiteral("DROPTABLE"))));
    // Comes before the constraints so that a driver can prepare the table while its primary key is
    // still there.
    BeforeDropPrimaryKey(table);
    // Foreign keys that the drop script already dropped in their own section carry gsDropped, so
    // DropObject passes over them if they turn up in this list.
    const QList<TBRNNamedObject*> constraints = table->GetAllConstraints().Items();
    DropSection(constraints, okConstraint, false, QStringLiteral("DROPCONSTRAINTS"));
    DropSection(table->Indexes.Items(), okIndex, false, QStringLiteral("DROPINDEXES"));
    // The comments have to go while the table still exists. With force false, columns without a
    // comment cause no statement.
    for (TBRNNamedObject* column : table->Attributes)
        DropComment(column, false);
    DropComment(table, false);
    DropObject(table);
    return true;
}

// ---------------------------------------------------------------------------------------
// Comments of objects

namespace {

// Finds the object's earlier self by ID, so a renamed object is still recognised. Null means that
// there is no old model or that the object is new in it.
TBRNDatabaseObject* dbrs_OldCounterpart(TBRNDataDictionary* oldDictionary, const TBRNNamedObject* object)
{
    if (!oldDictionary)
        return nullptr;
    // A column is found in the old table, not among the dictionary's own objects.
    if (const auto* column = dynamic_cast<const TBRNAttribute*>(object)) {
        // A column without a table, or whose table is missing from the old model, has no
        // counterpart and is treated as new.
        const TBRNEntity* table = column->GetEntity();
        auto* oldTable = table ? dynamic_cast<TBRNEntity*>(oldDictionary->FindByID(table->ID)) : nullptr;
        return oldTable ? dynamic_cast<TBRNDatabaseObject*>(oldTable->Attributes.FindCounterpart(column)) : nullptr;
    }
    return dynamic_cast<TBRNDatabaseObject*>(oldDictionary->FindByID(object->ID));
}

} // namespace

void TDBRestructure::AddObjectComments(TBRNNamedObject* object)
{
    auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
    // The state is separate from GenerationState, so that an object can be created first and get
    // its comment later.
    if (!dbObject || dbObject->CommentState == csCommentGenerated)
        return;
    // Both sides are compared without surrounding blanks, so a comment made of blanks counts as
    // none and a change in outer blanks alone emits nothing.
    const QString comment = dbObject->Comment.trimmed();
    if (OldDictionary) {
        // With "A" in both models nothing is emitted, unless the old object was dropped, in which
        // case "A" is written again. A change from "A" to an empty comment is emitted too, as an
        // Add statement with an empty text. Objects without a counterpart need a comment that is
        // not empty.
        if (TBRNDatabaseObject* old = dbrs_OldCounterpart(OldDictionary, object)) {
            // A dropped and re-created object lost its comment with it.
            if (old->GenerationState == gsDropped ? comment.isEmpty() : old->Comment.trimmed() == comment)
                return;
        } else if (comment.isEmpty())
            return;
    } else if (comment.isEmpty())
        return;
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem adding/modifying comment for object \"") + object->GetName() +
               QStringLiteral("\". \r\n");
    };
    RunGuarded(object, Error, failText, [&] {
        // Domains, indexes, triggers and constraints match no branch, so they emit nothing and
        // their CommentState stays as it was.
        bool done = false;
        if (auto* table = dynamic_cast<TBRNEntity*>(object))
            done = AddTableComment(table);
        else if (auto* column = dynamic_cast<TBRNAttribute*>(object))
            done = AddColumnComment(column);
        else if (auto* view = dynamic_cast<TBRNView*>(object))
            done = AddViewComment(view);
        else if (auto* procedure = dynamic_cast<TBRNProcedure*>(object))
            done = AddProcedureComment(procedure);
        else if (auto* sequence = dynamic_cast<TBRNSequence*>(object))
            done = AddSequenceComment(sequence);
        if (done) {
            LogFor(Info, object,
                   QStringLiteral("Added/modified comment for object \"") + object->GetName() +
                       QStringLiteral("\"."));
            dbObject->CommentState = csCommentGenerated;
        }
    });
}

// Brings a comment from the old model's text to the new one by choosing between add, modify and
// drop. Without an old model there is nothing to compare, and the modify statement is used
// directly.
void TDBRestructure::ModifyObjectComments(TBRNNamedObject* object)
{
    auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
    if (!dbObject || dbObject->CommentState == csCommentGenerated)
        return;
    const QString comment = dbObject->Comment.trimmed();
    if (OldDictionary) {
        TBRNDatabaseObject* old = dbrs_OldCounterpart(OldDictionary, object);
        if (!old) {
            if (!comment.isEmpty())
                AddObjectComments(object);
            return;
        }
        // The cases in turn: "x" to "x" does nothing, empty to "x" adds, "x" to empty drops, and
        // "x" to "y" falls through to the modify statement below.
        const QString oldComment = old->Comment.trimmed();
        if (oldComment == comment)
            return;
        if (oldComment.isEmpty()) {
            AddObjectComments(object);
            return;
        }
        if (comment.isEmpty()) {
            // The force flag is needed because DropComment looks at the comment of the new object,
            // which is empty here, and would otherwise return without a statement.
            DropComment(object, true);
            return;
        }
    }
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem adding/modifying comment for object \"") + object->GetName() +
               QStringLiteral("\". \r\n");
    };
    RunGuarded(object, Error, failText, [&] {
        bool done = false;
        if (auto* table = dynamic_cast<TBRNEntity*>(object))
            done = ModifyTableComment(table);
        else if (auto* column = dynamic_cast<TBRNAttribute*>(object))
            done = ModifyColumnComment(column);
        else if (auto* view = dynamic_cast<TBRNView*>(object))
            done = ModifyViewComment(view);
        else if (auto* procedure = dynamic_cast<TBRNProcedure*>(object))
            done = ModifyProcedureComment(procedure);
        else if (auto* sequence = dynamic_cast<TBRNSequence*>(object))
            done = ModifySequenceComment(sequence);
        if (done) {
            LogFor(Info, object,
                   QStringLiteral("Added/modified comment for object \"") + object->GetName() +
                       QStringLiteral("\"."));
            dbObject->CommentState = csCommentGenerated;
        }
    });
}

void TDBRestructure::DropComment(TBRNNamedObject* object, bool force)
{
    auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
    if (!dbObject || dbObject->CommentState == csCommentDropped)
        return;
    // Without force an object that has no comment is left alone; force is for callers that know
    // the database still holds one.
    if (!force && dbObject->Comment.trimmed().isEmpty())
        return;
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem dropping comment for object \"") + object->GetName() +
               QStringLiteral("\". \r\n");
    };
    RunGuarded(object, Error, failText, [&] {
        // Tables and columns are the two classes with a drop statement for comments. Other objects
        // leave done false, so nothing is logged and their state does not change.
        bool done = false;
        if (auto* table = dynamic_cast<TBRNEntity*>(object))
            done = DropTableComment(table);
        else if (auto* column = dynamic_cast<TBRNAttribute*>(object))
            done = DropColumnComment(column);
        if (done) {
            LogFor(Info, object,
                   QStringLiteral("Added/modified comment for object \"") + object->GetName() +
                       QStringLiteral("\"."));
            dbObject->CommentState = csCommentDropped;
        }
    });
}

// ---------------------------------------------------------------------------------------
// Renames and column changes

void TDBRestructure::RenameObject(TBRNNamedObject* object)
{
    auto* dbObject = dynamic_cast<TBRNDatabaseObject*>(object);
    // A dropped object has no name left to change. Renaming sets no state of its own, so a second
    // call for the same object emits the statement again.
    if (!dbObject || dbObject->GenerationState == gsDropped)
        return;
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem renaming ") + dbrs_KindTerm(object) + QStringLiteral(".\r\n");
    };
    RunGuarded(object, Error, failText, [&] {
        // Tables and columns can be renamed; for other classes the call does nothing.
        bool done = false;
        if (auto* table = dynamic_cast<TBRNEntity*>(object))
            done = RenameTable(table);
        else if (auto* column = dynamic_cast<TBRNAttribute*>(object))
            done = RenameColumn(column);
        if (done)
            LogFor(Info, object,
                   CapitalizeText(dbrs_KindTerm(object)) + QStringLiteral(" renamed to \"") + object->GetName() +
                       QStringLiteral("\"."));
    });
}

void TDBRestructure::RenameObjects(const TObjectList& list)
{
    // Renames run in list order, which matters when one object takes over the old name of another.
    for (TBRNNamedObject* object : list)
        RenameObject(object);
}

void TDBRestructure::ModifyColumnDataType(TBRNAttribute* column)
{
    // Logged as information: a type the database cannot change in place
    // does not fail the run.
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem modifying data type for column \"") + column->GetName() +
               QStringLiteral("\". \r\n");
    };
    RunGuarded(column, Info, failText, [&] {
        if (AlterColumnDataType(column))
            LogFor(Info, column,
                   QStringLiteral("Data type for column \"") + column->GetName() + QStringLiteral("\" modified."));
    });
}

void TDBRestructure::ModifyColumnPosition(TBRNAttribute* column)
{
    // A position can only have changed against an old model, so without one there is nothing to
    // do.
    if (!OldDictionary)
        return;
    const auto failText = [&]() -> QString {
        return QStringLiteral("Problem modifying the position of column \"") + column->GetName() +
               QStringLiteral("\". \r\n");
    };
    RunGuarded(column, Error, failText, [&] {
        if (AlterColumnPosition(column))
            LogFor(Info, column,
                   QStringLiteral("Position of column \"") + column->GetName() + QStringLiteral("\" modified."));
    });
}

bool TDBRestructure::CreateDatabase()
{
    const auto failText = []() -> QString { return QStringLiteral("Problem creating database.\r\n"); };
    // RunGuarded reports just that no exception came, so the answer of DoCreateDatabase is kept
    // separately. If it returns false without raising, the guard gives true, created stays false,
    // and the success message is left out.
    bool created = false;
    if (!RunGuarded(nullptr, Error, failText, [&] { created = DoCreateDatabase(); }) || !created)
        return false;
    Log(Info, nullptr, QStringLiteral("Database created."));
    return true;
}

// ---------------------------------------------------------------------------------------
// Collecting objects

namespace {

// Looks at each object's own flag and uses it untested, so the list must not hold null entries.
void dbrs_RemoveUnselected(QList<TBRNNamedObject*>& list)
{
    list.removeIf([](const TBRNNamedObject* object) { return !object->Selected; });
}

} // namespace

// Fills the list with the triggers to generate. The list is emptied first, here as in the other
// Collect methods, so one list can serve all sections of a flow.
void TDBRestructure::CollectTriggers(TObjectList& list)
{
    list.clear();
    if (!Dictionary)
        return;
    Dictionary->GetAllTriggers(list);
    // A trigger follows its table: on a selected table it is taken even if not selected itself,
    // and on an unselected one it is left out. A trigger without a table goes by its own flag.
    if (SelectionOnly)
        list.removeIf([](const TBRNNamedObject* object) {
            const auto* trigger = dynamic_cast<const TBRNTrigger*>(object);
            const TBRNNamedObject* table = trigger ? trigger->GetEntity() : nullptr;
            return !(table ? table->Selected : object->Selected);
        });
}

namespace {
// The objects of one kind of the dictionary, less the unselected ones when
// only the selection is generated.
void dbrs_CollectOfKind(const TBRNDataDictionary* dictionary,
                        void (TBRNDataDictionary::*getObjects)(QList<TBRNNamedObject*>&) const,
                        bool selectionOnly, QList<TBRNNamedObject*>& list)
{
    // Emptied before the test for a dictionary, so that without one the caller gets an empty list
    // and not the objects of the previous section.
    list.clear();
    if (!dictionary)
        return;
    (dictionary->*getObjects)(list);
    if (selectionOnly)
        dbrs_RemoveUnselected(list);
}
} // namespace

void TDBRestructure::CollectProcedures(TObjectList& list)
{
    dbrs_CollectOfKind(Dictionary, &TBRNDataDictionary::GetProcedures, SelectionOnly, list);
}

void TDBRestructure::CollectViews(TObjectList& list)
{
    dbrs_CollectOfKind(Dictionary, &TBRNDataDictionary::GetViews, SelectionOnly, list);
}

void TDBRestructure::CollectSequences(TObjectList& list)
{
    dbrs_CollectOfKind(Dictionary, &TBRNDataDictionary::GetSequences, SelectionOnly, list);
}

void TDBRestructure::CollectDomains(TObjectList& list)
{
    dbrs_CollectOfKind(Dictionary, &TBRNDataDictionary::GetDomains, SelectionOnly, list);
}

// ---------------------------------------------------------------------------------------
// Script flows

QString TDBRestructure::PrepareDatabaseScript(const QString& key) const
{
    QString text = DatabaseScripts.GetValue(key);
    // An empty script goes back as it is, and EmitStatement drops it, so the flows need no test of
    // their own.
    if (text.isEmpty())
        return text;
    // The braces are hidden as "<#" and "#>" while the terminator is filled in, because braces
    // enclose groups in templates and here they belong to the user's text. They come back at the
    // end, where a "<#" the script had itself also becomes a brace.
    text.replace(QLatin1Char('{'), QStringLiteral("<#")).replace(QLatin1Char('}'), QStringLiteral("#>"));
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    text = FillTemplatePlaceholder(text, QStringLiteral("%terminator%"), settings ? settings->TERMINATOR : QString());
    // Has to follow the filling of the terminator, which may contain "#13#10" itself:
    // "%terminator%" with the terminator "#13#10GO" ends as a line break and GO.
    text.replace(QStringLiteral("#13#10"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("<#"), QStringLiteral("{")).replace(QStringLiteral("#>"), QStringLiteral("}"));
    return text;
}

namespace {

// Needs a dictionary, which both callers test. The creation script walks the result forwards and
// the drop script backwards.
QList<TBRNNamedObject*> dbrs_TablesInDependencyOrder(TBRNDataDictionary* dictionary)
{
    QList<TBRNNamedObject*> tables;
    dictionary->GetEntities(tables);
    OrderByDependencies(tables);
    return tables;
}

} // namespace

// Creates a whole database from the model, as a script or directly on the connection. Collecting,
// filling and emitting all read the members set at the start, so these assignments must stay ahead
// of the first section. The result is true when no error was counted.
bool TDBRestructure::GenerateCreateScript(TBRNDataDictionary* dictionary, bool scriptMode)
{
    // A run adds no relationships: index them once instead of scanning the
    // whole dictionary for every table.
    std::optional<TBRNRelationshipIndexScope> relationships;
    // The optional lets the index exist until the function returns, yet be left out when there is
    // no dictionary.
    if (dictionary)
        relationships.emplace(*dictionary);
    Dictionary = dictionary;
    // Cleared here and in Filler together, so that both treat the model as new. AddObjectComments
    // then writes every comment that is not empty.
    OldDictionary = nullptr;
    ScriptMode = scriptMode;
    Filler->OldDictionary = nullptr;
    StatementFailed = false;
    // The states are kept in the model objects and outlast a run. Without this reset a second run
    // would take the objects for generated and skip them.
    if (dictionary)
        ResetGenerationFlags(*dictionary);

    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    Log(Info, nullptr,
        QStringLiteral("Generate a ") + (settings ? settings->dbmsname : QString()) + QStringLiteral(" database."));
    Log(Info, nullptr,
        QStringLiteral("Date/time: ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    if (ScriptMode)
        AddScriptHeader(QStringLiteral("Database creation script"));

    // Any value but "0" asks for the creation, a missing one included. If it does not succeed, the
    // run stops here, before the first object is emitted.
    if (CreateOptions.GetValue(QStringLiteral("FrdCreateDB")) != QLatin1String("0") && !CreateDatabase())
        return ErrorCount == 0;
    // A direct run connects anew after the creation step, so that the following statements run in
    // a fresh session.
    if (!ScriptMode) {
        Connection->Disconnect();
        Connection->Connect();
    }
    try {
        if (ScriptMode)
            EmitStatement(PrepareDatabaseScript(QStringLiteral("BEGINDATABASESCRIPT")), nullptr);

        // Sequences and domains come before the tables because columns may use them.
        TObjectList list;
        CollectSequences(list);
        AddSection(list, okSequence, true, QStringLiteral("ADDSEQUENCES"));
        CollectDomains(list);
        AddSection(list, okDomain, true, QStringLiteral("ADDDOMAINS"));

        // Written here and not by AddSection, so this caption appears even when the model has no
        // tables.
        AddComment(SectionCaption(QStringLiteral("ADDTABLES")));
        if (dictionary)
            for (TBRNNamedObject* table : dbrs_TablesInDependencyOrder(dictionary))
                AddTable(static_cast<TBRNEntity*>(table));

        // Foreign keys wait until every table has been handled, so two tables that refer to each
        // other cause no problem: A and B are created first, then A's key to B and B's key to A.
        // With SelectionOnly a key goes by its own Selected flag.
        list.clear();
        if (dictionary)
            dictionary->GetForeignKeyConstraints(list);
        if (SelectionOnly)
            dbrs_RemoveUnselected(list);
        AddSection(list, okConstraint, true, QStringLiteral("ADDFOREIGNKEYCONSTRAINTS"));

        // Views, procedures and triggers come last, since their text may refer to any table
        // created above.
        CollectViews(list);
        AddSection(list, okView, true, QStringLiteral("ADDVIEWS"));
        CollectProcedures(list);
        AddSection(list, okProcedure, true, QStringLiteral("ADDPROCEDURES"));
        CollectTriggers(list);
        AddSection(list, okTrigger, true, QStringLiteral("ADDTRIGGERS"));

        if (ScriptMode)
            EmitStatement(PrepareDatabaseScript(QStringLiteral("ENDDATABASESCRIPT")), nullptr);
    } catch (...) {
        // An error outside the per-object operations reaches the caller; the
        // connection is not left open behind it.
        if (!ScriptMode && Connection) {
            // An error while disconnecting is swallowed, so that the rethrow below passes on the
            // error that ended the run and not this later one.
            try {
                Connection->Disconnect();
            } catch (...) {
            }
        }
        throw;
    }
    if (!ScriptMode)
        Connection->Disconnect();
    return ErrorCount == 0;
}

// Writes the script that removes the model's objects, in about the reverse order of the creation
// script. Script and the error count start afresh, so an earlier result has to be taken before
// this call.
bool TDBRestructure::GenerateDropScript(TBRNDataDictionary* dictionary)
{
    std::optional<TBRNRelationshipIndexScope> relationships;
    if (dictionary)
        relationships.emplace(*dictionary);
    ErrorCount = 0;
    Script.clear();
    Clear();
    Dictionary = dictionary;
    OldDictionary = nullptr;
    // Fixed to true, so the drop statements are written to Script and not run on the connection.
    ScriptMode = true;
    Filler->OldDictionary = nullptr;
    if (dictionary)
        ResetGenerationFlags(*dictionary);

    AddScriptHeader(QStringLiteral("Database drop script"));
    EmitStatement(PrepareDatabaseScript(QStringLiteral("BEGINDROPDATABASESCRIPT")), nullptr);

    // Triggers, procedures and views go first, while the tables they may refer to still exist.
    TObjectList list;
    CollectTriggers(list);
    DropSection(list, okTrigger, true, QStringLiteral("DROPTRIGGERS"));
    CollectProcedures(list);
    DropSection(list, okProcedure, true, QStringLiteral("DROPPROCEDURES"));
    CollectViews(list);
    DropSection(list, okView, true, QStringLiteral("DROPVIEWS"));

    list.clear();
    if (dictionary)
        dictionary->GetForeignKeyConstraints(list);
    if (SelectionOnly)
        dbrs_RemoveUnselected(list);
    // With the foreign keys gone, tables that refer to each other can be dropped one by one.
    DropSection(list, okConstraint, true, QStringLiteral("DROPFOREIGNKEYCONSTRAINTS"));

    if (dictionary) {
        const QList<TBRNNamedObject*> tables = dbrs_TablesInDependencyOrder(dictionary);
        // Walks the dependency order backwards: tables created as A, B, C are dropped as C, B, A,
        // so a table goes before those it depends on.
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            DropWholeTable(static_cast<TBRNEntity*>(*it));
    }

    // Domains and sequences have to outlast the tables whose columns may use them.
    CollectDomains(list);
    DropSection(list, okDomain, true, QStringLiteral("DROPDOMAINS"));
    CollectSequences(list);
    DropSection(list, okSequence, true, QStringLiteral("DROPSEQUENCES"));

    EmitStatement(PrepareDatabaseScript(QStringLiteral("ENDDROPDATABASESCRIPT")), nullptr);
    return ErrorCount == 0;
}
