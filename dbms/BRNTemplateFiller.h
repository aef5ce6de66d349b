// The template filler: turns one SQL template of a target definition and one
// model object into statement text.
//
// Template language (the form a definition file holds on one line):
//   "#13#10"   a line break;
//   "{" "}"    an optional group: it vanishes with its content when the
//              placeholder around whose first occurrence it stands gets an
//              empty value, otherwise only its braces go;
//   "<#" "#>"  a literal "{" and "}";
//   "%name%"   a placeholder (names are lower case; which exist depends on
//              the object kind);
//   "*"        as first character: the template is disabled.
//
// A full fill runs PrepareTemplate, replaces the placeholders of the object's
// kind in a fixed order, then "%terminator%", then DecodeTemplateText.
// Placeholders the kind does not know stay as written.
//
// A placeholder that the template itself writes inside a '...' literal gets
// its value with every single quote doubled, so that a name or type text
// holding a quote cannot end the literal early.
//
// Filling is one pass over the template read once (TBRNTemplateText): a
// value that went in is never read again, so placeholders, braces and
// escapes in names, comments and defaults come out as they were given.
//
// Filling leaves generation marks on the model (constraints written inline,
// comments written with their object); the script generators rely on them so
// that nothing is written twice in one run.
#pragma once

#include "dbms/BRNTemplateText.h"

#include <QList>
#include <QString>

class TBRNDataDictionary;
class TBRNDatabaseSettings;
class TBRNDatabaseObject;
class TBRNNamedObject;
class TBRNDataType;
class TBRNView;
class TBRNProcedure;
class TBRNTrigger;
class TBRNSequence;
class TBRNEntity;
class TBRNAttribute;
class TBRNConstraint;
class TBRNIndex;
class TBRNIndexColumn;
class TBRNNamedObjectsList;
class TBRNDomain;
class TBRNTemplateText;

class TBRNTemplateFiller {
public:
    TBRNTemplateFiller();
    virtual ~TBRNTemplateFiller();

    // Whether a disabled template (first character "*") gives "".
    bool SkipDisabled = true;
    // The dictionary that stands for the database as it is (alter scripts);
    // the old-name placeholders take the names of the counterparts in it.
    TBRNDataDictionary* OldDictionary = nullptr;
    // The target definition: terminator, quote, DDL delimiters, sub-templates.
    TBRNDatabaseSettings* DatabaseSettings = nullptr;

    // --- Object kinds ----------------------------------------------------------------
    // Table statements (create, drop, rename, comment, temporary table, copy ...).
    QString FillTableTemplate(TBRNEntity* table, const QString& templ);
    // As above, with further placeholders and their values replaced plainly
    // (no optional groups) in the same pass: a value is never read again.
    QString FillTableTemplate(TBRNEntity* table, const QString& templ,
                              const QList<std::pair<QString, QString>>& plainValues);
    // The five table name forms and "%tablename_nonfixed%" only; no disabled
    // check, no decoding (a table's options and begin and end scripts).
    QString FillTableNameTemplate(const TBRNEntity* table, const QString& text) const;
    // Column statements and the column definition inside a table.
    QString FillColumnTemplate(TBRNAttribute* column, const QString& templ);
    // Constraints of every type, the foreign key of a relationship included.
    QString FillConstraintTemplate(TBRNConstraint* constraint, const QString& templ);
    // "" for a constraint already marked generated; otherwise the fill, and a
    // template that is not empty marks the constraint generated.
    QString FillConstraintTemplateOnce(TBRNConstraint* constraint, const QString& templ);
    QString FillIndexTemplate(TBRNIndex* index, const QString& templ);
    // As FillIndexTemplate; a template that is not empty marks the index generated.
    QString FillIndexTemplateAndMark(TBRNIndex* index, const QString& templ);
    QString FillIndexColumnTemplate(TBRNIndex* index, TBRNIndexColumn* column, const QString& templ);
    // The "%indexcolumns%" value: every column through "SQLIndexColumn", joined with ",".
    QString BuildIndexColumns(TBRNIndex* index);
    // The columns that are no record members through "SQLCreateColumn", joined with ",".
    QString BuildTableColumns(const TBRNNamedObjectsList& columns);
    // Every column through "SQLCreateTempTableColumn", joined with ",".
    QString BuildTempTableColumns(TBRNEntity* table);
    // The selected check and unique table constraints, then the selected
    // foreign keys, each through its inline template, joined with ",".
    QString BuildTableConstraints(TBRNEntity* table);

    QString FillDataTypePlaceholders(const TBRNDataType* dataType, const QString& text) const;
    // Domains and user-defined types, with the SQL Server rule, default and
    // type statements.
    QString FillDomainTemplate(TBRNDomain* domain, const QString& templ);
    QString FillViewTemplate(TBRNView* view, const QString& templ);
    QString FillProcedureTemplate(TBRNProcedure* procedure, const QString& templ);
    QString FillTriggerTemplate(TBRNTrigger* trigger, const QString& templ);
    QString FillSequenceTemplate(TBRNSequence* sequence, const QString& templ);

