// Undo of an edit that reaches other tables through key migration: the edit
// is made through the real editor of the window, the tables it reaches are
// recorded in the same undo action, and one "Undo" gives back the project
// text as it was before, byte for byte, with "Undo" left as it read before.
#include "WindowTestFixtures.h"
#include "UndoAcrossTablesCases.h"

#include "project/BRNUndo.h"
#include "support/TextDiff.h"

namespace {

class undoacross_Services : public TMessageServices {
public:
    bool AskYesNo(const QString& question) override
    {
        questions << question;
        return true;
    }
    QStringList questions;
};

class UndoAcrossTables : public TSampleWindowFixture, public ::testing::WithParamInterface<undocases::TCase> {
protected:
    void SetUp() override
    {
        TSampleWindowFixture::SetUp();
        SetUserServices(&answers);
    }
    undoacross_Services answers;
};

TEST_P(UndoAcrossTables, OneUndoGivesBackTheProjectText)
{
    const undocases::TCase& c = GetParam();
    QAction* undo = w->Action(QStringLiteral("mnuUndoClick"));
    const QString undoCaption = undo->text();
    const bool undoEnabled = undo->isEnabled();
    const int actions = w->UndoList()->Count();
    const QString before = undocases::ProjectText();
    TBRNEntity* reached = undocases::Table(c.Reached);
    ASSERT_NE(reached, nullptr);
    const QString reachedBefore = reached->WriteElement(QString());

    ASSERT_TRUE(c.Edit(*w));
    QApplication::processEvents();
    EXPECT_EQ(answers.messages, QStringList());
    ASSERT_EQ(w->UndoList()->Count(), actions + 1);
    reached = undocases::Table(c.Reached);
    ASSERT_NE(reached, nullptr);
    ASSERT_NE(reached->WriteElement(QString()), reachedBefore) << "the edit did not reach " << c.Reached;

    undo->trigger();
    QApplication::processEvents();
    const QString after = undocases::ProjectText();
    EXPECT_TRUE(after == before) << testsupport::TextDiff(before, after);
    EXPECT_EQ(w->UndoList()->Count(), actions);
    EXPECT_EQ(undo->text(), undoCaption);
    EXPECT_EQ(undo->isEnabled(), undoEnabled);
    EXPECT_EQ(answers.messages, QStringList());
}

INSTANTIATE_TEST_SUITE_P(KeyMigration, UndoAcrossTables, ::testing::ValuesIn(undocases::Cases()),
                         [](const ::testing::TestParamInfo<undocases::TCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
