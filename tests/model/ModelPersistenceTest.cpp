/*
 * Checks how model objects and lists of them are turned into tagged text and XML files and read
 * back. A single object goes through WriteElement and ReadProperties, a list wraps its objects'
 * elements in a tag chosen by its kind, and folder storage puts each object into a file of its
 * own. Most tests make a round trip and compare exact text, so tag order, line breaks and escaping
 * are part of the contract. The free routines underneath, for integers, IDs and fields, are tested
 * on their own. Classes must be registered before a list can create objects from text, which the
 * fixture takes care of.
 */
#include "ModelTestClasses.h"
#include "support/TestSupport.h"

#include "foundation/ObjectIds.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "model/ModelPersistence.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// The exact text for an object with every field of fillAll set. Each opening tag starts with its
// own line break, property keys are in upper case, each label ends with a line break, and the
// subclass's own EXTRA follows the inherited fields.
const QString kFullElement = QStringLiteral(
    "\r\n<ENT>"
    "\r\n<NAME>T_%x%</NAME>"
    "\r\n<NAMETEMPLATE>T_%x%</NAMETEMPLATE>"
    "\r\n<ID>I-1</ID>"
    "\r\n<TODO>later</TODO>"
    "\r\n<AOID>A-9</AOID>"
    "\r\n<POSNR>3</POSNR>"
    "\r\n<DESCRIPTION>about</DESCRIPTION>"
    "\r\n<EXTRAPROPS>\r\n<EP_COLOR>red</EP_COLOR>\r\n</EXTRAPROPS>"
    "\r\n<USERDEFPROPS>\r\n<UDP_7>v</UDP_7>\r\n</USERDEFPROPS>"
    "\r\n<OBJLABELS>Sales\r\nArchive\r\n</OBJLABELS>"
    "\r\n<EXTRA>own</EXTRA>"
    "\r\n</ENT>");

// Sets the fields behind kFullElement, so the two must be changed together. With UseNameTemplate
// on, the written NAME is the template text and not Name, and the lower-case property keys come
// out in upper case.
void fillAll(TTestEntity& e)
{
    e.UseNameTemplate = true;
    e.Name = QStringLiteral("ignored while the template is on");
    e.NameTemplate = QStringLiteral("T_%x%");
    e.ID = QStringLiteral("I-1");
    e.ToDo = QStringLiteral("later");
    e.AOID = QStringLiteral("A-9");
    e.PosNR = 3;
    e.Description = QStringLiteral("about");
    e.ExtraProperties.SetValue(QStringLiteral("ep_color"), QStringLiteral("red"));
    e.UserDefinedProperties.SetValue(QStringLiteral("udp_7"), QStringLiteral("v"));
    e.Labels = QStringList{QStringLiteral("Sales"), QStringLiteral("Archive")};
    e.Extra = QStringLiteral("own");
}

} // namespace

class Persistence : public ::testing::Test {
protected:
    // Lists look up the class to create by their kind, so registration has to happen before any
    // list is loaded.
    void SetUp() override { RegisterTestModelClasses(); }
};

TEST_F(Persistence, RootTagsInOrderThenTheSubclasses)
{
    TTestEntity e(nullptr);
    fillAll(e);
    EXPECT_EQ(e.WriteElement(), kFullElement);
    // A tag passed in replaces just the outer element name; the fields inside are written as
    // before.
    EXPECT_TRUE(e.WriteElement(QStringLiteral("OTHER")).startsWith(QStringLiteral("\r\n<OTHER>\r\n<NAME>")));
}

// Fields still at their defaults are left out, which keeps the text short and means that reading
// must restore those defaults itself.
TEST_F(Persistence, PlainObjectWritesOnlyNameAndID)
{
    TTestEntity e(nullptr);
    e.Name = QStringLiteral("Customer");
    e.ID = QStringLiteral("X1");
    EXPECT_EQ(e.WriteElement(), QStringLiteral("\r\n<ENT>\r\n<NAME>Customer</NAME>\r\n<ID>X1</ID>\r\n</ENT>"));
}

