/*
 * Checks a project's whole life on disk and in memory: recognising a file's format, saving,
 * opening, archiving, drawing a thumbnail, pasting and deleting. Many of the tests build a small
 * model of two tables and one relationship, give it a file name, save it, and then compare the
 * bytes or open them in a second project, so that nothing left in memory can hide a loss. The file
 * name has to be set before the save. Tests that install a project list or user services put a
 * pointer to a local object into global state and set it back to null before that object ends.
 */
#include "ProjectFixture.h"

#include "diagram/core/DGConnector.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/gfx/Colors.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/QtGfx.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"
#include "model/zView.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// The local date in the form in which a save writes the created and modified dates.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

TEST_F(ProjectTest, DetectionTable)
{
    const QByteArray pad(100000, 'x'); // the tag lies beyond the first block
    // When a file holds several tags the highest version wins, whichever comes first: 120 then 140
    // gives 140, and 150 then 120 gives 150. The plain VERSION marker counts at offset 9 but no
    // longer at offset 10. In the last row the tag's 19 characters and three digits end exactly at
    // byte 65536, with the closing bracket just beyond.
    const struct {
        QByteArray content;
        // An empty string means that the format isn't recognised.
        const char* version;
    } cases[] = {
        {"<a><FILEFORMATVERSION>140</FILEFORMATVERSION>", "140"},
        {"<FILEFORMATVERSION>120</FILEFORMATVERSION>" + pad + "<FILEFORMATVERSION>140", "140"},
        {"<FILEFORMATVERSION>120</FILEFORMATVERSION>", "120"},
        {"<FILEFORMATVERSION>60<", "60"},
        {"<FILEFORMATVERSION>51<", "51"},
        {"<FILEFORMATVERSION>41<", "41"},
        {"<FILEFORMATVERSION>40<", "40"},
        {"<FILEFORMATVERSIONNUMBER>3", "30"},
        {"<TARVIKVERSIONNUMBER>3", "30"},
        {"***VERSION***2", "20"},
        {"123456789***VERSION***", "20"},
        {"1234567890***VERSION***", ""},
        {"plain text", ""},
        {"<FILEFORMATVERSION>150</FILEFORMATVERSION>", "150"},
        {pad + "<FILEFORMATVERSION>150<" + pad + "<FILEFORMATVERSION>120<", "150"},
        {pad.left(65536 - 22) + "<FILEFORMATVERSION>140<", "140"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString file = dir.file(QStringLiteral("f%1.tvk").arg(n++));
        testsupport::writeBytes(file, c.content);
        // The counter has already moved on here, so a failure printed as 1 concerns f0.tvk.
        EXPECT_EQ(DetectFileFormatVersion(file), QLatin1String(c.version)) << n;
    }
    // A missing file gives an empty version, the same answer as an unknown format, and no
    // exception.
    EXPECT_EQ(DetectFileFormatVersion(dir.file(QStringLiteral("missing.tvk"))), QString());
}

TEST_F(ProjectTest, BackupNamesAndOlderVersionQuestion)
{
    const QString file = dir.file(QStringLiteral("model.tvk"));
    testsupport::writeBytes(file, "<FILEFORMATVERSION>60</FILEFORMATVERSION>");
    // The ending replaces .tvk and a counter goes before the extension: 60 is the version and the
    // last 1 is the counter. Once that name is taken, the next call gives 602.
    EXPECT_EQ(MakeBackupName(file, QStringLiteral("-oldformat60.tvk")), dir.file(QStringLiteral("model-oldformat601.tvk")));
    testsupport::writeBytes(dir.file(QStringLiteral("model-oldformat601.tvk")), "x");
    EXPECT_EQ(MakeBackupName(file, QStringLiteral("-oldformat60.tvk")), dir.file(QStringLiteral("model-oldformat602.tvk")));

    TBRNProject project;
    QString question;
    // Throwing from the handler is how the conversion is refused; OpenFile passes the exception on
    // to its caller.
    project.OnConfirmConversion = [&](TBRNProject*, const QString& q) {
        question = q;
        throw EBRNException(QStringLiteral("User pressed cancel. Project not opened or converted."));
    };
    EXPECT_THROW(project.OpenFile(file), EBRNException);
    EXPECT_TRUE(question.contains(QStringLiteral("Tarvik for Databases version 11.1 or lower and needs")));
    // The question names the backup that would be free at this moment, so it has to be 602 while
    // 601 exists.
    EXPECT_TRUE(question.contains(QStringLiteral("model-oldformat602.tvk")));
    // The original is untouched.
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("<FILEFORMATVERSION>60</FILEFORMATVERSION>"));

    testsupport::writeBytes(file, "nothing");
    try {
        // The same project object is used again after the refused open. Its handler would throw a
        // different message, so the text checked below also shows that nobody was asked about a
        // conversion.
        project.OpenFile(file);
        FAIL();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported file format."));
    }
}


