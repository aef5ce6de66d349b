// libFuzzer target for the sequence difference: the input's first byte says
// where the first sequence ends and how many values the elements take; the
// steps must consume every element of both sequences once, in order, the
// counters must equal the steps, and the edit script must be as short as the
// textbook quadratic count of the longest common subsequence says.
//
// Build and run: configure with clang and -DTARVIK_FUZZ=ON (see
// CMakeLists.txt here), then
//   build-fuzz/bench/fuzz/fuzz_diff -max_total_time=600 bench/fuzz/seeds/diff
#include "compare/core/Diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

int fuzzdiff_Lcs(const std::vector<qint32>& a, const std::vector<qint32>& b)
{
    std::vector<int> row(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = 0;
        for (size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = a[i - 1] == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t rest = size - 1;
    const size_t split = rest == 0 ? 0 : data[0] % (rest + 1);
    const int alphabet = 1 + (data[0] >> 5);
    std::vector<qint32> a;
    std::vector<qint32> b;
    for (size_t i = 0; i < rest; ++i)
        (i < split ? a : b).push_back(qint32(data[1 + i] % (alphabet + 1)) - 1);

    TDiff diff;
    if (!diff.CompareSequences(a, b))
        std::abort();
    qint32 next1 = 0;
    qint32 next2 = 0;
    TDiffCounts counted;
    for (const TDiffStep& s : diff.Steps()) {
        if (s.Kind != ckAdd) {
            if (s.Index1 != next1 || s.Value1 != a[size_t(next1)])
                std::abort();
            ++next1;
        } else if (s.Index1 != next1 - 1 || s.Value1 != 0) {
            std::abort();
        }
        if (s.Kind != ckDelete) {
            if (s.Index2 != next2 || s.Value2 != b[size_t(next2)])
                std::abort();
            ++next2;
        } else if (s.Index2 != next2 - 1 || s.Value2 != 0) {
            std::abort();
        }
        if ((s.Kind == ckNone) != (s.Value1 == s.Value2 && s.Kind != ckAdd && s.Kind != ckDelete))
            std::abort();
        switch (s.Kind) {
        case ckNone: ++counted.Matches; break;
        case ckAdd: ++counted.Added; break;
        case ckDelete: ++counted.Removed; break;
        case ckModify: ++counted.Modified; break;
        }
    }
    const TDiffCounts& c = diff.Counts();
    if (next1 != qint32(a.size()) || next2 != qint32(b.size()) || counted.Matches != c.Matches
        || counted.Added != c.Added || counted.Removed != c.Removed || counted.Modified != c.Modified)
        std::abort();
    if (c.Matches != fuzzdiff_Lcs(a, b))
        std::abort();
    return 0;
}
