/*
 * Cuts a text into tokens with one state object for each family of characters. The tokenizer reads
 * a character, looks up its state in a table and lets that state read on; a state gets its first
 * character already consumed and leaves the stream at the first character after its token. A "-",
 * "." or "/" that begins no number or comment goes to the symbol state, which matches the longest
 * registered symbol in a tree. The main loop then applies the options to the finished token. The
 * character table and the symbols stay as set from one call to the next.
 */
#include "dbms/BRNTokenizer.h"

#include <QIODevice>
#include <QStringList>

namespace {

bool tokz_IsDigit(int c) { return c >= '0' && c <= '9'; }
bool tokz_IsLineBreak(int c) { return c == '\r' || c == '\n'; }

} // namespace

// ---------------------------------------------------------------------------
// Character stream

int TBRNCharStream::Read()
{
    // The end is reported without moving the position, so a caller must not step back after -1: it
    // would read the last character a second time.
    if (m_pos >= m_text.size())
        return -1;
    return m_text.at(m_pos++).unicode();
}

void TBRNCharStream::StepBack()
{
    if (m_pos > 0)
        --m_pos;
}

// ---------------------------------------------------------------------------
// Number state

void TBRNNumberState::NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                                TBRNTokenizer& tokenizer)
{
    QString text;
    bool minus = false, dot = false, digits = false;
    int c = first.unicode();
    if (c == '-') {
        minus = true;
        text = QStringLiteral("-");
        c = stream.Read();
    }
    // "-12.5" is one tkFloat. "5." is a tkFloat too, since the point alone decides the kind.
    // "1.2.3" gives "1.2" and ".3", because the second point ends the number and goes back to the
    // stream.
    while (tokz_IsDigit(c)) {
        text += QChar(c);
        digits = true;
        c = stream.Read();
    }
    if (c == '.') {
        dot = true;
        text += QLatin1Char('.');
        c = stream.Read();
        while (tokz_IsDigit(c)) {
            text += QChar(c);
            digits = true;
            c = stream.Read();
        }
    }
    if (c != -1)
        stream.StepBack();

    if (digits) {
        token.Text = text;
        token.Kind = dot ? tkFloat : tkInteger;
        return;
    }
    // No digits: a lone "-" or "." is a symbol ("-." gives back the ".").
    TBRNSymbolState* symbols = tokenizer.GetSymbolState();
    if (minus && dot) {
        // The character after the point has already gone back, so this step lands on the point
        // itself: "-.x" yields "-" here and the next read starts at ".".
        stream.StepBack();
        symbols->NextToken(stream, QLatin1Char('-'), token, tokenizer);
    } else if (minus) {
        symbols->NextToken(stream, QLatin1Char('-'), token, tokenizer);
    } else {
        symbols->NextToken(stream, QLatin1Char('.'), token, tokenizer);
    }
}

// ---------------------------------------------------------------------------
// Quote state

void TBRNQuoteState::NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                               TBRNTokenizer&)
{
    // The text keeps both quotes, and the first quote of the same kind ends it. A doubled quote is
    // therefore an end and a new start: 'it''s' comes out as the two tokens 'it' and 's'.
    QString text(first);
    for (;;) {
        const int c = stream.Read();
        if (c == -1) {
            text += first;  // an unterminated text is closed
            break;
        }
        text += QChar(c);
        if (c == first.unicode())
            break;
    }
    token.Text = text;
    token.Kind = tkQuoted;
}

QString TBRNQuoteState::Quote(const QString& text, QChar quote) const
{
    return QString(quote) + text + quote;
}

