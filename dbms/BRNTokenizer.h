// Table-driven SQL tokenizer: words, numbers, quoted texts, symbols,
// whitespace and comments.
//
// A table of 256 entries assigns each first character to a state object that
// reads the whole token. The states can be fetched and adjusted by the caller
// (for example to register further multi-character symbols). The tokenizer is
// made for 8-bit text: a character above 255 is taken as a letter (it starts
// and continues a word).
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QIODevice;
class TBRNTokenizer;

// Token kinds.
enum TBRNTokenKind : quint8 {
    tkUnassigned = 0,  // a character whose table entry is empty
    tkEnd = 1,         // end of input (empty text), after the last token
    tkFloat = 2,       // number with a decimal point
    tkInteger = 3,     // whole number
    tkNumber = 5,      // any number, when the caller asks for one number kind
    tkSymbol = 6,
    tkQuoted = 7,
    tkWord = 9,
    tkWhitespace = 11,
    tkComment = 12,
};

struct TBRNToken {
    QString Text;
    quint8 Kind = tkUnassigned;
    bool operator==(const TBRNToken&) const = default;
};
using TBRNTokenDynArray = QList<TBRNToken>;

// The text a state reads from, with a one-character step back.
class TBRNCharStream {
public:
    explicit TBRNCharStream(const QString& text) : m_text(text) {}
    // The next character, or -1 at the end (the position then stays).
    int Read();
    // Steps back over the character read last; never before the start.
    void StepBack();
    qsizetype Position() const { return m_pos; }
private:
    QString m_text;
    qsizetype m_pos = 0;
};

class TBRNTokenizerState {
public:
    virtual ~TBRNTokenizerState() = default;
    // The first character has been read already; the state reads the rest of
    // its token and leaves the stream positioned after it.
    virtual void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                           TBRNTokenizer& tokenizer) = 0;
};

// "-5", "12", "3.14", "5." ; a lone "-" or "." goes to the symbol state.
class TBRNNumberState : public TBRNTokenizerState {
public:
    void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                   TBRNTokenizer& tokenizer) override;
};

// A quoted text up to the next same quote character; no escapes (a doubled
// quote ends one quoted text and begins the next). An unterminated text is
// closed at the end of the input.
class TBRNQuoteState : public TBRNTokenizerState {
public:
    void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                   TBRNTokenizer& tokenizer) override;
    virtual QString Quote(const QString& text, QChar quote) const;
    virtual QString Unquote(const QString& text, QChar quote) const;
};

// A comment from its first character to the end of the line (the line break
// is not part of it). Assigned to no character by default.
class TBRNCommentState : public TBRNTokenizerState {
public:
    void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                   TBRNTokenizer& tokenizer) override;
};

// "/* ... */" and "// ..." (with its line break); any other "/" is a symbol.
class TBRNCppCommentState : public TBRNCommentState {
public:
    void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                   TBRNTokenizer& tokenizer) override;
};

// A node of the symbol tree. It owns its children.
class TBRNSymbolNode {
public:
    TBRNSymbolNode(QChar character, TBRNSymbolNode* parent);
    virtual ~TBRNSymbolNode();
    TBRNSymbolNode(const TBRNSymbolNode&) = delete;
    TBRNSymbolNode& operator=(const TBRNSymbolNode&) = delete;

    virtual TBRNSymbolNode* FindChild(QChar c) const;
    virtual QString GetSymbolText() const;
    // The child for the character, made when missing.
    TBRNSymbolNode* EnsureChild(QChar c);

    QChar Character;
    bool Valid = false;  // a registered symbol ends here
    TBRNSymbolNode* Parent = nullptr;
protected:
    std::vector<std::unique_ptr<TBRNSymbolNode>> m_children;  // filled from the front
};

// The root: one valid child per character 0..255, in slot i the child for i.
class TBRNSymbolRootNode : public TBRNSymbolNode {
public:
    TBRNSymbolRootNode();
    TBRNSymbolNode* FindChild(QChar c) const override;
    QString GetSymbolText() const override { return QString(); }
};

