// Real material: Chinook's PostgreSQL script imported twice compares
// unchanged; after the edits of the alter scenario exactly the edited tables
// differ.
#include "ComparerFixture.h"

#include "dbms/DBConnection.h"
#include "import/core/BRNImportModelSQLite.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QDir>
#include <QHash>

namespace {

// Checks the comparison on a real schema by importing one script into two dictionaries, giving the
// right side the left side's IDs, and comparing them as DDL and as descriptions. The test has two
// phases on the same pair: first unedited, then with the right dictionary changed in place, so
// their order matters. Results land in the fixture's differences list, which describes the latest
// Compare. For the length of each test the class installs its own maker of import models, and
// TearDown registers the usual one again.
QString chinook_Folder() { return testsupport::chinookCorpus(); }

// What matching gives two imports of one script: the right objects take the
// IDs of the left objects of the same kind and name, and the connections
// follow their tables.
void chinook_MatchByName(const TBRNDataDictionary& left, TBRNDataDictionary& right)
{
    // The key joins kind and name, so that a table and another kind of object with the same name
    // stay apart. If a key occurs twice on the left, the later object replaces the earlier one.
    QHash<QString, QString> leftIDs;
    for (TBRNNamedObject* object : left)
        leftIDs.insert(QString::number(object->Kind) + QLatin1Char('/') + object->GetName(), object->ID);
    // Maps the old right ID to the left ID. Objects without a partner of the same kind and name
    // get no entry and keep their own ID.
    QHash<QString, QString> moved;
    for (TBRNNamedObject* object : right) {
        const QString id = leftIDs.value(QString::number(object->Kind) + QLatin1Char('/') + object->GetName());
        if (!id.isEmpty())
            moved.insert(object->ID, id);
    }
    // The ends still hold old right IDs here, which are the keys of moved. The second argument of
    // value() leaves an end as it is when its table found no partner.
    for (TBRNNamedObject* object : right) {
        QString parentID;
        QString childID;
        if (object->GetConnectionEnds(parentID, childID))
            if (auto* connection = dynamic_cast<IBRNDictionaryConnection*>(object))
                connection->SetConnectionEnds(moved.value(parentID, parentID), moved.value(childID, childID));
    }
    // The lookup uses the object's old ID, so it has to be read before SetID replaces it.
    for (TBRNNamedObject* object : right)
        if (moved.contains(object->ID))
            object->SetID(moved.value(object->ID));
    // The IDs changed inside the objects, so the index by ID is rebuilt before anything looks an
    // object up by its new ID.
    right.Touch();
    right.RebuildIDIndex();
}

} // namespace

class ChinookCompareTest : public ComparerTest {
protected:
    void SetUp() override
    {
        ComparerTest::SetUp();
        const QString folder = dir.path();
        const QString script = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
        // Folder and script are captured by value because the maker runs later, during an import,
        // when SetUp's locals are gone. Each call hands out a new model.
        SetImportModelMaker([folder, script] { return std::make_unique<TBRNSQLiteImportModel>(folder, script); });
    }
    void TearDown() override
    {
        // The maker from SetUp points into this test's temporary folder, so the registration is
        // done again before the base class cleans up.
        RegisterSQLiteImportModel();
        ComparerTest::TearDown();
    }
    // Gives the connection and the dictionary the same DBMS before reading the script. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void Import(TBRNDataDictionary& dd, const QString& file)
    {
        TDBConnection connection;
        connection.SetDBID(QStringLiteral("postgresql15"));
        dd.SetDBID(QStringLiteral("postgresql15"));
        ASSERT_TRUE(connection.ReverseEngineer(&dd, file)) << connection.Messages.join(u'\n').toStdString();
        // The comparison skips unselected objects, so the imported ones are selected here.
        dd.SelectAll();
    }
    // Uses EXPECT because a fatal ASSERT does not compile in a function that returns a value. The
    // result may be null, and the caller has to check it before use.
    static TBRNEntity* Table(TBRNDataDictionary& dd, const char* name)
    {
        auto* table = static_cast<TBRNEntity*>(dd.FindEntity(QString::fromLatin1(name)));
        EXPECT_TRUE(table) << name;
        return table;
    }
};

