/*
 * Runs the model check on small models built in a shop project and compares what it reports with
 * what is expected. The check reaches its surroundings through a set of callbacks; here they write
 * into a local record of message lines and counters. The tests go from a plain check with
 * warnings, through one that raises an exception, to a converted copy, and end with the command
 * that asks the user which targets to check. The checker class is also run directly, where errors
 * show in the return value instead of an exception.
 */
#include "ShopProject.h"

#include "app/core/ModelCheck.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/ModelConversion.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

namespace {

struct chktest_Line {
    int level;
    QString text;
    TBRNNamedObject* object;
};

// A messages pane, a panel and an undo list that note what the check did.
struct chktest_Host {
    // ClearMessages empties this list, so a search after a check that cleared the pane sees only
    // that check's lines.
    QList<chktest_Line> lines;
    int cleared = 0;
    int shown = 0;
    int undoCleared = 0;
    // The callbacks capture this, so the record has to outlive the check and stay where it is.
    // Calling host() again gives new callbacks over the same counters, which keep adding up.
    TModelCheckHost host()
    {
        TModelCheckHost h;
        h.ClearMessages = [this] {
            ++cleared;
            lines.clear();
        };
        h.AddMessage = [this](int level, const QString& text, TBRNNamedObject* object) {
            lines.append({level, text, object});
        };
        h.ShowMessages = [this] { ++shown; };
        h.ClearUndo = [this] { ++undoCleared; };
        return h;
    }
    // Gives the first line containing the part, or null. The pointer goes into the list, so use it
    // before the next check adds or clears lines.
    const chktest_Line* find(const QString& part) const
    {
        for (const chktest_Line& line : lines)
            if (line.text.contains(part))
                return &line;
        return nullptr;
    }
};

} // namespace

class ModelCheckTest : public shopfix::shopfix_Fixture {
protected:
    // The table gets one ordinary column and no key, which is enough to draw the "no primary key"
    // warning.
    TBRNEntity* addTableWithoutKey(TBRNDataDictionary& dd, const QString& name)
    {
        TBRNEntity* table = livefix::livefix_AddTable(dd, name);
        livefix::livefix_AddColumn(table, QStringLiteral("remark"), QStringLiteral("VARCHAR"), QStringLiteral("20"));
        return table;
    }
};

TEST_F(ModelCheckTest, WarningsOnlyPassAndAreCounted)
{
    TBRNDataDictionary& dd = *project->DataDictionary;
    dd.SetDBID(QStringLiteral("postgresql15"));
    // This table has a key, so that only the loose one is reported and the warning count below can
    // be exactly 1.
    livefix::livefix_AddKey(livefix::livefix_AddTable(dd, QStringLiteral("keyed")), QStringLiteral("id"),
                            QStringLiteral("INTEGER"));
    TBRNEntity* loose = addTableWithoutKey(dd, QStringLiteral("loose"));
    chktest_Host pane;
    EXPECT_TRUE(RunModelCheck(false, &dd, &dd, false, true, pane.host()));
    EXPECT_EQ(pane.cleared, 1);
    EXPECT_EQ(pane.shown, 0);
    EXPECT_EQ(pane.undoCleared, 1);
    const chktest_Line* line = pane.find(QStringLiteral("Entity has no primary key."));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->level, TModelChecker::Warning);
    EXPECT_EQ(line->object, loose);

    TModelChecker checker;
    // Starts as a real object so that the null expected at the end can only come from a last
    // callback with a null object.
    TBRNNamedObject* lastObject = loose;
    int objects = 0;
    checker.OnObjectDone = [&](TBRNNamedObject* object) {
        ++objects;
        lastObject = object;
    };
    EXPECT_TRUE(checker.CheckModel(&dd));
    EXPECT_EQ(checker.Warnings, 1);
    EXPECT_EQ(checker.Errors, 0);
    EXPECT_GE(objects, dd.Count());
    EXPECT_EQ(lastObject, nullptr);
    // The check stops listening when it ends.
    EXPECT_FALSE(dd.OnAdaptObject);
}

