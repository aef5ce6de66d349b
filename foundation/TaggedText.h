// Tagged text: the element format of everything the program stores as text
// (projects, model objects, packages, settings lists). It looks like XML but is
// read by searching for an element's opening tag and the next closing tag.
//
//   "\r\n<NAME>value</NAME>"            a value element (tag names upper case)
//   "\r\n<NAME>" children "\r\n</NAME>"  a block of elements
//
// Positions are 1-based character positions; a position below 1 counts as 1.
// After a successful read the position points behind the closing tag, so
// reading the same name again yields the next element of that name.
// Tags are found ignoring the case of the letters a-z.
//
// Files are Latin-1; a character outside Latin-1 is kept as "&#N;" (N its
// code point in decimal) and turned back into the character when a value is
// unescaped, so nothing is lost.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <vector>

// The first line of every tagged-text file.
inline constexpr const char* XMLFileHeader = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

// "&" -> "&amp;", ">" -> "&gt;", "<" -> "&lt;", "\"" -> "&quot;", NUL -> blank,
// characters outside Latin-1 -> "&#N;"; line breaks at either end of the text
// -> "&#13;" and "&#10;", as readers trim line breaks around a value.
QString XMLEscape(const QString& text);
// Whether XMLEscape changes the text.
bool XMLEscapeNeeded(QStringView text);
// Undoes XMLEscape ("&#N;" first, then "&quot;", "&lt;", "&gt;", "&amp;" each
// found ignoring case).
QString XMLUnescape(const QString& text);

// "\r\n<" + upper-cased name + ">" + XMLEscape(value) + "</" + upper-cased name + ">"
QString WriteXMLTag(const QString& name, const QString& value);
// WriteXMLTag of lines, each escaped and followed by CR LF (the break behind
// the last line is the list's own, trimmed again on reading).
QString WriteXMLLinesTag(const QString& name, const QStringList& lines);
// "\r\n<" + name + ">" + text + "\r\n</" + name + ">"; name as given, text not escaped.
QString WriteXMLBlock(const QString& name, const QString& text);

// The raw value of the first element `name` at or after `position`. A missing
// opening tag gives `defaultValue`, a missing closing tag gives ""; in both cases
// the position is left unchanged. Surrounding CR LF pairs, then lone LFs, are
// trimmed from the value.
QString GetXMLTagValue(const QString& name, int& position, const QString& text,
                       const QString& defaultValue = QString());
// Where the raw value of the first element `name` lies whose tags are wholly
// inside text[from, limit) (0-based, limit beyond the text counts as its end):
// [begin, end), trimmed as GetXMLTagValue trims it. False, nothing changed,
// when the opening or the closing tag is missing; otherwise `from` moves
// behind the closing tag. Reads the elements of a block in place, without
// copying the block.
bool FindXMLTagRange(const QString& name, qsizetype& from, const QString& text, qsizetype limit, qsizetype& begin,
                     qsizetype& end);
// The first element of a name in a whole text, as FindXMLTagRange(name, from
// = 0, text, text.size(), ...) finds it (Begin and End valid when Found);
// whether its opening tag occurs (found as the readers find tags, with or
// without a closing tag); and whether "<" + name + ">" occurs in the text with
// the name's letters as given.
struct XMLFirstElement {
    bool Found = false;
    qsizetype Begin = 0;
    qsizetype End = 0;
    bool OpenTagFound = false;
    bool OpenTagAsGiven = false;
};
// XMLFirstElement of each name, in the order of the names, found in one pass
// over the text: for the few top-level blocks of a large text.
QList<XMLFirstElement> FindFirstXMLElements(const QStringList& names, const QString& text);
// The raw value of the first element of each name, as GetXMLTagValue(name,
// position = 1, text, defaults[i]) gives it (a missing default counts as
// ""), all found in one pass over the text: for the several fields of one
// object's element.
QStringList GetFirstXMLTagValues(const QStringList& names, const QString& text,
                                 const QStringList& defaults = QStringList());
// GetXMLTagValue followed by XMLUnescape (of the default too).
QString ReadXMLTag(const QString& name, int& position, const QString& text,
                   const QString& defaultValue = QString());