QString TBRNQuoteState::Unquote(const QString& text, QChar quote) const
{
    // The length test keeps a lone quote from counting as both its own opening and closing; such a
    // text comes back unchanged.
    if (text.size() > 1 && text.front() == quote && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

// ---------------------------------------------------------------------------
// Comment states

void TBRNCommentState::NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                                 TBRNTokenizer&)
{
    QString text(first);
    for (;;) {
        const int c = stream.Read();
        if (c == -1)
            break;
        if (tokz_IsLineBreak(c)) {
            // The line break stays in the stream and becomes a token of its own, so dropping this
            // comment still leaves the break between its neighbours.
            stream.StepBack();
            break;
        }
        text += QChar(c);
    }
    token.Text = text;
    token.Kind = tkComment;
}

void TBRNCppCommentState::NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                                    TBRNTokenizer& tokenizer)
{
    const int next = stream.Read();
    if (next == '*') {
        QString text = QStringLiteral("/*");
        int prev = -1;
        for (;;) {
            const int c = stream.Read();
            if (c == -1)
                break;
            text += QChar(c);
            if (prev == '*' && c == '/')
                break;
            prev = c;
        }
        token.Text = text;
        token.Kind = tkComment;
        return;
    }
    if (next == '/') {
        QString text = QStringLiteral("//");
        for (;;) {
            const int c = stream.Read();
            if (c == -1)
                break;
            text += QChar(c);
            if (tokz_IsLineBreak(c)) {
                // The line break belongs to the comment: one character, or the
                // pair CR LF. A second line feed is the next (blank) line.
                if (c == '\r') {
                    const int c2 = stream.Read();
                    if (c2 == '\n')
                        text += QChar(c2);
                    else if (c2 != -1)
                        stream.StepBack();
                }
                break;
            }
        }
        token.Text = text;
        token.Kind = tkComment;
        return;
    }
    // Not a comment: the character after the slash goes back, and the symbol state reads on from
    // the slash, so that "/5" gives "/" and then 5.
    if (next != -1)
        stream.StepBack();
    tokenizer.GetSymbolState()->NextToken(stream, first, token, tokenizer);
}

// ---------------------------------------------------------------------------
// Symbol tree

TBRNSymbolNode::TBRNSymbolNode(QChar character, TBRNSymbolNode* parent)
    : Character(character), Parent(parent)
{
}

TBRNSymbolNode::~TBRNSymbolNode() = default;

TBRNSymbolNode* TBRNSymbolNode::FindChild(QChar c) const
{
    for (const auto& child : m_children)
        if (child->Character == c)
            return child.get();
    return nullptr;
}

QString TBRNSymbolNode::GetSymbolText() const
{
    return (Parent ? Parent->GetSymbolText() : QString()) + Character;
}

// Symbols with a common beginning share its nodes: "<>" and "<=" both hang below the one node of
// "<".
TBRNSymbolNode* TBRNSymbolNode::EnsureChild(QChar c)
{
    if (TBRNSymbolNode* child = FindChild(c))
        return child;
    m_children.push_back(std::make_unique<TBRNSymbolNode>(c, this));
    return m_children.back().get();
}

TBRNSymbolRootNode::TBRNSymbolRootNode() : TBRNSymbolNode(QChar(), nullptr)
{
    // The slots are filled in code order because FindChild uses the character code as index;
    // nothing may be inserted before them. Each is valid by itself, so every character up to 255
    // is a symbol even when none is registered.
    m_children.reserve(256);
    for (int i = 0; i < 256; ++i) {
        m_children.push_back(std::make_unique<TBRNSymbolNode>(QChar(i), this));
        m_children.back()->Valid = true;
    }
}

TBRNSymbolNode* TBRNSymbolRootNode::FindChild(QChar c) const
{
    const int code = c.unicode();
    if (code < 256)
        return m_children[code].get();
    // Symbols registered with characters above 255 sit behind the fixed slots.
    for (size_t i = 256; i < m_children.size(); ++i)
        if (m_children[i]->Character == c)
            return m_children[i].get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Symbol state

TBRNSymbolState::TBRNSymbolState() : m_root(std::make_unique<TBRNSymbolRootNode>())
{
}

// Follows the tree as far as the text allows, then gives characters back until the path ends in a
// registered symbol. With "=:=" registered, "=:x" is read to ":", the "x" goes back, then the ":"
// too, and the token is "=".
void TBRNSymbolState::NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                                TBRNTokenizer&)
{
    token.Kind = tkSymbol;
    TBRNSymbolNode* node = m_root->FindChild(first);
    if (!node) {
        // A character above 255 that starts no registered symbol.
        token.Text = QString(first);
        return;
    }
    for (;;) {
        const int c = stream.Read();
        if (c == -1)
            break;
        TBRNSymbolNode* child = node->FindChild(QChar(c));
        if (!child) {
            stream.StepBack();
            break;
        }
        node = child;
    }
    // Back off to the longest registered symbol on the path.
    while (!node->Valid && node->Parent && node->Parent != m_root.get()) {
        // One character goes back for each level climbed. The climb stops below the root, because
        // the first character was consumed by the caller and has to be part of the token.
        stream.StepBack();
        node = node->Parent;
    }
    token.Text = node->GetSymbolText();
}

void TBRNSymbolState::AddSymbol(const QString& text)
{
    if (text.isEmpty())
        return;
    TBRNSymbolNode* node = m_root->EnsureChild(text.front());
    for (qsizetype i = 1; i < text.size(); ++i)
        node = node->EnsureChild(text.at(i));
    // Only the last node is marked: the beginnings of a longer symbol do not become symbols
    // through it.
    node->Valid = true;
}

