#include "compare/core/Diff.h"

#include <QByteArray>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Clears the running flag and frees the run's buffers however the run ends.
struct DiffRunGuard {
    bool& Running;
    std::vector<qint32>& Forward;
    std::vector<qint32>& Backward;
    const qint32*& Values1;
    const qint32*& Values2;
    ~DiffRunGuard()
    {
        std::vector<qint32>().swap(Forward);
        std::vector<qint32>().swap(Backward);
        Values1 = nullptr;
        Values2 = nullptr;
        Running = false;
    }
};

} // namespace

void TDiff::Clear()
{
    m_steps.clear();
    m_last = TDiffStep();
    m_runStart = 0;
    m_counts = TDiffCounts();
}

bool TDiff::CompareSequences(const std::vector<qint32>& values1, const std::vector<qint32>& values2)
{
    return CompareSequences(values1.data(), values2.data(), static_cast<qint32>(values1.size()),
                            static_cast<qint32>(values2.size()));
}

bool TDiff::CompareSequences(const qint32* values1, const qint32* values2, qint32 length1, qint32 length2)
{
    if (m_running)
        return false;
    m_running = true;
    DiffRunGuard guard{m_running, m_forward, m_backward, m_values1, m_values2};
    Clear();
    if (length1 < 0 || !values1)
        length1 = 0;
    if (length2 < 0 || !values2)
        length2 = 0;
    m_values1 = values1;
    m_values2 = values2;
    m_steps.reserve(static_cast<size_t>(length1) + static_cast<size_t>(length2));

    // Every range of the run fits into the vectors of the whole run.
    const size_t size = static_cast<size_t>(length1) + static_cast<size_t>(length2) + 5;
    m_forward.assign(size, 0);
    m_backward.assign(size, 0);

    m_stack.clear();
    m_stack.push_back(TRange{0, 0, length1, length2});
    while (!m_stack.empty()) {
        const TRange range = m_stack.back();
        m_stack.pop_back();
        SolveRange(range);
    }

    // A pair of equal elements is a match. An added (removed) step left over
    // behind paired ones carries the index consumed last before it, which the
    // pairing moved on.
    qint32 last1 = -1;
    qint32 last2 = -1;
    for (TDiffStep& step : m_steps) {
        if (step.Kind == ckModify && step.Value1 == step.Value2) {
            step.Kind = ckNone;
            --m_counts.Modified;
            ++m_counts.Matches;
        }
        if (step.Kind == ckAdd)
            step.Index1 = last1;
        else
            last1 = step.Index1;
        if (step.Kind == ckDelete)
            step.Index2 = last2;
        else
            last2 = step.Index2;
    }
    Emit(m_last.Index1, length1 - m_last.Index1 - 1, ckNone);
    return true;
}

void TDiff::SolveRange(TRange range)
{
    const qint32* const v1 = m_values1;
    const qint32* const v2 = m_values2;
    qint32 o1 = range.Offset1;
    qint32 o2 = range.Offset2;
    qint32 l1 = range.Length1;
    qint32 l2 = range.Length2;

    // The common ends become matches through the next emission's leading matches.
    while (l1 > 0 && l2 > 0 && v1[o1] == v2[o2]) {
        ++o1;
        ++o2;
        --l1;
        --l2;
    }
    while (l1 > 0 && l2 > 0 && v1[o1 + l1 - 1] == v2[o2 + l2 - 1]) {
        --l1;
        --l2;
    }
    if (l1 == 0) {
        Emit(o1, l2, ckAdd);
        return;
    }
    if (l2 == 0) {
        Emit(o1, l1, ckDelete);
        return;
    }
    if (l1 == 1 && l2 == 1) {
        Emit(o1, 1, ckDelete);
        Emit(o1, 1, ckAdd);
        return;
    }

    // The middle snake: a furthest-reaching path from the start (forward)
    // and one from the end (backward), one edit longer each pass, until they
    // overlap on a diagonal; the overlap point splits the range in two parts
    // that each have a shortest path of their own through it.
    const qint32 maxD = (l1 + l2 + 1) / 2;
    const qint32 offset = maxD + 1;
    const qint32 length = 2 * offset + 1;
    std::fill(m_forward.begin(), m_forward.begin() + length, -1);
    std::fill(m_backward.begin(), m_backward.begin() + length, -1);
    qint32* const vf = m_forward.data();
    qint32* const vb = m_backward.data();
    vf[offset + 1] = 0;
    vb[offset + 1] = 0;
    const qint32 delta = l1 - l2;
    // With an odd difference of lengths the forward path meets the backward
    // one; with an even one the other way round.
    const bool front = (delta % 2) != 0;
    qint32 k1start = 0;
    qint32 k1end = 0;
    qint32 k2start = 0;
    qint32 k2end = 0;
    qint32 splitX = -1;
    qint32 splitY = -1;
    for (qint32 d = 0; d <= maxD && splitX < 0; ++d) {
        if (d % 1000 == 0 && OnSearchPass)
            OnSearchPass();
        for (qint32 k1 = -d + k1start; k1 <= d - k1end && splitX < 0; k1 += 2) {
            const qint32 k1Offset = offset + k1;
            qint32 x1 = (k1 == -d || (k1 != d && vf[k1Offset - 1] < vf[k1Offset + 1])) ? vf[k1Offset + 1]
                                                                                          : vf[k1Offset - 1] + 1;
            qint32 y1 = x1 - k1;
            while (x1 < l1 && y1 < l2 && v1[o1 + x1] == v2[o2 + y1]) {
                ++x1;
                ++y1;
            }
            vf[k1Offset] = x1;
            if (x1 > l1) {
                k1end += 2;
            } else if (y1 > l2) {
                k1start += 2;
            } else if (front) {
                const qint32 k2Offset = offset + delta - k1;
                if (k2Offset >= 0 && k2Offset < length && vb[k2Offset] != -1 && x1 >= l1 - vb[k2Offset]) {
                    splitX = x1;
                    splitY = y1;
                }
            }
        }
        for (qint32 k2 = -d + k2start; k2 <= d - k2end && splitX < 0; k2 += 2) {
            const qint32 k2Offset = offset + k2;
            qint32 x2 = (k2 == -d || (k2 != d && vb[k2Offset - 1] < vb[k2Offset + 1])) ? vb[k2Offset + 1]
                                                                                          : vb[k2Offset - 1] + 1;
            qint32 y2 = x2 - k2;
            while (x2 < l1 && y2 < l2 && v1[o1 + l1 - x2 - 1] == v2[o2 + l2 - y2 - 1]) {
                ++x2;
                ++y2;
            }
            vb[k2Offset] = x2;
            if (x2 > l1) {
                k2end += 2;
            } else if (y2 > l2) {
                k2start += 2;
            } else if (!front) {
                const qint32 k1Offset = offset + delta - k2;
                if (k1Offset >= 0 && k1Offset < length && vf[k1Offset] != -1) {
                    const qint32 x1 = vf[k1Offset];
                    if (x1 >= l1 - x2) {
                        splitX = x1;
                        splitY = x1 - (k1Offset - offset);
                    }
                }
            }
        }
    }

    // Each part must be smaller than the range, or the stack would never empty.
    const bool splits = splitX >= 0 && splitY >= 0 && splitX <= l1 && splitY <= l2
                        && !(splitX == l1 && splitY == l2) && !(splitX == 0 && splitY == 0);
    if (!splits) {
        Emit(o1, l1, ckDelete);
        Emit(o1, l2, ckAdd);
        return;
    }
    // The part before the meeting point is solved first, so the steps come in order.
    m_stack.push_back(TRange{o1 + splitX, o2 + splitY, l1 - splitX, l2 - splitY});
    m_stack.push_back(TRange{o1, o2, splitX, splitY});
}