TEST_F(ProjectTest, DiagramsDrawLabelTagsInTheProjectsLabelColours)
{
    TBRNProject p;
    BuildSmallProject(p);
    auto* core = p.Labels->FindLabelByName(QStringLiteral("Core"));
    ASSERT_TRUE(core);
    core->LabelColor = ColorToString(clRed);
    // One diagram that was there before the colour changed and one added afterwards, since both
    // have to be given the colour handler.
    for (TBRNDiagram* d : {p.Diagrams->GetMainDiagram(), p.Diagrams->AddDiagram()}) {
        ASSERT_TRUE(d->OnGetLabelColor);
        EXPECT_EQ(d->OnGetLabelColor(d, QStringLiteral("Core")), TColor(clRed));
        // A label the project doesn't know falls back to medium gray.
        EXPECT_EQ(d->OnGetLabelColor(d, QStringLiteral("nowhere")), TColor(clMedGray));
    }
}

TEST_F(ProjectTest, SaveSetsDatesVersionAndFileNameAndWritesTheFrame)
{
    TBRNProject p;
    BuildSmallProject(p);
    const QString file = dir.file(QStringLiteral("small.tvk"));
    p.SetFileName(file);
    p.Save();
    const QByteArray bytes = testsupport::readBytes(file);
    // The XML declaration and the outer element share one line; the line breaks begin after them.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><tarvik>\r\n<VERSION>\r\n<PROJECTSETTINGS>"));
    EXPECT_TRUE(bytes.endsWith("</LABELS>\r\n</VERSION>\r\n</tarvik>"));
    EXPECT_FALSE(bytes.contains("\n\n"));
    // A project without a creation date gets today's on its first save, and the modified date with
    // it.
    EXPECT_EQ(p.GetCreated(), today());
    EXPECT_EQ(p.GetModified(), today());
    EXPECT_EQ(p.FileFormatVersion, QStringLiteral("140"));
    EXPECT_TRUE(bytes.contains("<FILEFORMATVERSION>140</FILEFORMATVERSION>"));
    EXPECT_TRUE(bytes.contains(QByteArray("<PROJECTFILENAME>" + file.toLatin1() + "</PROJECTFILENAME>")));
    EXPECT_EQ(DetectFileFormatVersion(file), QStringLiteral("140"));
    // Built again after the save, because saving has just put the dates, format version and file
    // name into the settings. Built earlier, the text would differ from the file.
    EXPECT_EQ(bytes, BuildProjectFileBytes(TrimLineBreaks(BuildVersionText(
                         QString(), p.ProjectSettings.get(), p.DataDictionary.get(), p.Diagrams.get(), p.Labels.get()))));

    // A later save keeps Created.
    p.GetCommonSettings().SetValue(QStringLiteral("Created"), QStringLiteral("2001-02-03"));
    // The date set by hand would turn into today's if a save stamped Created each time.
    p.Save();
    EXPECT_EQ(p.GetCreated(), QStringLiteral("2001-02-03"));
}

TEST_F(ProjectTest, OpenAndSaveGiveTheSameBytes)
{
    const QString golden = testsupport::sourceDir() + QStringLiteral("/tests/project/data/small.tvk");
    QByteArray expected = testsupport::readBytes(golden);
    ASSERT_FALSE(expected.isEmpty());
    const QString file = dir.file(QStringLiteral("small.tvk"));
    // The golden file names its own place and the day it was written.
    QByteArray placed = expected;
    // A save writes the full path, so the bare name in the golden file has to become the path used
    // here, or the bytes could never match.
    placed.replace("<PROJECTFILENAME>small.tvk</PROJECTFILENAME>",
                   QByteArray("<PROJECTFILENAME>" + file.toLatin1() + "</PROJECTFILENAME>"));
    testsupport::writeBytes(file, placed);
    {
        TBRNProject p;
        p.OpenFile(file);
        EXPECT_EQ(p.Diagrams->Count(), 2);
        EXPECT_EQ(p.Diagrams->GetMainDiagram()->Name(), QStringLiteral("Main Diagram"));
        EXPECT_EQ(p.DataDictionary->CountOfClass(ClassOf<TBRNEntity>()), 2);
        p.Save();
    }
    // Changed after the open, so the project really read the old date and the save replaced it.
    // The created date is left alone because a save keeps it.
    placed.replace("<MODIFIED>2026-12-17</MODIFIED>", QByteArray("<MODIFIED>" + today().toLatin1() + "</MODIFIED>"));
    const QByteArray actual = testsupport::readBytes(file);
    // Comparing the sizes first gives two readable numbers when something was lost or added; the
    // next check says just whether the bytes are equal.
    EXPECT_EQ(actual.size(), placed.size());
    EXPECT_TRUE(actual == placed);
}