TEST_F(Persistence, ReadBackIsByteIdentical)
{
    TTestEntity read(nullptr);
    // Has to be set before reading: the flag decides whether NAMETEMPLATE is taken over, and
    // without it the second write would lack that tag.
    read.UseNameTemplate = true;
    int events = 0;
    read.OnNameChange = [&](TBRNNamedObject*) { ++events; };
    ASSERT_TRUE(read.ReadProperties(kFullElement));
    EXPECT_EQ(read.WriteElement(), kFullElement);
    // LoadedID keeps the ID as it stood in the text.
    EXPECT_EQ(read.LoadedID, QStringLiteral("I-1"));
    EXPECT_EQ(read.Labels, (QStringList{"Sales", "Archive"}));
    EXPECT_EQ(read.GetPropertyValue(QStringLiteral("ep_color")), QStringLiteral("red"));
    EXPECT_EQ(read.GetPosNR(), 3);
    EXPECT_EQ(events, 1) << "the name is applied through SetName";

    // Without the template flag the template is not read and not written.
    TTestEntity plain(nullptr);
    plain.ReadProperties(kFullElement);
    EXPECT_TRUE(plain.NameTemplate.isEmpty());
    EXPECT_EQ(plain.Name, QStringLiteral("T_%x%"));
}

TEST_F(Persistence, SpecialCharactersSurvive)
{
    // Contains a closing NAME tag, which would end the field early if it were not escaped, and
    // characters outside Latin-1, which a one-byte encoding would lose.
    const QString nasty = QStringLiteral("a<b & \"c\" > d </NAME> \u0142\u20ac");
    TTestEntity e(nullptr);
    e.Name = nasty;
    e.ID = QStringLiteral("id");
    e.Description = nasty;
    e.ToDo = nasty;
    e.ExtraProperties.SetValue(QStringLiteral("ep_x"), nasty);
    e.Labels = QStringList{nasty, QStringLiteral("<b>")};
    e.Extra = nasty;
    const QString text = e.WriteElement();
    TTestEntity r(nullptr);
    r.ReadProperties(text);
    EXPECT_EQ(r.Name, nasty);
    EXPECT_EQ(r.Description, nasty);
    EXPECT_EQ(r.ToDo, nasty);
    EXPECT_EQ(r.ExtraProperties.GetValue(QStringLiteral("ep_x")), nasty);
    EXPECT_EQ(r.Labels, e.Labels);
    EXPECT_EQ(r.Extra, nasty);
    // Writing the read object again gives the same text, so escapes are neither doubled nor lost
    // on the way.
    EXPECT_EQ(r.WriteElement(), text);
}

TEST_F(Persistence, ReadingDefaultsAndOldValues)
{
    TTestEntity e(nullptr);
    e.PosNR = 5;
    e.AOID = QStringLiteral("x");
    e.Labels << QStringLiteral("old");
    e.ExtraProperties.SetValue(QStringLiteral("ep_keep"), QStringLiteral("1"));
    // Tags missing from the text reset their fields: PosNR goes from 5 to -1, and the labels and
    // ID become empty. Extra properties are merged instead, so ep_keep survives beside ep_new.
    e.ReadProperties(QStringLiteral("<NAME>n</NAME><AOID>-1</AOID><EXTRAPROPS><EP_NEW>2</EP_NEW></EXTRAPROPS>"));
    EXPECT_EQ(e.PosNR, -1);
    EXPECT_TRUE(e.AOID.isEmpty()) << "-1 means not attached";
    EXPECT_TRUE(e.Labels.isEmpty());
    EXPECT_TRUE(e.ID.isEmpty());
    EXPECT_EQ(e.ExtraProperties.GetValue(QStringLiteral("ep_keep")), QStringLiteral("1"));
    EXPECT_EQ(e.ExtraProperties.GetValue(QStringLiteral("ep_new")), QStringLiteral("2"));
}

TEST_F(Persistence, BadPosNRRaisesAfterEarlierValuesApplied)
{
    TTestEntity e(nullptr);
    // Reading is not undone on failure. NAME and ID are applied before POSNR is converted, so a
    // caller that catches the error holds a half-filled object.
    EXPECT_THROW(e.ReadProperties(QStringLiteral("<NAME>n</NAME><ID>i</ID><POSNR>x1</POSNR>")), EConvertError);
    EXPECT_EQ(e.Name, QStringLiteral("n"));
    EXPECT_EQ(e.ID, QStringLiteral("i"));
}

