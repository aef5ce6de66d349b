// The script generator of a connection: turns model objects into statements
// for the connection's target and appends them to a script or runs them.
// Every connection owns one; drivers derive their own restructure classes and
// replace the virtual operations where their DBMS needs it.
//
// Every statement is one template of the target definition filled by the
// template filler and handed to EmitStatement, the one sink that appends it
// to Script (script mode) or runs it on the connection. Messages go to the
// logger part; a run succeeds when ErrorCount is 0 at its end.
//
// Nothing written to the log or the script ever holds a connection parameter.
#pragma once

#include "foundation/BRNLogger.h"
#include "foundation/zSettingsList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class TDBConnection;
class TBRNDatabaseSettings;
class TBRNDataDictionary;
class TBRNNamedObject;
class TBRNNamedObjectsList;
class TBRNDatabaseObject;
class TBRNDomain;
class TBRNEntity;
class TBRNAttribute;
class TBRNIndex;
class TBRNConstraint;
class TBRNTrigger;
class TBRNView;
class TBRNProcedure;
class TBRNSequence;
class TBRNTemplateFiller;
class TBRNDomain;
class TBRNDifferences;

class TDBRestructure : public TBRNLogger {
public:
    using TTableEvent = std::function<void(TBRNEntity* table)>;
    using TObjectList = QList<TBRNNamedObject*>;

    // The connection is not owned; it outlives its restructure object.
    explicit TDBRestructure(TDBConnection* connection);
    ~TDBRestructure() override;
    TDBRestructure(const TDBRestructure&) = delete;
    TDBRestructure& operator=(const TDBRestructure&) = delete;

    // --- State -------------------------------------------------------------------------
    TDBConnection* Connection = nullptr;
    // Fills every statement; its target definition is the connection's.
    std::unique_ptr<TBRNTemplateFiller> Filler;
    // One item per statement or comment block (an item may hold line breaks).
    QStringList Script;
    // True: statements are appended to Script; false: run on the connection.
    bool ScriptMode = false;
    // The model being generated and, in an alter run, the model that stands
    // for the database as it is. Neither is owned.
    TBRNDataDictionary* Dictionary = nullptr;
    TBRNDataDictionary* OldDictionary = nullptr;
    // "FrdCreateDB" = "1": the create run starts by creating the database.
    TBRNSettingsList CreateOptions;
    // The caption of every script section by key (keys compared ignoring case).
    TBRNSettingsList SectionCaptions;
    // "BEGINDATABASESCRIPT", "ENDDATABASESCRIPT", "BEGINDROPDATABASESCRIPT",
    // "ENDDROPDATABASESCRIPT", "BEGINALTERDATABASESCRIPT", "ENDALTERDATABASESCRIPT".
    TBRNSettingsList DatabaseScripts;
    // Only objects whose Selected flag is on are generated.
    bool SelectionOnly = false;
    QString HeaderProductName;
    QString HeaderProductVersion;
    QString HeaderProjectFile;
    QString HeaderProjectName;
    QString HeaderAuthor;
    QString HeaderModelVersion;
    QString HeaderFromModelVersion;
    QString HeaderDBMSNote;
    bool ShowGeneratedWith = true;
    bool ShowProjectFile = true;
    bool ShowProjectName = true;
    bool ShowAuthor = true;
    bool WriteHeader = true;
    // Section captions go into the script as comments.
    bool WriteRemarks = true;
    // EmitStatement cuts the target's terminator from the end of a statement.
    bool StripTerminators = false;
    // Runs on a connection: once a statement failed, EmitStatement runs no
    // later statement of the run (each is logged as not run), so the log
    // holds only what the database did. Set by a driver whose later steps
    // depend on the earlier ones; every create and alter run starts over.
    bool StopAfterFailedStatement = false;
    bool StatementFailed = false;
    TTableEvent OnBeforeAddTable;
    TTableEvent OnAfterAddTable;

    // The target definition of the connection; nullptr without a connection.
    TBRNDatabaseSettings* GetDatabaseSettings() const;

