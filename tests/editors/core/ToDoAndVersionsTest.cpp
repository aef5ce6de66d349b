// The to-do list and its export, and the working copy of the versions
// dialog, on a small project without windows.
#include "editors/core/ToDoListCore.h"
#include "editors/core/VersionsEdit.h"
#include "foundation/BRNException.h"
#include "model/zIndex.h"
#include "project/BRNDiagrams.h"
#include "project/ProjectFixture.h"
#include "project/zVersions.h"

#include <QFile>

namespace {

// Builds a small project afresh for each test, since gtest makes a new fixture object every time.
// The two pointers refer to entities inside p and are valid only while p holds them. Both casts
// are unchecked, so the names looked up must belong to entities.
class ToDoAndVersions : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
        customer = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
        orders = static_cast<TBRNEntity*>(Entity(p, "ORDERS"));
    }
    TBRNProject p;
    TBRNEntity* customer = nullptr;
    TBRNEntity* orders = nullptr;
};

TEST_F(ToDoAndVersions, ToDoListAndExportFollowTheModelOrder)
{
    customer->ToDo = QStringLiteral("Split the address");
    // Mixes CR LF and a lone LF on purpose: the export must turn either break into one space.
    // Replacing CR and LF separately would leave two spaces after "sequence".
    customer->GetAttribute(0)->ToDo = QStringLiteral("Use a sequence\r\nor an identity\nlater");
    orders->ToDo = QStringLiteral("   \r\n ");  // blank: neither listed nor exported
    orders->GetAttribute(0)->ToDo = QStringLiteral("Rename");

    // The blank text of ORDERS takes no number, so ORDERS.ID gets 3 and not 4. An entity comes
    // before its own attributes.
    const std::vector<TBRNToDoItem> items = CollectToDoItems(*p.DataDictionary);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].ID, 1);
    EXPECT_EQ(items[2].ID, 3);
    EXPECT_EQ(items[0].ObjectText, QStringLiteral("CUSTOMER [Entity]"));
    EXPECT_EQ(items[1].ObjectText, QStringLiteral("CUSTOMER.ID [Attribute]"));
    EXPECT_EQ(items[2].ObjectText, QStringLiteral("ORDERS.ID [Attribute]"));

    // The second delimiter has several characters and outer spaces, which must reach the line
    // untrimmed.
    const struct {
        const char* delimiter;
        QStringList lines;
    } cases[] = {
        {"|",
         {QStringLiteral("CUSTOMER|Entity|Split the address"),
          QStringLiteral("CUSTOMER.ID|Attribute|Use a sequence or an identity later"),
          QStringLiteral("ORDERS.ID|Attribute|Rename")}},
        {" ;; ",
         {QStringLiteral("CUSTOMER ;; Entity ;; Split the address"),
          QStringLiteral("CUSTOMER.ID ;; Attribute ;; Use a sequence or an identity later"),
          QStringLiteral("ORDERS.ID ;; Attribute ;; Rename")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToDoExportLines(*p.DataDictionary, QLatin1String(c.delimiter)), c.lines) << c.delimiter;

    // ADD_FAILURE is reached only when nothing was thrown. The try block is used instead of
    // EXPECT_THROW because the message is compared too.
    try {
        ToDoExportLines(*p.DataDictionary, QString());
        ADD_FAILURE() << "an empty delimiter was taken";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Delimiter required."));
    }

    // The file holds the lines, each ending with CR LF.
    const QString file = dir.file(QStringLiteral("todo.txt"));
    ExportToDoList(*p.DataDictionary, QStringLiteral("|"), file);
    // Opened without QIODevice::Text, so the bytes are compared as they stand on disk and no line
    // break is translated.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("CUSTOMER|Entity|Split the address\r\n"
                                      "CUSTOMER.ID|Attribute|Use a sequence or an identity later\r\n"
                                      "ORDERS.ID|Attribute|Rename\r\n"));
}

// An item stays tied to its object: the list is collected once, yet both calls on items[0] change
// customer. The result tells whether a text is left, true for "second" and false for blanks, which
// are stored as an empty text.
TEST_F(ToDoAndVersions, EditingAToDoToBlanksClearsTheObject)
{
    customer->ToDo = QStringLiteral("first");
    std::vector<TBRNToDoItem> items = CollectToDoItems(*p.DataDictionary);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(SetToDoText(items[0], QStringLiteral("second")));
    EXPECT_EQ(customer->ToDo, QStringLiteral("second"));
    EXPECT_FALSE(SetToDoText(items[0], QStringLiteral("  \n ")));
    EXPECT_TRUE(customer->ToDo.isEmpty());
    EXPECT_TRUE(ToDoExportLines(*p.DataDictionary, QStringLiteral("|")).isEmpty());
}