TEST_F(ProjectTest, ArchivedVersionsAreWrittenBackUnchanged)
{
    const QString golden = testsupport::sourceDir() + QStringLiteral("/tests/project/data/small.tvk");
    QByteArray placed = testsupport::readBytes(golden);
    ASSERT_FALSE(placed.isEmpty());
    const QString file = dir.file(QStringLiteral("small.tvk"));
    placed.replace("<PROJECTFILENAME>small.tvk</PROJECTFILENAME>",
                   QByteArray("<PROJECTFILENAME>" + file.toLatin1() + "</PROJECTFILENAME>"));
    // The date is already today's before the file is written, so the bytes on disk are exactly
    // what the save has to produce again.
    placed.replace("<MODIFIED>2026-12-17</MODIFIED>", QByteArray("<MODIFIED>" + today().toLatin1() + "</MODIFIED>"));
    // An older version of the model archived behind the current one, as a
    // save lays it out: right behind the current version, a line break after
    // each. Its VERSIONINFO is kept as it stands while nobody changes it.
    const QByteArray archived = "<VERSION>\r\n<VERSIONINFO>\r\n<VERSIONNO>1</VERSIONNO>\r\n</VERSIONINFO>"
                                "\r\n<DATADICT>\r\n</DATADICT>\r\n</VERSION>\r\n";
    // Inserting in front of the line break before the closing tarvik tag puts the archived version
    // directly behind the current one, with no break between them and two breaks after it.
    const qsizetype close = placed.lastIndexOf("\r\n</tarvik>");
    ASSERT_GT(close, 0);
    placed.insert(close, archived);
    testsupport::writeBytes(file, placed);
    {
        TBRNProject p;
        p.OpenFile(file);
        // The archived version has an empty data dictionary, so two tables show that it didn't
        // replace the current model.
        EXPECT_EQ(p.DataDictionary->CountOfClass(ClassOf<TBRNEntity>()), 2);
        p.Save();
    }
    EXPECT_TRUE(testsupport::readBytes(file) == placed);
}

TEST_F(ProjectTest, OpeningPlacesUnplacedObjectsAndSynchronisesDiagrams)
{
    TBRNProject p;
    BuildSmallProject(p);
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    // The diagram is called Orders; names are found whatever their case.
    TBRNDiagram* second = p.Diagrams->FindByName(QStringLiteral("orders"));
    ASSERT_TRUE(second);
    QList<TBRNNamedObject*> entities;
    p.DataDictionary->GetEntities(entities);
    QList<TBRNNamedObject*> relationships;
    p.DataDictionary->GetRelationships(relationships);
    // Both ends on the second diagram, the relationship only on the main one.
    p.Diagrams->CopyControlToDiagram(main->FindObjectByID(entities[0]->ID), second);
    // Copying a table doesn't bring its relationship along. The check on the opened project
    // further down means something only if it is missing here.
    ASSERT_FALSE(second->ContainsObject(relationships[0]->ID));
    // An entity only on the second diagram, one on no diagram.
    auto* onlySecond = p.AddNewObject(ClassOf<TBRNEntity>(), second, 500, 500);
    // An object added to another diagram is shown on the main one too. Deleting its control there
    // takes away the picture, while the entity stays in the model.
    main->FindObjectByID(onlySecond->ID)->Delete();
    // Taken off the one diagram it was put on, this entity is left in the model with no place at
    // all.
    auto* unplaced = p.AddNewObject(ClassOf<TBRNEntity>(), main, 700, 700);
    main->FindObjectByID(unplaced->ID)->Delete();
    auto* text = p.AddNewObject(ClassOf<TBRNTextArea>(), second, 5, 5);
    const QString file = dir.file(QStringLiteral("p.tvk"));
    p.SetFileName(file);
    p.Save();

    // Object IDs are kept in the file, so the IDs of the first project find the same objects in
    // this one.
    TBRNProject q;
    q.OpenFile(file);
    TBRNDiagram* m = q.Diagrams->GetMainDiagram();
    TBRNDiagram* s = q.Diagrams->FindByName(QStringLiteral("Orders"));
    ASSERT_TRUE(m && s);
    auto* copied = m->FindObjectByID(onlySecond->ID);
    ASSERT_TRUE(copied) << "copied from the second diagram";
    // The position comes from the second diagram, where the table was put at 500.
    EXPECT_EQ(copied->ObjectLeft(), 500);
    auto* placed = m->FindObjectByID(unplaced->ID);
    ASSERT_TRUE(placed) << "an unplaced entity";
    // Its earlier place at 700 went with its control, so opening gives it a starting place at 100.
    EXPECT_EQ(placed->ObjectLeft(), 100);
    EXPECT_TRUE(s->ContainsObject(relationships[0]->ID)) << "both ends shown there";
    EXPECT_FALSE(m->ContainsObject(text->ID)) << "a text area stays on its diagram";
    EXPECT_TRUE(s->ContainsObject(text->ID));
}

