// One target DBMS definition in memory: the identity of the target, how
// scripts are written for it, what it supports, its limits and choice lists,
// its connection parameter sets, its word lists and its SQL command templates.
//
// The definition file is "<id>.def" in the folder "definitions" (an INI text,
// read by TIniFile). Every key is listed once in DefinitionKeys() with its
// section, type and default; that table drives both loading and saving.
// Members carry the names of their keys. A choice-list key (pkclustering and
// the six index keys) is held twice: as its text (key name + "Text") and as the
// list cut at ";" (key name; an empty item stands for the choice of none).
#pragma once

#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"
#include "model/TargetType.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

// A definition that cannot be loaded.
class EDatabaseDefinitionError : public EBRNException {
public:
    using EBRNException::EBRNException;
};

class TBRNDatabaseSettings;

// How a key is read and written.
enum TDefinitionKeyType {
    dkText,             // text as it stands
    dkTextBlankDefault, // text; a blank value also gives the default
    dkSwitch,           // integer text, non-zero on; written "1"/"0"
    dkInteger,          // decimal integer
    dkByte,             // integer kept in one byte
    dkList,             // text cut at ";" into a list
    dkChoiceText,       // text, cut at ";" into its choice list after loading
    dkCaseMode,         // caption of a case mode, held as its number
    dkPrefixKinds,      // words of object kinds, held as a set of kinds
    dkRefIntRules,      // letters of referential actions, held as a set of actions
    dkLineBreakText,    // text with "#13#10" standing for a line break
    dkParameterText,    // parameter set text (import, generate, modify)
};

struct TDefinitionKey {
    const char* Section;
    const char* Key;
    TDefinitionKeyType Type;
    const char* Default;
    std::variant<QString TBRNDatabaseSettings::*, bool TBRNDatabaseSettings::*, int TBRNDatabaseSettings::*,
                 unsigned TBRNDatabaseSettings::*, QStringList TBRNDatabaseSettings::*>
        Member;
    QStringList TBRNDatabaseSettings::*ListMember; // the choice list of a dkChoiceText key
};

class TBRNDatabaseSettings {
public:
    TBRNDatabaseSettings() = default;
    TBRNDatabaseSettings(const TBRNDatabaseSettings&) = delete;
    TBRNDatabaseSettings& operator=(const TBRNDatabaseSettings&) = delete;

    // Every key of the definition file, in file order (section by section).
    static const std::vector<TDefinitionKey>& DefinitionKeys();
    // The entry of a key (section and key compared without regard to case); nullptr when unknown.
    static const TDefinitionKey* FindDefinitionKey(const QString& section, const QString& key);

    // The target id: the base name of the definition file.
    QString ID;

    // (Re)loads "<ID>.def" from the definitions folder. A missing file (or an id
    // that is no plain file name) raises EDatabaseDefinitionError with the
    // not-found message; the parameter sets, choice lists and word lists are
    // empty by then and the other values keep what they held.
    void LoadDefinition();
    // The keys of the definition table that the file read by LoadDefinition
    // did not hold (case-folded key names). They took their defaults: a
    // definition holds only the keys that differ.
    QSet<QString> MissingKeys;
    // Where the file read by LoadDefinition is damaged (cut inside a line, a
    // line that is no INI line; TIniFile::Damage); "" for a sound file.
    QString Damage;
    // A definition of SQL scripts that holds none of the statements of
    // [sqlcommands] (a file cut short within its first sections): no script
    // is made from it.
    bool NoStatements = false;
    // Raises EDatabaseDefinitionError naming the file and where it broke when
    // the file read was damaged, so that generation stops instead of writing
    // statements from a template cut short. An absent key is no damage.
    void CheckUndamaged() const;
    // Writes every key back into "<ID>.def" (other lines of the file stay).
    // Raises EDatabaseDefinitionError when the file cannot be written.
    void SaveDefinition();
    // Load the word lists from the files named by reservedwordsfile and
    // keywordsfile: a name with a folder part as it stands, a bare name in the
    // definitions folder; a missing file gives an empty list. A reserved word
    // line "DEFAULT:<word>" also gives <word> to DefaultValueKeywords.
    void LoadReservedWords();
    void LoadKeywords();
    // The value of a key as SaveDefinition writes it.
    QString KeyValueText(const TDefinitionKey& key) const;

