// Older project files, written here by hand in the forms the older versions
// stored, opened through the converter.
#include "ProjectFixture.h"

#include "diagram/core/DGObject.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/TaggedText.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "project/BRNFileConverter.h"
#include "project/BRNOldFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Lets the literals below use plain \n while the files get Windows line ends. The input must hold
// bare \n only: a \r\n already in it would come out as \r\r\n.
QByteArray Lines(const QByteArray& text)
{
    QByteArray out = text;
    out.replace("\n", "\r\n");
    return out;
}

// The state of a version as the versions 4 to 12 wrote it, with its own
// settings block and file-format version.
QByteArray ElementVersion(const QByteArray& version, const QByteArray& settings, const QByteArray& info,
                          const QByteArray& description)
{
    // The info block is empty for the current state and holds VERSIONINFO for an archived one. The
    // template in DDSETTINGS ends in _old, so a test can tell whether a name template came from
    // here or from the grouped project settings. The control refers to its entity by ID E1 and to
    // its diagram by D1.
    return Lines("\n<VERSION>" + info + "\n<PROJECTSETTINGS>" + settings +
                 "\n</PROJECTSETTINGS>\n<DDSETTINGS>\n<PKCONNAMETEMPLATE>PK_%table%_old</PKCONNAMETEMPLATE>"
                 "\n</DDSETTINGS>\n<DATADICT>\n<DBID>dbindependent</DBID>\n<ENTITIES>\n<ENT>\n<NAME>CUSTOMER</NAME>"
                 "\n<ID>E1</ID>\n<DESC>" +
                 description +
                 "</DESC>\n<EXTRAPROPS>\n<ep_colour>red</ep_colour>\n</EXTRAPROPS>\n<ATTRIBUTES>\n<ATTR>"
                 "\n<NAME>ID</NAME>\n<ID>A1</ID>\n<DESC>the key</DESC>"
                 "\n<EXTRAPROPS>\n<ep_size>9</ep_size>\n</EXTRAPROPS>\n</ATTR>\n</ATTRIBUTES>\n</ENT>\n</ENTITIES>\n</DATADICT>\n<DIAGRAMS>\n<DisplayPreferences>"
                 "\n<PKINDICATOR>PK</PKINDICATOR>\n</DisplayPreferences>\n<DIAGRAM>\n<ID>D1</ID>\n<NAME>Main Diagram"
                 "</NAME>\n<ISMAINDIAGRAM>1</ISMAINDIAGRAM>\n</DIAGRAM>\n<CONTROLS>\n<ENTITYCONTROLS>\n<ENTC>"
                 "\n<ID>E1</ID>\n<DIAGRAMID>D1</DIAGRAMID>\n<L>15</L>\n<T>25</T>\n</ENTC>\n</ENTITYCONTROLS>"
                 "\n</CONTROLS>\n</DIAGRAMS>\n<LABELS>\n<LABEL>\n<NAME>Core</NAME>\n<ID>L1</ID>\n</LABEL>"
                 "\n</LABELS>\n</VERSION>");
    Q_UNUSED(version);
}

// Builds a whole file: the current state first, then archived versions V1 and V2, which differ
// from it in their version information and description. groupedSettings chooses between settings
// sorted into blocks and one flat list, as the cases of the test below need.
QByteArray ElementFile(const QByteArray& version, bool groupedSettings)
{
    // The grouped form has its own primary key template ending in _grp; the flat form has none, so
    // there the one in DDSETTINGS is the only source. The flat form has the table options and the
    // begin script instead.
    const QByteArray settings =
        groupedSettings
            ? QByteArray("\n<COMMONSETTINGS>\n<PROJECTNAME>Shop</PROJECTNAME>\n<FILEFORMATVERSION>" + version +
                  "</FILEFORMATVERSION>\n</COMMONSETTINGS>\n<NAMETEMPLATES>\n<PKCONNAMETEMPLATE>PK_%table%_grp"
                  "</PKCONNAMETEMPLATE>\n</NAMETEMPLATES>")
            : QByteArray("\n<PROJECTNAME>Shop</PROJECTNAME>\n<DefTableOptions>ENGINE=old</DefTableOptions>"
              "\n<FILEFORMATVERSION>" + version + "</FILEFORMATVERSION>\n<BeginDatabaseScript>-- begin"
              "</BeginDatabaseScript>");
    QByteArray file = QByteArray(XMLFileHeader) + "<tarvik>";
    file += ElementVersion(version, settings, QByteArray(), "current &amp; described");
    // The number is put straight after 2010-01-0, so this gives valid dates for n from 1 to 9
    // only.
    for (int n = 1; n <= 2; ++n) {
        const QByteArray info = "\n<VERSIONINFO>\n<VERSIONID>V" + QByteArray::number(n) +
                                "</VERSIONID>\n<VERSIONNUMBER>" + QByteArray::number(n) +
                                "</VERSIONNUMBER>\n<VERSIONLABEL>Label " + QByteArray::number(n) +
                                "</VERSIONLABEL>\n<VERSIONDATE>2010-01-0" + QByteArray::number(n) +
                                " 10:00:00</VERSIONDATE>\n</VERSIONINFO>";
        file += ElementVersion(version, settings, info, "archived " + QByteArray::number(n));
    }
    file += "\r\n</tarvik>";
    return file;
}