TEST_F(ProjectTest, AFailedSaveLeavesThePreviousFileWhole)
{
    TBRNProject p;
    BuildSmallProject(p);
    const QString file = dir.file(QStringLiteral("keep.tvk"));
    p.SetFileName(file);
    p.Save();
    const QByteArray before = testsupport::readBytes(file);
    // Without a change the new file could equal the old one, and an overwritten file would go
    // unnoticed.
    p.AddNewObject(ClassOf<TBRNEntity>(), p.Diagrams->GetMainDiagram(), 0, 0);
    // A save that fails half way (here through its progress report).
    const TEventConnection stop = p.OnSaveProgress.Connect([](TBRNProject*, int percent) {
        // The early steps pass and the save is broken off once more than half is reported, when
        // part of the work has been done.
        if (percent > 50)
            throw EBRNException(QStringLiteral("stopped"));
    });
    EXPECT_THROW(p.Save(), EBRNException);
    EXPECT_EQ(testsupport::readBytes(file), before);
    // The listing shows that no half-written helper file stays behind. The picture comes from the
    // first, complete save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("keep.tvk"), QStringLiteral("keep.tvk.bmp")}));
}

TEST_F(ProjectTest, ReadingDiagramsKeepsHidingRulesAndAFileWithoutMainDiagramGetsOne)
{
    TBRNProject p;
    BuildSmallProject(p);
    // The first rule applies to one diagram, named in brackets; the second has no diagram in
    // front.
    p.ProjectSettings->RulesForHidingAttributes = {QStringLiteral("[Orders].ID"), QStringLiteral("ADDRESS")};
    // Without this mark the text describes a project that has no main diagram, as the load below
    // has to cope with.
    p.Diagrams->GetMainDiagram()->IsMainDiagram = false;
    const QString text = BuildVersionText(QString(), p.ProjectSettings.get(), p.DataDictionary.get(),
                                          p.Diagrams.get(), p.Labels.get());
    TBRNProject q;
    q.LoadFromText(text, false);
    // Loading gives the diagrams their names, and that must not count as a rename, which would
    // rewrite the rules.
    EXPECT_EQ(q.ProjectSettings->RulesForHidingAttributes, p.ProjectSettings->RulesForHidingAttributes);
    ASSERT_TRUE(q.Diagrams->GetMainDiagram());
    // The diagram's own rule is found at index 0 although the attribute is written in lower case.
    // The main diagram gets -1 for the same attribute, because that rule is tied to Orders.
    EXPECT_EQ(q.IndexOfHidingRule(q.Diagrams->FindByName(QStringLiteral("Orders")), QStringLiteral("id")), 0);
    EXPECT_EQ(q.IndexOfHidingRule(q.Diagrams->GetMainDiagram(), QStringLiteral("ID")), -1);
    // A rename by the user does rewrite them.
    q.Diagrams->FindByName(QStringLiteral("Orders"))->SetDiagramName(QStringLiteral("Sales"));
    EXPECT_EQ(q.ProjectSettings->RulesForHidingAttributes.first(), QStringLiteral("[Sales].ID"));
}