TEST_F(Persistence, LoadFromTextFiresChange)
{
    TTestEntity e(nullptr);
    QStringList events;
    e.OnChange = [&](TBRNNamedObject*) { events << QStringLiteral("change"); };
    // Loading reports a single change for the whole text, even when the text has no name.
    e.LoadFromText(QStringLiteral("<ID>i</ID>"));
    EXPECT_EQ(events, QStringList{"change"});
}

TEST(PersistenceRoutines, NormalizeAOIDAndNumericIDs)
{
    EXPECT_EQ(NormalizeAOID(QStringLiteral("-1")), QString());
    // Only the exact text "-1" stands for not attached; with a leading space the value is kept.
    EXPECT_EQ(NormalizeAOID(QStringLiteral(" -1")), QStringLiteral(" -1"));
    EXPECT_EQ(NormalizeAOID(QStringLiteral("abc")), QStringLiteral("abc"));

    // Fetched at run time because it is part of each converted ID; it has to stay the same between
    // calls for these comparisons to hold.
    const QString prefix = GetObjectIdPrefix();
    EXPECT_EQ(ConvertNumericID(QStringLiteral("17"), QStringLiteral("ATTR"), QStringLiteral("E")),
              QStringLiteral("ATTR-E-17-") + prefix);
    // The minus sign is kept as part of the number, hence the two dashes in a row.
    EXPECT_EQ(ConvertNumericID(QStringLiteral("-4"), QStringLiteral("IDXCOL"), QStringLiteral("E")),
              QStringLiteral("IDXCOL-E--4-") + prefix);
    // Whatever is not a whole 32-bit number counts as a real ID and passes through unchanged.
    // 4294967296 is 2 to the power of 32 and thus too large.
    for (const char* kept : {"abc", "17a", "", "4294967296", "1.5"})
        EXPECT_EQ(ConvertNumericID(QString::fromLatin1(kept), QStringLiteral("ATTR"), QStringLiteral("E")),
                  QString::fromLatin1(kept));
}