// A version-3 file: the settings in PROJECTPROPERTIES, the controls inside
// their objects, constraints as flags of the columns.
QByteArray Version3File()
{
    // Flags are written both as 1 and as yes, and the control has no ID of its own because it sits
    // inside its entity. The version number 4 and the date stand directly in VERSION, without a
    // VERSIONINFO block.
    return QByteArray(XMLFileHeader) +
           Lines("<tarvik>\n<VERSION>\n<VERSIONNUMBER>4</VERSIONNUMBER>\n<VERSIONDATE>2003-04-05 06:07:08"
                 "</VERSIONDATE>\n<VERSIONCOMMENTS>before &quot;launch&quot;</VERSIONCOMMENTS>"
                 "\n<FILEFORMATVERSIONNUMBER>3.0</FILEFORMATVERSIONNUMBER>\n<PROJECTPROPERTIES>"
                 "\n<PROJECTNAME>Shop</PROJECTNAME>\n<DefIndexOptions>FILLFACTOR 70</DefIndexOptions>"
                 "\n</PROJECTPROPERTIES>\n<DDSETTINGS>\n<RELNAMETEMPLATE>R_%parent%</RELNAMETEMPLATE>\n</DDSETTINGS>"
                 "\n<DATADICT>\n<DBID>dbindependent</DBID>\n<DOMAINS>\n<DOMAIN>\n<NAME>MONEY</NAME>\n<ID>M1</ID>"
                 "\n<CCON>VALUE &gt;= 0</CCON>\n<DEFVAL>0</DEFVAL>\n</DOMAIN>\n</DOMAINS>\n<ENTITIES>\n<ENT>"
                 "\n<NAME>CUSTOMER</NAME>\n<ID>E1</ID>\n<DESC>customers</DESC>\n<USRDEFPKCONNAME>1</USRDEFPKCONNAME>"
                 "\n<PKCONNAME>PK_CUST</PKCONNAME>\n<TABLECHECKCONSTRAINT>\n<NAME>CHK_ID</NAME>"
                 "\n<CHECKCONSTRAINT>ID &gt; 0</CHECKCONSTRAINT>\n</TABLECHECKCONSTRAINT>\n<ATTRIBUTES>\n<ATTR>"
                 "\n<NAME>ID</NAME>\n<ID>A1</ID>\n<PK>1</PK>\n<REQ>yes</REQ>\n<UN>1</UN>\n<CCON>ID &lt; 100</CCON>"
                 "\n<DEFVAL>1</DEFVAL>\n</ATTR>\n<ATTR>\n<NAME>NAME</NAME>\n<ID>A2</ID>\n<PK>0</PK>\n</ATTR>"
                 "\n</ATTRIBUTES>\n<ENTITYCONTROLS>\n<ENTC>\n<DIAGRAMID>D1</DIAGRAMID>\n<L>10</L>\n<T>20</T>"
                 "\n</ENTC>\n</ENTITYCONTROLS>\n</ENT>\n</ENTITIES>\n</DATADICT>\n<DIAGRAMS>\n<DIAGRAM>\n<ID>D1</ID>"
                 "\n<NAME>Main Diagram</NAME>\n<ISMAINDIAGRAM>1</ISMAINDIAGRAM>\n</DIAGRAM>\n</DIAGRAMS>\n<LABELS>"
                 "\n</LABELS>\n</VERSION>\n</tarvik>");
}

