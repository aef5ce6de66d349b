/*
 * Checks a list of name and value settings: its events, its "a=1;b=2" text and its tagged form.
 * Names are matched in any case and a name occurs once, and much of what is expected here follows
 * from that. Settings go out through GetAsText or GetAsXML and come back through SetAsText or
 * LoadFromXML, the latter usually on what GetXMLTagValue cut out of the surrounding element.
 * Broken input gives empty names or values, while certain bad indexes raise EBRNException.
 */
#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"
#include "foundation/zSettingsList.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Records every event of a list as one line.
struct SettingsEventLog {
    QStringList lines;
    // The handlers keep a pointer to this log, so it has to be alive whenever the list fires an
    // event.
    void Attach(TBRNSettingsList& list)
    {
        list.SetOnChange([this](TBRNSettingsList*) { lines << QStringLiteral("change"); });
        list.SetOnBeforeChange([this](TBRNSettingsList*, const QString& n, const QString& o, const QString& v) {
            lines << QStringLiteral("before %1:%2->%3").arg(n, o, v);
        });
        list.SetOnAfterChange([this](TBRNSettingsList*, const QString& n, const QString& o, const QString& v) {
            lines << QStringLiteral("after %1:%2->%3").arg(n, o, v);
        });
    }
};

} // namespace

TEST(SettingsList, EventsFireOnlyForRealChanges)
{
    TBRNSettingsList list;
    SettingsEventLog log;
    log.Attach(list);
    // A new setting fires before and after, with an empty old value, but not the change event;
    // that one is kept for a setting that already existed.
    list.SetValue(QStringLiteral("Name"), QStringLiteral("x"));
    EXPECT_EQ(log.lines, QStringList({"before Name:->x", "after Name:->x"}));
    log.lines.clear();
    list.SetValue(QStringLiteral("NAME"), QStringLiteral("x"));
    EXPECT_TRUE(log.lines.isEmpty());
    // Values are compared with case, so x to X is a change. The events carry the name as the
    // caller wrote it, while the list keeps its first spelling, "Name".
    list.SetValue(QStringLiteral("NAME"), QStringLiteral("X"));
    EXPECT_EQ(log.lines, QStringList({"before NAME:x->X", "after NAME:x->X", "change"}));
    EXPECT_EQ(list.GetName(0), QStringLiteral("Name"));
    EXPECT_EQ(list.GetValue(QStringLiteral("name")), QStringLiteral("X"));

    log.lines.clear();
    // Deleting, copying from another list, renaming and emptying all happen silently; code that
    // must know of them cannot rely on the events.
    list.Delete(QStringLiteral("nAme"));
    list.Delete(QStringLiteral("absent"));
    TBRNSettingsList other;
    other.SetValue(QStringLiteral("a"), QStringLiteral("1"));
    list.Assign(&other);
    list.SetName(0, QStringLiteral("b"));
    list.Clear();
    EXPECT_TRUE(log.lines.isEmpty());

    // Emptying or copying into a list keeps its events; the copy's own list keeps none of them.
    list.SetValue(QStringLiteral("c"), QStringLiteral("2"));
    EXPECT_EQ(log.lines, QStringList({"before c:->2", "after c:->2"}));
    TBRNSettingsList copy;
    copy.Assign(&list);
    // The log still has two lines after this, which shows that Assign copied the settings without
    // the handlers.
    copy.SetValue(QStringLiteral("c"), QStringLiteral("3"));
    EXPECT_EQ(log.lines.size(), 2);
    list.SetOnBeforeChange(nullptr);
    list.SetOnAfterChange(nullptr);
    list.SetValue(QStringLiteral("c"), QStringLiteral("4"));
    EXPECT_EQ(log.lines.last(), QStringLiteral("change"));

    // A list assigned to itself keeps its settings.
    list.Assign(&list);
    EXPECT_EQ(list.GetAsText(), QStringLiteral("c=4"));
}

TEST(SettingsList, TextForm)
{
    struct Case { const char* text; const char* back; int count; };
    // A piece is split at its first "=", so "a=b=c" has the value "b=c". A piece without "=", also
    // the empty one after a closing semicolon, becomes a setting with empty name and value. The
    // first of two equal names wins, so ";;b=2" yields one empty setting, not two.
    const Case cases[] = {
        {"", "", 0},
        {"a=1;", "a=1;=", 2},
        {"A=1;a=2", "A=1", 1},
        {"a=b=c", "a=b=c", 1},
        {"a=x;y", "a=x;=", 2},
        {";;b=2", "=;b=2", 2},
        {"a=1;B=2;c=", "a=1;B=2;c=", 3},
    };
    for (const Case& c : cases) {
        TBRNSettingsList list;
        list.SetAsText(QString::fromLatin1(c.text));
        EXPECT_EQ(list.GetAsText(), QString::fromLatin1(c.back)) << c.text;
        EXPECT_EQ(list.GetCount(), c.count) << c.text;
    }
    TBRNSettingsList list;
    list.SetAsText(QStringLiteral("A=1;a=2"));
    EXPECT_EQ(list.GetName(0), QStringLiteral("A"));
    EXPECT_EQ(list.GetValue(QStringLiteral("a")), QStringLiteral("1"));
    // Settings the text does not name are kept.
    list.SetAsText(QStringLiteral("b=2"));
    EXPECT_EQ(list.GetAsText(), QStringLiteral("A=1;b=2"));

    EXPECT_EQ(GetSettingFromText(QString(), QStringLiteral("a")), QString());
    EXPECT_EQ(GetSettingFromText(QStringLiteral("b=1"), QStringLiteral("a")), QString());
    // Follows the same rules as the list: the name is found in any case, and the value runs from
    // the first "=" on.
    EXPECT_EQ(GetSettingFromText(QStringLiteral("x=1;A=b=2"), QStringLiteral("a")), QStringLiteral("b=2"));
}