// ---------------------------------------------------------------------------
// Whitespace and word states

namespace {
// The first character and every following one the state accepts; the first
// character it refuses is given back to the stream.
template <typename Accepts>
QString tok_ReadRun(TBRNCharStream& stream, QChar first, Accepts accepts)
{
    // The first character is taken without asking the state; the tokenizer's table has already
    // decided that it belongs here.
    QString text(first);
    for (;;) {
        const int c = stream.Read();
        if (c == -1)
            break;
        if (!accepts(c)) {
            stream.StepBack();
            break;
        }
        text += QChar(c);
    }
    return text;
}
} // namespace

TBRNWhitespaceState::TBRNWhitespaceState()
{
    SetWhitespaceChars(0, 32, true);
}

void TBRNWhitespaceState::SetWhitespaceChars(int from, int to, bool flag)
{
    // Bounds outside 0 to 255 are cut to that range, and a reversed range changes nothing.
    for (int i = qMax(from, 0); i <= qMin(to, 255); ++i)
        m_flags[i] = flag;
}

void TBRNWhitespaceState::NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                                    TBRNTokenizer&)
{
    token.Text = tok_ReadRun(stream, first, [this](int c) { return IsWhitespaceChar(c); });
    token.Kind = tkWhitespace;
}

TBRNWordState::TBRNWordState()
{
    // These characters continue a word; which ones start it is set apart, in the tokenizer's
    // table. By default "a-1" and "don't" are one word each, while "_ab" gives the symbol "_" and
    // the word "ab". A new word character usually needs both settings.
    SetWordChars('a', 'z', true);
    SetWordChars('A', 'Z', true);
    SetWordChars('0', '9', true);
    SetWordChars('-', '-', true);
    SetWordChars('_', '_', true);
    SetWordChars('\'', '\'', true);
    SetWordChars(192, 255, true);
}

void TBRNWordState::SetWordChars(int from, int to, bool flag)
{
    for (int i = qMax(from, 0); i <= qMin(to, 255); ++i)
        m_flags[i] = flag;
}

void TBRNWordState::NextToken(TBRNCharStream& stream, QChar first, TBRNToken& token,
                              TBRNTokenizer&)
{
    token.Text = tok_ReadRun(stream, first, [this](int c) { return IsWordChar(c); });
    token.Kind = tkWord;
}

// ---------------------------------------------------------------------------
// Tokenizer

TBRNTokenizer::TBRNTokenizer()
    : m_commentState(std::make_unique<TBRNCppCommentState>()),
      m_numberState(std::make_unique<TBRNNumberState>()),
      m_quoteState(std::make_unique<TBRNQuoteState>()),
      m_symbolState(std::make_unique<TBRNSymbolState>()),
      m_whitespaceState(std::make_unique<TBRNWhitespaceState>()),
      m_wordState(std::make_unique<TBRNWordState>())
{
    m_symbolState->AddSymbol(QStringLiteral("<>"));
    m_symbolState->AddSymbol(QStringLiteral("<="));
    m_symbolState->AddSymbol(QStringLiteral(">="));

    // Later calls overwrite earlier ones, so the full range has to come first; it also leaves no
    // slot without a state.
    SetCharacterState(0, 255, m_symbolState.get());
    SetCharacterState(0, 32, m_whitespaceState.get());
    SetCharacterState('a', 'z', m_wordState.get());
    SetCharacterState('A', 'Z', m_wordState.get());
    SetCharacterState(192, 255, m_wordState.get());
    SetCharacterState('0', '9', m_numberState.get());
    SetCharacterState('-', '-', m_numberState.get());
    SetCharacterState('.', '.', m_numberState.get());
    SetCharacterState('"', '"', m_quoteState.get());
    SetCharacterState('\'', '\'', m_quoteState.get());
    SetCharacterState('/', '/', m_commentState.get());
}

TBRNTokenizer::~TBRNTokenizer() = default;

void TBRNTokenizer::SetCharacterState(int from, int to, TBRNTokenizerState* state)
{
    // The table keeps the bare pointer and takes no ownership: a state passed in must live as long
    // as the tokenizer uses it. A null state makes its characters tkUnassigned.
    for (int i = qMax(from, 0); i <= qMin(to, 255); ++i)
        m_table[i] = state;
}

