#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

TEST(TaggedText, EscapeAndWriteRoundTrip)
{
    const QString value = QStringLiteral("a<b & \"c\"");
    const QString element = WriteXMLTag(QStringLiteral("Name"), value);
    EXPECT_EQ(element, QStringLiteral("\r\n<NAME>a&lt;b &amp; &quot;c&quot;</NAME>"));
    int pos = 0;
    EXPECT_EQ(ReadXMLTag(QStringLiteral("name"), pos, element, QString()), value);
    EXPECT_EQ(pos, element.size() + 1);

    EXPECT_EQ(XMLUnescape(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    EXPECT_EQ(XMLUnescape(QStringLiteral("&AMP;&Quot;&LT;&gt;")), QStringLiteral("&\"<>"));
    EXPECT_EQ(XMLEscape(QString(QChar(0)) + QStringLiteral("x'")), QStringLiteral(" x'"));
    EXPECT_EQ(WriteXMLBlock(QStringLiteral("Block"), QStringLiteral("<A>1</A>")),
              QStringLiteral("\r\n<Block><A>1</A>\r\n</Block>"));
}

TEST(TaggedText, CharactersOutsideLatin1SurviveAsReferences)
{
    // Greek, a euro sign, a character outside the basic plane, and literal text
    // that looks like a reference.
    const QString value = QString::fromUtf8("\u03b1\u20ac \U0001F600 &#300; \u00e9");
    const QString element = WriteXMLTag(QStringLiteral("V"), value);
    EXPECT_EQ(element, QStringLiteral("\r\n<V>&#945;&#8364; &#128512; &amp;#300; \u00e9</V>"));
    EXPECT_TRUE(TaggedTextToBytes(element) == element.toLatin1());
    EXPECT_EQ(ReadXMLTag(QStringLiteral("V"), element), value);
    // Tag names and block text outside values are kept by the file encoding too.
    EXPECT_EQ(TaggedTextToBytes(QString::fromUtf8("<\u0394>")), QByteArray("<&#916;>"));
    // Malformed or Latin-1 references are left as they are.
    EXPECT_EQ(XMLUnescape(QStringLiteral("&#65; &#; &#99999999999; &#300")),
              QStringLiteral("&#65; &#; &#99999999999; &#300"));
}

TEST(TaggedText, LineBreaksAtTheEndsOfAValueSurvive)
{
    struct Case { const char* value; const char* written; };
    const Case cases[] = {
        {"\r\nlead", "&#13;&#10;lead"},
        {"trail\n", "trail&#10;"},
        {"\n\r\nin\r\nside\r", "&#10;&#13;&#10;in\r\nside&#13;"},
        {"\n<&>\n", "&#10;&lt;&amp;&gt;&#10;"},
        {"\r\n", "&#13;&#10;"},
        {"in\nside", "in\nside"},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromLatin1(c.value);
        const QString element = WriteXMLTag(QStringLiteral("V"), value);
        EXPECT_EQ(element, "\r\n<V>" + QString::fromLatin1(c.written) + "</V>") << c.value;
        EXPECT_EQ(XMLEscapeNeeded(value), value != QString::fromLatin1(c.written)) << c.value;
        EXPECT_EQ(ReadXMLTag(QStringLiteral("V"), element), value) << c.value;
        // Pretty-printed around, the value still comes back whole.
        EXPECT_EQ(ReadXMLTag(QStringLiteral("V"), "<V>\r\n" + XMLEscape(value) + "\r\n</V>"), value) << c.value;
    }
}

TEST(TaggedText, ValueTrimming)
{
    struct Case { const char* text; const char* value; };
    const Case cases[] = {
        {"<A>\r\n\r\nx\r\n</A>", "x"},
        {"<A>\n  x \n</A>", "  x "},
        {"<A></A>", ""},
        {"<A>\r\n\n\r\nx</A>", "\r\nx"},     // CR LF pairs first, then lone LFs
        {"<A>\n\r\nx\r\r\n</A>", "\r\nx\r"},
        {"<A> \r\nx\t</A>", " \r\nx\t"},
        {"<A>\r\n</A>", ""},
        {"<a><A>x</A></A>", "<A>x"},        // nesting is not counted in memory
    };
    for (const Case& c : cases) {
        int pos = 1;
        EXPECT_EQ(GetXMLTagValue(QStringLiteral("A"), pos, QString::fromLatin1(c.text), QStringLiteral("d")),
                  QString::fromLatin1(c.value)) << c.text;
    }
    int pos = 0;
    const QString empty = QStringLiteral("x<A></A>y");
    EXPECT_EQ(GetXMLTagValue(QStringLiteral("A"), pos, empty, QStringLiteral("d")), QString());
    EXPECT_EQ(empty.mid(pos - 1), QStringLiteral("y"));
}

TEST(TaggedText, MissingTagsAndSequentialReads)
{
    const QString text = QStringLiteral("<B>1</B><b>2</b><B>3");
    int pos = 0;
    EXPECT_EQ(ReadXMLTag(QStringLiteral("B"), pos, text, QStringLiteral("d")), QStringLiteral("1"));
    EXPECT_EQ(ReadXMLTag(QStringLiteral("B"), pos, text, QStringLiteral("d")), QStringLiteral("2"));
    const int before = pos;
    // Opening tag without closing tag: "" and the position stays.
    EXPECT_EQ(ReadXMLTag(QStringLiteral("B"), pos, text, QStringLiteral("d")), QString());
    EXPECT_EQ(pos, before);
    // No opening tag: the default (unescaped too) and the position stays.
    EXPECT_EQ(ReadXMLTag(QStringLiteral("C"), pos, text, QStringLiteral("&lt;d")), QStringLiteral("<d"));
    EXPECT_EQ(pos, before);
    // Positions past the end or far below 1.
    int far = 1000;
    EXPECT_EQ(ReadXMLTag(QStringLiteral("B"), far, text, QStringLiteral("d")), QStringLiteral("d"));
    int negative = -5;
    EXPECT_EQ(ReadXMLTag(QStringLiteral("B"), negative, text), QStringLiteral("1"));

    QString value;
    int p = 1;
    EXPECT_TRUE(FindXMLTagValue(QStringLiteral("b"), p, text, value));
    EXPECT_EQ(value, QStringLiteral("1"));
    p = 1;
    EXPECT_FALSE(FindXMLTagValue(QStringLiteral("X"), p, text, value));
    EXPECT_EQ(value, QString());

    // Truncated texts never crash.
    for (const char* broken : {"<", "<B", "<B>", "</B>", "<B></", "<B>x</B", "><<>>", ""}) {
        int q = 0;
        EXPECT_NO_THROW(ReadXMLTag(QStringLiteral("B"), q, QString::fromLatin1(broken), QStringLiteral("d")));
    }
}

TEST(TaggedText, LettersOutsideAsciiKeepTheirCase)
{
    // Only a-z are compared ignoring case.
    const QString text = QString::fromUtf8("<\u00c9>x</\u00c9>");
    int pos = 0;
    EXPECT_EQ(ReadXMLTag(QString::fromUtf8("\u00e9"), pos, text, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ReadXMLTag(QString::fromUtf8("\u00c9"), pos, text, QStringLiteral("d")), QStringLiteral("x"));
}

TEST(TaggedText, ReplaceAndRemove)
{
    const QString text = QStringLiteral("<a>\r\nold\r\n</a><A>two</A>");
    QString result;
    int pos = 0;
    ReplaceXMLTagValue(QStringLiteral("A"), pos, text, result, QStringLiteral("n<w"));
    EXPECT_EQ(result, QStringLiteral("<a>n&lt;w</a><A>two</A>"));
    EXPECT_EQ(pos, 15);
    ReplaceXMLTagValue(QStringLiteral("A"), pos, text, result, QStringLiteral("2"));
    EXPECT_EQ(result, QStringLiteral("<a>\r\nold\r\n</a><A>2</A>"));
    const int kept = pos;
    ReplaceXMLTagValue(QStringLiteral("A"), pos, text, result, QStringLiteral("3"));
    EXPECT_EQ(result, text);
    EXPECT_EQ(pos, kept);

    EXPECT_EQ(RemoveXMLTag(QStringLiteral("B"), QStringLiteral("<A>1</A>\r\n<B>2</B>\r\n<C>3</C>")),
              QStringLiteral("<A>1</A>\r\n<C>3</C>"));
    EXPECT_EQ(RemoveXMLTag(QStringLiteral("b"), QStringLiteral("<B>1</B>\r\n<b>2</b>x<B>open")),
              QStringLiteral("x<B>open"));
    EXPECT_EQ(TrimLineBreaks(QStringLiteral(" \r\n a\tb \n\r")), QStringLiteral("a\tb"));
}

TEST(TaggedText, NextTagName)
{
    const QString text = QStringLiteral("<A>1</A><B>");
    int pos = 0;
    QString name;
    QStringList names;
    while (GetNextXMLTagName(text, pos, name))
        names << name;
    EXPECT_EQ(names, QStringList({"A", "/A", "B"}));
    EXPECT_EQ(name, QString());
    EXPECT_EQ(pos, 11);

    // A stray ">" and an unfinished tag; "<>" is a tag with the empty name.
    int p = 0;
    names.clear();
    while (GetNextXMLTagName(QStringLiteral("x>y<<A><>z<B"), p, name))
        names << name;
    EXPECT_EQ(names, QStringList({"A", ""}));
}

namespace {

// Writes `before` bytes of filler, then `element`, then filler.
QString taggedtest_writeFile(const testsupport::TempDir& dir, qsizetype before, const QByteArray& element)
{
    const QString path = dir.file(QStringLiteral("big.xml"));
    testsupport::writeBytes(path, QByteArray(before, 'x') + element + QByteArray(3000, 'y'));
    return path;
}

} // namespace

TEST(TaggedText, FindElementInFileAcrossBlocks)
{
    testsupport::TempDir dir;
    const QByteArray element = "<VERSION>ab<VERSION>c</VERSION>d</VERSION>";
    // Opening and closing tags straddle the 2048-byte boundary at every offset.
    for (qsizetype before : {0, 2040, 2042, 2044, 2046, 2047, 2048, 2030, 2020, 4090}) {
        const QString path = taggedtest_writeFile(dir, before, element);
        qint64 start = 0, end = 0;
        ASSERT_TRUE(FindXMLElementInFile(path, start, end, QStringLiteral("VERSION"))) << before;
        EXPECT_EQ(start, before + 9);
        EXPECT_EQ(testsupport::readBytes(path).mid(start, end - start + 1), QByteArray("ab<VERSION>c</VERSION>d"));
    }
    // A partial match right before a real one.
    const QString path = taggedtest_writeFile(dir, 2045, "<<A<A>z</A</A>");
    qint64 start = 0, end = 0;
    ASSERT_TRUE(FindXMLElementInFile(path, start, end, QStringLiteral("A")));
    EXPECT_EQ(start, 2045 + 6);
    EXPECT_EQ(end, 2045 + 9);   // "z</A"

    // Empty content, search from an offset, exact case, unclosed element.
    testsupport::writeBytes(path, "<E></E><E>2</E><e>3</e><F>x");
    start = 0;
    ASSERT_TRUE(FindXMLElementInFile(path, start, end, QStringLiteral("E")));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 2);
    start = 4;
    ASSERT_TRUE(FindXMLElementInFile(path, start, end, QStringLiteral("E")));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 10);
    start = 16;
    EXPECT_FALSE(FindXMLElementInFile(path, start, end, QStringLiteral("E")));
    EXPECT_EQ(start, 16);
    EXPECT_FALSE(FindXMLElementInFile(path, start, end, QStringLiteral("F")));
    EXPECT_EQ(start, 16);

    try {
        FindXMLElementInFile(dir.file(QStringLiteral("none.xml")), start, end, QStringLiteral("E"));
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File \"") + dir.file(QStringLiteral("none.xml")) + QStringLiteral("\" does not exist."));
    }
    try {
        FindXMLElementInFile(path, start, end, QString());
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tag may not be empty."));
    }
}

