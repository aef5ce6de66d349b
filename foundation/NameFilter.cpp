/*
 * Matches names against wildcard masks without regard to case and narrows name lists by filter
 * texts. A mask is compiled into tokens, which are then run over the case-folded name. MatchMasks
 * takes masks separated by ";" as alternatives and answers 1 for a match, -1 for none and 0 for a
 * blank text; MatchNameFilter adds label terms on top. The list functions read ";" differently:
 * their pieces apply one after another, so a name must pass every one.
 */
#include "foundation/NameFilter.h"

#include "foundation/BRNException.h"
#include "foundation/Services.h"

#include <vector>

namespace {

// One element of a compiled mask.
struct MaskToken {
    enum Kind { Literal, AnyOne, AnyRun, Set } kind = Literal;
    char16_t ch = 0;                                 // Literal, case-folded
    bool negated = false;                            // Set
    std::vector<std::pair<char16_t, char16_t>> ranges; // Set, case-folded bounds
};

char16_t namefilter_fold(QChar c) { return c.toCaseFolded().unicode(); }

// Compiles Mask; raises the invalid-mask error on an unclosed or empty set.
std::vector<MaskToken> namefilter_compile(const QString& mask)
{
    std::vector<MaskToken> tokens;
    // Positions are zero-based inside the compiler but one-based in the message: for "x[a" the
    // unclosed set at index 1 is reported as 2.
    const auto invalid = [&mask](qsizetype pos) {
        return EBRNException(QStringLiteral("'%1' is an invalid mask at (%2)").arg(mask).arg(pos + 1));
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        MaskToken t;
        if (c == u'*') {
            // Adjacent stars collapse into one token, so "a**b" compiles like "a*b".
            if (!tokens.empty() && tokens.back().kind == MaskToken::AnyRun)
                continue;
            t.kind = MaskToken::AnyRun;
        } else if (c == u'?') {
            t.kind = MaskToken::AnyOne;
        } else if (c == u'[') {
            t.kind = MaskToken::Set;
            const qsizetype start = i;
            ++i;
            if (i < mask.size() && mask.at(i) == u'!') {
                t.negated = true;
                ++i;
            }
            while (i < mask.size() && mask.at(i) != u']') {
                char16_t lo = namefilter_fold(mask.at(i));
                char16_t hi = lo;
                // A "-" makes a range only with a character other than "]" after it: "[a-c]" is
                // one range, while "[a-]" holds "a" and "-" singly. Reversed bounds are swapped,
                // so "[c-a]" equals "[a-c]".
                if (i + 2 < mask.size() && mask.at(i + 1) == u'-' && mask.at(i + 2) != u']') {
                    hi = namefilter_fold(mask.at(i + 2));
                    if (hi < lo)
                        std::swap(lo, hi);
                    i += 2;
                }
                t.ranges.emplace_back(lo, hi);
                ++i;
            }
            if (i >= mask.size())
                throw invalid(start);
            // A "]" right after "[" or "[!" closes the set at once, so it cannot be a member in
            // first place.
            if (t.ranges.empty())
                throw invalid(i);
        } else {
            t.ch = namefilter_fold(c);
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool namefilter_tokenMatches(const MaskToken& t, char16_t c)
{
    switch (t.kind) {
    case MaskToken::Literal:
        return t.ch == c;
    case MaskToken::AnyOne:
        return true;
    case MaskToken::Set: {
        bool in = false;
        for (const auto& [lo, hi] : t.ranges)
            if (c >= lo && c <= hi) {
                in = true;
                break;
            }
        // For "[!a-c]", "b" is in the range and fails, while "x" is outside it and matches.
        return in != t.negated;
    }
    case MaskToken::AnyRun:
        break;
    }
    return false;
}

// Glob match of a case-folded name, back-tracking to the last "*" only
// (every other token takes exactly one character).
bool namefilter_match(const std::vector<MaskToken>& m, const std::u16string_view n)
{
    size_t ni = 0;
    size_t mi = 0;
    size_t star = SIZE_MAX;
    size_t starName = 0;
    while (ni < n.size()) {
        if (mi < m.size() && m[mi].kind != MaskToken::AnyRun && namefilter_tokenMatches(m[mi], n[ni])) {
            ++ni;
            ++mi;
        } else if (mi < m.size() && m[mi].kind == MaskToken::AnyRun) {
            // The star first takes nothing; on a later mismatch it takes one more character and
            // the tokens after it start again. With "a*bc" and "abbc", "c" fails on the second
            // "b", so starName moves from 1 to 2 and "bc" then fits.
            star = mi++;
            starName = ni;
        } else if (star != SIZE_MAX) {
            mi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, and only a star can match nothing: "ab*" accepts "ab", "ab?" does not.
    while (mi < m.size() && m[mi].kind == MaskToken::AnyRun)
        ++mi;
    return mi == m.size();
}

std::u16string namefilter_foldName(const QString& name)
{
    const QString f = name.toCaseFolded();
    return std::u16string(reinterpret_cast<const char16_t*>(f.utf16()), size_t(f.size()));
}

// True when Term holds a malformed mask (the match raises whatever the name).
bool namefilter_malformed(const QString& term)
{
    try {
        // An empty name is enough for this test, since MatchMasks compiles every mask before it
        // matches one.
        MatchFilter(QString(), term, nullptr);
    } catch (const EBRNException&) {
        return true;
    }
    return false;
}

} // namespace

bool MatchesNameMask(const QString& name, const QString& mask)
{
    // The mask is taken whole, so ";" is an ordinary character here. The folded name is a
    // temporary that lives until the match returns, which keeps the view of it valid.
    return namefilter_match(namefilter_compile(mask), namefilter_foldName(name));
}

int MatchMasks(const QString& name, const QString& masks)
{
    if (masks.trimmed().isEmpty())
        return 0;
    // Every piece is compiled before any is matched, so a malformed mask
    // raises whatever the name.
    std::vector<std::vector<MaskToken>> compiled;
    // The split comes before compiling, so a set cannot contain ";". Pieces are not trimmed: a
    // blank beside a mask must match a blank in the name.
    for (const QString& piece : masks.split(u';'))
        if (!piece.trimmed().isEmpty())
            compiled.push_back(namefilter_compile(piece));
    const std::u16string folded = namefilter_foldName(name);
    for (const auto& m : compiled)
        if (namefilter_match(m, folded))
            return 1;
    return -1;
}

int MatchNameFilter(const QString& name, const QString& filterTerm, const QStringList* labels)
{
    static const QString labelKey = QStringLiteral("LABEL:");
    const QString t = filterTerm.trimmed().toUpper();
    // A label term: one character, "LABEL:", the label's name, one character,
    // then a part of the name that the name must contain.
    if (t.mid(1, labelKey.size()) == labelKey) {
        if (!labels)
            return -1;
        for (const QString& label : *labels) {
            const QString key = labelKey + label.toUpper();
            if (t.mid(1, key.size()) != key)
                continue;
            // The 2 stands for the characters before "LABEL:" and after the label's name. With
            // label "abc", "[LABEL:abc]xy" gives a key of 9 characters, so the part starts at 11
            // and the mask is "*xy*".
            const QString part = filterTerm.mid(key.size() + 2);
            return MatchMasks(name, part.isEmpty() ? QStringLiteral("*") : u'*' + part + u'*');
        }
        return -1;
    }
    return MatchMasks(name, filterTerm);
}

int TUserServices::MatchFilter(const QString& name, const QString& filterTerm, const QStringList* labels)
{
    return MatchNameFilter(name, filterTerm, labels);
}

void FilterListByTerm(QStringList& list, const QString& term, bool exclude, bool malformedMatchesNothing)
{
    if (term.trimmed().isEmpty())
        return;
    if (malformedMatchesNothing && namefilter_malformed(term)) {
        if (!exclude)
            list.clear();
        return;
    }
    // Runs backwards so that a removal does not shift the entries still to be visited. A result of
    // 0 removes nothing in either mode.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const int r = MatchFilter(list.at(i), term, nullptr);
        if ((exclude && r == 1) || (!exclude && r == -1))
            list.removeAt(i);
    }
}

namespace {
// The pieces of a filter text: trimmed, non-empty, "-" marking an exclusion.
QList<std::pair<QString, bool>> namefilter_pieces(const QString& filterText)
{
    QList<std::pair<QString, bool>> pieces;
    for (const QString& raw : filterText.split(u';')) {
        QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        const bool exclude = piece.startsWith(u'-');
        // The "-" is cut off here, so a lone "-" yields an empty piece, which both callers pass
        // over without effect.
        if (exclude)
            piece.remove(0, 1);
        pieces.append({piece, exclude});
    }
    return pieces;
}
} // namespace

void ApplyFilterToList(QStringList& list, const QString& filterText, bool malformedMatchesNothing)
{
    if (filterText.trimmed().isEmpty())
        return;
    // Each piece works on what the earlier ones left: "a*;-*z" keeps "ab" but drops "az" and "bz".
    for (const auto& [piece, exclude] : namefilter_pieces(filterText))
        FilterListByTerm(list, piece, exclude, malformedMatchesNothing);
}

// Applies the rules of ApplyFilterToList but leaves the names alone: flag i belongs to names[i].
QList<bool> FilterKeepFlags(const QStringList& names, const QString& filterText, bool malformedMatchesNothing)
{
    QList<bool> keep(names.size(), true);
    if (filterText.trimmed().isEmpty())
        return keep;
    for (const auto& [piece, exclude] : namefilter_pieces(filterText)) {
        if (piece.trimmed().isEmpty())
            continue;
        if (malformedMatchesNothing && namefilter_malformed(piece)) {
            if (!exclude)
                keep.fill(false);
            continue;
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A cleared flag is never set again, just as a removed entry does not return to a
            // list.
            if (!keep[i])
                continue;
            const int r = MatchFilter(names.at(i), piece, nullptr);
            if ((exclude && r == 1) || (!exclude && r == -1))
                keep[i] = false;
        }
    }
    return keep;
}
