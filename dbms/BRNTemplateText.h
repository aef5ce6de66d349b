// A template read once into pieces, so that filling is one pass over it.
//
// The pieces are literal text, placeholders ("%name%") and the braces of the
// optional groups. Filling a placeholder stores its value in its pieces; a
// value is never read again: placeholders, braces, "#13#10" and "<#" in a
// value (a name, a comment, a default) come out exactly as they were given.
// Only literal text of the template is decoded at the end.
//
// Code of a code object (view, procedure, trigger) and a table's or an
// index's options are templates of the user: they are spliced in whole, with
// the places of their placeholders, so the placeholders they hold are filled
// by the fills that follow (written into the text when it is rendered), while
// their braces stay plain text. In code "%%" stands for one literal "%"
// (code read from a server holds it so: see EscapeCodePercents); the scan of
// code follows the target's quoting (TBRNCodeQuoting), so a placeholder the
// code writes inside a literal gets its value escaped for that literal.
#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <functional>
#include <memory>
#include <vector>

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
    bool Has(QAnyStringView placeholder) const { return MayHold(placeholder) && HasHeld(placeholder); }
    // Whether it stands unfilled in any letter case (a-z).
    bool HasAnyCase(QAnyStringView placeholder) const
    {
        return MayHold(placeholder) && HasAnyCaseHeld(placeholder);
    }
    // Fills every occurrence (letters a-z without regard to case) and
    // resolves the optional group around the first one: with an empty value
    // the group vanishes with everything in it, otherwise only its braces go.
    void Fill(QAnyStringView placeholder, const QString& value)
    {
        if (MayHold(placeholder))
            FillHeld(placeholder, value);
    }
    // As Fill; the value is made only when the placeholder stands unfilled
    // in the text (a name form or a type text the template does not use
    // costs nothing).
    template <class MakeValue>
    void FillWith(QAnyStringView placeholder, MakeValue&& makeValue)
    {
        if (HasAnyCase(placeholder))
            Fill(placeholder, makeValue());
    }
    // As Fill, leaving the optional groups as they are (a plain replacement).
    void FillPlain(QAnyStringView placeholder, const QString& value);
    // As Fill, with the pieces of `content` in place of each occurrence; its
    // remaining braces become plain text and its unfilled placeholders stay
    // open for the fills that follow.
    void Splice(QAnyStringView placeholder, const TBRNTemplateText& content);
    // As Splice with FromCode(code, quoting), the code read straight into
    // its place (a long code is not read into pieces of its own first).
    void SpliceCode(QAnyStringView placeholder, const QString& code, const TBRNCodeQuoting& quoting);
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
    // pkCode: code spliced in whole (Compiled::spans, at decodedAt); its
    // placeholders are kept as marks, not pieces, as long as no splice needs
    // one of them (a long code would make millions of pieces).
    enum Kind : unsigned char { pkLiteral, pkPlaceholder, pkOpen, pkClose, pkValue, pkCode };
    // Code read apart (FromCode) makes a piece of each placeholder: they are kept small.
    struct Piece {
        Kind kind = pkLiteral;
        bool backslashes : 1 = false; // between quotes where a backslash escapes
        bool hasHash : 1 = false;     // literal text holding "#" (an escape to decode)
        QChar quote;                  // a placeholder between quotes of this kind in the template
        qint32 decodedAt = -1;        // literal text holding "#": its decoded form in Compiled::decoded
        QString text;                 // literal text, placeholder as written (without mark), or value
    };
    // A placeholder name folded to upper case (a-z), with the pieces where it stands.
    struct Name {
        QString upper;
        std::vector<qsizetype> at;
        // The next name of the same size class (-1: none).
        qint32 nextOfSize = -1;
    };
    // A placeholder in spliced code (size > 0), or the second "%" of a "%%"
    // (size 0), which is left out.
    struct CodeMark {
        qint32 at = 0;
        qint32 size = 0;
        qint32 name = -1; // in Compiled::names
        QChar quote;
        bool backslashes = false;
    };
    struct CodeSpan {
        QString text;
        std::vector<CodeMark> marks;
    };
    // The value a filled name has in code between quotes of one kind.
    struct CodeValue {
        qint32 name = -1;
        QChar quote;
        bool backslashes = false;
        qint32 value = -1; // in m_values
    };
    // A template as read: shared by every fill of the same text.
    struct Compiled {
        // Spliced code kept whole (pkCode pieces).
        std::vector<CodeSpan> spans;
        QList<Piece> pieces;
        std::vector<Name> names;
        // The brace pieces, in text order.
        std::vector<qsizetype> braces;
        // Bit n: a name of n characters (63: of 63 or more).
        quint64 sizes = 0;
        // The first name of each size class (-1: none).
        std::array<qint32, 64> firstOfSize;
        // Decoded literal texts (Piece::decodedAt).
        QStringList decoded;
        // The texts that pieces read from code point into (pieces of a long
        // code hold no characters of their own): kept alive with the pieces.
        std::vector<QString> sources;
    };
    // What one fill changed of a piece.
    struct State {
        bool alive = true;
        bool filled = false;
        qint32 value = -1; // in m_values
    };
    using Occurrences = QVarLengthArray<qsizetype, 8>;

    std::shared_ptr<const Compiled> m_c;
    quint64 m_sizes = 0; // the sizes of the template's names (Compiled::sizes)
    QVarLengthArray<State, 32> m_state;
    // The values filled in (a value shared by all the occurrences of its name).
    QVarLengthArray<QString, 16> m_values;
    // Names already filled (they are not filled twice).
    QVarLengthArray<bool, 16> m_taken;
    // The values of the filled names in spliced code kept whole.
    QVarLengthArray<CodeValue, 8> m_codeValues;

    static std::shared_ptr<const Compiled> Parsed(const QString& text);
    static std::shared_ptr<Compiled> Parse(const QString& text);
    static std::shared_ptr<Compiled> ParseCode(const QString& code, const TBRNCodeQuoting& quoting);
    // Appends the pieces of the code (not indexed).
    static void ParseCodeInto(Compiled& c, const QString& code, const TBRNCodeQuoting& quoting);
    // Appends the code as one pkCode piece with its marks (not indexed).
    static void ParseCodeSpan(Compiled& c, const QString& code, const TBRNCodeQuoting& quoting);
    // Calls literal(QStringView) for each literal run of the span and
    // mark(const CodeMark&) for each placeholder, in text order.
    template <class Literal, class Mark>
    static void WalkSpan(const CodeSpan& span, Literal&& literal, Mark&& mark);
    // The value of a filled mark, or null when it stands unfilled.
    const QString* CodeValueOf(const CodeMark& mark) const;
    // Appends the pieces of the span as they stand now (filled marks as values).
    void ExpandSpan(Compiled& c, const CodeSpan& span) const;
    bool HasSpans() const { return !m_c->spans.empty(); }
    // Appends the literal text as a piece.
    static void FlushLiteral(Compiled& c, const QString& literal);
    // Appends a piece, its decoded text (when it has one) taken from `from`.
    static void AppendPiece(Compiled& c, Piece piece, const Compiled& from);
    const QString& ValueOf(const State& state) const;
    qint32 AddValue(const QString& value);
    static void Index(Compiled& c);
    void Reset(std::shared_ptr<const Compiled> compiled);
    // The pieces as they stand now (values as pieces, removed pieces left
    // out), with the pieces `spliceInto` appends in place of each of the
    // occurrences; read afresh.
    // `spliced` is about how many pieces it appends each time.
    void Rebuild(const Occurrences& occurrences, const std::function<void(Compiled&)>& spliceInto,
                 qsizetype spliced = 0);
    // Takes the occurrences and resolves the group of the first as for a
    // content that is empty or not; false when there is none.
    bool TakeForSplice(QAnyStringView placeholder, bool emptyContent, Occurrences& occurrences);
    // Most fills ask for a placeholder the template does not hold: the sizes
    // of its names turn nearly all of them away before any look-up.
    bool MayHold(QAnyStringView placeholder) const
    {
        return m_sizes >> (placeholder.size() < 63 ? placeholder.size() : 63) & 1;
    }
    bool HasHeld(QAnyStringView placeholder) const;
    bool HasAnyCaseHeld(QAnyStringView placeholder) const;
    void FillHeld(QAnyStringView placeholder, const QString& value);
    qsizetype FindName(QAnyStringView placeholder) const;
    // Resolves the group around the piece at `at`; true when it was removed.
    bool ResolveGroup(qsizetype at, bool empty);
    qsizetype TakeOccurrences(QAnyStringView placeholder, Occurrences& result);
    // Stores the value in the pieces of the occurrences.
    void StoreValue(const Occurrences& occurrences, const QString& value, qsizetype name);
};