TEST(TaggedText, WriteFile)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("a.xml"));
    QStringList files;
    const QString text = WriteXMLTag(QStringLiteral("N"), QString::fromUtf8("\u00e9\u0394"));
    WriteXMLFile(text, path, true, &files);
    EXPECT_EQ(testsupport::readBytes(path),
              QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<N>\xe9&#916;</N>\r\n"));
    EXPECT_EQ(files, QStringList({path}));

    // Unchanged text with onlyIfChanged leaves the file alone (a marker in its
    // time stamp shows it); a different text rewrites it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();
    WriteXMLFile(text, path, true, &files);
    EXPECT_EQ(QFileInfo(path).lastModified(), old);
    EXPECT_EQ(files.size(), 2);
    WriteXMLFile(text + QStringLiteral("x"), path, true, nullptr);
    EXPECT_NE(QFileInfo(path).lastModified(), old);

    EXPECT_THROW(WriteXMLFile(text, dir.file(QStringLiteral("no/such/folder/a.xml"))), EBRNException);
}

TEST(TaggedText, RangeReadsMatchValueReadsAndStayInsideTheLimit)
{
    // Every element the range reader finds gives the value GetXMLTagValue gives.
    const QString text = QStringLiteral("<L><E>\r\n1\r\n</E><e>2</e><E></E><E>\n3</E></L><E>4</E>");
    int pos = 1;
    qsizetype from = 0;
    qsizetype begin = -1;
    qsizetype end = -1;
    for (int i = 0; i < 5; ++i) {
        const QString value = GetXMLTagValue(QStringLiteral("E"), pos, text, QStringLiteral("d"));
        ASSERT_TRUE(FindXMLTagRange(QStringLiteral("e"), from, text, text.size(), begin, end)) << i;
        EXPECT_EQ(text.mid(begin, end - begin), value) << i;
        EXPECT_EQ(from + 1, pos) << i;
    }
    EXPECT_FALSE(FindXMLTagRange(QStringLiteral("E"), from, text, text.size(), begin, end));

    // A limit keeps out tags that end behind it; a failed read changes nothing.
    const qsizetype limit = text.indexOf(QStringLiteral("</L>"));
    from = text.indexOf(QStringLiteral("<E>\n3"));
    ASSERT_TRUE(FindXMLTagRange(QStringLiteral("E"), from, text, limit, begin, end));
    EXPECT_EQ(text.mid(begin, end - begin), QStringLiteral("3"));
    const qsizetype kept = from;
    begin = end = -7;
    EXPECT_FALSE(FindXMLTagRange(QStringLiteral("E"), from, text, limit, begin, end));
    from = text.indexOf(QStringLiteral("<E>\n3"));
    EXPECT_FALSE(FindXMLTagRange(QStringLiteral("E"), from, text, limit - 1, begin, end)); // "</E" cut
    EXPECT_EQ(begin, -7);
    EXPECT_EQ(from, kept - 9);
    for (const char* broken : {"", "<", "<E", "<E>", "<E></", "</E><E>"}) {
        qsizetype f = -3;
        EXPECT_FALSE(FindXMLTagRange(QStringLiteral("E"), f, QString::fromLatin1(broken), 100, begin, end)) << broken;
    }
}

