/*
 * Covers the archived versions of a project: their properties, their numbering and labels, the
 * temporary store that holds their texts, and their way through saving and opening. Archiving
 * writes the current state into the store, and the project file receives it at the next save. A
 * project can be one file with all versions inside, or a folder with a file for each version. The
 * tests compare saved files byte for byte, and they remove the store between steps to show where
 * the texts are then read from.
 */
#include "ProjectFixture.h"

#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"
#include "project/zVersions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Archives the project's state as a new version with the given comments.
TBRNVersionInfo* Archive(TBRNProject& p, const QString& comments, int type = 0)
{
    // NewVersion gives the version its number, label and ID and adds it to the list;
    // ArchiveVersion then writes the state. Type 0 includes the diagrams, type 1 passes none. The
    // project file does not hold the version until the project is saved.
    TBRNVersionInfo* v = p.OldVersions->NewVersion();
    v->Comments = comments;
    v->VersionType = type;
    p.OldVersions->ArchiveVersion(v, p.ProjectSettings.get(), p.Labels.get(), type == 0 ? p.Diagrams.get() : nullptr,
                                  p.DataDictionary.get());
    return v;
}

} // namespace

TEST_F(ProjectTest, VersionInfoElementPropertiesAndColumns)
{
    TBRNVersionInfo v;
    v.VersionID = QStringLiteral("V1");
    v.VersionNumber = QStringLiteral("3");
    v.VersionLabel = QStringLiteral("Before \"release\"");
    v.VersionDate = QStringLiteral("2026-01-02 03:04:05");
    v.Comments = QStringLiteral("a & b < c \"d\"");
    v.VersionType = 1;
    v.DBID = QStringLiteral("postgresql15");
    // Quotes, ampersands and less-than signs are escaped, and a line break stands before each
    // element. The type is written twice, as the code "DB" and as its description.
    EXPECT_EQ(v.GetVersionInfoText(),
              QStringLiteral("\r\n<VERSIONINFO>\r\n<VERSIONID>V1</VERSIONID>\r\n<VERSIONNUMBER>3</VERSIONNUMBER>"
                             "\r\n<VERSIONLABEL>Before &quot;release&quot;</VERSIONLABEL>"
                             "\r\n<VERSIONDATE>2026-01-02 03:04:05</VERSIONDATE>"
                             "\r\n<VERSIONCOMMENTS>a &amp; b &lt; c &quot;d&quot;</VERSIONCOMMENTS>"
                             "\r\n<VERSIONTYPE>DB</VERSIONTYPE>"
                             "\r\n<VERSIONTYPEDESC>Data dictionary only (no diagrams)</VERSIONTYPEDESC>"
                             "\r\n<VERSIONDBID>postgresql15</VERSIONDBID>\r\n</VERSIONINFO>"));
    TBRNVersionInfo back;
    back.ReadFromText(v.GetVersionInfoText());
    // The column texts are used to compare two versions. They leave out the DBID, which is why it
    // has its own check below.
    EXPECT_EQ(back.GetColumnTexts(), v.GetColumnTexts());
    EXPECT_EQ(back.GetColumnTexts(),
              (QStringList{QStringLiteral("V1"), QStringLiteral("3"), QStringLiteral("Before \"release\""),
                           QStringLiteral("Data dictionary only (no diagrams)"),
                           QStringLiteral("2026-01-02 03:04:05"), QStringLiteral("a & b < c \"d\"")}));
    EXPECT_EQ(back.DBID, QStringLiteral("postgresql15"));

    // An empty ID takes the number; any type code but "DB" is type 0.
    TBRNVersionInfo old;
    // The fields are read without a surrounding VERSIONINFO element too.
    old.ReadFromText(QStringLiteral("<VERSIONNUMBER>7</VERSIONNUMBER><VERSIONTYPE>xx</VERSIONTYPE>"));
    EXPECT_EQ(old.VersionID, QStringLiteral("7"));
    EXPECT_EQ(old.VersionType, 0);

    EXPECT_EQ(v.GetPropertyValue(QStringLiteral("VersionType")), QStringLiteral("Data dictionary only (no diagrams)"));
    try {
        v.SetPropertyValue(QStringLiteral("VersionLabel"), QString());
        // Returns from the test when no exception came, so the catch block sees only a real one.
        FAIL();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Version label may not be empty."));
    }
    // Writing a read-only property is ignored without an exception, and the old date stays.
    v.SetPropertyValue(QStringLiteral("VersionDate"), QStringLiteral("1999-01-01 00:00:00"));
    EXPECT_EQ(v.VersionDate, QStringLiteral("2026-01-02 03:04:05")); // read-only
    EXPECT_TRUE(v.IsPropertyReadOnly(QStringLiteral("VersionDate")));
    EXPECT_FALSE(v.IsPropertyReadOnly(QStringLiteral("Comments")));
}