TEST(PersistenceRoutines, Integers)
{
    // Leading blanks and a plus sign are accepted, trailing blanks are not. Both $ and 0x
    // introduce hexadecimal, so $1F is 1 * 16 + 15 = 31. The range is that of a signed 32-bit
    // integer, and 2147483648 is one too many. The last entry is a digit from another script,
    // which does not count as a digit here.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"0", true, 0},          {"-12", true, -12},  {"+7", true, 7},
                 {"  5", true, 5},        {"$1F", true, 31},   {"0x10", true, 16},
                 {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
                 {"2147483648", false, 0}, {"", false, 0},     {"5 ", false, 0},
                 {"-", false, 0},         {"1e3", false, 0},   {"\u0663", false, 0}};
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(ModelTryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        // The value is compared only on success; the test demands nothing of it after a failed
        // conversion.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Caught by hand because the message text is checked as well; FAIL reports the case where
    // nothing is thrown.
    try {
        ModelStrToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(PersistenceRoutines, FieldReadersAndWriters)
{
    const QString text = WriteFieldValue(QStringLiteral("item"), QStringLiteral("a&b")) +
                         WriteFieldValue(QStringLiteral("ITEM"), QStringLiteral("c")) +
                         WriteFieldValue(QStringLiteral("ITEM"), QString()) +
                         WriteFieldValue(QStringLiteral("ITEM"), QStringLiteral("d"));
    // The writer puts the tag in upper case and escapes the value.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n<ITEM>a&amp;b</ITEM>")));
    int pos = 1;
    QString element;
    QStringList read;
    // Positions start at 1, and each call moves pos past the element it has read. The third ITEM
    // is empty and stops the loop, so "d" is not reached.
    while (ReadNextElement(QStringLiteral("ITEM"), pos, text, element))
        read << element;
    EXPECT_EQ(read, (QStringList{"a&amp;b", "c"})) << "raw values; an empty value ends the loop";

    QString value;
    // Each single read starts again from the front, because the reader changes pos.
    pos = 1;
    ReadFieldValue(QStringLiteral("ITEM"), pos, text, value);
    EXPECT_EQ(value, QStringLiteral("a&b"));
    pos = 1;
    // The raw reader hands back the text as stored, while ReadFieldValue turns &amp; back into &.
    ReadRawFieldValue(QStringLiteral("ITEM"), pos, text, value);
    EXPECT_EQ(value, QStringLiteral("a&amp;b"));
    pos = 1;
    ReadFieldValue(QStringLiteral("MISSING"), pos, text, value, QStringLiteral("dflt"));
    EXPECT_EQ(value, QStringLiteral("dflt"));
    // Unlike a field, an element keeps the case of its tag, takes its content unescaped as
    // ready-made markup, and closes on a line of its own.
    EXPECT_EQ(WriteElementValue(QStringLiteral("Blk"), QStringLiteral("<A>x</A>")),
              QStringLiteral("\r\n<Blk><A>x</A>\r\n</Blk>"));

    TBRNSettingsList settings;
    settings.SetValue(QStringLiteral("ep_a"), QStringLiteral("1<2"));
    const QString block = WriteSettingsList(QStringLiteral("EXTRAPROPS"), settings);
    TBRNSettingsList back;
    pos = 1;
    ReadSettingsList(QStringLiteral("EXTRAPROPS"), back, pos, block);
    // Written under ep_a and found under EP_A, since keys are looked up without regard to case.
    EXPECT_EQ(back.GetValue(QStringLiteral("EP_A")), QStringLiteral("1<2"));
}

// --- Lists as text ------------------------------------------------------------

TEST_F(Persistence, ListSaveAndLoadText)
{
    // A list without a kind has no tag to write or look for, so it saves as empty text and loads
    // nothing.
    TBRNNamedObjectsList none;
    EXPECT_EQ(none.SaveToText(), QString());
    none.LoadFromText(kFullElement);
    EXPECT_EQ(none.Count(), 0);

    TBRNNamedObjectsList list;
    list.Kind = okEntity;
    // Once the kind is set, even an empty list writes its enclosing tag.
    EXPECT_EQ(list.SaveToText(), QStringLiteral("\r\n<ENTITIES>\r\n</ENTITIES>"));
    // Created in the order B, A, so any sorting while saving or loading would show up.
    for (const char* name : {"B", "A"}) {
        TBRNNamedObject* o = list.AddNew(ClassOf<TTestEntity>(), true);
        o->SetName(QString::fromLatin1(name));
    }
    const QString text = list.SaveToText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n<ENTITIES>\r\n<ENT>\r\n<NAME>B</NAME>")));

    TBRNNamedObjectsList loaded;
    loaded.Kind = okEntity;
    loaded.LoadFromText(text);
    loaded.LoadFromText(text);
    ASSERT_EQ(loaded.Count(), 4) << "appended to what the list holds";
    EXPECT_EQ(loaded[1]->GetName(), QStringLiteral("A"));
    // The ID comes from the text and is not generated anew, even though loading twice leaves each
    // ID in the list twice.
    EXPECT_EQ(loaded[1]->ID, list[1]->ID);
    EXPECT_EQ(loaded[0]->Owner, &loaded);
    EXPECT_EQ(loaded[0]->ClassName(), QStringLiteral("TTestEntity"));
    // The closing part, a line break plus </ENTITIES>, is 2 + 11 = 13 characters. It is cut off
    // because the loaded list goes on with two more objects at that point.
    EXPECT_EQ(loaded.SaveToText().left(text.size() - 13), text.left(text.size() - 13));

    // The class selects the objects and the caller supplies the enclosing tag, so the list's kind
    // plays no part. A class without objects still gives an empty element.
    EXPECT_EQ(list.SaveClassToText(ClassOf<TTestConnection>(), QStringLiteral("RELATIONSHIPS")),
              QStringLiteral("\r\n<RELATIONSHIPS>\r\n</RELATIONSHIPS>"));
    EXPECT_EQ(list.SaveClassToText(ClassOf<TTestEntity>(), QStringLiteral("X")),
              QStringLiteral("\r\n<X>") + list[0]->WriteElement() + list[1]->WriteElement() +
                  QStringLiteral("\r\n</X>"));
}

TEST_F(Persistence, ListOfKindWithoutRegisteredClassRaises)
{
    TBRNNamedObjectsList list;
    list.Kind = okStamp;
    // The missing class matters only when an element of the list's kind is found. ENT is not a
    // stamp element, so nothing has to be created.
    EXPECT_NO_THROW(list.LoadFromText(QStringLiteral("<ENT>x</ENT>")));
    EXPECT_THROW(list.LoadFromText(QStringLiteral("<STAMP><NAME>s</NAME></STAMP>")), std::exception);
}

// --- Lists in folders -----------------------------------------------------------

class FolderPersistence : public Persistence {
protected:
    // Sets the ID by hand because file names are derived from it, which lets a test predict or
    // provoke them.
    TBRNNamedObject* addEntity(const QString& id, const QString& name)
    {
        TBRNNamedObject* o = list.AddNew(ClassOf<TTestEntity>(), false);
        o->ID = id;
        o->Name = name;
        return o;
    }
    TempDir tmp;
    TBRNNamedObjectsList list;
};

TEST_F(FolderPersistence, SaveWritesOneFilePerObjectAndSkipsUnchangedFiles)
{
    addEntity(QStringLiteral("id-1"), QStringLiteral("One"));
    addEntity(QStringLiteral("id-2"), QStringLiteral("Two"));
    // An object of another kind in the same list, to show that SaveToFolder writes just the kind
    // it is asked for.
    TBRNNamedObject* other = list.AddNew(ClassOf<TTestSubCategory>(), false);
    other->ID = QStringLiteral("sub");
    QStringList files;
    list.SaveToFolder(okEntity, tmp.path(), &files);
    const QStringList expected{tmp.file(QStringLiteral("id-1.xml")), tmp.file(QStringLiteral("id-2.xml"))};
    EXPECT_EQ(files, expected);
    // A file holds the XML header, the element exactly as WriteElement gives it, and a closing
    // line break.
    EXPECT_EQ(testsupport::readBytes(expected[0]),
              QByteArray(XMLFileHeader) + list[0]->WriteElement().toLatin1() + "\r\n");
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("sub.xml"))));

    // A second run without changes rewrites nothing but lists every file again.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    // The times are set far back because a rewrite within the same clock tick could not be told
    // from no write at all.
    for (const QString& f : expected) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    list[1]->Name = QStringLiteral("Changed");
    files.clear();
    // The trailing slash must not show up as a double slash in the listed paths.
    list.SaveToFolder(okEntity, tmp.path() + QLatin1Char('/'), &files);
    EXPECT_EQ(files, expected);
    EXPECT_EQ(QFileInfo(expected[0]).lastModified(), old);
    EXPECT_NE(QFileInfo(expected[1]).lastModified(), old);
}