TEST_F(ProjectTest, NewObjectsTakeTheProjectsNameTemplates)
{
    TBRNProject p;
    p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
    p.GetNameTemplates().SetValue(QStringLiteral("RELNAMETEMPLATE"), QStringLiteral("R_%parent%_%child%"));
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    auto* a = p.AddNewObject(ClassOf<TBRNEntity>(), main, 0, 0);
    auto* b = p.AddNewObject(ClassOf<TBRNEntity>(), main, 200, 0);
    // The names have to be there before the relationship is created, since its own name is filled
    // in from the template at that moment.
    a->SetName(QStringLiteral("A"));
    b->SetName(QStringLiteral("B"));
    // The parent's ID comes first and the child's second, so the template R_%parent%_%child% gives
    // R_A_B.
    auto* rel = p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, a->ID, b->ID);
    EXPECT_EQ(rel->GetName(), QStringLiteral("R_A_B"));
    EXPECT_EQ(main->ConnectorCount(), 1);
    TBRNDiagram foreign;
    // A diagram that doesn't belong to the project is answered with null, so callers have to check
    // the result.
    EXPECT_EQ(p.AddNewObject(ClassOf<TBRNEntity>(), &foreign, 0, 0), nullptr);
}

TEST_F(ProjectTest, DiagramNamesActiveDiagramAndProjectList)
{
    TBRNProjects projects;
    // The active project and diagram are looked up through this global list, which has to be reset
    // before the local object ends.
    SetProjects(&projects);
    EXPECT_EQ(GetActiveDiagram(), nullptr);
    TBRNProject* p = projects.NewProject();
    EXPECT_TRUE(p->IsNewProject());
    EXPECT_EQ(GetActiveProject(), p);
    EXPECT_EQ(GetActiveDiagram(), nullptr);
    TBRNDiagram* main = p->Diagrams->AddMainDiagram();
    p->Diagrams->AddDiagram()->SetDiagramName(QStringLiteral("diagram_1"));
    TBRNDiagram* third = p->Diagrams->AddDiagram();
    // The number 1 is taken by diagram_1 in spite of its lower case, so the next free name is
    // Diagram_2.
    EXPECT_EQ(third->Name(), QStringLiteral("Diagram_2"));
    EXPECT_EQ(GetActiveDiagram(), third);
    TBRNDiagram* temporary = p->Diagrams->AddTemporaryDiagram();
    // An ordinary new diagram becomes the active one; a temporary one doesn't, and it has no ID
    // either, though the list of names includes it.
    EXPECT_EQ(GetActiveDiagram(), third);
    EXPECT_TRUE(temporary->DiagramID.isEmpty());
    QStringList names;
    p->Diagrams->GetDiagramNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Main Diagram"), QStringLiteral("diagram_1"), QStringLiteral("Diagram_2"),
                                  QStringLiteral("tmpdiagram")}));
    // Releasing a diagram also takes it out of the project's list, which goes from four to three.
    temporary->Release();
    EXPECT_EQ(p->Diagrams->Count(), 3);
    third->Release();
    // When the active diagram goes, the main diagram takes over, not the neighbour diagram_1.
    EXPECT_EQ(GetActiveDiagram(), main);
    main->Release();
    // Once the main diagram is gone nothing is active, although diagram_1 is still in the list.
    EXPECT_EQ(GetActiveDiagram(), nullptr);
    projects.CloseActiveProject();
    EXPECT_EQ(GetActiveProject(), nullptr);
    // The global pointer would otherwise outlive the local list and be used by the next test.
    SetProjects(nullptr);
}

namespace {

// Takes the place of the dialogs: a question gets the answer set beforehand, and each question,
// notice and percentage is noted in the order it came, so a test can check what the user would
// have seen.
class RecordingServices : public TUserServices {
public:
    // Yes unless a test changes it, so that conversions go ahead by default.
    bool Answer = true;
    QStringList Questions, Notices;
    QList<int> Percents;
    bool AskYesNo(const QString& q) override
    {
        Questions << q;
        return Answer;
    }
    int ShowInfoMessage(const QString& text) override
    {
        Notices << text;
        return 1;
    }
    // The text is dropped; just the order of the percentages matters to the tests.
    void ShowProgress(const QString&, int percent) override { Percents << percent; }
};

} // namespace