TEST(TaggedText, RemoveFindsTagsJoinedByARemoval)
{
    // Removing the inner element joins "<B" and ">" to a new opening tag.
    EXPECT_EQ(RemoveXMLTag(QStringLiteral("B"), QStringLiteral("<B<B>x</B>>y</B>z")), QStringLiteral("z"));
    EXPECT_EQ(RemoveXMLTag(QStringLiteral("B"), QStringLiteral("a<B>x</B>\r\n\r\nb")), QStringLiteral("a\r\nb"));
}

TEST(TaggedText, FirstElementsOfManyNamesAgreeWithSingleReads)
{
    // One pass gives for every name what a read from the start and a
    // case-sensitive search for its opening tag give.
    const QStringList names{QStringLiteral("A"),  QStringLiteral("bb"), QStringLiteral("C"),  QStringLiteral("D"),
                            QStringLiteral("E"),  QStringLiteral(""),   QStringLiteral("/A"), QStringLiteral("x<y"),
                            QStringLiteral("Ab"), QStringLiteral("F")};
    const char* texts[] = {
        "",
        "<A>1</A>",
        "\r\n<a>\r\n\r\n v \r\n</A><A>2</A>",
        "<BB>x</bb><bb>y</BB>",
        "<<A>>q</A<</A>",
        "</A><A></A>",
        "<C>open only",
        "<D></D><D>late</D>",
        "<E><E>in</E></E>",
        "<>e</><AB>ab</aB><A>a</A>",
        "<x<y>z</x<y>",
        "<F>\n\nline\n</F>",
        "<ab>low</ab><Ab>given</Ab>",
        "<A>\xe4\xf6</A><bb></bb>",
    };
    for (const char* raw : texts) {
        const QString text = QString::fromLatin1(raw);
        const QList<XMLFirstElement> found = FindFirstXMLElements(names, text);
        ASSERT_EQ(found.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            qsizetype from = 0;
            qsizetype begin = -1;
            qsizetype end = -1;
            const bool expected = FindXMLTagRange(names[i], from, text, text.size(), begin, end);
            EXPECT_EQ(found[i].Found, expected) << raw << " " << names[i].toStdString();
            if (expected && found[i].Found) {
                EXPECT_EQ(found[i].Begin, begin) << raw << " " << names[i].toStdString();
                EXPECT_EQ(found[i].End, end) << raw << " " << names[i].toStdString();
            }
            int pos = 1;
            const QString missing = QStringLiteral("\x01");
            EXPECT_EQ(found[i].OpenTagFound, GetXMLTagValue(names[i], pos, text, missing) != missing)
                << raw << " " << names[i].toStdString();
            EXPECT_EQ(found[i].OpenTagAsGiven, text.contains(QLatin1Char('<') + names[i] + QLatin1Char('>')))
                << raw << " " << names[i].toStdString();
        }
        // The damage scan finds the same first elements in its own pass.
        QList<XMLFirstElement> together;
        const XMLDamage damage = FindXMLDamageAndFirstElements(text, names, together);
        EXPECT_EQ(damage.Damaged, FindXMLDamage(text).Damaged) << raw;
        if (!damage.Damaged) {
            ASSERT_EQ(together.size(), found.size());
            for (qsizetype i = 0; i < names.size(); ++i) {
                EXPECT_EQ(together[i].Found, found[i].Found) << raw << " " << names[i].toStdString();
                EXPECT_EQ(together[i].Begin, found[i].Begin) << raw << " " << names[i].toStdString();
                EXPECT_EQ(together[i].End, found[i].End) << raw << " " << names[i].toStdString();
                EXPECT_EQ(together[i].OpenTagFound, found[i].OpenTagFound) << raw << " " << names[i].toStdString();
                EXPECT_EQ(together[i].OpenTagAsGiven, found[i].OpenTagAsGiven) << raw << " " << names[i].toStdString();
            }
        }
        // The values of all names at once are what reads of each give, with
        // and without defaults.
        QStringList defaults;
        for (qsizetype i = 0; i < names.size(); ++i)
            defaults.append(QStringLiteral("def%1").arg(i));
        for (const QStringList& given : {defaults, QStringList()}) {
            const QStringList values = GetFirstXMLTagValues(names, text, given);
            ASSERT_EQ(values.size(), names.size());
            for (qsizetype i = 0; i < names.size(); ++i) {
                int pos = 1;
                EXPECT_EQ(values[i], GetXMLTagValue(names[i], pos, text, given.value(i)))
                    << raw << " " << names[i].toStdString();
            }
        }
    }
}