TEST_F(FolderPersistence, FileNamesStayInsideTheFolderAndNeverClash)
{
    // IDs that cannot serve as file names as they are: paths leading elsewhere, the dot names and
    // an empty one. a/b, a\b and a_b would clash if separators simply became underscores, and X
    // and x clash where file names ignore case.
    const QStringList ids{QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("."),
                          QStringLiteral(".."),      QString(),            QStringLiteral("a_b"),
                          QStringLiteral("X"),       QStringLiteral("x"),  QStringLiteral("a\\b"),
                          QStringLiteral("/abs")};
    for (const QString& id : ids)
        addEntity(id, QStringLiteral("n") + id);
    const QString folder = tmp.file(QStringLiteral("objects"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList files;
    list.SaveToFolder(okEntity, folder, &files);
    ASSERT_EQ(files.size(), ids.size());
    for (const QString& f : files) {
        EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(folder).absoluteFilePath()) << f.toStdString();
        EXPECT_TRUE(QFileInfo(f).fileName().endsWith(QStringLiteral(".xml")));
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 0) << "nothing beside the folder";
    // Counting the files on disk shows that no two IDs shared a name, which the list of paths
    // alone would not. Hidden files are included because a name starting with a dot would
    // otherwise be missed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), ids.size());

    // Every object comes back.
    TBRNNamedObjectsList back;
    QStringList errors;
    QStringList loaded;
    back.LoadFromFolder(okEntity, folder, &errors, &loaded);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(loaded.size(), ids.size());
    QStringList readIDs;
    back.AddPropertyValues(readIDs, QStringLiteral("ID"));
    // Files need not come back in the order of the list, so both sides are sorted before
    // comparing. The original IDs, the empty one included, must be restored from the content and
    // not from the changed file names.
    QStringList sortedIDs = ids;
    sortedIDs.sort();
    readIDs.sort();
    EXPECT_EQ(readIDs, sortedIDs);
}

TEST_F(FolderPersistence, LoadSkipsOtherKindsAndDropsBrokenFiles)
{
    addEntity(QStringLiteral("good"), QStringLiteral("Good"));
    TBRNNamedObject* sub = list.AddNew(ClassOf<TTestSubCategory>(), false);
    sub->ID = QStringLiteral("sub");
    list.SaveToFolder(okEntity, tmp.path());
    list.SaveToFolder(okSubCategory, tmp.path());
    // Fails at POSNR, after the name has been applied. By then the object is already in the list
    // and has to be taken out again, which is why the removal event below can report "Bad".
    testsupport::writeBytes(tmp.file(QStringLiteral("bad.xml")),
                            "<?xml version=\"1.0\"?>\r\n<ENT>\r\n<NAME>Bad</NAME>\r\n<POSNR>x</POSNR>\r\n</ENT>\r\n");
    // An element without content yields neither an object nor an error.
    testsupport::writeBytes(tmp.file(QStringLiteral("empty.xml")), "<ENT></ENT>");
    // Holds a valid element but lacks the .xml ending, so it is not read.
    testsupport::writeBytes(tmp.file(QStringLiteral("notes.txt")), "<ENT><NAME>no</NAME></ENT>");

    TBRNNamedObjectsList back;
    QStringList removed;
    back.OnRemoved = [&](TBRNNamedObject* o) { removed << o->Name; };
    qint64 progress = 0;
    const TEventConnection c = back.OnProgress.Connect([&](TBRNPersistent* sender, qint64 step) {
        EXPECT_EQ(sender, &back);
        progress += step;
    });
    QStringList errors;
    QStringList loaded;
    back.LoadFromFolder(okEntity, tmp.path(), &errors, &loaded);
    EXPECT_EQ(errors, QStringList{tmp.file(QStringLiteral("bad.xml"))});
    EXPECT_EQ(loaded, QStringList{tmp.file(QStringLiteral("good.xml"))});
    EXPECT_EQ(removed, QStringList{"Bad"});
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0]->GetName(), QStringLiteral("Good"));
    EXPECT_EQ(back[0]->LoadedID, QStringLiteral("good"));
    // Of the files in the folder, only the one that was loaded counts as progress.
    EXPECT_EQ(progress, 1);

    // A missing folder reads as empty.
    back.LoadFromFolder(okEntity, tmp.file(QStringLiteral("missing")), &errors, &loaded);
    EXPECT_EQ(back.Count(), 1);
}

// AppendFieldValue adds to an existing buffer and must match WriteFieldValue character for
// character, or text would depend on which of the two wrote it. The values include an empty one, a
// leading null character, which would cut off a C string, and an emoji that takes two UTF-16
// units.
TEST(PersistenceRoutines, AppendingAFieldWritesWhatWriteFieldValueWrites)
{
    const struct {
        const char* tag;
        QString value;
    } cases[] = {
        {"NAME", QStringLiteral("Orders")},
        {"NAME", QString()},
        {"DESC", QStringLiteral("a < b & c > \"d\"")},
        {"DESC", QString(QChar(0)) + QStringLiteral("x")},
        {"DESC", QStringLiteral("\u00e9 \u20ac \U0001F600")},
        {"lower", QStringLiteral("v")},
    };
    for (const auto& c : cases) {
        // Starts with content so that a routine clearing or overwriting the buffer would fail.
        QString out = QStringLiteral("before");
        AppendFieldValue(out, QLatin1String(c.tag), c.value);
        EXPECT_EQ(out, QStringLiteral("before") + WriteFieldValue(QString::fromLatin1(c.tag), c.value))
            << c.tag << " " << c.value.toStdString();
    }
}