    // --- Virtual operations (each fills one template and emits it) ----------------------
    virtual bool CreateTable(TBRNEntity* table);
    virtual bool AddTableColumn(TBRNAttribute* column);
    virtual bool CreateIndex(TBRNIndex* index);
    // Domains: "SQLCreateType"/"SQLDropType" for a domain created as a type of
    // its own, else "SQLCreateDomain"/"SQLDropDomain".
    virtual bool CreateDomain(TBRNDomain* domain);
    virtual bool CreateTrigger(TBRNTrigger* trigger);
    virtual bool CreateView(TBRNView* view);
    virtual bool CreateSequence(TBRNSequence* sequence);
    virtual bool CreateProcedure(TBRNProcedure* procedure);
    virtual bool AddPKConstraint(TBRNConstraint* constraint);
    virtual bool AddFKConstraint(TBRNConstraint* constraint);
    virtual bool AddNotNullConstraint(TBRNConstraint* constraint);
    virtual bool AddUniqueConstraint(TBRNConstraint* constraint);
    virtual bool AddCheckConstraint(TBRNConstraint* constraint);
    virtual bool AddDefaultConstraint(TBRNConstraint* constraint);
    virtual bool AddTableComment(TBRNEntity* table);
    virtual bool AddColumnComment(TBRNAttribute* column);
    virtual bool AddViewComment(TBRNView* view);
    virtual bool AddProcedureComment(TBRNProcedure* procedure);
    virtual bool AddSequenceComment(TBRNSequence* sequence);
    virtual bool DropTable(TBRNEntity* table);
    // Drops a constraint with the template. A constraint without a name is
    // dropped only when the template's name placeholder closes an optional
    // group (so the statement stays valid without the name).
    virtual bool DropConstraintWithTemplate(TBRNConstraint* constraint, const QString& templ);
    virtual bool DropPKConstraint(TBRNConstraint* constraint);
    virtual bool DropFKConstraint(TBRNConstraint* constraint);
    virtual bool DropNotNullConstraint(TBRNConstraint* constraint);
    virtual bool DropUniqueConstraint(TBRNConstraint* constraint);
    virtual bool DropCheckConstraint(TBRNConstraint* constraint);
    virtual bool DropDefaultConstraint(TBRNConstraint* constraint);
    virtual bool DropIndex(TBRNIndex* index);
    virtual bool DropColumn(TBRNAttribute* column);
    virtual bool DropDomain(TBRNDomain* domain);
    virtual bool DropTrigger(TBRNTrigger* trigger);
    virtual bool DropView(TBRNView* view);
    virtual bool DropSequence(TBRNSequence* sequence);
    virtual bool DropProcedure(TBRNProcedure* procedure);
    virtual bool DropTableComment(TBRNEntity* table);
    virtual bool DropColumnComment(TBRNAttribute* column);
    virtual bool ModifyColumn(TBRNAttribute* column);
    virtual bool AlterColumnDataType(TBRNAttribute* column);
    virtual bool AlterColumnPosition(TBRNAttribute* column);
    virtual bool ModifyTableComment(TBRNEntity* table);
    virtual bool ModifyColumnComment(TBRNAttribute* column);
    virtual bool ModifyViewComment(TBRNView* view);
    virtual bool ModifyProcedureComment(TBRNProcedure* procedure);
    virtual bool ModifySequenceComment(TBRNSequence* sequence);
    virtual bool RenameTable(TBRNEntity* table);
    virtual bool RenameColumn(TBRNAttribute* column);
    // Creates the database itself; the base does nothing and answers true.
    virtual bool DoCreateDatabase();
    // Whether the statements before and after a data copy are written.
    virtual bool WrapDataCopy(TBRNEntity* newTable, TBRNEntity* oldTable);
    // Whether the data copy of a re-created table fills the column; the
    // base copies every column. A driver leaves out the columns its server
    // fills itself.
    virtual bool CopiesColumnData(const TBRNAttribute* column) const;
    virtual bool BeforeInsertData(TBRNEntity* table);
    virtual bool AfterInsertData(TBRNEntity* table);
    // Hooks around a primary key that is dropped and added again (the last
    // one runs once the table's indexes are added too); the base changes
    // nothing and answers false.
    virtual bool BeforeDropPrimaryKey(TBRNEntity* table);
    virtual bool ModifyColumnWithoutKey(TBRNAttribute* column);
    virtual bool AfterAddPrimaryKey(TBRNEntity* table);

    // --- Statement sink, header and comments --------------------------------------------
    // Appends the statement to Script (after an empty item) or runs it on the
    // connection. False for a disabled ("*") or blank statement and for a
    // statement that failed (logged as an error).
    bool EmitStatement(const QString& text, TBRNNamedObject* object);
    void AddScriptHeader(const QString& scriptType);
    // A framed comment (WriteRemarks) and an Info message.
    void AddComment(const QString& caption);
    // A one-line comment (WriteRemarks) and an Info message.
    void AddSectionComment(const QString& caption);

    // --- Objects -------------------------------------------------------------------------
    void AddObject(TBRNNamedObject* object);
    void AddObjects(const TObjectList& list);
    bool AddConstraint(TBRNConstraint* constraint);
    void DropObject(TBRNNamedObject* object);
    void DropObjects(const TObjectList& list);
    bool DropConstraint(TBRNConstraint* constraint);
    // The caption (framed or one line) and the objects of the kind in the
    // list; nothing at all without such an object. Views, procedures and
    // sequences go in ascending position order.
    void AddSection(const TObjectList& list, int kind, bool framed, const QString& captionKey);
    void DropSection(const TObjectList& list, int kind, bool framed, const QString& captionKey);
    // A table with its indexes, its other constraints and its comments.
    bool AddTable(TBRNEntity* table);
    // A table with its constraints, indexes and comments, children first.
    bool DropWholeTable(TBRNEntity* table);