// ReadXMLTag from the start of the text.
QString ReadXMLTag(const QString& name, const QString& text, const QString& defaultValue = QString());
// value := GetXMLTagValue(name, position, text, "") (raw); true when value is not empty.
bool FindXMLTagValue(const QString& name, int& position, const QString& text, QString& value);
// result := text with the value of the first element `name` at or after
// `position` replaced by XMLEscape(newValue); text unchanged when there is none.
void ReplaceXMLTagValue(const QString& name, int& position, const QString& text, QString& result,
                        const QString& newValue);
// The text without any element `name` (a CR LF left behind a removed element goes too).
QString RemoveXMLTag(const QString& name, const QString& text);
// RemoveXMLTag on the text itself: removals one after another copy a shared
// text once at most.
void RemoveXMLTagFrom(const QString& name, QString& text);
// RemoveXMLTag for each name in turn; only the text finally kept is copied.
QString RemoveXMLTags(const QStringList& names, const QString& text);
// Where the text in front of the elements `names` ends when RemoveXMLTags(names,
// text) leaves that front part followed by a remainder holding no tag (the
// elements written last, one after another, each followed by CR LF): fields
// read from the front part are those read from the text without the
// elements. text.size() when no such element opens; -1 when the text has
// another shape (an element of the names inside another, tags behind them, a
// tag cut in two by a removal) and the removal has to be done.
qsizetype XMLTextEndBeforeElements(const QStringList& names, QStringView text);
// The next tag name from `position` on ("/NAME" for a closing tag). Returns true
// and sets `position` to the tag's ">" when a complete tag was found; otherwise
// tagName is "" and the position is unchanged. A tag "<>" gives the empty name
// and true.
bool GetNextXMLTagName(const QString& text, int& position, QString& tagName);
// Removes CR, LF and blanks from both ends.
QString TrimLineBreaks(const QString& text);

// The byte range (0-based, both ends included) of the content of the first
// element `tag` at or after byte `startOffset` of a file. Tags are matched
// exactly as given and nested elements of the same name are counted. Returns
// false, offsets unchanged, when there is no complete element. Raises for a
// missing file or an empty tag. The file is read in blocks of 2048 bytes.
bool FindXMLElementInFile(const QString& fileName, qint64& startOffset, qint64& endOffset,
                          const QString& tag);

// Writes XMLFileHeader + text + "\r\n" as Latin-1 (see TaggedTextToBytes),
// atomically. With onlyIfChanged an identical file is left untouched. The file
// name is added to fileList (when given) in both cases. Raises when the file
// cannot be written. While a save batch is current (SaveBatch.h) a changed
// file goes to the batch, which puts it in place at its commit.
void WriteXMLFile(const QString& text, const QString& fileName, bool onlyIfChanged = false,
                  QStringList* fileList = nullptr);

// Where a tagged text is damaged: a text cut short ends inside a tag or
// leaves elements open. Elements are matched by name ignoring case; a
// closing tag also closes the elements opened inside it, and a closing tag
// without an opening one is passed over (the readers find elements by their
// tags, not by nesting). `<?...?>` and `<!...>` are no elements, nor is a "<"
// whose tag reaches a line break or another "<" before its ">".
// Apart from that, the first closing tag that does not close the innermost
// open element (a name changed in one of its two tags, a stray closing tag)
// is noted as a mismatch: the text is whole, but an element of it would be
// read as something else or not at all.
struct XMLDamage {
    bool Damaged = false;
    QString Element; // the innermost element left open (empty: cut inside a tag)
    int Line = 0;    // 1-based line of that element's opening tag, or of the cut tag
    qsizetype Offset = 0; // 0-based character offset of that tag
    QString Message;      // for the user, naming the element, line and offset
    bool Mismatched = false;
    int MismatchLine = 0;          // 1-based line of the closing tag that does not match
    qsizetype MismatchOffset = 0;  // 0-based character offset of that closing tag
    QString MismatchMessage;       // naming both tags with their lines and offsets
};
// One pass over the text, linear in its length.
XMLDamage FindXMLDamage(const QString& text);
// Raises EBRNException "<what> is damaged: ..." (naming the element, line and
// offset) when FindXMLDamage finds damage or a mismatch, or when `rootTag`
// is given and the text holds no element of that name at all.
void CheckXMLIntact(const QString& text, const QString& what, const QString& rootTag = QString());
// FindXMLDamage, also giving FindFirstXMLElements(names, text) from the same
// pass over the text (valid when the text is not damaged).
XMLDamage FindXMLDamageAndFirstElements(const QString& text, const QStringList& names,
                                        QList<XMLFirstElement>& firstElements);
