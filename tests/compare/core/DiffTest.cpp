// The sequence difference: the steps of small cases, the invariants and the
// shortest edit distance on random sequences (measured against an independent
// diff), the refusal of a second run while one is going, and the hashes.
#include "compare/core/Diff.h"

#include <dtl/dtl.hpp>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each character becomes one element holding its code, so "AB" gives {65, 66} and an empty string
// gives an empty sequence. StepsText casts the values back to char, so its output is readable for
// sequences made here.
std::vector<qint32> Seq(const std::string& letters)
{
    std::vector<qint32> values;
    for (char c : letters)
        values.push_back(c);
    return values;
}

// The steps as text: "=A" match, "+Y" added, "-B" removed, "B>X" modified.
std::string StepsText(const TDiff& diff)
{
    std::string out;
    for (const TDiffStep& s : diff.Steps()) {
        if (!out.empty())
            out += ' ';
        // The value is taken from a side the step consumes: CheckInvariants requires a 0 on the
        // other side, which would print as a NUL character.
        switch (s.Kind) {
        case ckNone: out += '=' + std::string(1, char(s.Value1)); break;
        case ckAdd: out += '+' + std::string(1, char(s.Value2)); break;
        case ckDelete: out += '-' + std::string(1, char(s.Value1)); break;
        case ckModify: out += std::string(1, char(s.Value1)) + '>' + std::string(1, char(s.Value2)); break;
        }
    }
    return out;
}

// Every element consumed once, in order, by the steps that consume it; the
// counters equal the steps; every value is the element at its index.
void CheckInvariants(const TDiff& diff, const std::vector<qint32>& a, const std::vector<qint32>& b)
{
    // These are the indices of the next unconsumed element on each side. For "ABC" against "AXYC"
    // the steps carry the index pairs =A (0,0), B>X (1,1), +Y (1,2) and =C (2,3), and both
    // counters end at the lengths, 3 and 4.
    qint32 next1 = 0;
    qint32 next2 = 0;
    TDiffCounts counted;
    for (const TDiffStep& s : diff.Steps()) {
        // Matches and modifications consume an element on both sides, an addition only on the
        // right, a deletion only on the left.
        const bool uses1 = s.Kind != ckAdd;
        const bool uses2 = s.Kind != ckDelete;
        if (uses1) {
            // A failed ASSERT returns from this helper only; the calling test carries on with its
            // next statement.
            ASSERT_EQ(s.Index1, next1);
            ASSERT_EQ(s.Value1, a[size_t(next1)]);
            ++next1;
        } else {
            // A side that is not consumed keeps the index of its last consumed element, or -1 when
            // there is none yet, as with additions at the very start.
            ASSERT_EQ(s.Index1, next1 - 1);
            ASSERT_EQ(s.Value1, 0);
        }
        if (uses2) {
            ASSERT_EQ(s.Index2, next2);
            ASSERT_EQ(s.Value2, b[size_t(next2)]);
            ++next2;
        } else {
            ASSERT_EQ(s.Index2, next2 - 1);
            ASSERT_EQ(s.Value2, 0);
        }
        if (s.Kind == ckNone)
            ASSERT_EQ(s.Value1, s.Value2);
        if (s.Kind == ckModify)
            ASSERT_NE(s.Value1, s.Value2);
        switch (s.Kind) {
        case ckNone: ++counted.Matches; break;
        case ckAdd: ++counted.Added; break;
        case ckDelete: ++counted.Removed; break;
        case ckModify: ++counted.Modified; break;
        }
    }
    // The loop alone would accept a step list that stops early, so the end of both sequences has
    // to be reached as well.
    EXPECT_EQ(next1, qint32(a.size()));
    EXPECT_EQ(next2, qint32(b.size()));
    EXPECT_EQ(counted.Matches, diff.Counts().Matches);
    EXPECT_EQ(counted.Added, diff.Counts().Added);
    EXPECT_EQ(counted.Removed, diff.Counts().Removed);
    EXPECT_EQ(counted.Modified, diff.Counts().Modified);
}

// Counts single insertions and deletions, the measure that dtl uses. A modified step is a removal
// and an addition in one, so it costs two: "ABC" against "AXYC" has one added and one modified
// step, giving 1 + 0 + 2 = 3.
long long EditDistance(const TDiff& diff)
{
    const TDiffCounts& c = diff.Counts();
    return c.Added + c.Removed + 2LL * c.Modified;
}

// The yardstick for EditDistance. compose() has to run first, because it computes the distance
// that getEditDistance() then returns.
long long DtlDistance(const std::vector<qint32>& a, const std::vector<qint32>& b)
{
    dtl::Diff<qint32, std::vector<qint32>> d(a, b);
    d.compose();
    return d.getEditDistance();
}

} // namespace