TEST_F(ModelCheckTest, ErrorsRaiseAndShowTheMessages)
{
    TBRNDataDictionary& dd = *project->DataDictionary;
    livefix::livefix_Model m = shopfix::shopfix_Build(*project, QStringLiteral("postgresql15"));
    // The only change made to the built model before the check; the error expected below hangs on
    // it.
    m.Product->SetName(QStringLiteral("customer"));
    chktest_Host pane;
    pane.lines.append({1, QStringLiteral("older line"), nullptr});
    try {
        RunModelCheck(false, &dd, &dd, false, false, pane.host());
        // FAIL returns from the test at once, so nothing below runs when the check raised no
        // error.
        FAIL() << "no error raised";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(ModelContainsErrorsText));
    }
    EXPECT_EQ(pane.cleared, 0);
    EXPECT_EQ(pane.lines.first().text, QStringLiteral("older line"));
    EXPECT_GE(pane.shown, 1);
    // The undo list is cleared once even though the check ended in an exception.
    EXPECT_EQ(pane.undoCleared, 1);
    bool error = false;
    for (const chktest_Line& line : pane.lines)
        error = error || line.level == TModelChecker::Error;
    EXPECT_TRUE(error);

    int errorsEvents = 0;
    TModelChecker checker;
    checker.OnErrors = [&](TModelChecker*) { ++errorsEvents; };
    EXPECT_FALSE(checker.CheckModel(&dd));
    EXPECT_EQ(errorsEvents, 1);
}

TEST_F(ModelCheckTest, ConvertedCopyReportsAgainstTheUsersModelWithThePrefix)
{
    TBRNDataDictionary& model = *project->DataDictionary;
    model.SetDBID(QStringLiteral("dbindependent"));
    TBRNEntity* loose = addTableWithoutKey(model, QStringLiteral("loose"));
    TBRNDataDictionary copy;
    copy.CopyFrom(model);
    // The copy takes its new target first, so the type it is converted from has to be passed
    // separately in the next call.
    copy.SetDBID(QStringLiteral("mysql8"));
    ConvertFromDBMS(copy, QStringLiteral("dbindependent"));

    chktest_Host pane;
    // The copy is checked but the user's model is passed along too: the reported object must be
    // the original table, not its twin in the copy.
    EXPECT_TRUE(RunModelCheck(false, &copy, &model, true, false, pane.host()));
    const chktest_Line* line = pane.find(QStringLiteral("Entity has no primary key."));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, QStringLiteral("* MySQL 8 * Entity has no primary key."));
    EXPECT_EQ(line->object, loose);
    for (const chktest_Line& l : pane.lines)
        EXPECT_TRUE(l.text.startsWith(QStringLiteral("* MySQL 8 * "))) << l.text.toStdString();
}

TEST_F(ModelCheckTest, CheckCommandOnADatabaseIndependentModel)
{
    TBRNDataDictionary& model = *project->DataDictionary;
    model.SetDBID(QStringLiteral("dbindependent"));
    addTableWithoutKey(model, QStringLiteral("loose"));
    addTableWithoutKey(model, QStringLiteral("LOOSE"));  // a name twice: an error

    struct Answers : TUserServices {
        QList<bool> answers;
        QStringList asked;
        bool AskYesNo(const QString& q) override
        {
            asked << q;
            return answers.isEmpty() ? false : answers.takeFirst();
        }
    } services;
    SetUserServices(&services);

    // No: the model is checked as it is and the error reaches the caller.
    chktest_Host pane;
    services.answers = {false};
    // The chooser may be empty here, because after No there are no targets to choose.
    EXPECT_THROW(CheckModelCommand(&model, pane.host(), {}), EBRNException);
    EXPECT_EQ(pane.cleared, 1);

    // Yes: the chosen targets are checked one after the other on copies;
    // their errors are swallowed, the messages carry the target's name.
    QStringList offered;
    const auto choose = [&](const QStringList& names, QStringList& chosen) {
        offered = names;
        chosen = {QStringLiteral("MySQL 8"), QStringLiteral("SQLite 3")};
        return true;
    };
    pane.lines.clear();
    services.asked.clear();
    // First Yes to checking for targets, then Yes for MySQL 8 and No for SQLite 3. That makes
    // three questions, with the MySQL one at index 1.
    services.answers = {true, true, false};
    CheckModelCommand(&model, pane.host(), choose);
    EXPECT_TRUE(offered.contains(QStringLiteral("PostgreSQL 15")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Database Independent")));
    ASSERT_EQ(services.asked.size(), 3);
    EXPECT_EQ(services.asked[1], QStringLiteral("Your database-independent data model will now be validated for target "
                                                "DBMS \"MySQL 8\". Continue?"));
    EXPECT_NE(pane.find(QStringLiteral("* MySQL 8 * ")), nullptr);
    EXPECT_EQ(pane.find(QStringLiteral("* SQLite 3 * ")), nullptr);  // declined
    // Only copies were given a target, so the user's model keeps its own DBID.
    EXPECT_EQ(model.GetDBID(), QStringLiteral("dbindependent"));
    SetUserServices(nullptr);
}