TEST_F(ProjectTest, NumbersLabelsFlagsAndLookups)
{
    TBRNOldVersions list;
    QStringList labels;
    list.GetVersionLabels(labels, true);
    // The flag adds the entry for the current version, which is there even when no version was
    // archived.
    EXPECT_EQ(labels, QStringList{QStringLiteral("[  current version  ]")});
    EXPECT_EQ(list.GetNextVersionNumber(), QStringLiteral("1"));

    // The three versions get the numbers 1, 2 and 3.
    TBRNVersionInfo* a = list.NewVersion();
    TBRNVersionInfo* b = list.NewVersion();
    TBRNVersionInfo* c = list.NewVersion();
    EXPECT_EQ(c->VersionNumber, QStringLiteral("3"));
    // Within one second the automatic labels are made unique.
    b->VersionLabel = a->VersionLabel;
    // The label is taken by both a and b, so the first free one ends in " 1".
    EXPECT_EQ(list.MakeUniqueLabel(a->VersionLabel), a->VersionLabel + QStringLiteral(" 1"));
    a->VersionDate = QStringLiteral("2020-01-01 00:00:00");
    b->VersionDate = QStringLiteral("2022-01-01 00:00:00");
    c->VersionDate = QStringLiteral("2021-01-01 00:00:00");
    a->VersionLabel = QStringLiteral("A");
    b->VersionLabel = QStringLiteral("B");
    c->VersionLabel = QStringLiteral("C");
    // Labels are sorted by date with the newest first, not by number: B from 2022, C from 2021, A
    // from 2020, although C has the highest number.
    list.GetVersionLabels(labels, false);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));

    // A flagged version keeps its number: the next one is still 4.
    list.FlagForDeletion(c->VersionID);
    EXPECT_EQ(list.GetNextVersionNumber(), QStringLiteral("4"));
    // A flagged version can still be found by its ID, but its label is free again and is missing
    // from the list of labels.
    EXPECT_EQ(list.FindVersion(c->VersionID), c);
    EXPECT_FALSE(list.LabelExists(QStringLiteral("C")));
    EXPECT_EQ(list.GetVersionLabel(c->VersionID), QStringLiteral("C"));
    list.GetVersionLabels(labels, false);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    b->VersionNumber = QStringLiteral("not a number");
    // The numbers are now 1, a text and 3. The text is passed over, and the 3 comes from the
    // flagged version.
    EXPECT_EQ(list.GetHighestVersionNumber(), 3);

    try {
        list.GetVersionText(QStringLiteral("nope"));
        FAIL();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot find version \"nope\" in file \"%1\".").arg(list.TempFile));
    }
}

TEST_F(ProjectTest, TheVersionsFileIsPrivateUniqueAndRemoved)
{
    // A copy of the path, because it is checked after both lists are gone.
    QString first;
    {
        TBRNOldVersions one;
        TBRNOldVersions two;
        first = one.TempFile;
        ASSERT_FALSE(first.isEmpty());
        // Both lists are alive at the same time, so each must have a store of its own.
        EXPECT_NE(one.TempFile, two.TempFile);
        EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("tvkversions")));
        EXPECT_TRUE(first.endsWith(QStringLiteral(".tvf")));
        // Not in the shared temporary folder itself, but in a folder of its
        // own that only this user can enter.
        const QFileInfo folder(QFileInfo(first).absolutePath());
        EXPECT_NE(QDir(folder.absoluteFilePath()), QDir(QDir::tempPath()));
        // Masks out the owner's rights; what is left for group and others must be empty.
        EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
                  QFile::Permissions());
        EXPECT_TRUE(QFile::exists(first));
    }
    // The store goes away together with its list.
    EXPECT_FALSE(QFile::exists(first));
}