namespace {

// Texts made of pieces picked at random, the same on every run.
class tt_Random {
public:
    explicit tt_Random(quint32 seed) : m_seed(seed) {}
    quint32 Next(quint32 bound)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return (m_seed >> 8) % bound;
    }
    // Up to count - 1 pieces.
    template <size_t N>
    QString Text(const char* const (&pieces)[N], quint32 count)
    {
        QString text;
        const quint32 n = Next(count);
        for (quint32 i = 0; i < n; ++i)
            text += QLatin1String(pieces[Next(N)]);
        return text;
    }

private:
    quint32 m_seed;
};

// Element removal done the plain way: remove the first element, then search
// again from where the joined text could first form an opening tag.
QString tt_ReferenceRemove(const QString& name, QString text)
{
    const QString open = QLatin1Char('<') + name.toUpper() + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name.toUpper() + QLatin1Char('>');
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = text.indexOf(open, from, Qt::CaseInsensitive);
        if (p < 0)
            break;
        const qsizetype c = text.indexOf(close, p, Qt::CaseInsensitive);
        if (c < 0)
            break;
        qsizetype end = c + close.size();
        if (QStringView(text).mid(end, 2) == QLatin1String("\r\n"))
            end += 2;
        text.remove(p, end - p);
        from = qMax<qsizetype>(0, p - open.size() + 1);
    }
    return text;
}

} // namespace

TEST(TaggedText, RemovalAgreesWithThePlainWayOnMixedPieces)
{
    const char* pieces[] = {"<B>", "</B>", "<b>", "</b>", "x", "\r\n", "<", ">", "B", "</", "<B", "/B>", "\r", "\n"};
    tt_Random random(12345u);
    for (int round = 0; round < 4000; ++round) {
        const QString text = random.Text(pieces, 14);
        const QString kept = text;
        EXPECT_EQ(RemoveXMLTag(QStringLiteral("b"), text), tt_ReferenceRemove(QStringLiteral("b"), text)) << text.toStdString();
        // On a text that shares its buffer (which is left as it was), and on
        // a text of its own.
        QString shared = text;
        RemoveXMLTagFrom(QStringLiteral("B"), shared);
        EXPECT_EQ(shared, tt_ReferenceRemove(QStringLiteral("B"), text));
        EXPECT_EQ(text, kept);
        QString own(text.constData(), text.size());
        RemoveXMLTagFrom(QStringLiteral("B"), own);
        EXPECT_EQ(own, shared);
    }
}

TEST(TaggedText, FrontBeforeElementsIsWhatTheirRemovalKeeps)
{
    const QStringList names{QStringLiteral("NN"), QStringLiteral("cc")};
    // The shape a writer leaves: fields, then the elements, each followed by CR LF.
    const QString written = QStringLiteral("<NAME>a</NAME>\r\n<NN>\r\n<ID>1</ID>\r\n</NN>\r\n<CC>x</CC>");
    EXPECT_EQ(XMLTextEndBeforeElements(names, written), written.indexOf(QLatin1String("<NN>")));
    EXPECT_EQ(XMLTextEndBeforeElements(names, QStringLiteral("<NAME>a</NAME>")), 14);
    // Shapes read by removing the elements: one inside another, a field
    // behind them, a tag the removal would join.
    for (const char* other : {"<NN><cc></cc></NN>", "<NN></NN>\r\n<ID>2</ID>", "<ID><NN></NN>>", "<NN></NN><NN>"})
        EXPECT_EQ(XMLTextEndBeforeElements(names, QString::fromLatin1(other)), -1) << other;

    // On any text: where a front part is given, the removal keeps it and
    // adds nothing that holds a tag.
    const char* pieces[] = {"<NN>", "</NN>", "<nn>", "</cc>", "<CC>", "x", "\r\n", "<", ">",
                            "</", "<N", "N>", "<ID>", "</ID>", "\n"};
    tt_Random random(4242u);
    int fronts = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString text = random.Text(pieces, 12);
        const qsizetype end = XMLTextEndBeforeElements(names, text);
        if (end < 0)
            continue;
        ++fronts;
        const QString kept = RemoveXMLTags(names, text);
        ASSERT_TRUE(kept.startsWith(text.left(end))) << text.toStdString();
        const QString rest = kept.mid(end);
        EXPECT_FALSE(rest.contains(QLatin1Char('<')) || rest.contains(QLatin1Char('>'))) << text.toStdString();
    }
    EXPECT_GT(fronts, 400);
}