// A version-2 text file: a header, then sections of lines.
QByteArray Version2File()
{
    // Fields have no names and are known by their position after the section marker, so an empty
    // string holds a place. Leaving one out would move the later fields of its section, for
    // example the four numbers that close an entity. The first section starts at index 16, after
    // the header.
    const QStringList lines = {
        QStringLiteral("***VERSION***"), QStringLiteral("2.0"), QString(), QStringLiteral("Shop"),
        QStringLiteral("old shop"), QStringLiteral("Ann"), QStringLiteral("(c) Ann"), QString(),
        QStringLiteral("2001-02-03"), QString(), QStringLiteral("4000"), QStringLiteral("3000"), QString(), QString(),
        QString(), QString(),
        // 16
        QStringLiteral("***DOMAIN***"), QStringLiteral("STATUS"), QString(), QStringLiteral("VARCHAR"),
        QStringLiteral("10"), QStringLiteral("0"), QString(), QStringLiteral("order states"), QStringLiteral("new"),
        QString(),
        QStringLiteral("***DOMAINITEM***"), QStringLiteral("STATUS"), QStringLiteral("new"), QString(), QString(),
        QString(),
        QStringLiteral("***DOMAINITEM***"), QStringLiteral("STATUS"), QStringLiteral("it's done"), QString(),
        QString(), QString(),
        QStringLiteral("***ENTITY***"), QStringLiteral("CUSTOMER"), QStringLiteral("CU"), QStringLiteral("buyers"),
        QString(), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("120"), QStringLiteral("80"),
        QStringLiteral("***ENTITY***"), QStringLiteral("ORDERS"), QStringLiteral("OR"), QString(), QString(),
        QStringLiteral("300"), QStringLiteral("20"), QStringLiteral("120"), QStringLiteral("80"),
        QStringLiteral("***ENTITY***"), QStringLiteral("PRODUCT"), QString(), QString(), QString(),
        QStringLiteral("10"), QStringLiteral("300"), QStringLiteral("120"), QStringLiteral("80"),
        // CUSTOMER.ID: plain column, primary key
        QStringLiteral("***ATTRIBUTE***"), QStringLiteral("CUSTOMER"), QStringLiteral("ID"), QString(), QString(),
        QString(), QStringLiteral("AUTONUMBER"), QString(), QString(), QString(), QStringLiteral("no"),
        QStringLiteral("YES"), QStringLiteral("yes"), QStringLiteral("the key"), QString(), QString(),
        QStringLiteral("***VARIABLEVALUE***"), QStringLiteral("unsigned=1"),
        // ORDERS.STATE: column of the domain
        QStringLiteral("***ATTRIBUTE***"), QStringLiteral("ORDERS"), QStringLiteral("STATE"), QString(),
        QStringLiteral("STATUS"), QString(), QString(), QString(), QString(), QString(), QStringLiteral("NO"),
        QStringLiteral("NO"), QStringLiteral("NO"), QString(), QString(), QString(),
        // ORDERS.CUSTOMER_ID: foreign key of "places"
        QStringLiteral("***ATTRIBUTE***"), QStringLiteral("ORDERS"), QStringLiteral("CUSTOMER_ID"),
        QStringLiteral("__FK__"), QStringLiteral("CUSTOMER"), QStringLiteral("ID"), QStringLiteral("places"),
        QString(), QString(), QString(), QStringLiteral("INTEGER"), QString(), QString(), QString(),
        QStringLiteral("NO"), QStringLiteral("NO"), QStringLiteral("YES"), QString(), QString(), QString(),
        QStringLiteral("***INDEX***"), QStringLiteral("CUSTOMER"), QStringLiteral("IX_CU"), QStringLiteral("1"),
        QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("ID"),
        QStringLiteral("***TEXTAREA***"), QStringLiteral("Note"), QStringLiteral("500"), QStringLiteral("500"),
        QStringLiteral("200"), QStringLiteral("60"), QStringLiteral("1"), QStringLiteral("16777215"),
        QStringLiteral("0"), QStringLiteral("Arial,8,,0,clWindowText,0"), QStringLiteral("first"),
        QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("***ENDOFTEXTAREA***"),
        QStringLiteral("***RELATION***"), QStringLiteral("places"), QString(), QStringLiteral("orders of a customer"),
        QStringLiteral("1:N"), QStringLiteral("1:1"), QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS"),
        QStringLiteral("places"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("***RELATION***"), QStringLiteral("ORDERLINE"), QString(), QString(), QStringLiteral("0:N"),
        QStringLiteral("1:N"), QStringLiteral("ORDERS"), QStringLiteral("PRODUCT"), QString(), QString(), QString(),
        QString(), QString(),
        QStringLiteral("***ENDOFVERSION***")};
    return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// The names in the private temporary folder of this run that start with base.
QStringList TempFilesStartingWith(TBRNProject& p, const QString& base)
{
    // The folder is read off the path of the temporary file of OldVersions, so its name is not
    // fixed here. An empty result means that no file with that beginning is left.
    const QString folder = QFileInfo(p.OldVersions->TempFile).absolutePath();
    return QDir(folder).entryList({base + QLatin1Char('*')}, QDir::Files);
}

} // namespace

// Runs the same checks over five versions: opening converts the project, leaves the file alone and
// writes a backup beside it; only Save brings the file itself to the current format.
TEST_F(ProjectTest, EveryOlderElementVersionOpensWithItsBackupAndSavesCurrent)
{
    // The backup name depends on the version. In the cases from 60 on it carries the whole number
    // followed by 1, as in 120 to 1201; below 60 only the first digit is followed by 1, so 40 and
    // 41 both end in v41.
    const struct {
        const char* version;
        bool grouped;
        const char* backup;
    } cases[] = {
        {"120", true, "model-oldformat1201.tvk"}, {"60", true, "model-oldformat601.tvk"},
        {"51", false, "model tarvikv51.tvk"},     {"41", false, "model tarvikv41.tvk"},
        {"40", false, "model tarvikv41.tvk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // One folder for each case, since the file is called model.tvk each time and 40 and 41
        // share a backup name.
        const QString sub = dir.file(QLatin1String(c.version));
        QDir().mkpath(sub);
        const QString file = sub + QStringLiteral("/model.tvk");
        const QByteArray original = ElementFile(c.version, c.grouped);
        testsupport::writeBytes(file, original);
        TBRNProject p;
        QString question;
        int converted = 0;
        // The handlers must be in place before OpenFile. The confirm handler returns no answer, so
        // simply coming back from it lets the conversion go on; here it keeps the question to
        // check that the backup path is named in it.
        p.OnConfirmConversion = [&](TBRNProject*, const QString& q) { question = q; };
        p.OnConverted = [&](TBRNProject*) { ++converted; };
        p.OpenFile(file);
        EXPECT_EQ(converted, 1);
        const QString backup = sub + QLatin1Char('/') + QLatin1String(c.backup);
        EXPECT_TRUE(question.contains(backup));
        EXPECT_TRUE(testsupport::readBytes(backup) == original);
        EXPECT_TRUE(testsupport::readBytes(file) == original); // untouched until saved
        EXPECT_TRUE(TempFilesStartingWith(p, QStringLiteral("tvkconvert")).isEmpty());

        auto* e = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetDescription(), QStringLiteral("current & described"));
        // Compared as a number: as text, 120 would sort before 60 and be taken for an older
        // version.
        const bool before60 = QByteArray(c.version).toInt() < 60;
        // Before 60 the descriptions become notes; from 60 on notes stay.
        EXPECT_EQ(e->Note, before60 ? QStringLiteral("current & described") : QString());
        EXPECT_EQ(static_cast<TBRNDatabaseObject*>(e->GetAttribute(0))->Note,
                  before60 ? QStringLiteral("the key") : QString());
        // Before 60 the extended properties go; from 60 on they stay.
        EXPECT_EQ(e->ExtraProperties.GetValue(QStringLiteral("ep_colour")),
                  before60 ? QString() : QStringLiteral("red"));
        EXPECT_EQ(e->GetAttribute(0)->ExtraProperties.GetValue(QStringLiteral("ep_size")),
                  before60 ? QString() : QStringLiteral("9"));
        // One property on the table and one on the column survive from 60 on, so 2; the total also
        // shows that no emptied entry is left behind before 60.
        EXPECT_EQ(e->ExtraProperties.GetCount() + e->GetAttribute(0)->ExtraProperties.GetCount(), before60 ? 0 : 2);
        // With grouped settings the _grp template wins over the _old one that DDSETTINGS also
        // holds.
        if (c.grouped) {
            EXPECT_EQ(p.GetNameTemplates().GetValue(QStringLiteral("PKCONNAMETEMPLATE")), QStringLiteral("PK_%table%_grp"));
        } else {
            EXPECT_EQ(p.GetNameTemplates().GetValue(QStringLiteral("PKCONNAMETEMPLATE")), QStringLiteral("PK_%table%_old"));
            EXPECT_EQ(p.GetCommonSettings().GetValue(QStringLiteral("DEFTABLEOPTIONS")), QStringLiteral("ENGINE=old"));
            EXPECT_EQ(p.GetCommonSettings().GetValue(QStringLiteral("BEGINDATABASESCRIPT")), QStringLiteral("-- begin"));
        }
        EXPECT_EQ(p.GetCommonSettings().GetValue(QStringLiteral("PROJECTNAME")), QStringLiteral("Shop"));
        TDGObject* control = p.Diagrams->GetMainDiagram()->FindObjectByID(QStringLiteral("E1"));
        ASSERT_TRUE(control);
        EXPECT_EQ(control->AsControl()->Left, 15);
        EXPECT_TRUE(p.Labels->FindLabelByName(QStringLiteral("Core")));

        // Stops here on a wrong count, because Get(1) below needs two entries. They keep the order
        // of the file, so index 1 is V2.
        ASSERT_EQ(p.OldVersions->Count(), 2);
        EXPECT_EQ(p.OldVersions->Get(1)->VersionLabel, QStringLiteral("Label 2"));
        EXPECT_EQ(p.OldVersions->Get(1)->DBID, QStringLiteral("dbindependent"));
        TBRNDataDictionary archived;
        // Archived states are read into a dictionary of their own and looked up by VERSIONID. The
        // text "archived 1" shows that V1 was loaded and not V2 or the current state.
        p.LoadVersionDataDictionary(QStringLiteral("V1"), archived);
        EXPECT_EQ(archived.FindByID(QStringLiteral("E1"))->GetDescription(), QStringLiteral("archived 1"));

        p.Save();
        EXPECT_EQ(DetectFileFormatVersion(file), QStringLiteral("140"));
        // A second project without a confirm handler reads the saved file, to see that both old
        // versions were written too.
        TBRNProject again;
        again.OpenFile(file);
        EXPECT_EQ(again.OldVersions->Count(), 2);
        EXPECT_EQ(again.FileFormatVersion, QStringLiteral("140"));
    }
}

TEST_F(ProjectTest, AVersion3FileGetsItsControlsConstraintsAndVersionInformation)
{
    const QString file = dir.file(QStringLiteral("old.tvk"));
    testsupport::writeBytes(file, Version3File());
    TBRNProject p;
    p.OnConfirmConversion = [](TBRNProject*, const QString&) {};
    p.OpenFile(file);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("old tarvikv31.tvk"))));

    // The cast is not checked at run time; it relies on M1 being the domain in the file. A missing
    // object stays null through the cast and is caught by the ASSERT.
    auto* domain = static_cast<TBRNDomain*>(p.DataDictionary->FindByID(QStringLiteral("M1")));
    ASSERT_TRUE(domain);
    EXPECT_EQ(domain->GetCheck(), QStringLiteral("VALUE >= 0"));
    EXPECT_EQ(domain->GetDefault(), QStringLiteral("0"));

    auto* e = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
    ASSERT_TRUE(e);
    // USRDEFPKCONNAME is 1 in the file, and the stored name PK_CUST becomes the template of the
    // key instead of a generated pattern.
    EXPECT_EQ(e->PrimaryKey->NameTemplate, QStringLiteral("PK_CUST"));
    auto* id = e->GetAttribute(0);
    EXPECT_TRUE(id->IsPrimaryKey());
    EXPECT_FALSE(e->GetAttribute(1)->IsPrimaryKey());
    EXPECT_EQ(id->NotNullCon()->Value, QStringLiteral("1"));
    EXPECT_EQ(id->CheckCon()->Value, QStringLiteral("ID < 100"));
    // The column check had no name of its own in the file, so it gets the default pattern, in
    // contrast to the table check CHK_ID below.
    EXPECT_EQ(id->CheckCon()->NameTemplate, QStringLiteral("CC_%table%_%column%"));
    EXPECT_EQ(id->DefaultCon()->Value, QStringLiteral("1"));
    // The loop counts just these two kinds and passes over whatever else the table's list holds.
    // The unique constraint comes from the flag UN on column ID, which moves to the table.
    int checks = 0;
    int uniques = 0;
    for (int i = 0; i < e->TableConstraints.Count(); ++i) {
        const TBRNConstraint* c = e->TableConstraints.GetConstraint(i);
        if (c->ConstraintType == ctCheck) {
            ++checks;
            EXPECT_EQ(c->NameTemplate, QStringLiteral("CHK_ID"));
            EXPECT_EQ(c->Value, QStringLiteral("ID > 0"));
        } else if (c->ConstraintType == ctUnique) {
            ++uniques;
            EXPECT_EQ(c->NameTemplate, QStringLiteral("TUC_%table%_%counter%"));
        }
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(uniques, 1);
    EXPECT_EQ(e->Note, QStringLiteral("customers"));

    // The control stored inside its entity is on the main diagram now.
    TDGObject* control = p.Diagrams->GetMainDiagram()->FindObjectByID(QStringLiteral("E1"));
    // The old control had only a diagram ID; it is found now by the ID of the entity it was stored
    // in.
    ASSERT_TRUE(control);
    EXPECT_EQ(control->AsControl()->Left, 10);
    EXPECT_EQ(control->AsControl()->Top, 20);
    // Settings rebuilt from the old properties and the model's templates.
    EXPECT_EQ(p.GetCommonSettings().GetValue(QStringLiteral("DEFINDEXOPTIONS")), QStringLiteral("FILLFACTOR 70"));
    EXPECT_EQ(p.GetNameTemplates().GetValue(QStringLiteral("RELNAMETEMPLATE")), QStringLiteral("R_%parent%"));

    // The version information of the stored state.
    TBRNFileConverter converter(&p);
    // ConvertVersion is called directly with old text, so the project is told first which format
    // that text has. The file on disk still is version 3, because this project has not been saved.
    p.FileFormatVersion = QStringLiteral("30");
    QString text;
    converter.ConvertVersion(QString::fromLatin1(ReadVersionElements(file).front()), text);
    TBRNVersionInfo info;
    info.ReadFromText(text);
    // The label is made from VERSIONNUMBER 4, the comment has its escaped quotes turned back, and
    // the DBID is taken from the DATADICT block.
    EXPECT_EQ(info.VersionLabel, QStringLiteral("Archived version 4"));
    EXPECT_EQ(info.Comments, QStringLiteral("before \"launch\""));
    EXPECT_EQ(info.DBID, QStringLiteral("dbindependent"));
    // Without a version number there is no version information.
    converter.ConvertVersion(QStringLiteral("<DATADICT><DBID>dbindependent</DBID></DATADICT>"), text);
    // text still held the earlier result, so this also shows that the output is replaced and not
    // added to.
    EXPECT_FALSE(text.contains(QLatin1String("<VERSIONINFO>")));
}