TEST_F(ProjectTest, ArchivedVersionsSurviveSaveOpenSaveByteForByte)
{
    const QString file = dir.file(QStringLiteral("shop.tvk"));
    // Holds characters that are escaped in the file and must come back unchanged.
    const QString tricky = QStringLiteral("R&D <draft> \"one\"");
    QString firstID;
    QByteArray saved;
    {
        TBRNProject p;
        BuildSmallProject(p);
        p.SetFileName(file);
        // Taken while the view still exists. Deleting the view afterwards must not reach the
        // version already archived.
        firstID = Archive(p, tricky)->VersionID;
        // The second version lacks the view, the third holds no diagrams.
        p.DataDictionary->Delete(p.DataDictionary->FindFirstOfClass(ClassOf<TBRNView>()));
        Archive(p, QStringLiteral("no view"));
        Archive(p, QStringLiteral("model only"), 1);
        p.Save();
        saved = testsupport::readBytes(file);
    }
    EXPECT_TRUE(saved.endsWith("</VERSION>\r\n\r\n</tarvik>"));
    // The current state and three archived versions make 4 VERSION elements. Only the archived
    // ones carry a VERSIONINFO, hence 3.
    EXPECT_EQ(saved.count("<VERSION>"), 4);
    EXPECT_EQ(saved.count("<VERSIONINFO>"), 3);
    {
        TBRNProject p;
        p.OpenFile(file);
        ASSERT_EQ(p.OldVersions->Count(), 3);
        EXPECT_EQ(p.OldVersions->Get(0)->Comments, tricky);
        EXPECT_EQ(p.OldVersions->Get(2)->VersionType, 1);
        EXPECT_EQ(p.OldVersions->Get(0)->DBID, QStringLiteral("dbindependent"));
        // The first version's model still has its view; the current one not.
        TBRNDataDictionary old;
        p.LoadVersionDataDictionary(firstID, old);
        EXPECT_EQ(old.CountOfClass(ClassOf<TBRNView>()), 1);
        EXPECT_EQ(p.DataDictionary->CountOfClass(ClassOf<TBRNView>()), 0);
        TBRNDataDictionary copy;
        // A null ID loads the current model instead of an archived one.
        p.LoadVersionDataDictionary(QString(), copy);
        EXPECT_EQ(copy.SaveToText(), p.DataDictionary->SaveToText());
        QStringList names;
        GetDiagramNamesFromText(names, p.OldVersions->GetVersionText(firstID), true);
        EXPECT_EQ(names, QStringList{QStringLiteral("Orders")});
        p.Save();
    }
    // Opening and saving without an edit must not change a byte. Comparing inside EXPECT_TRUE
    // keeps a failure from printing both files.
    EXPECT_TRUE(testsupport::readBytes(file) == saved);

    // Edits of a version reach the file at the next save; a flagged version
    // leaves it.
    {
        TBRNProject p;
        p.OpenFile(file);
        p.OldVersions->Get(1)->SetPropertyValue(QStringLiteral("Comments"), QStringLiteral("edited & kept"));
        // Flagging alone does not touch the file; the version is dropped by the save that follows.
        p.OldVersions->FlagForDeletion(p.OldVersions->Get(2)->VersionID);
        p.Save();
    }
    TBRNProject p;
    p.OpenFile(file);
    ASSERT_EQ(p.OldVersions->Count(), 2);
    EXPECT_EQ(p.OldVersions->Get(0)->Comments, tricky);
    EXPECT_EQ(p.OldVersions->Get(1)->Comments, QStringLiteral("edited & kept"));
    TBRNDataDictionary second;
    // Editing the comments must leave the archived model readable, with both of its entities.
    p.LoadVersionDataDictionary(p.OldVersions->Get(1)->VersionID, second);
    EXPECT_EQ(second.CountOfClass(ClassOf<TBRNEntity>()), 2);
}

TEST_F(ProjectTest, SingleFileToFolderProjectAndBackGivesTheSameFile)
{
    const QString file = dir.file(QStringLiteral("shop.tvk"));
    QStringList ids;
    QByteArray original;
    {
        TBRNProject p;
        BuildSmallProject(p);
        p.SetFileName(file);
        // The IDs are kept because the folder project names its version files after them.
        for (int i = 0; i < 3; ++i)
            ids << Archive(p, QStringLiteral("version %1").arg(i))->VersionID;
        p.Save();
        original = testsupport::readBytes(file);
    }
    {
        // The model reader drops line breaks that end a value (a view's
        // code): the file as the program reads it is the reference.
        TBRNProject p;
        p.OpenFile(file);
        p.Save();
        original = testsupport::readBytes(file);
    }
    const QString folderFile = dir.file(QStringLiteral("shop/shop.tvkproj"));
    {
        TBRNProject p;
        p.OpenFile(file);
        // The new file name is the only thing that turns the project into a folder project at the
        // next save.
        p.SetFileName(folderFile);
        p.Save();
    }
    QStringList archived = QDir(dir.file(QStringLiteral("shop/archived versions"))).entryList(QDir::Files);
    QStringList expected;
    for (const QString& id : ids)
        expected << id + QStringLiteral(".xml");
    // Both lists are sorted, as neither the folder listing nor the IDs promise the order of
    // archiving.
    archived.sort();
    expected.sort();
    EXPECT_EQ(archived, expected);
    // With the single file gone, the way back can draw on the folder alone.
    QFile::remove(file);
    {
        TBRNProject p;
        p.OpenFile(folderFile);
        ASSERT_EQ(p.OldVersions->Count(), 3);
        // A folder project has its versions in files of their own and therefore no temporary
        // store.
        EXPECT_TRUE(p.OldVersions->TempFile.isEmpty());
        p.SetFileName(file);
        p.Save();
    }
    const QByteArray back = testsupport::readBytes(file);
    // Checked on its own because a failure then shows both sizes, which the comparison of the
    // bytes does not.
    EXPECT_EQ(back.size(), original.size());
    EXPECT_TRUE(back == original);
}