TBRNTokenizerState* TBRNTokenizer::CharacterState(QChar c) const
{
    const int code = c.unicode();
    // Characters from 256 up have no slot and start a word, whatever SetCharacterState was given.
    return code < 256 ? m_table[code] : m_wordState.get();
}

void TBRNTokenizer::TokenizeToArray(const QString& text, unsigned options, TBRNTokenDynArray& tokens)
{
    tokens.clear();
    TBRNCharStream stream(text);
    quint8 lastKind = tkUnassigned;
    bool haveLast = false;
    // A word joins the whole number before it only when nothing (not even a
    // dropped token) came between them: "2nd" is one word, "TOP 10 PERCENT"
    // stays three words when whitespace is dropped.
    bool numberJustBefore = false;

    for (;;) {
        const int c = stream.Read();
        if (c == -1)
            break;
        const QChar first(c);
        TBRNTokenizerState* state = CharacterState(first);
        if (!state) {
            numberJustBefore = false;
            if (options & SkipUnassigned)
                continue;
            tokens.append(TBRNToken{QString(first), tkUnassigned});
            lastKind = tkUnassigned;
            haveLast = true;
            continue;
        }
        TBRNToken token;
        bool dashComment = false;
        if ((options & DashComments) && c == '-') {
            // Looks one character ahead and puts it back, so the state chosen below still sees the
            // whole text after the first dash.
            const int c2 = stream.Read();
            if (c2 != -1)
                stream.StepBack();
            dashComment = c2 == '-';
        }
        // The qualified call bypasses the override for "/" comments and reads to the end of the
        // line. A plain virtual call would look for "*" or "/" after the dash.
        if (dashComment)
            m_commentState->TBRNCommentState::NextToken(stream, first, token, *this);
        else
            state->NextToken(stream, first, token, *this);
        // An unterminated text was given its closing quote, so it loses both quotes here as well.
        // The kind stays tkQuoted.
        if (state == m_quoteState.get() && (options & UnquoteTexts))
            token.Text = m_quoteState->Unquote(token.Text, first);

        const bool joinsNumber = numberJustBefore && token.Kind == tkWord;
        // Taken before OneNumberKind can turn the kind into tkNumber; otherwise "2nd" would no
        // longer be joined under that option.
        const bool isWholeNumber = token.Kind == tkInteger;
        numberJustBefore = false;

        if (token.Kind == tkComment && (options & DropComments))
            continue;
        if (token.Kind == tkWhitespace && (options & DropWhitespace))
            continue;
        if (token.Kind == tkWhitespace && (options & CollapseWhitespace)) {
            if (haveLast && lastKind == tkWhitespace)
                continue;
            token.Text = QStringLiteral(" ");
        }
        if ((options & OneNumberKind) && (token.Kind == tkFloat || token.Kind == tkInteger || token.Kind == 4))
            token.Kind = tkNumber;
        if (joinsNumber && !tokens.isEmpty()) {
            // The number's token is removed and its text put before the word, which keeps the kind
            // tkWord: "2" and "nd" become "2nd". A float does not join: "2.5x" stays "2.5" and
            // "x".
            token.Text = tokens.takeLast().Text + token.Text;
        }
        tokens.append(token);
        lastKind = token.Kind;
        haveLast = true;
        numberJustBefore = isWholeNumber;
    }
    // An empty text thus gives one tkEnd token, or an empty array with NoEndToken.
    if (!(options & NoEndToken))
        tokens.append(TBRNToken{QString(), tkEnd});
}

TBRNTokenDynArray TBRNTokenizer::Tokenize(const QString& text, unsigned options)
{
    TBRNTokenDynArray tokens;
    TokenizeToArray(text, options, tokens);
    return tokens;
}

void TBRNTokenizer::TokenizeStreamToArray(QIODevice& stream, unsigned options, TBRNTokenDynArray& tokens)
{
    // Reads from the device's current position to its end. Each byte becomes one character with
    // the same code, so every character finds its state in the table.
    TokenizeToArray(QString::fromLatin1(stream.readAll()), options, tokens);
}

TBRNTokenDynArray TBRNTokenizer::TokenizeStream(QIODevice& stream, unsigned options)
{
    TBRNTokenDynArray tokens;
    TokenizeStreamToArray(stream, options, tokens);
    return tokens;
}

QStringList TokenTexts(const TBRNTokenDynArray& tokens)
{
    QStringList texts;
    texts.reserve(tokens.size());
    // The end token counts as well: "a b" read without options gives "a", " ", "b" and an empty
    // string.
    for (const TBRNToken& t : tokens)
        texts.append(t.Text);
    return texts;
}