    QString QuoteDDLName(const QString& name) const;
    // One name part (a schema, a table ...) in the DDL or DML delimiters of
    // the target, exactly as given, a closing delimiter in it doubled.
    QString QuoteDDLIdentifier(const QString& name) const;
    QString QuoteDMLIdentifier(const QString& name) const;
    QString QuoteDMLName(const QString& name) const;
    static QString UnquoteDDLName(const QString& name);
    static QString UnquoteDMLName(const QString& name);
    bool CheckConstraintNamesEnabled() const;
    bool ConstraintOptionsEnabled() const;
    bool CommentsEnabled() const;
    // A string literal of the target: the first character of QUOTE around the
    // value, that character doubled inside. "" for an empty value unless forced.
    QString QuoteStringLiteral(const QString& value, bool force) const;
    // A default value as the target writes it, for a column of the type group.
    QString FormatDefaultLiteral(const QString& value, int typeGroup) const;

    TTargetType GetTargetType() const { return StrToTargetType(targettype); }
    bool HasPrefixKind(int kind) const { return kind >= 0 && kind < 32 && (applyprefixto & (1u << kind)) != 0; }

    // Connection parameter sets: import (from redbparams, choice groups
    // expanded), generate (fedbparams) and modify (moddbparams).
    TBRNSettingsList REDBParams;
    TBRNSettingsList FEDBParams;
    TBRNSettingsList MODDBParams;

    // Word lists, compared without regard to case.
    QStringList ReservedWords;
    QStringList DefaultValueKeywords;
    QStringList Keywords;