void TDiff::AppendMatch()
{
    ++m_last.Index1;
    ++m_last.Index2;
    m_steps.push_back(TDiffStep{ckNone, m_last.Index1, m_last.Index2, m_values1[m_last.Index1],
                                m_values2[m_last.Index2]});
    ++m_counts.Matches;
    m_last.Kind = ckNone;
}

void TDiff::EmitOneSided(TDiffKind kind)
{
    // An added step takes the next element of the second sequence, a removed
    // one the next of the first; the other kind is the one it pairs with.
    const bool added = kind == ckAdd;
    const TDiffKind other = added ? ckDelete : ckAdd;
    qint32& index = added ? m_last.Index2 : m_last.Index1;
    ++index;
    const qint32 value = added ? m_values2[index] : m_values1[index];
    if (m_last.Kind == other) {
        // The first unpaired step of the trailing run of the other kind takes this element.
        TDiffStep& step = m_steps[m_runStart];
        step.Kind = ckModify;
        (added ? step.Index2 : step.Index1) = index;
        (added ? step.Value2 : step.Value1) = value;
        --(added ? m_counts.Removed : m_counts.Added);
        ++m_counts.Modified;
        if (++m_runStart == m_steps.size())
            m_last.Kind = ckModify;
        return;
    }
    if (m_last.Kind != kind)
        m_runStart = m_steps.size();
    m_steps.push_back(added ? TDiffStep{ckAdd, m_last.Index1, m_last.Index2, 0, value}
                            : TDiffStep{ckDelete, m_last.Index1, m_last.Index2, value, 0});
    ++(added ? m_counts.Added : m_counts.Removed);
    m_last.Kind = kind;
}

void TDiff::Emit(qint32 position1, qint32 count, TDiffKind kind)
{
    while (m_last.Index1 < position1 - 1)
        AppendMatch();
    switch (kind) {
    case ckNone:
        for (qint32 n = 0; n < count; ++n)
            AppendMatch();
        break;
    case ckAdd:
    case ckDelete:
        for (qint32 n = 0; n < count; ++n)
            EmitOneSided(kind);
        break;
    case ckModify:
        break;
    }
}

quint32 Crc32OfBuffer(const void* buffer, qint64 length)
{
    if (length < 1 || !buffer)
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(buffer);
    // zlib takes at most a uInt at a time.
    while (length > 0) {
        const uInt chunk = length > qint64(std::numeric_limits<uInt>::max()) ? std::numeric_limits<uInt>::max()
                                                                             : static_cast<uInt>(length);
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    return static_cast<quint32>(crc);
}

quint32 TextHash(const QString& text, bool lowerCase, bool ignoreBlanks)
{
    QString copy = text;
    if (ignoreBlanks) {
        copy.remove(QLatin1Char(' '));
        copy.remove(QLatin1Char('\t'));
    }
    if (lowerCase)
        copy = copy.toLower();
    const QByteArray bytes = copy.toUtf8();
    return Crc32OfBuffer(bytes.constData(), bytes.size());
}