// A version-2 file goes through two steps: TBRNOldFormat turns its lines into version-3 text, and
// that is then brought up to the current form. The checks on the project look at the end result;
// the direct Convert call near the end looks at the step between.
TEST_F(ProjectTest, AVersion2FileIsConvertedThroughTheVersion3Form)
{
    const QString file = dir.file(QStringLiteral("v2.tvk"));
    const QByteArray original = Version2File();
    testsupport::writeBytes(file, original);
    TBRNProject p;
    p.OnConfirmConversion = [](TBRNProject*, const QString&) {};
    // The version-2 file names no target DBMS, so the handler has to supply one by writing it to
    // dbid.
    p.OnSelectOldFormatTarget = [](TBRNProject*, QString& dbid) { dbid = QStringLiteral("dbindependent"); };
    p.OpenFile(file);
    EXPECT_TRUE(testsupport::readBytes(dir.file(QStringLiteral("v2 tarvikv21.tvk"))) == original);
    // Neither the version-3 text nor the output stays behind.
    EXPECT_TRUE(TempFilesStartingWith(p, QStringLiteral("tvkconvert")).isEmpty());

    EXPECT_EQ(p.DataDictionary->GetDBID(), QStringLiteral("dbindependent"));
    auto* customer = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
    auto* orders = static_cast<TBRNEntity*>(Entity(p, "ORDERS"));
    ASSERT_TRUE(customer && orders && Entity(p, "PRODUCT"));
    EXPECT_EQ(customer->GetDescription(), QStringLiteral("buyers"));
    ASSERT_EQ(customer->AttributeCount(), 1);
    EXPECT_TRUE(customer->GetAttribute(0)->IsPrimaryKey());
    EXPECT_EQ(customer->GetAttribute(0)->NotNullCon()->Value, QStringLiteral("1"));
    ASSERT_EQ(orders->AttributeCount(), 2);
    // Looked up by name because the version-2 file stores no IDs and they are made during
    // conversion.
    auto* domain = static_cast<TBRNDomain*>(p.DataDictionary->FindByClassAndName(ClassOf<TBRNDomain>(),
                                                                                QStringLiteral("STATUS")));
    ASSERT_TRUE(domain);
    // The items become the domain's check, quotes inside values doubled.
    EXPECT_EQ(domain->GetCheck(), QStringLiteral("VALUE IN ('new','it''s done')"));
    // A many-to-many relation: an entity in the centre and two relationships.
    auto* center = Entity(p, "ORDERLINE");
    ASSERT_TRUE(center);
    QStringList names;
    QList<TBRNNamedObject*> relationships;
    // Three are expected: places from its own section, and two for ORDERLINE, which has N on both
    // sides.
    p.DataDictionary->GetRelationships(relationships);
    for (TBRNNamedObject* r : relationships)
        names << r->GetName();
    // Their generated names give way to the relationship name template when
    // the version-3 form is brought up to date.
    names.sort();
    // The sort puts capitals before small letters, so places comes last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("ORDERS_ORDERLINE"), QStringLiteral("PRODUCT_ORDERLINE"),
                                  QStringLiteral("places")}));
    // Reads the file again on its own and must come before p.Save(), which overwrites it in the
    // new format. DBID has to be set before Convert, as the project's handler plays no part here.
    TBRNOldFormat oldFormat(file);
    oldFormat.DBID = QStringLiteral("dbindependent");
    QString v3;
    oldFormat.Convert(v3);
    EXPECT_TRUE(v3.contains(QLatin1String("<NAME>RELATIONSHIP1</NAME>")));
    EXPECT_TRUE(v3.contains(QLatin1String("<NAME>RELATIONSHIP2</NAME>")));
    EXPECT_TRUE(v3.contains(QLatin1String("<W>4000</W>")));
    EXPECT_TRUE(v3.contains(QLatin1String("<PROJECTAUTHOR>Ann</PROJECTAUTHOR>")));
    auto* text = static_cast<TBRNTextArea*>(p.DataDictionary->FindByClassAndName(ClassOf<TBRNTextArea>(),
                                                                                QStringLiteral("Note")));
    ASSERT_TRUE(text);
    // Three lines of text make two line breaks; counting only \n gives 2 for \n and \r\n alike.
    EXPECT_EQ(text->GetPropertyValue(QStringLiteral("Text")).count(QLatin1Char('\n')), 2);
    TDGObject* control = p.Diagrams->GetMainDiagram()->FindObjectByID(customer->ID);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->AsControl()->Left, 10);
    EXPECT_EQ(control->AsControl()->Top, 20);
    // The old header is not carried over; the scripts and templates are empty.
    EXPECT_EQ(p.GetCommonSettings().GetValue(QStringLiteral("PROJECTNAME")), QString());
    p.Save();
    EXPECT_EQ(DetectFileFormatVersion(file), QStringLiteral("140"));
}