TEST(DiffTest, StepsOfSmallCases)
{
    // Within a changed stretch the elements are paired from the front as modifications and the
    // surplus follows: in "ABC" against "AXYC" B is paired with X and Y remains as added, while
    // the reverse case leaves Y as removed.
    const struct {
        const char* a;
        const char* b;
        const char* steps;
        TDiffCounts counts;  // Matches, Added, Removed, Modified
    } cases[] = {
        {"", "", "", {0, 0, 0, 0}},
        {"ABCD", "ABCD", "=A =B =C =D", {4, 0, 0, 0}},
        {"", "XYZ", "+X +Y +Z", {0, 3, 0, 0}},
        {"XYZ", "", "-X -Y -Z", {0, 0, 3, 0}},
        {"A", "B", "A>B", {0, 0, 0, 1}},
        {"ABC", "AXYC", "=A B>X +Y =C", {2, 1, 0, 1}},
        {"ABCD", "AD", "=A -B -C =D", {2, 0, 2, 0}},
        {"AXYC", "ABC", "=A X>B -Y =C", {2, 0, 1, 1}},
        {"ABC", "XBC", "A>X =B =C", {2, 0, 0, 1}},
        {"ABC", "ABX", "=A =B C>X", {2, 0, 0, 1}},
        {"ABCABBA", "CBABAC", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const std::vector<qint32> a = Seq(c.a);
        const std::vector<qint32> b = Seq(c.b);
        TDiff diff;
        ASSERT_TRUE(diff.CompareSequences(a, b));
        CheckInvariants(diff, a, b);
        EXPECT_EQ(EditDistance(diff), DtlDistance(a, b));
        // A pair without expected text has several equally short edit scripts, so only the
        // invariants and the distance are checked for it.
        if (!c.steps)
            continue;
        EXPECT_EQ(StepsText(diff), c.steps);
        EXPECT_EQ(diff.Counts().Matches, c.counts.Matches);
        EXPECT_EQ(diff.Counts().Added, c.counts.Added);
        EXPECT_EQ(diff.Counts().Removed, c.counts.Removed);
        EXPECT_EQ(diff.Counts().Modified, c.counts.Modified);
    }
}

TEST(DiffTest, IndicesOfEqualAndAddedSteps)
{
    TDiff diff;
    const std::vector<qint32> five = {5, 6, 7, 8, 9};
    ASSERT_TRUE(diff.CompareSequences(five, five));
    ASSERT_EQ(diff.StepCount(), 5);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(diff.GetStep(n).Index1, n);
        EXPECT_EQ(diff.GetStep(n).Index2, n);
    }
    // The object is used again without Clear(), so a run has to replace the earlier result: five
    // steps are expected, not ten.
    ASSERT_TRUE(diff.CompareSequences({}, five));
    ASSERT_EQ(diff.StepCount(), 5);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(diff.GetStep(n).Kind, ckAdd);
        // No left element is ever consumed here, so the left index stays at -1 throughout.
        EXPECT_EQ(diff.GetStep(n).Index1, -1);
        EXPECT_EQ(diff.GetStep(n).Value1, 0);
        EXPECT_EQ(diff.GetStep(n).Index2, n);
    }
    // The one modified step of [A] against [B].
    ASSERT_TRUE(diff.CompareSequences({1}, {2}));
    ASSERT_EQ(diff.StepCount(), 1);
    const TDiffStep step = diff.GetStep(0);
    EXPECT_EQ(step.Kind, ckModify);
    EXPECT_EQ(step.Index1, 0);
    EXPECT_EQ(step.Index2, 0);
    EXPECT_EQ(step.Value1, 1);
    EXPECT_EQ(step.Value2, 2);

    // The last run left one modified step, so both the step list and the counters have something
    // to lose here.
    diff.Clear();
    EXPECT_EQ(diff.StepCount(), 0);
    EXPECT_EQ(diff.Counts().Modified, 0);
}