// CheckXMLIntact, also giving FindFirstXMLElements(names, text) from the same pass.
void CheckXMLIntact(const QString& text, const QString& what, const QString& rootTag, const QStringList& names,
                    QList<XMLFirstElement>& firstElements);

// Where the elements of a few names open and where each first closes in a
// text, recorded by the damage scan (FindXMLDamage with an index), so that the
// readers of a large text look an element's end up instead of searching for
// it. Names holding "<" or ">", beginning with "/", empty or longer than 63
// characters are not indexed. An index holds 8 bytes an element of its names.
class XMLElementIndex {
public:
    XMLElementIndex() = default;
    explicit XMLElementIndex(const QStringList& names);
    // The number of a name in the index (letters a-z compared ignoring
    // case); -1 when it is not indexed.
    qsizetype NameIndex(QStringView name) const;
    // Whether the name with the number `which` is indexed and is `name`
    // (letters a-z compared ignoring case).
    bool IsIndexedAs(qsizetype which, QStringView name) const;
    // Whether a scan filled the index: an intact text of fewer than 2^32 - 1 characters.
    bool IsFilled() const { return m_filled; }
    // The size of the text the index was filled from.
    qsizetype TextSize() const { return m_textSize; }
    // FindXMLTagRange(name, from, text, limit, begin, end) of the name with
    // the number `name`, for a text whose first character stands at `base`
    // in the indexed text (text[i] is indexed[base + i]).
    bool FindRange(qsizetype name, qsizetype base, qsizetype& from, const QString& text, qsizetype limit,
                   qsizetype& begin, qsizetype& end) const;
    // FindFirstXMLElements of the name with the number `name` for a text at `base`.
    XMLFirstElement First(qsizetype name, qsizetype base, const QString& text) const;

private:
    friend struct XMLElementIndexFiller;
    static constexpr quint32 NoClose = 0xFFFFFFFFu;
    struct Entry {
        quint32 Open;  // offset of the opening tag's "<"
        quint32 Close; // of the first closing tag behind it, NoClose when there is none
    };
    struct Name {
        QString Given;
        qsizetype Size = 0;
        bool Indexed = false;
        std::vector<Entry> Entries; // in the order of the text
        size_t Pending = 0;         // entries from here on have no closing tag yet
    };
    std::vector<Name> m_names;
    // Bit L of entry f: an indexed name of L characters begins with f (a-z folded).
    quint64 m_lengthsByFirst[128] = {};
    bool m_highFirst = false;
    bool m_filled = false;
    qsizetype m_textSize = 0;
};
// FindXMLDamage, also filling the index from the same pass (left unfilled
// when the text is damaged).
XMLDamage FindXMLDamage(const QString& text, XMLElementIndex& index);
// CheckXMLIntact, also filling the index from the same pass.
void CheckXMLIntact(const QString& text, const QString& what, const QString& rootTag, XMLElementIndex& index);

// While a scope lives, a reader given a text that lies in the memory of
// `window` (a QString or a view into it, its characters those of the indexed
// text from `base` on) finds the index and the text's place in it: nested
// readers of one element look their children's ends up. Scopes nest, per thread.
class XMLElementIndexScope {
public:
    XMLElementIndexScope(const XMLElementIndex& index, const QString& window, qsizetype base);
    ~XMLElementIndexScope();
    XMLElementIndexScope(const XMLElementIndexScope&) = delete;
    XMLElementIndexScope& operator=(const XMLElementIndexScope&) = delete;
    // The filled index whose scope holds the text, with the text's offset
    // in the indexed text; nullptr when no scope holds it.
    static const XMLElementIndex* For(const QString& text, qsizetype& base);

private:
    const XMLElementIndex* m_index;
    const QChar* m_data;
    qsizetype m_size;
    qsizetype m_base;
    XMLElementIndexScope* m_outer;
};

