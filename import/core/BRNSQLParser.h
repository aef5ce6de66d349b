// Reads CREATE TABLE text and data type text straight into the objects of a
// data dictionary, without the import model: one entity per CREATE TABLE with
// its attributes, primary key, unique and check constraints, relationships
// and indexes; a data type text into one attribute or domain.
//
// The text entry points prepare a statement the way the DDL parser does:
// every quoted text becomes a placeholder "%s" n "%" (n its index in
// Literals) and comments go, so a separator or keyword inside a quoted name
// or default stays inside its token. The token handlers look for their
// keywords anywhere in the token list of one element; every token they keep is
// restored and cleaned first. What cannot be read is logged at level 3 or
// skipped: the parser raises nothing of its own.
#pragma once

#include "foundation/zSettingsList.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TBRNAttribute;
class TBRNDataDictionary;
class TBRNDomain;
class TBRNEntity;
class TBRNNamedObject;
class TBRNRelationship;
class TSLDatatypes;

// What a data type text says, before it is put into an attribute or domain.
struct TBRNSQLTypeParts {
    QString TypeWord;  // upper case, one blank between words
    QString TypeName;  // the first word as written, unquoted (a domain's name)
    bool Known = false;  // the target's type list has the type word
    QString Array;
    QString Length = QStringLiteral("0");
    int Precision = 0;
    QString Items;
    QString Expression;
    bool Computed = false;
    bool AutoNumber = false;
    int Seed = 0;
    int Increment = 1;
    QString CharacterSet;
    bool ZeroFill = false;
    bool Unsigned = false;
};

// What type texts said, kept between parsers for one type list: catalogue
// texts repeat ("integer", "character varying(40)").
struct TBRNSQLTypeCache {
    QStringList Lines;  // shares the type list the entries were read for
    QString Dialect;
    QHash<QString, TBRNSQLTypeParts> Parts;
};

class TBRNSQLParser {
public:
    using TLogEvent = std::function<void(TBRNSQLParser* sender, int level, const QString& text,
                                         TBRNNamedObject* object)>;
    using TObjectAddedEvent = std::function<void(TBRNNamedObject* object)>;

    // A foreign key clause whose parent table was not found (yet).
    struct TPendingRelationship {
        QString ChildName;  // the child table's unquoted qualified name
        TBRNEntity* Entity = nullptr;
        TBRNAttribute* Attribute = nullptr;  // a column's own REFERENCES clause
        QStringList Tokens;
        QStringList Literals;  // the quoted texts its tokens stand for
    };

    TBRNSQLParser();
    ~TBRNSQLParser();
    TBRNSQLParser(const TBRNSQLParser&) = delete;
    TBRNSQLParser& operator=(const TBRNSQLParser&) = delete;

    // The dictionary read into (not owned); set before parsing.
    TBRNDataDictionary* DataDictionary = nullptr;
    // "RevEngUniqueConstraints", "RevEngCheckConstraints",
    // "RevEngRelationships", "RevEngIndexes": "0" turns a handler off.
    TBRNSettingsList Options;
    QStringList Messages;
    QList<TPendingRelationship> PendingRelationships;
    // The quoted texts of the statement prepared last.
    QStringList Literals;
    TLogEvent OnLog;
    TObjectAddedEvent OnObjectAdded;

    // --- Text entry points ---------------------------------------------------
    // Reads one CREATE TABLE statement; nullptr (and a logged line) for a text
    // that is none.
    TBRNEntity* ParseCreateTableText(const QString& text);
    // Reads a data type text ("numeric(10,2)", "timestamp(3) with time zone")
    // into an attribute or a domain; the dictionary is the object's own.
    // With a cache, a text read before for the same type list is not read again.
    void ParseColumnDefinitionText(TBRNNamedObject* object, const QString& text, TBRNSQLTypeCache* cache = nullptr);
    // The tokens of a text with its quoted texts protected and its comments
    // removed (Literals holds the quoted texts).
    void PrepareTokens(const QString& text, QStringList& tokens);

    // --- Token entry points --------------------------------------------------
    TBRNEntity* ParseCreateTable(const QStringList& tokens);
    void ParseColumnDefinition(int start, TBRNAttribute* attribute, QStringList& tokens, TBRNDomain* domain);
    // The two halves of ParseColumnDefinition: reading the type from the
    // tokens (false when there is none), and setting it.
    bool ReadTypeParts(int start, TBRNNamedObject* object, QStringList& tokens, TBRNSQLTypeParts& parts);
    void ApplyTypeParts(const TBRNSQLTypeParts& parts, TBRNAttribute* attribute, TBRNDomain* domain);
    // Reads the set-aside foreign key clauses again now that more tables are
    // known; a clause whose parent is still missing is logged. Returns the
    // relationships made.
    int ResolvePendingRelationships();

    void Log(int level, const QString& text, TBRNNamedObject* object = nullptr);
    void DoObjectAdded(TBRNNamedObject* object);
    // MySQL targets write a doubled apostrophe as \' in texts longer than two
    // characters; other texts are returned unchanged.
    QString CleanText(const QString& text) const;
    // A token with its placeholders replaced by their quoted texts.
    QString Restored(const QString& token) const;

    // Handlers; the element is the token list of one part of the column list.
    void ParseTableElement(TBRNEntity* entity, const QStringList& element);
    bool ParseColumn(TBRNEntity* entity, const QStringList& element);
    void ParseDefault(int index, TBRNAttribute* attribute, const QStringList& tokens, TBRNDomain* domain);
    void ParsePrimaryKey(TBRNEntity* entity, TBRNAttribute* attribute, const QStringList& element);
    void ParseUnique(TBRNEntity* entity, TBRNAttribute* attribute, const QStringList& element);
    void ParseCheck(TBRNEntity* entity, TBRNAttribute* attribute, const QStringList& element, TBRNDomain* domain);
    void ParseForeignKey(TBRNEntity* entity, TBRNAttribute* attribute, bool pending, const QStringList& element);
    void ParseIndex(TBRNEntity* entity, const QStringList& element);

private:
    QString Cleaned(const QString& token) const { return CleanText(Restored(token)); }
    QString Stripped(const QString& token) const;
    // The "."-parts of a name token cut outside quoted texts, each stripped.
    QStringList NameParts(const QString& token) const;
    bool SwitchedOff(const char* name) const;
    bool IsMySQL() const;
    const TSLDatatypes* DataTypesOf(TBRNNamedObject* object) const;
    // The cleaned and stripped tokens between the "(" at open and the next
    // ")", without "," and blanks.
    QStringList ColumnNames(const QStringList& tokens, int open) const;
    TBRNEntity* FindTable(const QString& name) const;
    // A new relationship, named as the dictionary names one when the clause
    // gives no name.
    TBRNRelationship* AddRelationship(const QString& name);

    QString m_dialect;
    // The tables read by this parser, by upper-case qualified and plain name.
    QHash<QString, TBRNEntity*> m_tables;
    // The upper-case names in the dictionary, made at the first unnamed
    // relationship.
    QSet<QString> m_names;
    bool m_namesRead = false;
    int m_relationshipNumber = 0;
};

// Removes every quote of the kind that encloses the text ("", '', ``, then
// [ ]): "a""b" gives ab.
QString StripAllQuotes(const QString& text);

// Makes TDBConnection::ParseColumnDefinition read type texts with
// TBRNSQLParser.
void RegisterSQLParser();