TEST(SettingsList, ReadersNeverFailAndIndexErrors)
{
    TBRNSettingsList list;
    list.SetAsText(QStringLiteral("a=1;b=yes;c=YES;d=Yes;e=true;f=Y;g=0;h="));
    // True are "1" and "yes" in any case. "true" and "Y" are not, and a missing name reads as
    // false.
    const std::pair<const char*, bool> bools[] = {{"a", true}, {"b", true}, {"c", true}, {"d", true},
        {"e", false}, {"f", false}, {"g", false}, {"h", false}, {"absent", false}};
    for (const auto& [name, expected] : bools)
        EXPECT_EQ(list.GetBool(QString::fromLatin1(name)), expected) << name;
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("zz")), -1);
    EXPECT_EQ(list.GetValue(QStringLiteral("zz")), QString());
    // The list has the indexes 0 to 7. Reading the name at 8 gives an empty text, whereas renaming
    // at 8 raises, as does -1 for both.
    EXPECT_EQ(list.GetName(8), QString());
    EXPECT_THROW(list.GetName(-1), EBRNException);
    EXPECT_THROW(list.SetName(8, QStringLiteral("x")), EBRNException);
    EXPECT_THROW(list.SetName(-1, QStringLiteral("x")), EBRNException);
    QStringList values{QStringLiteral("first")};
    list.GetValues(values);
    // The values are added behind what the target holds: one plus eight gives nine, with the value
    // of "b" at position 2.
    EXPECT_EQ(values.size(), 9);
    EXPECT_EQ(values.at(2), QStringLiteral("yes"));
}