TEST_F(ProjectTest, QuestionsNoticesAndProgressGoThroughTheServices)
{
    RecordingServices services;
    SetUserServices(&services);
    TBRNProject p;
    BuildSmallProject(p);
    const QString file = dir.file(QStringLiteral("newer.tvk"));
    p.SetFileName(file);
    p.Save();
    ASSERT_FALSE(services.Percents.isEmpty());
    EXPECT_TRUE(std::is_sorted(services.Percents.begin(), services.Percents.end()));
    // A file of a newer program: a warning, then it is read.
    QByteArray bytes = testsupport::readBytes(file);
    // Changing the tag alone makes the file look newer while its content stays readable.
    bytes.replace("<FILEFORMATVERSION>140<", "<FILEFORMATVERSION>150<");
    testsupport::writeBytes(file, bytes);
    {
        TBRNProject q;
        q.OpenFile(file);
        // After an open the project carries the version found in the file; a save is what sets it
        // to 140.
        EXPECT_EQ(q.FileFormatVersion, QStringLiteral("150"));
        EXPECT_EQ(q.DataDictionary->CountOfClass(ClassOf<TBRNEntity>()), 2);
        ASSERT_EQ(services.Notices.size(), 1);
        EXPECT_TRUE(services.Notices[0].startsWith(QStringLiteral("Warning: The project you're trying to open")));
    }
    // An older file asks before converting; No ends the open.
    bytes.replace("<FILEFORMATVERSION>150<", "<FILEFORMATVERSION>120<");
    testsupport::writeBytes(file, bytes);
    services.Answer = false;
    TBRNProject r;
    try {
        r.OpenFile(file);
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        // A No through the services ends with the same message that the conversion handler's
        // refusal uses in the backup test.
        EXPECT_EQ(e.Message(), QStringLiteral("User pressed cancel. Project not opened or converted."));
    }
    // One question in all: the newer file was announced as a notice and asked nothing.
    ASSERT_EQ(services.Questions.size(), 1);
    EXPECT_TRUE(services.Questions[0].contains(QStringLiteral("version 11, 12 or 13")));
    // The services object is local, so the global pointer has to be cleared before the test ends.
    SetUserServices(nullptr);
}

TEST_F(ProjectTest, ThumbnailBesideTheFile)
{
    TBRNProject p;
    BuildSmallProject(p);
    const QString file = dir.file(QStringLiteral("pic.tvk"));
    p.SetFileName(file);
    p.Save();
    QImage image(file + QStringLiteral(".bmp"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(220, 120));
    const QColor background = ToQColor(p.GetActiveDiagram()->GetBackgroundColor());
    // Two opposite corners in the background colour show that the drawing leaves a margin and that
    // the picture is filled to its full size.
    EXPECT_EQ(image.pixelColor(0, 0), background);
    EXPECT_EQ(image.pixelColor(219, 119), background);
    int drawn = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 220; ++x)
            drawn += image.pixelColor(x, y) != background;
    EXPECT_GT(drawn, 500);
}