TEST_F(ProjectTest, AVersion2FileRefusesAnUnknownTarget)
{
    const QString file = dir.file(QStringLiteral("v2.tvk"));
    testsupport::writeBytes(file, Version2File());
    // The first id is not a well-formed target id; the second is well formed but has no
    // definition. Both end in the same message.
    for (const char* id : {"../../etc/passwd", "nosuchtarget"}) {
        // A new project for each id. The second round opens the same version-2 file again, which
        // works only because the failed conversion left it in place.
        TBRNProject p;
        p.OnConfirmConversion = [](TBRNProject*, const QString&) {};
        p.OnSelectOldFormatTarget = [&](TBRNProject*, QString& dbid) { dbid = QLatin1String(id); };
        try {
            p.OpenFile(file);
            FAIL();
        } catch (const EBRNException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("File conversion error. \"%1\" is not a known target DBMS.")
                                       .arg(QLatin1String(id)));
        }
    }
}

TEST_F(ProjectTest, AVersion2FileAsksForItsTarget)
{
    const QString file = dir.file(QStringLiteral("v2.tvk"));
    // A marker and the number 2 are enough for the file to be taken as version 2.
    testsupport::writeBytes(file, "***VERSION***\r\n2\r\n\r\n");
    TBRNProject p;
    p.OnConfirmConversion = [](TBRNProject*, const QString&) {};
    int started = 0;
    int ended = 0;
    p.OnConversionStart = [&](TBRNProject*) { ++started; };
    p.OnConversionEnd = [&](TBRNProject*) { ++ended; };
    // No handler for OnSelectOldFormatTarget is set, which counts as a cancelled choice.
    try {
        p.OpenFile(file);
        FAIL();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Conversion aborted by user."));
    }
    EXPECT_EQ(started, 1);
    // The end event comes even though the conversion failed, so a wait display switched on at the
    // start can be switched off again.
    EXPECT_EQ(ended, 1);
    // The backup is made before the target is asked for, so it stays after the abort.
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("v2 tarvikv21.tvk"))));
}