// The readers of a list block check the text between its elements: only
// blanks and line breaks may stand there. Otherwise raises "<what> is
// damaged: ..." naming what stands there (an element of another name), the
// list and the element it holds, with the line and offset in text.
void CheckXMLListGap(const QString& text, qsizetype from, qsizetype to, const QString& what, const QString& listTag,
                     const QString& tag);
// Where the opening tag of an element whose value begins at valueBegin
// (as the range readers give it) stands: its "<".
qsizetype XMLOpeningTagBefore(const QString& text, qsizetype valueBegin);

// The Latin-1 bytes of a tagged text; characters outside Latin-1 become "&#N;".
QByteArray TaggedTextToBytes(const QString& text);
// Turns the "&#N;" references of characters outside Latin-1 back into the
// characters (for tag names read from a file; XMLUnescape does it for values).
QString DecodeXMLCharRefs(const QString& text);

// A fixed list of tag names made ready for the look-ups of XMLTagList, with
// the value each name gives when its element is missing (a missing default
// counts as ""). Made once (a static of the reader) and used for every read.
// The names of bit i set in `inPlace` give their values as strings over the
// list's text (QString::fromRawData), not copied: for values that are read
// (numbers, flags) and dropped while the text lives.
class XMLTagNames {
public:
    explicit XMLTagNames(const QStringList& names, const QStringList& defaults = QStringList(),
                         quint64 inPlace = 0);
    const QStringList& Names() const { return m_names; }
    const QStringList& Defaults() const { return m_defaults; }
    qsizetype Size() const { return m_names.size(); }
    // Whether every name can be looked up through the slots (no name empty,
    // beginning with "/", holding "<" or ">", longer than XMLTagList::MaxName,
    // or given twice); the look-ups of other lists go the plain way.
    bool Indexed() const { return m_indexed; }

private:
    friend class XMLTagList;
    struct Slot {
        quint32 key = 0; // XMLTagList's key of the name
        qint32 index = -1;
    };
    static constexpr qsizetype SlotCount = 64;
    // The slot where a key's search begins.
    static quint32 SlotOf(quint32 key) { return (key * 0x9E3779B1u) >> 26; }

    QStringList m_names;
    QStringList m_defaults;
    quint64 m_inPlace = 0;
    bool m_indexed = true;
    Slot m_slots[SlotCount];
};

// The tags of one text, noted in one pass over it: the readers of one
// object's element (its own fields, its data type's, its constraints') look
// up their fields and elements here without passing over the text again.
// Every look-up gives what the function named beside it gives. The text must
// outlive the list and stay unchanged.
class XMLTagList {
public:
    // Longest tag name noted; a tag whose ">" stands further on matches no name.
    static constexpr qsizetype MaxName = 64;
    // The key under which a name of `length` characters is noted: its
    // length, its first and its last character (letters a-z folded).
    static quint32 Key(const QChar* name, qsizetype length);

    explicit XMLTagList(const QString& text);
    const QString& Text() const { return m_text; }

    // FindFirstXMLElements(names, text.mid(from, limit - from)), its positions
    // counted in this text; `out` holds names.Size() entries.
    void FirstElements(const XMLTagNames& names, qsizetype from, qsizetype limit, XMLFirstElement* out) const;
    // GetFirstXMLTagValues(names, text.mid(from, limit - from), names' defaults);
    // `values` holds names.Size() entries; so does `elements`, when given,
    // which receives what FirstElements finds.
    void FirstValues(const XMLTagNames& names, qsizetype from, qsizetype limit, QString* values,
                     XMLFirstElement* elements = nullptr) const;
    // XMLTextEndBeforeElements(names, text).
    qsizetype EndBeforeElements(const XMLTagNames& names) const;

private:
    struct Tag {
        qsizetype pos; // of "<"
        quint32 key;   // of the name (0: longer than MaxName or empty)
        bool closing;  // "</"
    };
    // The first tag at or after `from`.
    qsizetype TagAt(qsizetype from) const;
    // The index of the name of the tag in `names`, -1 when none.
    inline qsizetype NameOf(const Tag& tag, const XMLTagNames& names) const;

    const QString& m_text;
    QVarLengthArray<Tag, 128> m_tags;
};
