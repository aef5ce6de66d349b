// The difference of two sequences of 32-bit numbers: a shortest edit script
// found by Myers' O(ND) search in its linear-space form, meeting in the middle
// from both ends, with an explicit stack of ranges still to solve. The
// comparison of two model objects numbers the lines (and the words of a
// changed line) of their texts and diffs the numbers.
//
// Also the CRC-32 of a buffer and the hash of a text built on it.
#pragma once

#include <QString>

#include <QtGlobal>

#include <functional>
#include <vector>

enum TDiffKind : quint8 { ckNone = 0, ckAdd = 1, ckDelete = 2, ckModify = 3 };

// One step of the result.
struct TDiffStep {
    // ckNone: a match; ckAdd: the element is only in the second sequence;
    // ckDelete: only in the first; ckModify: an element of the first replaced
    // by one of the second.
    TDiffKind Kind = ckNone;
    // The element of the first sequence the step consumes; an added step
    // carries the last index consumed before it (-1 when none).
    qint32 Index1 = -1;
    // The same for the second sequence (a removed step: the last consumed).
    qint32 Index2 = -1;
    // The elements; 0 on the side a step does not consume.
    qint32 Value1 = 0;
    qint32 Value2 = 0;
};

struct TDiffCounts {
    qint32 Matches = 0;
    qint32 Added = 0;
    qint32 Removed = 0;
    qint32 Modified = 0;
};

class TDiff {
public:
    TDiff() = default;
    ~TDiff() = default;
    TDiff(const TDiff&) = delete;
    TDiff& operator=(const TDiff&) = delete;

    // Replaces the result by the difference of the two sequences (read only
    // during the call). False at once, nothing changed, while a run of this
    // object is in progress (a call made from OnSearchPass).
    bool CompareSequences(const qint32* values1, const qint32* values2, qint32 length1, qint32 length2);
    bool CompareSequences(const std::vector<qint32>& values1, const std::vector<qint32>& values2);

    int StepCount() const { return static_cast<int>(m_steps.size()); }
    // A copy of the step at a 0-based index.
    TDiffStep GetStep(int index) const { return m_steps.at(static_cast<size_t>(index)); }
    const std::vector<TDiffStep>& Steps() const { return m_steps; }
    const TDiffCounts& Counts() const { return m_counts; }
    bool Running() const { return m_running; }

    // Frees all steps, resets the last-step state and the counters.
    void Clear();

    // Called on every thousandth search pass of a range (the first included).
    // The diff itself never hands control to the event loop; this is where a
    // caller may look in (nothing is called when unset).
    std::function<void()> OnSearchPass;

private:
    struct TRange {
        qint32 Offset1 = 0;
        qint32 Offset2 = 0;
        qint32 Length1 = 0;
        qint32 Length2 = 0;
    };

    void SolveRange(TRange range);
    void Emit(qint32 position1, qint32 count, TDiffKind kind);
    // One added or removed step, paired with a trailing run of the other kind.
    void EmitOneSided(TDiffKind kind);
    void AppendMatch();

    std::vector<TDiffStep> m_steps;
    std::vector<TRange> m_stack;
    TDiffStep m_last;
    // The first step of the trailing run of unpaired removed (or added) steps.
    size_t m_runStart = 0;
    TDiffCounts m_counts;
    bool m_running = false;

    // During a run only.
    const qint32* m_values1 = nullptr;
    const qint32* m_values2 = nullptr;
    std::vector<qint32> m_forward;
    std::vector<qint32> m_backward;
};

// The CRC-32 of IEEE 802.3 and zlib; 0 for a length below 1.
quint32 Crc32OfBuffer(const void* buffer, qint64 length);
// The CRC-32 of the text's UTF-8 bytes; with ignoreBlanks every blank and
// tab removed first, with lowerCase the text lower-cased first.
quint32 TextHash(const QString& text, bool lowerCase, bool ignoreBlanks);