// The store of a single-file project's archived versions lives in the
// temporary folder, where a cleaner may remove it: a save then reads the
// versions from the project file, and refuses when they are nowhere.
TEST_F(ProjectTest, ASaveAfterTheVersionsStoreIsGoneKeepsEveryArchivedVersion)
{
    const QString file = dir.file(QStringLiteral("shop.tvk"));
    QString firstID;
    {
        TBRNProject p;
        BuildSmallProject(p);
        p.SetFileName(file);
        firstID = Archive(p, QStringLiteral("first"))->VersionID;
        Archive(p, QStringLiteral("second"), 1);
        p.Save();
    }
    const QByteArray saved = testsupport::readBytes(file);
    const QString folderFile = dir.file(QStringLiteral("folder/folder.tvkproj"));
    {
        TBRNProject p;
        p.OpenFile(file);
        // The removal must succeed, or the steps after it would still read from the store.
        ASSERT_TRUE(QFile::remove(p.OldVersions->TempFile));
        // Reading a version still works, from the project file.
        TBRNDataDictionary old;
        p.LoadVersionDataDictionary(firstID, old);
        EXPECT_EQ(old.CountOfClass(ClassOf<TBRNView>()), 1);
        p.Save();
        EXPECT_TRUE(testsupport::readBytes(file) == saved);
        // Once more, now that the store was made again; then a new version
        // joins the two after the store was removed once more.
        p.Save();
        EXPECT_TRUE(testsupport::readBytes(file) == saved);
        // The two older versions are now only in the project file, while the third goes into a
        // store made anew. The save has to join both sources.
        QFile::remove(p.OldVersions->TempFile);
        Archive(p, QStringLiteral("third"));
        p.Save();
        // And into a folder project, the store gone again.
        QFile::remove(p.OldVersions->TempFile);
        // The name already points to the folder project when the save runs, but the versions still
        // have to come from the single file saved just before.
        p.SetFileName(folderFile);
        p.Save();
    }
    for (const QString& name : {file, folderFile}) {
        SCOPED_TRACE(name.toStdString());
        TBRNProject p;
        p.OpenFile(name);
        ASSERT_EQ(p.OldVersions->Count(), 3);
        QStringList comments;
        for (int i = 0; i < p.OldVersions->Count(); ++i)
            comments << p.OldVersions->Get(i)->Comments;
        // Sorted because this test is about completeness, not about the order of the versions.
        comments.sort();
        EXPECT_EQ(comments, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
        for (int i = 0; i < p.OldVersions->Count(); ++i) {
            TBRNDataDictionary version;
            // Being listed is not enough: the model text of each version must load as well.
            p.LoadVersionDataDictionary(p.OldVersions->Get(i)->VersionID, version);
            EXPECT_EQ(version.CountOfClass(ClassOf<TBRNEntity>()), 2);
        }
    }

    // A version that was only ever in the store: the save refuses with a
    // clear message and the file keeps its bytes.
    const QByteArray before = testsupport::readBytes(file);
    TBRNProject p;
    p.OpenFile(file);
    // Archived but not yet saved, so the store holds its only copy. Removing the store loses the
    // text while the version stays in the list.
    Archive(p, QStringLiteral("fourth"));
    QFile::remove(p.OldVersions->TempFile);
    try {
        p.Save();
        // Does not end the test, so the file is compared below even when the save went through by
        // mistake.
        ADD_FAILURE() << "the save went through";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("archived version"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("not saved")));
    }
    EXPECT_TRUE(testsupport::readBytes(file) == before);
    // Deleting the lost version from the list lets the project be saved.
    p.OldVersions->FlagForDeletion(p.OldVersions->Get(p.OldVersions->Count() - 1)->VersionID);
    p.Save();
    TBRNProject again;
    again.OpenFile(file);
    EXPECT_EQ(again.OldVersions->Count(), 3);
}