TEST_F(ChinookCompareTest, ImportedTwiceComparesUnchangedAndTheAlterEditsShow)
{
    const QString folder = chinook_Folder();
    const QString file = folder + QStringLiteral("Chinook_PostgreSql.sql");
    TBRNDataDictionary left;
    TBRNDataDictionary right;
    Import(left, file);
    Import(right, file);
    chinook_MatchByName(left, right);
    QList<TBRNNamedObject*> tables;
    left.GetEntities(tables);
    // The counts at the end of the test build on these 11 tables.
    ASSERT_EQ(tables.size(), 11);

    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        Compare(left, right, descriptive);
        EXPECT_EQ(differences.Count(), ComparedCount(left));
        EXPECT_EQ(differences.UnchangedCount, differences.Count());
        // The count above already decides the outcome; this loop names the table and prints its
        // differing lines when one fails.
        for (int i = 0; i < differences.Count(); ++i)
            EXPECT_EQ(differences.Item(i)->Status, dsUnchanged)
                << differences.Item(i)->LeftName.toStdString() << "\n"
                << ChangedLines(differences.Item(i)).join(u'\n').toStdString();
    }

    // The edits of the alter scenario, each on a table of its own.
    TBRNEntity* artist = Table(right, "artist");
    TBRNEntity* genre = Table(right, "genre");
    TBRNEntity* invoiceLine = Table(right, "invoice_line");
    TBRNEntity* customer = Table(right, "customer");
    TBRNEntity* track = Table(right, "track");
    ASSERT_TRUE(artist && genre && invoiceLine && customer && track);
    // From here on only the right dictionary is edited. The edited columns are ordinary ones, so
    // no change spreads to a second table.
    TBRNAttribute* born = artist->AddAttribute(true);
    born->SetName(QStringLiteral("born"));
    born->DataType->SetDataType(QStringLiteral("DATE"));
    genre->FindAttributeByName(QStringLiteral("name"))->SetName(QStringLiteral("genre_name"));
    invoiceLine->FindAttributeByName(QStringLiteral("quantity"))->DataType->SetDataType(QStringLiteral("BIGINT"));
    customer->FindAttributeByName(QStringLiteral("email"))->DataType->SetLength(QStringLiteral("120"));
    // The index is only remembered in the loop and deleted after it, so the list does not shrink
    // while it is being walked.
    TBRNIndex* dropped = nullptr;
    for (int i = 0; i < track->Indexes.Count(); ++i)
        if (track->GetIndex(i)->GetName() == QLatin1String("track_genre_id_idx"))
            dropped = track->GetIndex(i);
    ASSERT_TRUE(dropped);
    track->Indexes.Delete(dropped);
    // A new object has an ID unknown to the left side, which makes the table right-only.
    auto* review = static_cast<TBRNEntity*>(right.AddNew(ClassOf<TBRNEntity>()));
    review->SetName(QStringLiteral("review"));
    // Import selected what existed then; this table came later and has to be selected by itself to
    // be compared.
    review->Selected = true;
    TBRNAttribute* reviewID = review->AddAttribute(true);
    reviewID->SetName(QStringLiteral("review_id"));
    reviewID->DataType->SetDataType(QStringLiteral("INTEGER"));
    reviewID->SetPrimaryKey(true);
    // The ends and the type are set before the key is migrated from track to review. A
    // relationship shows in its child table, so this one adds to review and leaves track changed
    // by its index alone.
    auto* toTrack = static_cast<TBRNRelationship*>(right.AddNew(ClassOf<TBRNRelationship>()));
    toTrack->SetConnectionEnds(track->ID, review->ID);
    toTrack->RelType = rtNonIdentifying;
    toTrack->ForeignKeyConstraint->Selected = true;
    toTrack->MigrateParentKey();

    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        Compare(left, right, descriptive);
        QStringList changed;
        QStringList rightOnly;
        for (int i = 0; i < differences.Count(); ++i) {
            const TBRNDifference* d = differences.Item(i);
            if (d->Status == dsChanged)
                changed << d->RightName;
            else if (d->Status == dsRightOnly)
                rightOnly << d->RightName;
        }
        // Sorted so that the check does not depend on the order in which differences are listed.
        changed.sort();
        EXPECT_EQ(changed, (QStringList{QStringLiteral("artist"), QStringLiteral("customer"), QStringLiteral("genre"),
                                        QStringLiteral("invoice_line"), QStringLiteral("track")}));
        EXPECT_EQ(rightOnly, QStringList{QStringLiteral("review")});
        EXPECT_EQ(differences.LeftOnlyCount, 0);
        // 11 tables less the 5 edited ones gives 6; review is not on the left and counts as
        // right-only.
        EXPECT_EQ(differences.UnchangedCount, 6);
        // The dropped index is a left-only line of the track table.
        bool indexLine = false;
        // The ID of the right table finds the difference because the matching gave both sides the
        // same ID.
        for (const auto& item : Find(track->ID)->Details)
            indexLine = indexLine
                        || (item->Status == dsLeftOnly && item->LeftString.contains(QLatin1String("track_genre_id_idx")));
        EXPECT_TRUE(indexLine) << ChangedLines(Find(track->ID)).join(u'\n').toStdString();
    }
}