    // The values of the keys. internaltextformat holds a case mode (0..4),
    // applyprefixto a set of object kinds (bit k for kind k), the refint keys
    // sets of referential actions (bit n for action n).
    // [general]
    QString dbmsname;
    QString targettype;
    QString drivername;
    QString sqldialect;
    QString familyname;
    QString reservedwordsfile;
    QString keywordsfile;
    QString comparisonrulesfile;
    QString invalidobjectnamechars;
    // Whether names hold only characters of the basic plane (no emoji): the
    // model check reports a name that has others.
    bool basicplanenames = false;
    bool precisionincludescale = false;
    QString dbdateformat;
    QString dbtimeformat;
    QString extrapropertiesfilename;
    // [scriptelements]
    QString BLOCKCOMMENTBEGIN;
    QString BLOCKCOMMENTEND;
    bool AddTerminatorAfterBlockComment = false;
    // Whether a backslash escapes the next character inside a string literal
    // of the target (MySQL and MariaDB by default): QuoteStringLiteral then
    // doubles every backslash.
    bool BACKSLASHESCAPES = false;
    QString LINECOMMENT;
    QString QUOTE;
    QString DELIMITERDDLBEGIN;
    QString DELIMITERDDLEND;
    QString DELIMITERDMLBEGIN;
    QString DELIMITERDMLEND;
    QString TERMINATOR;
    QString BLOCKTERMINATOR;
    QString commit;
    int internaltextformat = 0;
    // [prefixes]
    unsigned applyprefixto = 0;
    // [connection]
    QString connectionmethods;
    // [databasegeneration]
    QString restructureoptions;
    // [reverseengineering]
    bool getdatabasenamessupported = false;
    bool sslsupport = false;
    bool renativeimporteravailable = false;
    QString redbparams;
    QString refilefilter;
    QString reInfoText;
    QString reInfoLink;
    QString rePermissionsInfo;
    QString defaultschema;
    // [forwardengineering]
    QString fedbparams;
    QString fefilefilter;
    QString feinfotext;
    // [modifydatabase]
    QString moddbparams;
    QString modfilefilter;
    QString modinfotext;
    // [keybehaviour]
    bool pkautoindexed = false;
    bool fkautoindexed = false;
    bool pkalwaysnotnull = false;
    bool uniquealwaysnotnull = false;
    bool pkimplicitunique = false;
    bool autonumberalwaysindexed = false;
    bool autonumberalwayspk = false;
    bool autonumberalwaysnotnull = false;
    bool pkontop = false;
    bool fkonlytopk = false;
    // [namelengths]
    int maxtablenamelength = 0;
    int maxcolumnnamelength = 0;
    int maxindexnamelength = 0;
    int maxdomainnamelength = 0;
    int maxtriggernamelength = 0;
    int maxsequencenamelength = 0;
    int maxprocedurenamelength = 0;
    int maxviewnamelength = 0;
    int maxconstraintnamelength = 0;
    // [supported]
    bool enableindexes = false;
    bool enablerefint = false;
    bool enabledomains = false;
    bool enabletriggers = false;
    bool enablesequences = false;
    bool enableviews = false;
    bool enableprocedures = false;
    bool enablerules = false;
    bool enabletableoptions = false;
    bool enableattributeoptions = false;
    bool enableindexoptions = false;
    bool enableindexexpressions = false;
    bool enablerelationships = false;
    bool enablepkconstraintnames = false;
    bool enablepkconstraintoptions = false;
    bool enablefkconstraintnames = false;
    bool enablefkconstraintoptions = false;
    bool enableuniqueconstraintnames = false;
    bool enableuniqueconstraintoptions = false;
    bool enablechecktableconstraintnames = false;
    bool enablechecktableconstraintoptions = false;
    bool enablecheckcolumnconstraintnames = false;
    bool enablecheckcolumnconstraintoptions = false;
    bool enablenotnullconstraintnames = false;
    bool enablenotnullconstraintoptions = false;
    bool enabledefaultconstraintnames = false;
    bool enabledefaultconstraintoptions = false;
    bool enabletableconstraints = false;
    bool enableschemas = false;
    bool enablecolumncollate = false;
    bool enablebeginendtablescripts = false;
    bool enablebeginendscripts = false;
    bool enableupdatedatabase = false;
    bool enableupdatemodel = false;
    bool enabletablecomments = false;
    bool enablecolumncomments = false;
    bool enablesequencecomments = false;
    bool enableprocedurecomments = false;
    bool enablerulecomments = false;
    bool enableviewcomments = false;
    QString pkclusteringText;
    QStringList pkclustering;
    // [indexes]
    QString idxordercodesText;
    QStringList idxordercodes;
    QString idxcolumnordercodesText;
    QStringList idxcolumnordercodes;
    QString idxtypecodesText;
    QStringList idxtypecodes;
    QString idxcasecodesText;
    QStringList idxcasecodes;
    QString idxcompressioncodesText;
    QStringList idxcompressioncodes;
    QString idxclusteringText;
    QStringList idxclustering;
    // [schemas]
    QString schemalabel;
    QString schemaslabel;
    // [sequences]
    QString seqlabel;
    QString seqslabel;
    bool EnableSeqIncrement = false;
    bool EnableSeqMin = false;
    bool EnableSeqMax = false;
    bool EnableSeqCache = false;
    bool EnableSeqIntegerType = false;
    QStringList seqcyclecodes;
    QStringList seqordercodes;
    QStringList seqcachecodes;
    QStringList seqintegertypes;
    // [rules]
    QStringList ruletypes;
    // [triggers]
    QString autonumbertriggertemplate;
    // [autonumber]
    QString autoinclabel;
    int simulateautonumber = 0;
    QString autonumberdefaulttemplate;
    // [refint]
    unsigned refintondelete = 0;
    unsigned refintonupdate = 0;
    // [sqlcommands]
    QString SQLCreateTable;
    QString SQLCreateColumn;
    QString SQLCreateIndex;
    QString SQLCreateUniqueConstraint;
    QString SQLCreatePKConstraint;
    QString SQLCreateFKConstraint;
    QString SQLCreateDefaultConstraint;
    QString SQLCreateNotNullConstraint;
    QString SQLCreateCheckConstraint;
    QString SQLIndexColumn;
    QString SQLCreateDomain;
    QString SQLCreateType;
    QString SQLCreateTrigger;
    QString SQLCreateSequence;
    QString SQLCreateProcedure;
    QString SQLCreateView;
    QString SQLCreateRule;
    QString SQLCreateTempTable;
    QString SQLBeforeInsertData;
    QString SQLAfterInsertData;
    QString SQLCopyData;
    QString SQLCreateTempTableColumn;
    QString SQLDropTable;
    QString SQLDropColumn;
    QString SQLDropConstraint;
    QString SQLDropPKConstraint;
    QString SQLDropFKConstraint;
    QString SQLDropUniqueConstraint;
    QString SQLDropCheckConstraint;
    QString SQLDropNotNullConstraint;
    QString SQLDropDefaultConstraint;
    QString SQLDropIndex;
    QString SQLDropDomain;
    QString SQLDropType;
    QString SQLDropTrigger;
    QString SQLDropSequence;
    QString SQLDropProcedure;
    QString SQLDropRule;
    QString SQLDropView;
    QString SQLDropTableComment;
    QString SQLDropColumnComment;
    QString SQLAddColumn;
    QString SQLAddCheckConstraint;
    QString SQLAddUniqueConstraint;
    QString SQLAddPKConstraint;
    QString SQLAddFKConstraint;
    QString SQLAddDefaultConstraint;
    QString SQLAddNotNullConstraint;
    QString SQLAddColumnComment;
    QString SQLAddTableComment;
    QString SQLAddViewComment;
    QString SQLAddProcedureComment;
    QString SQLAddSequenceComment;
    QString SQLAddRuleComment;
    QString SQLModifyColumnDataType;
    QString SQLModifyPosition;
    QString SQLModifyColumn;
    QString SQLModifyColumnSetDefault;
    QString SQLModifyColumnDropDefault;
    QString SQLModifyColumnSetNotNull;
    QString SQLModifyColumnDropNotNull;
    QString SQLModifyDomainDataType;
    QString SQLModifyDomainSetDefault;
    QString SQLModifyDomainDropDefault;
    QString SQLModifyDomainDropCheck;
    QString SQLModifyDomainAddCheck;
    QString SQLRenameTable;
    QString SQLRenameColumn;
    QString SQLRenameDomain;
    QString SQLModifyColumnComment;
    QString SQLModifyTableComment;
    QString SQLModifyViewComment;
    QString SQLModifyProcedureComment;
    QString SQLModifySequenceComment;
    QString SQLModifyRuleComment;
    QString SQLEnableTrigger;
    QString SQLDisableTrigger;
    QString SQLAddSchema;
    QString SQLEnableFKConstraint;
    QString SQLDisableFKConstraint;
    QString SQLEnableFKConstraints;
    QString SQLDisableFKConstraints;
    QString SQLEnablePKConstraint;
    QString SQLDisablePKConstraint;
    QString SQLEnablePKConstraints;
    QString SQLDisablePKConstraints;
    QString SQLEnableUniqueConstraint;
    QString SQLDisableUniqueConstraint;
    QString SQLEnableUniqueConstraints;
    QString SQLDisableUniqueConstraints;
    QString SQLEnableCheckConstraint;
    QString SQLDisableCheckConstraint;
    QString SQLEnableCheckConstraints;
    QString SQLDisableCheckConstraints;
    QString SQLStartTransAction;
    QString SQLEndTransAction;

private:
    void ClearLists();
};