TEST(SettingsList, LoadFromStringsAssignAndAddSettings)
{
    TBRNSettingsList list;
    SettingsEventLog log;
    log.Attach(list);
    // Unlike copying from another list, loading from strings fires events. "A=2" adds nothing
    // because "a" is there already, and "noequals" becomes the empty setting.
    list.Assign(QStringList({"a=1", "A=2", "noequals", "b=x=y"}));
    EXPECT_EQ(list.GetAsText(), QStringLiteral("a=1;=;b=x=y"));
    EXPECT_EQ(log.lines.size(), 6);   // three additions, two events each

    TBRNSettingsList other;
    other.SetAsText(QStringLiteral("B=2;c=3"));
    log.lines.clear();
    // Here the later value wins: b goes from "x=y" to "2". The list keeps its own spelling "b",
    // while the events show the "B" of the other list.
    list.AddSettings(other);
    EXPECT_EQ(list.GetAsText(), QStringLiteral("a=1;=;b=2;c=3"));
    EXPECT_EQ(log.lines, QStringList({"before B:x=y->2", "after B:x=y->2", "change", "before c:->3", "after c:->3"}));

    // A null list empties this one. The cast is needed to choose between the overloads of Assign.
    list.Assign(static_cast<const TBRNSettingsList*>(nullptr));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(SettingsList, TaggedForm)
{
    TBRNSettingsList list;
    // An empty list still writes its outer element, with a line break before each tag.
    EXPECT_EQ(list.GetAsXML(QStringLiteral("Opts")), QStringLiteral("\r\n<Opts>\r\n</Opts>"));

    list.SetValue(QStringLiteral("Plain"), QStringLiteral("a&b<c>\"d\"'"));
    // A zero character does not survive the tagged form; it comes back as a blank. The line breaks
    // at both ends of the next value do survive.
    list.SetValue(QStringLiteral("Nul"), QStringLiteral("x") + QChar(0) + QStringLiteral("y"));
    list.SetValue(QStringLiteral("Breaks"), QStringLiteral("\r\nmid\r\n"));
    list.SetValue(QStringLiteral("Unicode"), QString::fromUtf8("\u0394\u00e9"));
    const QString xml = list.GetAsXML(QStringLiteral("Opts"));
    // Names are written in capitals, and & < > and the double quote are escaped, but the
    // apostrophe is not.
    EXPECT_TRUE(xml.startsWith(QStringLiteral("\r\n<Opts>\r\n<PLAIN>a&amp;b&lt;c&gt;&quot;d&quot;'</PLAIN>")));

    TBRNSettingsList back;
    int pos = 0;
    // GetXMLTagValue searches from pos and returns what stands between the Opts tags, which is the
    // form LoadFromXML takes.
    back.LoadFromXML(GetXMLTagValue(QStringLiteral("Opts"), pos, xml));
    EXPECT_EQ(back.GetAsText(),
              QStringLiteral("PLAIN=a&b<c>\"d\"';NUL=x y;BREAKS=\r\nmid\r\n;UNICODE=") + QString::fromUtf8("\u0394\u00e9"));

    // Repeated element: the first one's value; upper-case names are found in any case.
    TBRNSettingsList rep;
    rep.LoadFromXML(QStringLiteral("<A>1</A><a>2</a>"));
    EXPECT_EQ(rep.GetAsText(), QStringLiteral("A=1"));
}

TEST(SettingsList, EmptyNameDoesNotLoseLaterSettingsInTaggedForm)
{
    TBRNSettingsList list;
    // Four settings, the second with an empty name. Its tag has no name either, and a reader that
    // took this for the end of the text would lose b and c.
    list.SetAsText(QStringLiteral("a=1;;b=2;c=3"));
    ASSERT_EQ(list.GetCount(), 4);
    const QString xml = list.GetAsXML(QStringLiteral("S"));
    int pos = 0;
    TBRNSettingsList back;
    back.LoadFromXML(GetXMLTagValue(QStringLiteral("S"), pos, xml));
    EXPECT_EQ(back.GetAsText(), QStringLiteral("A=1;=;B=2;C=3"));
}

TEST(SettingsList, MalformedTaggedTextNeverHangsOrCrashes)
{
    struct Case { const char* text; const char* result; };
    // An element that is not closed keeps its name and loses its text. A closing tag alone, an
    // unfinished "<A" and plain text give no setting at all.
    const Case cases[] = {
        {"<A>1</A><B>2", "A=1;B="},         // unclosed element: ""
        {"<A>1", "A="},
        {"</A>", ""},
        {"<<>>", "="},
        {"<>x</>", "=x"},
        {"<A", ""},
        {"text only", ""},
    };
    for (const Case& c : cases) {
        TBRNSettingsList list;
        list.LoadFromXML(QString::fromLatin1(c.text));
        EXPECT_EQ(list.GetAsText(), QString::fromLatin1(c.result)) << c.text;
    }
    // Every text made of tag characters is walked to its end.
    const char alphabet[] = "<>/A\r\n";
    // A small generator with a fixed start value, so the same 2000 texts are tried in each run.
    // Its unsigned arithmetic may overflow and simply wraps.
    quint32 seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = round % 24;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Six characters are chosen from; the remainder by 6 leaves out the zero that ends the
            // array.
            text += QLatin1Char(alphabet[(seed >> 16) % 6]);
        }
        int position = 0, steps = 0;
        QString name;
        // The texts have at most 23 characters, so 100 steps mean that position no longer moves
        // on. ASSERT ends the test then, where EXPECT would loop for ever.
        while (GetNextXMLTagName(text, position, name))
            ASSERT_LT(++steps, 100) << text.toStdString();
        TBRNSettingsList list;
        EXPECT_NO_THROW(list.LoadFromXML(text));
    }
}

TEST(SettingsList, TaggedFormThroughAFileKeepsEveryCharacter)
{
    testsupport::TempDir dir;
    TBRNSettingsList list;
    list.SetValue(QString::fromUtf8("\u0394elta"), QString::fromUtf8("\u20ac 5 & \u00e9"));
    list.SetValue(QStringLiteral("plain"), QStringLiteral("x"));
    const QString path = dir.file(QStringLiteral("s.xml"));
    WriteXMLFile(list.GetAsXML(QStringLiteral("SETTINGS")), path);
    const QByteArray bytes = testsupport::readBytes(path);
    EXPECT_TRUE(bytes.contains("\r\n<&#916;ELTA>&#8364; 5 &amp; \xe9</&#916;ELTA>"));
    // Has to be read as Latin-1, since a lone E9 byte is not valid UTF-8. The numbered references
    // are still in the text and are resolved on loading.
    const QString text = QString::fromLatin1(bytes);
    int pos = 0;
    TBRNSettingsList back;
    back.LoadFromXML(GetXMLTagValue(QStringLiteral("SETTINGS"), pos, text));
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetName(0), QString::fromUtf8("\u0394ELTA"));
    // The name came back in capitals and is found by its old spelling, also with a letter outside
    // ASCII in it.
    EXPECT_EQ(back.GetValue(QString::fromUtf8("\u0394elta")), QString::fromUtf8("\u20ac 5 & \u00e9"));
    EXPECT_EQ(back.GetValue(QStringLiteral("PLAIN")), QStringLiteral("x"));
}