TEST(TaggedText, RepeatedReadsOfOneTextGiveWhatSingleReadsGive)
{
    // Reading many elements of one text, as an object's reader does, gives
    // what reading each from a text of its own gives.
    const char* pieces[] = {"<A>", "</A>", "<a>", "</a>", "<AB>", "</AB>", "v", "\r\n", "<", ">",
                            "</", "<A", "<>", "</>", "<x<y>", "</x<y>", "\n", " "};
    const QStringList names{QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral(""),
                            QStringLiteral("x<y"), QStringLiteral("B")};
    tt_Random random(777u);
    for (int round = 0; round < 1500; ++round) {
        const QString text = random.Text(pieces, 16);
        struct Read {
            QString name;
            int start;
            int end;
            QString value;
        };
        std::vector<Read> reads;
        for (int read = 0; read < 12; ++read) {
            Read r{names.at(random.Next(names.size())), int(random.Next(quint32(text.size()) + 2)), 0, QString()};
            // Raw data is never indexed: each read searches the text itself.
            const QString plain = QString::fromRawData(text.constData(), text.size());
            r.end = r.start;
            r.value = GetXMLTagValue(r.name, r.end, plain, QStringLiteral("-"));
            reads.push_back(r);
        }
        const QString own = text; // shares the buffer; read many times in a row
        for (const Read& r : reads) {
            int position = r.start;
            EXPECT_EQ(GetXMLTagValue(r.name, position, own, QStringLiteral("-")), r.value) << text.toStdString();
            EXPECT_EQ(position, r.end) << text.toStdString();
        }
    }
}

TEST(TaggedText, RemovingSeveralNamesAgreesWithRemovingOneAfterTheOther)
{
    const char* pieces[] = {"<B>", "</B>", "<C>", "</c>", "<BC>", "</BC>", "x", "\r\n", "<", ">",
                            "B", "C", "</", "<B", "<C", "/B>", "\r", "\n"};
    // Tags formed by removals, one of them across a run shorter than the tag.
    const QStringList cb{QStringLiteral("C"), QStringLiteral("B")};
    EXPECT_EQ(RemoveXMLTags(cb, QStringLiteral("<B<C>x</C>>y</B>z")), QStringLiteral("z"));
    EXPECT_EQ(RemoveXMLTags(cb, QStringLiteral("<<C>1</C>B<C>2</C>>q</B>!")), QStringLiteral("!"));
    EXPECT_EQ(RemoveXMLTags(cb, QStringLiteral("a<B>b</<C></C>B>c")), QStringLiteral("ac"));
    const QString untouched = QStringLiteral("<A>1</A>");
    EXPECT_TRUE(RemoveXMLTags(cb, untouched).isSharedWith(untouched) || untouched.capacity() == 0);

    const QStringList names{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("bc"), QStringLiteral("B")};
    tt_Random random(4242u);
    for (int round = 0; round < 6000; ++round) {
        const QString text = random.Text(pieces, 18);
        QString expected = text;
        for (const QString& name : names)
            expected = tt_ReferenceRemove(name, expected);
        EXPECT_EQ(RemoveXMLTags(names, text), expected) << text.toStdString();
    }
}

TEST(TaggedText, TagSearchFindsTagsAtEveryPlaceOfLongTexts)
{
    // Tags at every offset of longer texts, near look-alikes around them,
    // checked against a plain case-insensitive search.
    const char* pieces[] = {"<Ab>", "</aB>", "<AB", "<A>", "</A>", "<", "/", "ab", "Ab>", "xxxxxxx", "yy",
                            "\r\n", "<a", "</", "<<", "\xc4", "z"};
    tt_Random random(99u);
    auto trimmed = [](QString v) {
        while (v.startsWith(QLatin1String("\r\n")))
            v.remove(0, 2);
        while (v.endsWith(QLatin1String("\r\n")))
            v.chop(2);
        while (v.startsWith(QLatin1Char('\n')))
            v.remove(0, 1);
        while (v.endsWith(QLatin1Char('\n')))
            v.chop(1);
        return v;
    };
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const quint32 count = random.Next(40);
        for (quint32 i = 0; i < count; ++i)
            text += QString::fromLatin1(pieces[random.Next(std::size(pieces))]);
        for (const QString& name : {QStringLiteral("ab"), QStringLiteral("A")}) {
            const int start = int(random.Next(quint32(text.size()) + 1)) + 1;
            const QString open = QLatin1Char('<') + name.toUpper() + QLatin1Char('>');
            const QString close = QStringLiteral("</") + name.toUpper() + QLatin1Char('>');
            QString expected = QStringLiteral("-");
            int expectedEnd = start;
            const qsizetype p = start - 1 < text.size() ? text.indexOf(open, start - 1, Qt::CaseInsensitive) : -1;
            if (p >= 0) {
                const qsizetype c = text.indexOf(close, p, Qt::CaseInsensitive);
                expected = QString();
                if (c >= 0) {
                    expectedEnd = int(c + close.size() + 1);
                    if (c > p + open.size())
                        expected = trimmed(text.mid(p + open.size(), c - p - open.size()));
                }
            }
            const QString plain = QString::fromRawData(text.constData(), text.size());
            int position = start;
            EXPECT_EQ(GetXMLTagValue(name, position, plain, QStringLiteral("-")), expected) << text.toStdString();
            EXPECT_EQ(position, expectedEnd) << text.toStdString();
        }
    }
}

