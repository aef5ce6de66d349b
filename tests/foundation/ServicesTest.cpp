/*
 * Checks that AskYesNo answers yes while no services object is set, and otherwise passes the
 * question on and returns that object's answer.
 */
#include <gtest/gtest.h>

#include "foundation/Services.h"

namespace {
struct AnswerNo : TUserServices {
    QString asked;
    bool AskYesNo(const QString& q) override { asked = q; return false; }
};
} // namespace

TEST(Services, HeadlessDefaultAndReplacement)
{
    EXPECT_TRUE(AskYesNo("Overwrite?"));
    AnswerNo no;
    SetUserServices(&no);
    EXPECT_FALSE(AskYesNo("Overwrite?"));
    EXPECT_EQ(no.asked, QString("Overwrite?"));
    // The object is local to this test, so it has to be unset before it goes out of scope.
    SetUserServices(nullptr);
    EXPECT_TRUE(AskYesNo("Again?"));
}