TEST_F(ProjectTest, StampsFollowTheCommonSettingsAndLabelsAreRenamedEverywhere)
{
    TBRNProject p;
    BuildSmallProject(p);
    // Setting the name is enough for the stamp to show the project as shop; nothing is saved here.
    p.SetFileName(dir.file(QStringLiteral("shop.tvk")));
    auto* stamp = static_cast<TBRNStamp*>(p.AddNewObject(ClassOf<TBRNStamp>(), p.GetActiveDiagram(), 10, 10));
    // Set after the stamp was placed, so an existing stamp has to follow the change.
    p.GetCommonSettings().SetValue(QStringLiteral("AUTHOR"), QStringLiteral("Ann"));
    EXPECT_EQ(stamp->Author, QStringLiteral("Ann"));
    EXPECT_EQ(stamp->ProjectName, QStringLiteral("shop"));
    EXPECT_FALSE(stamp->DBMSName.isEmpty());

    p.GetActiveDiagram()->AddLabel(QStringLiteral("Core"));
    p.RenameLabel(QStringLiteral("Core"), QStringLiteral("Kernel"));
    TBRNNamedObject* customer = p.DataDictionary->FindEntity(QStringLiteral("CUSTOMER"));
    // The whole list is compared, so the old name must not stay beside the new one.
    EXPECT_EQ(customer->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_EQ(p.GetActiveDiagram()->Labels, QStringList{QStringLiteral("Kernel")});
    p.RemoveLabel(QStringLiteral("Kernel"));
    EXPECT_TRUE(customer->Labels.isEmpty());
    EXPECT_TRUE(p.GetActiveDiagram()->Labels.isEmpty());
}

TEST_F(ProjectTest, ANonNumericDisplayPreferenceGivesAClearError)
{
    TBRNProject p;
    BuildSmallProject(p);
    QString text = BuildVersionText(QString(), p.ProjectSettings.get(), p.DataDictionary.get(), p.Diagrams.get(),
                                    p.Labels.get());
    // If the text didn't hold this setting, nothing would be replaced, the load would succeed and
    // the failure after it would report that.
    text.replace(QStringLiteral("<INDICATORBITMAPS>0<"), QStringLiteral("<INDICATORBITMAPS>two<"));
    TBRNProject q;
    try {
        q.LoadFromText(text, false);
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        // The message names both the preference and the value it found, so a user can find the
        // entry in the file.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The display preference IndicatorBitmaps holds \"two\", which is not a whole number."));
    }
    // The project's notifications are back after the failed load.
    EXPECT_TRUE(bool(q.DataDictionary->OnObjectAdded));
}

TEST_F(ProjectTest, ProgressOfAnOpenAndASave)
{
    TBRNProject p;
    BuildSmallProject(p);
    const QString file = dir.file(QStringLiteral("progress.tvk"));
    p.SetFileName(file);
    // Two lists for two listeners of the same event, to show that one doesn't take the steps away
    // from the other.
    QList<int> saved, alsoSaved;
    qint64 modelSteps = 0;
    {
        // The connection lasts as long as its handle, which is why the handles live in a block of
        // their own.
        const TEventConnection a = p.OnSaveProgress.Connect([&](TBRNProject*, int percent) { saved << percent; });
        const TEventConnection b = p.OnSaveProgress.Connect([&](TBRNProject*, int percent) { alsoSaved << percent; });
        // The project's own use of its parts' progress leaves another
        // listener of the data dictionary connected after the save.
        const TEventConnection steps =
            p.DataDictionary->OnSaveProgress.Connect([&](TBRNPersistent*, qint64 step) { modelSteps += step; });
        p.Save();
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(alsoSaved, saved) << "every listener hears every step";
        EXPECT_TRUE(std::is_sorted(saved.begin(), saved.end()));
        // The list is sorted, so equal percentages would stand side by side; finding no such pair
        // means there are no repeats.
        EXPECT_EQ(std::adjacent_find(saved.begin(), saved.end()), saved.end()) << "each percentage once";
        // Noted now because the sum goes on growing during the second save.
        const qint64 firstSave = modelSteps;
        EXPECT_GT(firstSave, 0);
        EXPECT_TRUE(p.DataDictionary->OnSaveProgress);
        p.Save();
        // Both saves report the same number of steps. A listener lost after the first save would
        // leave the sum at one share, and one connected twice would make it three.
        EXPECT_EQ(modelSteps, 2 * firstSave);
    }
    EXPECT_FALSE(p.OnSaveProgress) << "the listeners ended with their handles";

    TBRNProject q;
    QList<int> loaded;
    // Connected before the open, because the steps are reported while it runs.
    const TEventConnection loading = q.OnLoadProgress.Connect([&](TBRNProject*, int percent) { loaded << percent; });
    q.OpenFile(file);
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end()));
    // The last step may stop short of 100 but must not go beyond it.
    EXPECT_LE(loaded.last(), 100);
    // Nothing is reported once the open is over.
    const qsizetype count = loaded.size();
    // Adding an object right after the open would show up here if the project were still counting
    // additions as loading.
    q.AddNewObject(ClassOf<TBRNEntity>(), q.GetActiveDiagram(), 0, 0);
    EXPECT_EQ(loaded.size(), count);
}

TEST_F(ProjectTest, CopyAndPasteKeepModelAndDiagramsInStep)
{
    TBRNProject p;
    BuildSmallProject(p);
    TBRNDiagram* main = p.Diagrams->GetMainDiagram();
    TBRNDiagram* second = p.Diagrams->FindByName(QStringLiteral("Orders"));
    QList<TBRNNamedObject*> objects;
    p.DataDictionary->GetEntities(objects);
    // Added to the same list, behind the tables, so the copied text holds both tables and the
    // relationship between them.
    p.DataDictionary->GetRelationships(objects);
    const QString text = p.CopyToText(objects, main);

    // The same text is pasted twice, first without and then with its relationship.
    for (const bool withConnections : {false, true}) {
        SCOPED_TRACE(withConnections);
        // Counted afresh in each round, since the paste before has already enlarged the model and
        // the diagram.
        const int entities = p.DataDictionary->CountOfClass(ClassOf<TBRNEntity>());
        const int relationships = p.DataDictionary->CountOfClass(ClassOf<TBRNRelationship>());
        const int controls = second->ControlCount();
        p.PasteFromText(text, second, withConnections);
        EXPECT_EQ(p.DataDictionary->CountOfClass(ClassOf<TBRNEntity>()), entities + 2);
        // The relationship is left out of the first paste, so the count grows by 0 and then by 1.
        EXPECT_EQ(p.DataDictionary->CountOfClass(ClassOf<TBRNRelationship>()), relationships + (withConnections ? 1 : 0));
        // Two in both rounds: a relationship is drawn as a connector and isn't among the controls.
        EXPECT_EQ(second->ControlCount(), controls + 2);
        // The copies are new objects, also shown on the main diagram.
        QList<TBRNNamedObject*> all;
        p.DataDictionary->GetEntities(all);
        for (TBRNNamedObject* e : all) {
            EXPECT_TRUE(main->ContainsObject(e->ID)) << e->GetName().toStdString();
        }
        std::vector<TDGObject*> selected;
        second->GetSelectedObjects(selected);
        // After each paste a single object is selected on the diagram, however many were pasted.
        EXPECT_EQ(selected.size(), 1u);
    }
    QList<TBRNNamedObject*> relationships;
    p.DataDictionary->GetRelationships(relationships);
    // The pasted relationship comes last in the list, so this checks the new one and not the
    // original.
    EXPECT_TRUE(second->ContainsObject(relationships.last()->ID)) << "the pasted relationship is drawn";
}