TEST_F(ToDoAndVersions, SwitchingNeedsAWholeModelVersion)
{
    TVersionsEdit empty(p);
    EXPECT_EQ(empty.Count(), 0);
    try {
        // An index of -1 means that nothing is selected, which is refused with a message of its
        // own.
        empty.CheckSwitch(-1);
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No version to switch to selected."));
    }
    TBRNVersionInfo* dictionaryOnly = p.OldVersions->NewVersion();
    dictionaryOnly->VersionType = 1;
    // The two null arguments stand where the next test passes the labels and the diagrams, so this
    // version holds too little of the model to switch to.
    p.OldVersions->ArchiveVersion(dictionaryOnly, p.ProjectSettings.get(), nullptr, nullptr, p.DataDictionary.get());
    TVersionsEdit edit(p);
    ASSERT_EQ(edit.Count(), 1);
    try {
        edit.CheckSwitch(0);
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("You can only switch to versions which contain")));
    }
    // AddNew returns the index that Get and CheckSwitch take. A version that was added but not yet
    // saved already passes the check, which returns its VersionID.
    const int added = edit.AddNew();
    EXPECT_EQ(edit.CheckSwitch(added), edit.Get(added)->VersionID);
}

TEST_F(ToDoAndVersions, OnlySaveChangesTheProjectsVersions)
{
    TBRNVersionInfo* first = p.OldVersions->NewVersion();
    first->VersionLabel = QStringLiteral("First");
    p.OldVersions->ArchiveVersion(first, p.ProjectSettings.get(), p.Labels.get(), p.Diagrams.get(),
                                  p.DataDictionary.get());
    // Copied by value so that the version can be looked up again after each step, without relying
    // on the pointer.
    const QString firstID = first->VersionID;

    // Deleting and archiving in a copy that is dropped changes nothing.
    {
        // This copy ends at the closing brace without Save, so the project must still have one
        // version, unflagged.
        TVersionsEdit edit(p);
        edit.Delete(0);
        edit.AddNew();
    }
    ASSERT_EQ(p.OldVersions->Count(), 1);
    EXPECT_FALSE(p.OldVersions->FindVersion(firstID)->FlaggedForDeletion);

    // Archiving twice gives two versions of the model as it is at save time;
    // the deleted one is marked for deletion; a relabel reaches the project.
    TVersionsEdit edit(p);
    // The numbers go on from the archived version, giving "2" and "3" before anything is saved,
    // and the two default labels must differ.
    const int a = edit.AddNew();
    const int b = edit.AddNew();
    EXPECT_NE(edit.Get(a)->VersionLabel, edit.Get(b)->VersionLabel);
    EXPECT_EQ(edit.Get(a)->VersionNumber, QStringLiteral("2"));
    EXPECT_EQ(edit.Get(b)->VersionNumber, QStringLiteral("3"));
    edit.Get(b)->SetPropertyValue(QStringLiteral("VersionLabel"), QStringLiteral("Before the split"));
    // An empty label is refused and the earlier one stays, as the lookup by label after Save
    // shows.
    EXPECT_THROW(edit.Get(b)->SetPropertyValue(QStringLiteral("VersionLabel"), QString()), EBRNException);
    EXPECT_EQ(edit.Delete(0), 0);
    // The place of this rename matters: after both AddNew calls and before Save. Only so does
    // finding CLIENT in the version texts prove that the model is archived by Save and not by
    // AddNew.
    customer->SetName(QStringLiteral("CLIENT"));
    edit.Save();

    EXPECT_TRUE(p.OldVersions->FindVersion(firstID)->FlaggedForDeletion);
    std::vector<TBRNVersionInfo*> kept;
    // Leaves out versions flagged for deletion: three exist by now, one of them flagged, so two
    // come back. FindVersion still finds the flagged one.
    p.OldVersions->GetVersionsByDate(kept);
    ASSERT_EQ(kept.size(), 2u);
    const TBRNVersionInfo* relabelled = p.OldVersions->FindVersionByLabel(QStringLiteral("Before the split"));
    ASSERT_NE(relabelled, nullptr);
    for (const TBRNVersionInfo* v : kept) {
        const QString text = p.OldVersions->GetVersionText(v->VersionID);
        EXPECT_TRUE(text.contains(QStringLiteral("CLIENT"))) << v->VersionLabel.toStdString();
        EXPECT_EQ(v->DBID, QStringLiteral("dbindependent"));
    }
}

} // namespace
