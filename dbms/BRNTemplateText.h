// A template read once into pieces, so that filling is one pass over it.
//
// The pieces are literal text, placeholders ("%name%") and the braces of the
// optional groups. Filling a placeholder stores its value in its pieces; a
// value is never read again: placeholders, braces, "#13#10" and "<#" in a
// value (a name, a comment, a default) come out exactly as they were given.
// Only literal text of the template is decoded at the end.
//
// Code of a code object (view, procedure, trigger) and a table's or an
// index's options are templates of the user: they are spliced in as pieces,
// so the placeholders they hold are filled by the fills that follow, while
// their braces stay plain text. In code "%%" stands for one literal "%"
// (code read from a server holds it so: see EscapeCodePercents); the scan of
// code follows the target's quoting (TBRNCodeQuoting), so a placeholder the
// code writes inside a literal gets its value escaped for that literal.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

// How the code of a target writes its string literals, delimited names and
// comments: what the scan of code must know to tell where a placeholder
// stands. A placeholder inside a literal gets its value escaped for that
// literal, inside a delimited name with the closing delimiter doubled.
struct TBRNCodeQuoting {
    // The delimiters of names ("\"", "`", "[" and "]"); none when null.
    QChar NameOpen = u'"';
    QChar NameClose = u'"';
    // A backslash escapes the next character in every literal (MySQL).
    bool BackslashEscapes = false;
    // "..." is a string literal, not a name (MySQL).
    bool DoubleQuotedStrings = false;
    // E'...' literals have backslash escapes; $tag$ ... $tag$ bodies run to
    // their closing tag whatever they hold (PostgreSQL).
    bool EStrings = false;
    bool DollarQuotes = false;
    // "#" starts a line comment (MySQL).
    bool HashComments = false;
};

// The quoting of a target's code from its driver name ("mysql",
// "postgresql" ...), its DDL delimiters of names (used when each is one
// character) and whether backslashes escape in its literals.
TBRNCodeQuoting CodeQuotingOf(const QString& driverName, const QString& nameBegin, const QString& nameEnd,
                              bool backslashEscapes);
// Which characters of the code lie inside a literal, a delimited name, a
// comment or a dollar-quoted body (true); the quotes and marks that open and
// close them count as code.
QList<bool> CodeQuotedPositions(const QString& code, const TBRNCodeQuoting& quoting);
// Replaces, pair by pair in the given order, every occurrence of the first
// text (letters compared without regard to case) by the second where the
// whole occurrence lies in code: literals, names and comments keep their text.
QString ReplaceInCode(const QString& code, const QList<std::pair<QString, QString>>& pairs,
                      const TBRNCodeQuoting& quoting);

class TBRNTemplateText {
public:
    // Reads a template as PrepareTemplate gives it: braces are groups, a
    // placeholder carrying the literal mark gets its value with single quotes
    // doubled.
    explicit TBRNTemplateText(const QString& prepared = QString());
    // The mark that stands before the closing "%" of a placeholder that the
    // template writes between quotes of this kind (', " or `; PrepareTemplate
    // sets it): its value comes with that quote doubled. Private-use
    // characters: they never occur in SQL text. A null character for any
    // other character.
    static QChar MarkOf(QChar quote);
    // Reads user code: placeholders are found, braces are plain text, "%%"
    // is one literal "%"; literals, names and comments as the quoting says.
    static TBRNTemplateText FromCode(const QString& code, const TBRNCodeQuoting& quoting = TBRNCodeQuoting());
    // Code as a server gives it, in the form FromCode reads back literally:
    // every "%" doubled.
    static QString EscapeCodePercents(const QString& code);
    // The reverse: every "%%" back to "%".
    static QString UnescapeCodePercents(const QString& code);

    // Whether the placeholder stands unfilled in the text, spelt exactly so.
    bool Has(const QString& placeholder) const;
    // Whether it stands unfilled in any letter case (a-z).
    bool HasAnyCase(const QString& placeholder) const;
    // Fills every occurrence (letters a-z without regard to case) and
    // resolves the optional group around the first one: with an empty value
    // the group vanishes with everything in it, otherwise only its braces go.
    void Fill(const QString& placeholder, const QString& value);
    // As Fill, leaving the optional groups as they are (a plain replacement).
    void FillPlain(const QString& placeholder, const QString& value);
    // As Fill, with the pieces of `content` in place of each occurrence; its
    // remaining braces become plain text and its unfilled placeholders stay
    // open for the fills that follow.
    void Splice(const QString& placeholder, const TBRNTemplateText& content);
    // Replaces a word in the literal text only (never in a value), letters
    // compared without regard to case.
    void ReplaceInLiterals(const QString& from, const QString& to);

    // The finished text: literal text decoded ("#13#10" to CR LF, "<#" and
    // "#>" to braces), values as given, unfilled placeholders as written.
    QString Render() const;
    // The text in template form: nothing decoded, marks kept, values as given.
    QString RenderRaw() const;
    bool IsEmpty() const;

private:
    enum Kind : unsigned char { pkLiteral, pkPlaceholder, pkOpen, pkClose, pkValue };
    struct Piece {
        Kind kind = pkLiteral;
        bool alive = true;
        QChar quote; // a placeholder between quotes of this kind in the template
        QString text;        // literal text, placeholder as written (without mark), or value
        bool backslashes = false; // between quotes where a backslash escapes
    };
    QList<Piece> m_pieces;
    // Unfilled placeholder pieces by their upper-case name, in text order.
    QHash<QString, QList<qsizetype>> m_byName;
    // The brace pieces, in text order.
    QList<qsizetype> m_braces;

    void Parse(const QString& text);
    void ParseCode(const QString& code, const TBRNCodeQuoting& quoting);
    // Appends the gathered literal text as a piece and empties it.
    void FlushLiteral(QString& literal);
    void Reindex();
    // Resolves the group around the piece at `at`; true when it was removed.
    bool ResolveGroup(qsizetype at, bool empty);
    QList<qsizetype> TakeOccurrences(const QString& placeholder);
    // Stores the value in the pieces of the occurrences.
    void StoreValue(const QList<qsizetype>& occurrences, const QString& value);
};
