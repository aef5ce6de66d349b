/*
 * Checks name filtering from a single mask up to whole lists. Masks compare without regard to case
 * and must cover the entire name; semicolons separate several of them. The tests build on that in
 * turn: malformed masks, terms with labels, include and exclude pairs, then filters that narrow a
 * list. Semicolons mean alternatives in a term but successive narrowing steps in a list filter, so
 * the two kinds of filter text are not interchangeable. The last test replaces the matching
 * through the user services.
 */
#include <gtest/gtest.h>

#include "foundation/BRNException.h"
#include "foundation/NameFilter.h"
#include "foundation/Services.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(NameFilter, Masks)
{
    // The less obvious rows: "abcbc" fits "a*bc" only if the star takes the first "bc" and leaves
    // the second for the end. A reversed range such as [9-0] works like [0-9], a hyphen next to a
    // bracket stands for itself, and so does a closing bracket without an opening one.
    struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"CUSTOMER", "cust*", true}, {"customer", "*MER", true}, {"orders", "ord?rs", true},
        {"orders", "ord?", false},   {"a.b/c", "*", true},       {"", "*", true},
        {"abc", "a*b*c", true},      {"abcbc", "a*bc", true},    {"abd", "a*c", false},
        {"abc", "abc", true},        {"abc", "ab", false},       {"", "", true},
        {"bat", "[abc]at", true},    {"Cat", "[abc]at", true},   {"rat", "[abc]at", false},
        {"d1", "d[0-9]", true},      {"dx", "d[0-9]", false},    {"d5", "d[9-0]", true},
        {"rat", "[!abc]at", true},   {"bat", "[!ABC]at", false}, {"a-", "a[-]", true},
        {"x]", "x]", true},          {"ab", "a[b-]", true},      {"a-", "a[b-]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesNameMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(NameFilter, MalformedMaskRaisesWhateverTheName)
{
    // The names are chosen so that a comparison could stop before the broken part: "zzz" already
    // differs from "x*[!" at its first character, and the bad piece of "ok;[a" comes second. The
    // mask must raise all the same.
    for (const char* mask : {"[abc", "a[", "x*[!", "[]", "ok;[a"}) {
        for (const char* name : {"", "zzz", "a"}) {
            try {
                MatchMasks(name, mask);
                ADD_FAILURE() << mask << " did not raise";
            } catch (const EBRNException& e) {
                EXPECT_TRUE(e.Message().contains("is an invalid mask at (")) << e.Message().toStdString();
            }
        }
    }
    // Here the name's first character is in the unclosed set, which must not count as a match.
    EXPECT_THROW(MatchMasks("ab", "[a"), EBRNException);
}

TEST(NameFilter, MatchFilterTerms)
{
    const QStringList labels = {"Billing", "Core"};
    const QStringList sales = {"Sales", "Sales2"};
    // The result has three values: 1 for a match, -1 for none and 0 for a blank term, which states
    // no condition. After a label one character is skipped, such as the closing parenthesis, and
    // the rest is wrapped in stars before it is split. So "x;ord" becomes "*x;ord*", and "orders"
    // fits its second piece.
    struct {
        const char* name;
        const char* term;
        const QStringList* labels;
        int expected;
    } cases[] = {
        {"orders", "", nullptr, 0},
        {"orders", "   ", nullptr, 0},
        {"orders", ";", nullptr, -1},       // only separators
        {"orders", " ; ;", nullptr, -1},
        {"orders", "ord*", nullptr, 1},
        {"Customer", "cust*", nullptr, 1},
        {"orders", "cust*;ORD*", nullptr, 1},
        {"Order", "Cust*; Ord*", nullptr, -1}, // the second piece keeps its blank
        {" Order", "Cust*; Ord*", nullptr, 1},
        {"orders", "cust*", nullptr, -1},
        {"orders", "#LABEL:core", &labels, 1}, // nothing after the label: every name
        {"orders", "(label:Core)", &labels, 1},
        {"orders", "(LABEL:Core)ord", &labels, 1},
        {"orders", "(LABEL:Core)ORD", &labels, 1},
        {"orders", "(LABEL:Core)x", &labels, -1},
        {"orders", "(LABEL:Core)x;ord", &labels, 1}, // the part splits into "*x" and "ord*"
        {"orders", "(LABEL:Core)x;ers", &labels, -1}, // "ers*" needs the name to start so
        {"orders", "#LABEL:Sales", &labels, -1},     // object without that label
        {"orders", "#LABEL:core", nullptr, -1},
        {"orders", "#LABEL:Sales2", &sales, 1},   // Sales is chosen, "2" is the skipped character
        {"orders", "#LABEL:Sales2x", &sales, -1}, // name part "x"
        {"orders", "#LABEL:Sales ord", &sales, 1},
        {"orders", "#label:B*;x", &labels, -1}, // no label is named "B*"
        {"LABEL:x", "LABEL:x", &labels, 1},     // a term starting with "LABEL:" is a name mask
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchFilter(c.name, c.term, c.labels), c.expected) << c.name << " / " << c.term;
}

TEST(NameFilter, PassesFilter)
{
    // An empty include admits every name and an empty exclude rejects none. When both fit, exclude
    // wins: "Customer" passes "A*;C*" but is dropped by "*er".
    struct {
        const char* name;
        const char* include;
        const char* exclude;
        bool passes;
    } cases[] = {
        {"orders", "", "", true},          {"orders", "ord*", "", true},
        {"orders", "cust*", "", false},    {"orders", "", "*s", false},
        {"orders", "ord*", "orders", false}, {"orders", "ord*", "x*", true},
        {"Customer", "A*;C*", "", true},   {"Customer", "A*;C*", "*er", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassesFilter(c.name, c.include, c.exclude), c.passes) << c.name;
}

TEST(NameFilter, ApplyFilterToList)
{
    const QStringList all = {"Customer", "Order", "OrderLine", "Product"};
    // Each piece works on what the earlier ones left, and a leading minus removes matches. For
    // "*e*; -*line" the first piece drops Product, the second drops OrderLine, and Customer and
    // Order remain.
    struct {
        const char* filter;
        QStringList kept;
    } cases[] = {
        {"", all},
        {"  ", all},
        {"-", all},                       // the exclude piece is empty
        {"C*;O*", {}},                    // every include piece narrows
        {"C*;-*er", {}},                  // included, then excluded
        {"Order*", {"Order", "OrderLine"}},
        {"*e*; -*line", {"Customer", "Order"}},
        {" ; o* ;", {"Order", "OrderLine"}}, // pieces are trimmed
        {"-[!o]*", {"Order", "OrderLine"}},
    };
    for (const auto& c : cases) {
        QStringList list = all;
        ApplyFilterToList(list, c.filter);
        EXPECT_EQ(list, c.kept) << c.filter;
        QStringList viaFlags;
        // The flags follow the order of the input, one for each name, so the list rebuilt from
        // them must equal the one filtered in place.
        const QList<bool> keep = FilterKeepFlags(all, c.filter);
        for (qsizetype i = 0; i < all.size(); ++i)
            if (keep[i])
                viaFlags.append(all[i]);
        EXPECT_EQ(viaFlags, c.kept) << c.filter;
    }

    QStringList list = all;
    // With true the matching names are removed, with false they are the ones kept. The second call
    // sees only the narrowed list, so Customer does not return although it fits "*er".
    FilterListByTerm(list, "*mer", true);
    EXPECT_EQ(list, QStringList({"Order", "OrderLine", "Product"}));
    FilterListByTerm(list, "*er", false);
    EXPECT_EQ(list, QStringList({"Order"}));
}

TEST(NameFilter, MalformedMaskInALiveFilterMatchesNothing)
{
    const QStringList all = {"Customer", "Order"};
    QStringList list = all;
    EXPECT_THROW(ApplyFilterToList(list, "C["), EBRNException);
    struct {
        const char* filter;
        // With the last argument true a malformed piece matches nothing instead of raising. As an
        // include it therefore empties the list, as an exclude it removes nothing: "O*;-[x" still
        // keeps Order.
        QStringList kept;
    } cases[] = {{"C[", {}}, {"-C[", all}, {"*r;-[", all}, {"O*;-[x", {"Order"}}};
    for (const auto& c : cases) {
        // Restored for each row, since ApplyFilterToList changes the list it is given.
        list = all;
        ApplyFilterToList(list, c.filter, true);
        EXPECT_EQ(list, c.kept) << c.filter;
        EXPECT_EQ(FilterKeepFlags(all, c.filter, true).count(true), c.kept.size()) << c.filter;
    }
}

TEST(NameFilter, ReplaceableThroughServices)
{
    // Answers 1 for any name and term, so a match between "x" and "y" can only come from this
    // override.
    struct AllMatch : TUserServices {
        int MatchFilter(const QString&, const QString&, const QStringList*) override { return 1; }
    } all;
    SetUserServices(&all);
    EXPECT_EQ(MatchFilter("x", "y"), 1);
    // Brings back the normal matching and drops the pointer before the local object is destroyed.
    SetUserServices(nullptr);
    EXPECT_EQ(MatchFilter("x", "y"), -1);
}

} // namespace