TEST(TaggedText, DamageScanFindsTheFirstElementsOfRandomTexts)
{
    // Value elements, blocks, look-alikes and stray closing tags in random
    // order: the damage scan's first elements are those of a pass of their own.
    const char* pieces[] = {"<A>1</A>", "<a>", "</A>", "<AB>x</ab>", "<B>", "</B>", "<Ab>", "</AB>", "\r\n",
                            "<A></A>", "yy", "</", "<<", "<A>\r\n</A>", "<?x?>", "<!-- -->"};
    const QStringList names{QStringLiteral("A"), QStringLiteral("Ab"), QStringLiteral("B"), QStringLiteral("C")};
    tt_Random random(7u);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const quint32 count = random.Next(30);
        for (quint32 i = 0; i < count; ++i)
            text += QString::fromLatin1(pieces[random.Next(std::size(pieces))]);
        QList<XMLFirstElement> together;
        const XMLDamage damage = FindXMLDamageAndFirstElements(text, names, together);
        const XMLDamage alone = FindXMLDamage(text);
        EXPECT_EQ(damage.Damaged, alone.Damaged) << text.toStdString();
        EXPECT_EQ(damage.Message, alone.Message) << text.toStdString();
        if (damage.Damaged)
            continue;
        const QList<XMLFirstElement> found = FindFirstXMLElements(names, text);
        for (qsizetype i = 0; i < names.size(); ++i) {
            EXPECT_EQ(together[i].Found, found[i].Found) << text.toStdString();
            EXPECT_EQ(together[i].Begin, found[i].Begin) << text.toStdString();
            EXPECT_EQ(together[i].End, found[i].End) << text.toStdString();
            EXPECT_EQ(together[i].OpenTagFound, found[i].OpenTagFound) << text.toStdString();
            EXPECT_EQ(together[i].OpenTagAsGiven, found[i].OpenTagAsGiven) << text.toStdString();
        }
    }
}

TEST(TaggedText, IndexedElementEndsAreWhatTheSearchFinds)
{
    // Nested and stray tags, value elements of indexed names, either case,
    // tags cut by a window's ends: every range read through the index from
    // any part of the text is the range the search finds in that part.
    const char* pieces[] = {"<A>1</A>", "<a>", "</A>", "<AB>x</ab>", "<B>", "</B>", "<Ab>", "</AB>", "\r\n",
                            "<A></A>", "yy", "</", "<<", "<A>\r\n v\r\n</A>", "<?x?>", "<!-- -->", "<B><A>in</A></B>",
                            "<LIST>", "</list>", "<A>\n\n</a>", "<>", "</>"};
    const QStringList names{QStringLiteral("A"), QStringLiteral("Ab"), QStringLiteral("B"), QStringLiteral("List"),
                            QStringLiteral("C"), QStringLiteral("/A"), QStringLiteral("")};
    tt_Random random(11u);
    for (int round = 0; round < 3000; ++round) {
        const QString text = random.Text(pieces, 24);
        XMLElementIndex index(names);
        const XMLDamage damage = FindXMLDamage(text, index);
        EXPECT_EQ(damage.Message, FindXMLDamage(text).Message) << text.toStdString();
        EXPECT_EQ(index.IsFilled(), !damage.Damaged);
        if (damage.Damaged)
            continue;
        EXPECT_EQ(index.NameIndex(QStringLiteral("/A")), -1);
        EXPECT_EQ(index.NameIndex(QStringLiteral("")), -1);
        // A part of the text, copied, as the readers are given one element.
        const qsizetype base = random.Next(quint32(text.size()) + 1);
        const qsizetype size = random.Next(quint32(text.size() - base) + 1);
        const QString part = text.mid(base, size);
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("AB"), QStringLiteral("B"),
                                    QStringLiteral("LIST")}) {
            const qsizetype which = index.NameIndex(name);
            ASSERT_GE(which, 0) << name.toStdString();
            const qsizetype limit = random.Next(quint32(part.size()) + 2);
            qsizetype fromSearch = random.Next(4);
            qsizetype fromIndex = fromSearch;
            // Reading on to the end: each range and the position behind it agree.
            for (int step = 0; step < 40; ++step) {
                qsizetype b1 = -1, e1 = -1, b2 = -1, e2 = -1;
                const bool searched = FindXMLTagRange(name, fromSearch, part, limit, b1, e1);
                const bool looked = index.FindRange(which, base, fromIndex, part, limit, b2, e2);
                ASSERT_EQ(looked, searched) << text.toStdString() << " " << base << "+" << size << " " << limit;
                ASSERT_EQ(fromIndex, fromSearch) << text.toStdString();
                if (!searched)
                    break;
                EXPECT_EQ(b2, b1) << text.toStdString();
                EXPECT_EQ(e2, e1) << text.toStdString();
            }
            const XMLFirstElement first = index.First(which, base, part);
            // "As given" is the name as the index was given it.
            const XMLFirstElement expected = FindFirstXMLElements({names.at(which)}, part).at(0);
            EXPECT_EQ(first.Found, expected.Found) << part.toStdString();
            if (expected.Found) {
                EXPECT_EQ(first.Begin, expected.Begin) << part.toStdString();
                EXPECT_EQ(first.End, expected.End) << part.toStdString();
            }
            EXPECT_EQ(first.OpenTagFound, expected.OpenTagFound) << part.toStdString();
            EXPECT_EQ(first.OpenTagAsGiven, expected.OpenTagAsGiven) << part.toStdString();
        }
    }
}

TEST(TaggedText, IndexScopeHoldsOnlyTextInItsWindow)
{
    const QString text = QStringLiteral("<L><A>1</A><A>2</A></L>");
    XMLElementIndex index({QStringLiteral("A")});
    ASSERT_FALSE(FindXMLDamage(text, index).Damaged);
    const QString element = text.mid(3, 16); // "<A>1</A><A>2</A>", a copy
    qsizetype base = -1;
    EXPECT_EQ(XMLElementIndexScope::For(element, base), nullptr);
    {
        const XMLElementIndexScope scope(index, element, 3);
        EXPECT_EQ(XMLElementIndexScope::For(element, base), &index);
        EXPECT_EQ(base, 3);
        // A view into the window lies at its own place.
        const QString second = QString::fromRawData(element.constData() + 8, 8);
        EXPECT_EQ(XMLElementIndexScope::For(second, base), &index);
        EXPECT_EQ(base, 11);
        // Text elsewhere, or reaching out of the window, is not held.
        EXPECT_EQ(XMLElementIndexScope::For(text, base), nullptr);
        const QString longer = QString::fromRawData(element.constData() + 8, 9);
        EXPECT_EQ(XMLElementIndexScope::For(longer, base), nullptr);
        EXPECT_EQ(XMLElementIndexScope::For(QString(), base), nullptr);
    }
    EXPECT_EQ(XMLElementIndexScope::For(element, base), nullptr);
    // An index of damaged text is never handed out.
    XMLElementIndex damaged({QStringLiteral("A")});
    const QString cut = QStringLiteral("<L><A>1</A>");
    EXPECT_TRUE(FindXMLDamage(cut, damaged).Damaged);
    const XMLElementIndexScope scope(damaged, cut, 0);
    EXPECT_EQ(XMLElementIndexScope::For(cut, base), nullptr);
}