TEST_F(ProjectTest, RemovedObjectsLeaveEveryDiagram)
{
    TBRNProject p;
    BuildSmallProject(p);
    TBRNNamedObject* orders = p.DataDictionary->FindEntity(QStringLiteral("ORDERS"));
    // Copied before the deletion, because the object can't be asked for its ID afterwards.
    const QString id = orders->ID;
    QList<void*> removed;
    // The handler just stores the addresses; the objects are going away and must not be used
    // through them.
    p.OnObjectRemoved = [&](void* o) { removed << o; };
    ASSERT_TRUE(p.Diagrams->IsObjectOnAnyDiagram(id));
    p.DataDictionary->Delete(orders);
    EXPECT_FALSE(p.Diagrams->IsObjectOnAnyDiagram(id));
    EXPECT_EQ(p.Diagrams->GetMainDiagram()->ConnectorCount(), 0) << "its relationship went too";
    // At least the table and its relationship are reported; further parts may be reported as well.
    EXPECT_GE(removed.size(), 2);
}

TEST_F(ProjectTest, SampleModelThumbnailShowsEveryTableWhole)
{
    TBRNProject p;
    const QString file = dir.file(QStringLiteral("online-shop.tvk"));
    // The test works on a copy, so the sample in the source tree isn't touched.
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"), file));
    p.OpenFile(file);
    p.RefreshAllDiagrams();
    const QString picture = dir.file(QStringLiteral("online-shop.tvk.bmp"));
    ASSERT_TRUE(SaveDiagramThumbnail(p.GetActiveDiagram(), picture));
    const QImage image(picture);
    // Three times the size in both directions, 220 by 120 becoming 660 by 360, to be looked at by
    // eye; the checks below use the original picture.
    testsupport::saveShot(image.scaled(660, 360), QStringLiteral("tarvik-sample-thumbnail.png"));
    ASSERT_EQ(image.size(), QSize(220, 120));
    // The corner serves as the background colour, and the loops below then demand the same colour
    // along all four edges.
    const QRgb background = image.pixel(0, 0);
    // Nothing touches the edges: the outermost boxes keep their outlines.
    for (int x = 0; x < 220; ++x) {
        EXPECT_EQ(image.pixel(x, 0), background) << x;
        EXPECT_EQ(image.pixel(x, 119), background) << x;
    }
    for (int y = 0; y < 120; ++y) {
        EXPECT_EQ(image.pixel(0, y), background) << y;
        EXPECT_EQ(image.pixel(219, y), background) << y;
    }
    // The lowest drawn row is the bottom table's outline, not a cut row of text.
    int lowest = -1;
    // Goes up from the bottom row and stops at the first one with a drawn pixel; the outer loop
    // ends as soon as a row is found.
    for (int y = 119; y >= 0 && lowest < 0; --y)
        for (int x = 0; x < 220; ++x)
            if (image.pixel(x, y) != background) {
                lowest = y;
                break;
            }
    // A result of -1 means a blank picture. The drawing also has to reach into the lower half.
    ASSERT_GT(lowest, 60);
    int run = 0, longest = 0;
    for (int x = 0; x < 220; ++x) {
        // Counts neighbouring drawn pixels and starts again at each gap: drawn, drawn, blank,
        // drawn gives 1, 2, 0, 1, so the longest is 2.
        run = image.pixel(x, lowest) != background ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // A box outline is an unbroken line, whereas a row cut through text has gaps between the
    // letters. Fifteen pixels in a row tell the two apart.
    EXPECT_GE(longest, 15) << "lowest row " << lowest;
}