namespace {

// Takes the place of the user dialogs: it gives the set answer to each yes-or-no question and
// keeps the questions in order.
class OldFormatAnswers : public TUserServices {
public:
    bool Answer = true;
    QStringList Questions;
    bool AskYesNo(const QString& q) override
    {
        Questions << q;
        return Answer;
    }
};

// Converts lines without a project and returns the version-3 text. Each call overwrites the same
// lines.tvk, so only the last input is on disk; lines must fit Latin-1, since other characters
// would be lost.
QString ConvertVersion2Lines(testsupport::TempDir& dir, const QStringList& lines)
{
    const QString file = dir.file(QStringLiteral("lines.tvk"));
    testsupport::writeBytes(file, lines.join(QStringLiteral("\r\n")).toLatin1());
    TBRNOldFormat oldFormat(file);
    oldFormat.DBID = QStringLiteral("dbindependent");
    QString text;
    oldFormat.Convert(text);
    return text;
}

} // namespace

TEST_F(ProjectTest, Version2EdgeCases)
{
    // Fewer than four lines: no header, the large default diagram.
    const QString tiny = ConvertVersion2Lines(dir, {QStringLiteral("***VERSION***"), QStringLiteral("2")});
    EXPECT_TRUE(tiny.contains(QLatin1String("<W>3000</W>")));
    EXPECT_TRUE(tiny.contains(QLatin1String("<H>5000</H>")));
    EXPECT_FALSE(tiny.contains(QLatin1String("<PROJECTNAME>")));
    EXPECT_TRUE(tiny.contains(QLatin1String("<ENTITIES></ENTITIES>")));

    // Sixteen lines, empty but for the marker, make a header of full length, so sections added
    // after it start at index 16 as in Version2File.
    QStringList head(16);
    head[0] = QStringLiteral("***VERSION***");
    const QStringList entities = {QStringLiteral("***ENTITY***"), QStringLiteral("A"), QString(), QString(), QString(),
                                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("9"),
                                  QStringLiteral("***ENTITY***"), QStringLiteral("B"), QString(), QString(), QString(),
                                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("9")};
    // Neither end is N, so the cardinalities do not tell which entity is the parent and the
    // converter has to ask.
    const QStringList oneToOne = {QStringLiteral("***RELATION***"), QStringLiteral("AB"), QString(), QString(),
                                  QStringLiteral("1:1"), QStringLiteral("0:1"), QStringLiteral("A"), QStringLiteral("B"),
                                  QString(), QStringLiteral("1"), QStringLiteral("0")};
    OldFormatAnswers answers;
    SetUserServices(&answers);
    for (bool yes : {true, false}) {
        answers.Answer = yes;
        const QString text = ConvertVersion2Lines(dir, head + entities + oneToOne);
        // A is 1, B is 2; on No B becomes the parent with its cardinality.
        EXPECT_TRUE(text.contains(yes ? QLatin1String("<PARENTOBJECTID>1</PARENTOBJECTID>")
                                      : QLatin1String("<PARENTOBJECTID>2</PARENTOBJECTID>")));
        EXPECT_TRUE(text.contains(yes ? QLatin1String("<CARDINALITY>3</CARDINALITY>")
                                      : QLatin1String("<CARDINALITY>2</CARDINALITY>")));
        EXPECT_TRUE(text.contains(QLatin1String("User selected one entity to become the parent.")));
    }
    ASSERT_EQ(answers.Questions.size(), 2);
    EXPECT_TRUE(answers.Questions[0].startsWith(
        QStringLiteral("Conversion question: Found a 1:1 or 0:1 relationship named \"AB\" between entity \"A\" and \"B\".")));
    // answers is local to this test, so the global pointer to it is cleared once it is no longer
    // needed.
    SetUserServices(nullptr);

    // A section cut off by the end of the file is a clear error.
    const QStringList cut = {QStringLiteral("***TEXTAREA***"), QStringLiteral("T"), QStringLiteral("1"),
                             QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("1"),
                             QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Arial,8,,0,clBlack,0"),
                             QStringLiteral("text without its end")};
    // Without the ENDOFTEXTAREA marker the reader runs out of lines. Only the beginning of the
    // message is compared.
    try {
        ConvertVersion2Lines(dir, head + cut);
        FAIL();
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("File conversion error.")));
    }
}