    // --- Steps of a full fill -----------------------------------------------------------
    // "" for a disabled template with SkipDisabled on; without it the "*" is
    // dropped. Placeholders written inside '...' literals are marked here.
    QString PrepareTemplate(const QString& templ) const;
    // "#13#10" to CR LF, then "<#" to "{" and "#>" to "}".
    static QString DecodeTemplateText(const QString& text);
    // How the target's code writes literals, names and comments: the scan
    // of user code (views, procedures, triggers, index options) follows it.
    TBRNCodeQuoting CodeQuoting() const;

    // Replaces every occurrence of the placeholder (letters a-z compared
    // without regard to case) and resolves the optional group around the
    // first occurrence. An occurrence marked as lying inside a '...' literal
    // gets the value with its single quotes doubled.
    static QString FillPlaceholder(const QString& text, const QString& placeholder, const QString& value);
    // The exact, case-sensitive presence test of the "only when present" rows.
    static bool HasPlaceholder(const QString& text, const QString& placeholder);

    // The five name forms of an object, with `prefix` ("old", "parent",
    // "child") before them and `word` ("table", "seq" ...) in them; all ""
    // for no object.
    static QString FillNameForms(const QString& text, const QString& word, const TBRNDatabaseObject* object,
                                 const QString& prefix = QString());
    static void FillNameForms(TBRNTemplateText& t, const QString& word, const TBRNDatabaseObject* object,
                              const QString& prefix = QString());

protected:
    void FillTerminator(TBRNTemplateText& t) const;
    // The terminator, then the finished text.
    QString Finish(TBRNTemplateText& t) const;
    static void FillTableNames(TBRNTemplateText& t, const TBRNEntity* table);
    static void SpliceTableText(TBRNTemplateText& t, const QString& placeholder, const TBRNEntity* table,
                                const QString& text);
    void DoFillDataType(TBRNTemplateText& t, const TBRNDataType* dataType) const;
    // The object's comment as a string literal of the target, escaped.
    QString QuotedComment(const QString& comment) const;
    // The counterpart of an object in the old dictionary (nullptr when none).
    TBRNNamedObject* FindOldCounterpart(const TBRNNamedObject* object) const;

    void DoFillSequence(TBRNSequence* sequence, TBRNTemplateText& t);
    void DoFillTable(TBRNEntity* table, TBRNTemplateText& t);
    void DoFillColumn(TBRNAttribute* column, TBRNTemplateText& t);
    void DoFillConstraint(TBRNConstraint* constraint, TBRNTemplateText& t);
    void DoFillIndex(TBRNIndex* index, TBRNTemplateText& t);
    void DoFillDomain(TBRNDomain* domain, TBRNTemplateText& t);
    // A sub-template of the target definition ("" without a definition).
    QString SubTemplate(QString TBRNDatabaseSettings::*member) const;
    // The autonumber trigger of a column: the column's and its sequence's
    // placeholders, so that one trigger template may use them.
    void FillAutoNumberTrigger(TBRNTrigger* trigger, TBRNTemplateText& t);

private:
    // The definition's terminator as last decoded, and the text it came from.
    mutable QString m_terminatorSource;
    mutable QString m_terminator;
};

// "{" to "<#", "}" to "#>" and every line break to one blank.
QString EscapeTemplateValue(const QString& text);
// "{" to "<#" and "}" to "#>".
QString EscapeTemplateBraces(const QString& text);

// Referential action texts of a delete or update rule: 1 RESTRICT, 2 CASCADE,
// 3 SET NULL, 4 SET DEFAULT; "" for none and any other value.
QString GetDeleteRuleText(int rule);
QString GetUpdateRuleText(int rule);

// --- DDL text routines (StripTrailingTerminator is in SQLTextUtils.h) ---------------
// The table an INSERT statement fills: the text after "INTO " up to a "(" or
// the end, without a trailing " SELECT"; "" without "INTO ".
QString GetInsertTargetTable(const QString& statement);
// The text made safe to stand between the comment marks: with an end mark
// every begin and end mark in it gets a blank after its first character; a
// line comment (no end mark) gets its line breaks as blanks.
QString CommentSafeText(const QString& text, const QString& beginMark, const QString& endMark);
// A block comment framed by lines of 70 "-", every line padded to 70
// characters; "" for a blank text.
QString FormatFramedComment(const QString& text, const QString& beginMark, const QString& endMark);
// A line break, the begin mark, the text and the end mark; "" for a blank text.
QString FormatLineComment(const QString& text, const QString& beginMark, const QString& endMark);