// The longest registered symbol the input begins with; every single character
// is a symbol.
class TBRNSymbolState : public TBRNTokenizerState {
public:
    TBRNSymbolState();
    void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                   TBRNTokenizer& tokenizer) override;
    void AddSymbol(const QString& text);
    TBRNSymbolRootNode& Root() { return *m_root; }
private:
    std::unique_ptr<TBRNSymbolRootNode> m_root;
};

// Whitespace and words: the first character whatever it is, then every
// character whose flag is set.
class TBRNWhitespaceState : public TBRNTokenizerState {
public:
    TBRNWhitespaceState();
    void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                   TBRNTokenizer& tokenizer) override;
    void SetWhitespaceChars(int from, int to, bool flag);
    bool IsWhitespaceChar(int c) const { return c >= 0 && c < 256 && m_flags[c]; }
private:
    std::array<bool, 256> m_flags{};
};

class TBRNWordState : public TBRNTokenizerState {
public:
    TBRNWordState();
    void NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                   TBRNTokenizer& tokenizer) override;
    void SetWordChars(int from, int to, bool flag);
    // Characters above 255 always continue a word.
    bool IsWordChar(int c) const { return c > 255 || (c >= 0 && m_flags[c]); }
private:
    std::array<bool, 256> m_flags{};
};

class TBRNTokenizer {
public:
    // Option bits of the tokenize operations.
    enum Option : unsigned {
        SkipUnassigned = 1,       // characters with an empty table entry are skipped
        DropWhitespace = 2,
        DropComments = 4,
        NoEndToken = 8,
        CollapseWhitespace = 16,  // whitespace becomes one blank; a run of them one token
        OneNumberKind = 32,       // numbers come back as tkNumber
        UnquoteTexts = 64,        // quoted texts come back without their quotes
        DashComments = 128,       // "--" starts a comment to the end of the line (SQL)
    };

    TBRNTokenizer();
    ~TBRNTokenizer();
    TBRNTokenizer(const TBRNTokenizer&) = delete;
    TBRNTokenizer& operator=(const TBRNTokenizer&) = delete;

    TBRNTokenDynArray Tokenize(const QString& text, unsigned options = 0);
    // Reads the device from its current position to its end (8-bit text).
    TBRNTokenDynArray TokenizeStream(QIODevice& stream, unsigned options = 0);
    void TokenizeToArray(const QString& text, unsigned options, TBRNTokenDynArray& tokens);
    void TokenizeStreamToArray(QIODevice& stream, unsigned options, TBRNTokenDynArray& tokens);

    TBRNCppCommentState* GetCommentState() { return m_commentState.get(); }
    TBRNNumberState* GetNumberState() { return m_numberState.get(); }
    TBRNQuoteState* GetQuoteState() { return m_quoteState.get(); }
    TBRNSymbolState* GetSymbolState() { return m_symbolState.get(); }
    TBRNWhitespaceState* GetWhitespaceState() { return m_whitespaceState.get(); }
    TBRNWordState* GetWordState() { return m_wordState.get(); }

    // Sets the entries from "from" to the smaller of "to" and 255; a null state
    // empties them.
    void SetCharacterState(int from, int to, TBRNTokenizerState* state);
    // The state for a first character (characters above 255: the word state).
    TBRNTokenizerState* CharacterState(QChar c) const;

private:
    std::unique_ptr<TBRNCppCommentState> m_commentState;
    std::unique_ptr<TBRNNumberState> m_numberState;
    std::unique_ptr<TBRNQuoteState> m_quoteState;
    std::unique_ptr<TBRNSymbolState> m_symbolState;
    std::unique_ptr<TBRNWhitespaceState> m_whitespaceState;
    std::unique_ptr<TBRNWordState> m_wordState;
    std::array<TBRNTokenizerState*, 256> m_table{};
};

// The texts of the tokens, in order.
QStringList TokenTexts(const TBRNTokenDynArray& tokens);