TEST(TaggedText, DamageIsFoundWithTheElementAndLineWhereTheTextBroke)
{
    struct Case {
        const char* text;
        bool damaged;
        const char* element;
        int line;
    };
    const Case cases[] = {
        {"", false, "", 0},
        {"<?xml version=\"1.0\"?>\r\n<A>\r\n<B>x</B>\r\n</A>", false, "", 0},
        {"<A><B>1 < 2</B></A>", false, "", 0},             // a "<" that opens no tag
        {"<A><B>x</A>", false, "", 0},                     // a closing tag closes what is inside
        {"<A></B></A>", false, "", 0},                     // a closing tag without opening
        {"<a>x</A>", false, "", 0},                        // names ignore case
        {"<x><B><c>y</X>", false, "", 0},                  // ... also below the innermost
        {"<a>\r\n<b>x</B>\r\n<c>", true, "C", 3},           // named in upper case
        {"<A>\r\n<B>x</B>", true, "A", 1},
        {"<A>\r\n<B>x</B>\r\n<C>\r\n<D>y", true, "D", 4},
        {"<A>\r\n<B>x</B>\r\n</", true, "", 3},            // ends inside a tag
        {"<A>\r\n<B>x</B", true, "", 2},
        {"<A>\r\n<B>x</BC>", true, "B", 2},             // a longer name closes nothing
        {"<A>\r\n<B></b>\r\n<C>y</B>", true, "C", 3},     // an empty value; B closes C only
        {"<", true, "", 1},
        // Names compared eight characters at a time, and their rest.
        {"<LONGELEMENTNAME>v</longelementname>\r\n", false, "", 0},
        {"<AbcdefgH>v</ABCDEFGh>", false, "", 0},
        {"<NAME>v</name>", false, "", 0},
        {"<R>\r\n<LONGELEMENTNAME>v</LONGELEMENTNAMF>\r\n</Q>", true, "LONGELEMENTNAME", 2},
        {"<R>\r\n<A[>v</a{>\r\n</Q>", true, "A[", 2}, // only a-z and A-Z are alike
        {"<@>v</`>", true, "@", 1},
        {"<NAMEX>v</NAMEY>", true, "NAMEX", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const XMLDamage damage = FindXMLDamage(QString::fromLatin1(c.text));
        EXPECT_EQ(damage.Damaged, c.damaged);
        EXPECT_EQ(damage.Element, QString::fromLatin1(c.element));
        EXPECT_EQ(damage.Line, c.line);
        if (c.damaged) {
            EXPECT_TRUE(damage.Message.contains(QStringLiteral("line %1").arg(c.line))) << damage.Message.toStdString();
            EXPECT_THROW(CheckXMLIntact(QString::fromLatin1(c.text), QStringLiteral("The text")), EBRNException);
        }
    }
    // Every cut of a written text short of its closing tag is found.
    const QString text = WriteXMLBlock(QStringLiteral("ROOT"),
                                       WriteXMLTag(QStringLiteral("NAME"), QStringLiteral("a<b"))
                                           + WriteXMLBlock(QStringLiteral("LIST"), WriteXMLTag(QStringLiteral("X"), QStringLiteral("1"))));
    EXPECT_FALSE(FindXMLDamage(text).Damaged);
    // Every cut is refused (the first two leave only a line break: no root).
    for (qsizetype cut = 0; cut < text.size(); ++cut) {
        EXPECT_THROW(CheckXMLIntact(text.left(cut), QStringLiteral("The text"), QStringLiteral("root")), EBRNException)
            << cut;
        EXPECT_EQ(FindXMLDamage(text.left(cut)).Damaged, cut > 2) << cut;
    }
    EXPECT_NO_THROW(CheckXMLIntact(text, QStringLiteral("The text"), QStringLiteral("root")));
    // Many names, closing tags of names never opened among them; only the
    // outermost element is left open.
    QString many = QStringLiteral("<root>");
    for (int i = 0; i < 500; ++i)
        many += QStringLiteral("<n%1>v</Q%1><M%1></N%1>").arg(i);
    const XMLDamage open = FindXMLDamage(many + QStringLiteral("<last>"));
    EXPECT_EQ(open.Element, QStringLiteral("LAST"));
    EXPECT_TRUE(open.Message.contains(QStringLiteral("nor is <ROOT> around it"))) << open.Message.toStdString();
    EXPECT_FALSE(FindXMLDamage(many + QStringLiteral("</ROOT>")).Damaged);
    EXPECT_THROW(CheckXMLIntact(QString(1000, QLatin1Char('x')), QStringLiteral("The text"), QStringLiteral("ROOT")),
                 EBRNException);
}

// A closing tag that does not close the innermost element is a mismatch:
// the text is whole, but refused, naming both tags with line and offset.
TEST(TaggedText, MismatchedClosingTagsAreReportedWithTheirPositions)
{
    struct Case {
        const char* text;
        bool mismatched;
        int line;
        qsizetype offset;
        const char* message;
    };
    const Case cases[] = {
        {"<A><B>x</B></A>", false, 0, 0, ""},
        {"<a>x</A>", false, 0, 0, ""},
        {"<A><B>1 < 2</B></A>", false, 0, 0, ""},
        {"<A><B>x</A>", true, 1, 7, "<B> opened at line 1 (offset 3) is closed by </A>"},
        {"<A></B></A>", true, 1, 3, "<A> opened at line 1 (offset 0) is closed by </B>"},
        {"</B>", true, 1, 0, "</B> at line 1 (offset 0) closes no element"},
        {"<x><B><c>y</X>", true, 1, 10, "<C> opened at line 1 (offset 6) is closed by </X>"},
        {"<A>\r\n<B>x</C>\r\n</A>", true, 2, 9, "is closed by </C> at line 2 (offset 9)"},
        {"<LIST>\r\n<ENX>\r\n<NAME>a</NAME>\r\n</ENT>\r\n</LIST>", true, 4, 31, "<ENX> opened at line 2"},
        // Only the first mismatch is named; a cut text is named as cut.
        {"<A></B></C></A>", true, 1, 3, "closed by </B>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const XMLDamage damage = FindXMLDamage(text);
        EXPECT_FALSE(damage.Damaged);
        EXPECT_EQ(damage.Mismatched, c.mismatched);
        if (!c.mismatched) {
            EXPECT_NO_THROW(CheckXMLIntact(text, QStringLiteral("The text")));
            continue;
        }
        EXPECT_EQ(damage.MismatchLine, c.line);
        EXPECT_EQ(damage.MismatchOffset, c.offset);
        EXPECT_TRUE(damage.MismatchMessage.contains(QLatin1String(c.message))) << damage.MismatchMessage.toStdString();
        // The same from a scan that fills an index, and through the check.
        XMLElementIndex index({QStringLiteral("A"), QStringLiteral("B")});
        EXPECT_EQ(FindXMLDamage(text, index).MismatchMessage, damage.MismatchMessage);
        try {
            CheckXMLIntact(text, QStringLiteral("The text"));
            ADD_FAILURE() << "no error";
        } catch (const EBRNException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The text is damaged: %1.").arg(damage.MismatchMessage));
        }
    }
    EXPECT_TRUE(FindXMLDamage(QStringLiteral("<A></B>")).Damaged); // cut: A is never closed

    // Between the elements of a list only blanks may stand.
    const QString list = QStringLiteral("<L>\r\n<E>1</E>\r\n<F>2</F>\r\n</L>");
    EXPECT_NO_THROW(CheckXMLListGap(list, 3, 5, QStringLiteral("The text"), QStringLiteral("L"), QStringLiteral("E")));
    try {
        CheckXMLListGap(list, 13, list.size() - 4, QStringLiteral("The text"), QStringLiteral("L"), QStringLiteral("E"));
        ADD_FAILURE() << "no error";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The text is damaged: the list <L> holds <F> at line 3 (offset 15), "
                                              "which is no element <E>."));
    }
    EXPECT_EQ(XMLOpeningTagBefore(list, 8), 5);
}

