#include <gtest/gtest.h>

#include "foundation/NameFilter.h"
#include "foundation/Services.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(NameFilter, Masks)
{
    struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"CUSTOMER", "cust*", true}, {"customer", "*MER", true}, {"orders", "ord?rs", true},
        {"orders", "ord?", false},   {"a.b/c", "*", true},       {"", "*", true},
        {"abc", "a*b*c", true},      {"abcbc", "a*bc", true},    {"abd", "a*c", false},
        {"abc", "abc", true},        {"abc", "ab", false},       {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesNameMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(NameFilter, MatchFilterTerms)
{
    const QStringList labels = {"Billing", "Core"};
    struct {
        const char* name;
        const char* term;
        const QStringList* labels;
        int expected;
    } cases[] = {
        {"orders", "", nullptr, 0},
        {"orders", "   ", nullptr, 0},
        {"orders", "ord*", nullptr, 1},
        {"orders", "cust*;ORD*", nullptr, 1},
        {"orders", "cust*; ord* ", nullptr, 1},
        {"orders", "cust*", nullptr, -1},
        {"orders", "#LABEL:core", &labels, 1},
        {"orders", "#label:B*;x", &labels, 1},
        {"orders", "#LABEL:Sales", &labels, -1},
        {"orders", "#LABEL:core", nullptr, -1},
        {"LABEL:x", "LABEL:x", &labels, 1}, // a term starting with "LABEL:" is a name mask
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchFilter(c.name, c.term, c.labels), c.expected) << c.name << " / " << c.term;
}

TEST(NameFilter, PassesFilter)
{
    EXPECT_TRUE(PassesFilter("orders", "", ""));
    EXPECT_TRUE(PassesFilter("orders", "ord*", ""));
    EXPECT_FALSE(PassesFilter("orders", "cust*", ""));
    EXPECT_FALSE(PassesFilter("orders", "", "*s"));
    EXPECT_FALSE(PassesFilter("orders", "ord*", "orders"));
    EXPECT_TRUE(PassesFilter("orders", "ord*", "x*"));
}

TEST(NameFilter, ReplaceableThroughServices)
{
    struct AllMatch : TUserServices {
        int MatchFilter(const QString&, const QString&, const QStringList*) override { return 1; }
    } all;
    SetUserServices(&all);
    EXPECT_EQ(MatchFilter("x", "y"), 1);
    SetUserServices(nullptr);
    EXPECT_EQ(MatchFilter("x", "y"), -1);
}

} // namespace