// Words of a text in a word list (without regard to case): the whole text, or
// one of its words cut at " ", "(", ")" and "-".
bool IsReservedWord(const QString& text, const QStringList& list);
// The driver key of a target: "" for an empty id, else the drivername of its
// definition (raises as LoadDefinition does when the definition is missing).
QString GetTargetDriverName(const QString& id);
// Referential actions as letters: bit n for action n (0 None, 1 Restrict,
// 2 Cascade, 3 Set Null, 4 Set Default); None is always in the set; "R", "C",
// "N", "D" (exact case) add the others. Written in that order.
unsigned RefIntRulesFromText(const QString& text);
QString RefIntRulesToText(unsigned rules);
// Object kinds that take a name prefix: bit k for kind k, from the words
// "Entity" (1), "Trigger" (7), "Sequence" (8), "Index" (9), "View" (15) in any
// case; written in kind order joined by ";".
unsigned PrefixKindsFromText(const QString& text);
QString PrefixKindsToText(unsigned kinds);
// The lines of the import parameter set: plain "NAME=value" items, and for a
// choice group NAME=((option 1|option 2)(parameters 1|parameters 2)) the line
// "GRP" + item, the line NAME=<first option> and every parameter of every option.
void ExpandParameterGroups(const QString& text, QStringList& lines);