TEST(DiffTest, RandomSequencesKeepTheInvariantsAndAreShortest)
{
    // The fixed seed repeats the same 600 rounds in each run, so the round number shown by a
    // failure is enough to reproduce it.
    QRandomGenerator random(84);
    for (int round = 0; round < 600; ++round) {
        // bounded(n) yields 0 to n - 1, so the alphabet has 1 to 3 values in every third round and
        // 1 to 12 in the others. Few values mean many repeats and many competing paths.
        const int alphabet = 1 + int(random.bounded(round % 3 == 0 ? 3 : 12));
        // Lengths run from 0 to 39 in the first 500 rounds and from 0 to 399 in the last 100, so
        // empty sequences can occur too.
        const int length1 = int(random.bounded(round < 500 ? 40 : 400));
        std::vector<qint32> a;
        for (int n = 0; n < length1; ++n)
            a.push_back(qint32(random.bounded(alphabet)));
        // Half of the rounds edit a copy, as texts that differ a little do.
        std::vector<qint32> b;
        if (round % 2 == 0) {
            b = a;
            const int edits = int(random.bounded(6));
            for (int e = 0; e < edits; ++e) {
                // An empty b has no valid position to draw, so 0 is used; an insertion then still
                // works, while erasing and replacing are skipped.
                const size_t at = b.empty() ? 0 : size_t(random.bounded(int(b.size())));
                switch (random.bounded(3)) {
                // The new value may be alphabet or alphabet + 1, which a cannot contain, so some
                // edits bring in elements without any match.
                case 0: b.insert(b.begin() + qsizetype(at), qint32(random.bounded(alphabet + 2))); break;
                case 1: if (!b.empty()) b.erase(b.begin() + qsizetype(at)); break;
                default: if (!b.empty()) b[at] = qint32(random.bounded(alphabet + 2)); break;
                }
            }
        } else {
            const int length2 = int(random.bounded(round < 500 ? 40 : 400));
            for (int n = 0; n < length2; ++n)
                b.push_back(qint32(random.bounded(alphabet)));
        }
        SCOPED_TRACE(round);
        TDiff diff;
        ASSERT_TRUE(diff.CompareSequences(a, b));
        CheckInvariants(diff, a, b);
        // Valid steps alone could still be a detour; equality with the independent distance shows
        // that they are the shortest.
        ASSERT_EQ(EditDistance(diff), DtlDistance(a, b));
    }
}

TEST(DiffTest, SecondRunWhileRunningIsRefused)
{
    // Long enough for several thousand search passes.
    std::vector<qint32> a;
    // a holds 0 to 4999 and b holds 100000 to 104999. Nothing matches, so the elements pair off
    // into 5000 modified steps.
    std::vector<qint32> b;
    for (int n = 0; n < 5000; ++n) {
        a.push_back(n);
        b.push_back(100000 + n);
    }
    TDiff diff;
    int calls = 0;
    bool innerResult = true;
    // Called from within the running comparison, this tries to start another on the same object.
    // innerResult stays true only while each attempt is refused; after one success the && stops
    // further attempts.
    diff.OnSearchPass = [&] {
        ++calls;
        EXPECT_TRUE(diff.Running());
        innerResult = innerResult && !diff.CompareSequences({1, 2}, {3});
    };
    ASSERT_TRUE(diff.CompareSequences(a, b));
    // Without this check the test would pass even if the callback had never run, since innerResult
    // starts as true.
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(innerResult);
    EXPECT_FALSE(diff.Running());
    // The running computation was left intact.
    CheckInvariants(diff, a, b);
    EXPECT_EQ(diff.Counts().Modified, 5000);
    // After the run the object takes the next one.
    diff.OnSearchPass = nullptr;
    EXPECT_TRUE(diff.CompareSequences({1, 2}, {3}));
}

TEST(DiffTest, HashesAreTheStandardCrc)
{
    const QByteArray check("123456789");
    // 0xCBF43926 is the well-known check value of CRC-32 for the nine digits.
    EXPECT_EQ(Crc32OfBuffer(check.constData(), check.size()), 0xCBF43926u);
    // A length of zero or below gives 0, even though the buffer itself holds data.
    EXPECT_EQ(Crc32OfBuffer(check.constData(), 0), 0u);
    EXPECT_EQ(Crc32OfBuffer(check.constData(), -3), 0u);
    // The 16-bit characters of the string give the same hash as the nine single bytes above.
    EXPECT_EQ(TextHash(QStringLiteral("123456789"), false, false), 0xCBF43926u);
    // With the last flag set, spaces and tabs are left out before hashing, so the nine digits
    // remain.
    EXPECT_EQ(TextHash(QStringLiteral("1 23\t456 789"), false, true), 0xCBF43926u);
    // The right side is hashed without the case flag, so the flag has to fold letters to lower
    // case, not to upper case.
    EXPECT_EQ(TextHash(QStringLiteral("Create Table"), true, false), TextHash(QStringLiteral("create table"), false, false));
    EXPECT_NE(TextHash(QStringLiteral("Create Table"), false, false), TextHash(QStringLiteral("create table"), false, false));
    // Letters beyond Latin-1 are hashed by their own bytes.
    EXPECT_NE(TextHash(QStringLiteral("\u65e5"), false, false), TextHash(QStringLiteral("\u672c"), false, false));
}