    void AddObjectComments(TBRNNamedObject* object);
    void ModifyObjectComments(TBRNNamedObject* object);
    void DropComment(TBRNNamedObject* object, bool force);

    void RenameObject(TBRNNamedObject* object);
    void RenameObjects(const TObjectList& list);
    void ModifyColumnDataType(TBRNAttribute* column);
    void ModifyColumnPosition(TBRNAttribute* column);
    bool SetColumnDefault(TBRNConstraint* constraint);
    bool DropColumnDefault(TBRNConstraint* constraint);
    bool SetColumnNotNull(TBRNConstraint* constraint);
    bool DropColumnNotNull(TBRNConstraint* constraint);

    bool CreateDatabase();

    void CollectTriggers(TObjectList& list);
    void CollectProcedures(TObjectList& list);
    void CollectViews(TObjectList& list);
    void CollectSequences(TObjectList& list);
    void CollectDomains(TObjectList& list);

    // --- Script flows --------------------------------------------------------------------
    // Creates every object of the dictionary: as a script (scriptMode) or on
    // the connection. True when no error was logged.
    bool GenerateCreateScript(TBRNDataDictionary* dictionary, bool scriptMode);
    // The script that drops every object of the dictionary, children first.
    // Empties Script and the messages first.
    bool GenerateDropScript(TBRNDataDictionary* dictionary);

    // A begin or end script made ready: user braces kept, "%terminator%"
    // replaced, "#13#10" turned into a line break.
    QString PrepareDatabaseScript(const QString& key) const;
    // The section caption of the key ("" for an unknown key).
    QString SectionCaption(const QString& key) const;

protected:
    // Logs with the object's display name as the message's object.
    void LogFor(quint8 level, const TBRNNamedObject* object, const QString& text);
    // Fills a constraint template once and emits it.
    bool EmitConstraintOnce(TBRNConstraint* constraint, const QString& templ);
    bool EmitConstraint(TBRNConstraint* constraint, const QString& templ);
    bool IsSkippedBySelection(const TBRNNamedObject* object) const;
    // The message of an error with the connection's password masked.
    QString ErrorText(const std::exception& error) const;
    // Runs the step. An error it raises that was not logged yet is logged for
    // the object at the level, as the failure text followed by the error's
    // message, and the run goes on; an error the step logged itself (with
    // ContinueOnError off) ends the run as it is. False when the step failed.
    bool RunGuarded(const TBRNNamedObject* object, quint8 level, const std::function<QString()>& failText,
                    const std::function<void()>& step);

public:
    // --- Alter run (AlterScript.cpp) ------------------------------------------------
    // Brings the database described by `database` to the structure of `model`;
    // with a differences list only the selected differences take part. True
    // when ErrorCount is 0 at the end (the run does not reset it).
    bool GenerateAlterScript(TBRNDataDictionary* model, TBRNDataDictionary* database,
                             TBRNDifferences* differences, bool scriptMode);
    // The foreign keys an alter run drops (database side) and adds (model side).
    virtual void CollectConstraintsToDrop(QList<TBRNNamedObject*>& list, TBRNDifferences* differences);
    virtual void CollectConstraintsToAdd(QList<TBRNNamedObject*>& list, TBRNDifferences* differences);
    // Whether the target cannot alter the table in place (the "rc_*" rules of
    // the target's restructureoptions, first rule that is on and holds).
    virtual bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable);
    // Recreates the table through a copy that keeps its data.
    virtual void CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable);
    bool AlterTable(TBRNEntity* oldTable);
    bool AlterDomain(TBRNDomain* oldDomain);
    void RecreateTable(TBRNEntity* newTable, TBRNEntity* oldTable);
    // Marks the model columns that moved and that were inserted before kept ones.
    void MarkColumnMoves();
    // True when a differences list is given and holds no selected, not
    // unchanged difference for the object (a trigger: for its table).
    bool IsSkippedByDifferences(const TBRNNamedObject* object, const TBRNDifferences* differences) const;

protected:
    // The texts by which an alter run compares a table, a column, a constraint
    // and an index with their database counterparts: the create statement, the
    // column definition, the add statement, the index create statement.
    virtual QString GetTableCompareText(TBRNEntity* table);
    virtual QString GetColumnCompareText(TBRNAttribute* column);
    virtual QString GetConstraintCompareText(TBRNConstraint* constraint);
    virtual QString GetIndexCompareText(TBRNIndex* index);
    // The text by which the run marks a table, domain or sequence as changed.
    QString CreateTextForComparison(const TBRNNamedObject* object);

public:
    // While a data type change runs, a failing statement is logged as
    // information: the database may refuse a type change without failing the run.
    void Log(quint8 level, const TBRNLogObject* object, const QString& text) override;

private:
    bool m_alterErrorsAsInfo = false;
};