TEST(TaggedText, TagListLookUpsGiveWhatThePlainReadsGive)
{
    // Fields, first elements and the front part, looked up in the tags noted
    // once, on windows of mixed texts: each as the plain read of the window
    // gives it.
    const char* pieces[] = {"<NN>", "</NN>", "<nn>", "</cc>", "<CC>", "x", "\r\n", "<", ">", "</",
                            "<N", "N>", "<ID>", "</ID>", "<id>", "\n", "<NAME>", "</NAME>", "<>", " ",
                            "<x<y>", "&amp;", "<DT>", "</DT>",
                            // Whole elements, as writers leave them.
                            "\r\n<NAME> a </NAME>", "\r\n<ID>1</ID>", "\r\n<NN>\r\n<ID>2</ID>\r\n</NN>\r\n",
                            "\r\n<CC>y</CC>\r\n", "\r\n<DT>\r\n<ID>3</ID>\r\n</DT>", "\r\n<nn></nn>\r\n"};
    const QStringList nameLists[] = {
        {QStringLiteral("NAME"), QStringLiteral("ID"), QStringLiteral("nn"), QStringLiteral("DT")},
        {QStringLiteral("NN"), QStringLiteral("cc")},
        // Lists looked up the plain way: an empty name, a name given twice.
        {QStringLiteral("ID"), QStringLiteral("")},
        {QStringLiteral("ID"), QStringLiteral("id")},
    };
    tt_Random random(9090u);
    int foundCount = 0;
    int frontCount = 0;
    for (const QStringList& names : nameLists) {
        QStringList defaults;
        for (qsizetype i = 0; i + 1 < names.size(); ++i)
            defaults.append(QStringLiteral("def%1").arg(i));
        // Some values given in place, over the text: the same values.
        const XMLTagNames prepared(names, defaults, 0b101);
        for (int round = 0; round < 1500; ++round) {
            const QString text = random.Text(pieces, 14);
            const XMLTagList tags(text);
            const std::string raw = text.toStdString();
            const qsizetype front = XMLTextEndBeforeElements(names, text);
            EXPECT_EQ(tags.EndBeforeElements(prepared), front) << raw;
            frontCount += front >= 0 && front < text.size();
            const qsizetype from = random.Next(quint32(text.size()) + 1);
            const qsizetype limit = from + random.Next(quint32(text.size() - from) + 1);
            const QString window = text.mid(from, limit - from);
            const QList<XMLFirstElement> expected = FindFirstXMLElements(names, window);
            QVarLengthArray<XMLFirstElement, 8> found(names.size());
            tags.FirstElements(prepared, from, limit, found.data());
            for (qsizetype i = 0; i < names.size(); ++i) {
                const std::string what = raw + " [" + std::to_string(from) + "," + std::to_string(limit) + ") "
                                         + names[i].toStdString();
                EXPECT_EQ(found[i].Found, expected[i].Found) << what;
                foundCount += expected[i].Found;
                if (expected[i].Found) {
                    EXPECT_EQ(found[i].Begin, expected[i].Begin + from) << what;
                    EXPECT_EQ(found[i].End, expected[i].End + from) << what;
                }
                EXPECT_EQ(found[i].OpenTagFound, expected[i].OpenTagFound) << what;
                EXPECT_EQ(found[i].OpenTagAsGiven, expected[i].OpenTagAsGiven) << what;
            }
            QVarLengthArray<QString, 8> values(names.size());
            tags.FirstValues(prepared, from, limit, values.data());
            const QStringList plain = GetFirstXMLTagValues(names, window, defaults);
            for (qsizetype i = 0; i < names.size(); ++i)
                EXPECT_EQ(values[i], plain[i]) << raw << " " << names[i].toStdString();
        }
    }
    // The texts hold enough elements and front parts to tell.
    EXPECT_GT(foundCount, 400);
    EXPECT_GT(frontCount, 60);
}
