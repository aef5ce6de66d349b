#include "foundation/TextWriteAhead.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

constexpr std::uintptr_t textahead_HugePage = std::uintptr_t(2) << 20;

std::uintptr_t textahead_PageSize()
{
    static const std::uintptr_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? std::uintptr_t(s) : std::uintptr_t(4096);
    }();
    return size;
}

std::uintptr_t textahead_Down(std::uintptr_t p, std::uintptr_t unit) { return p & ~(unit - 1); }
std::uintptr_t textahead_Up(std::uintptr_t p, std::uintptr_t unit) { return (p + unit - 1) & ~(unit - 1); }

// Gives the advice for the pages from the one holding `begin` to the one
// holding the last byte before `end` (`wholeEnd`) or to the last one wholly
// before `end`.
void textahead_Advise(std::uintptr_t begin, std::uintptr_t end, bool wholeEnd, int advice)
{
    const std::uintptr_t page = textahead_PageSize();
    const std::uintptr_t from = textahead_Down(begin, page);
    const std::uintptr_t to = wholeEnd ? textahead_Up(end, page) : textahead_Down(end, page);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, advice);
}

// Asks for huge pages for the buffer [begin, end). The advice covers the
// whole pages of the buffer: a large block is a mapping of its own, which the
// advice then leaves whole, so that the allocator can still grow it by moving
// its pages instead of copying them.
void textahead_AdviseHuge(std::uintptr_t begin, std::uintptr_t end)
{
    textahead_Advise(begin, end, true, MADV_HUGEPAGE);
}

// Maps the pages of [begin, end) writable without writing them. The pages
// hold what they hold; a system without the call leaves them to be faulted
// in by the writing.
void textahead_Populate(std::uintptr_t begin, std::uintptr_t end)
{
    textahead_Advise(begin, end, false, MADV_POPULATE_WRITE);
}
#endif

} // namespace

qsizetype TextWriteAhead::WholeHugePages(qsizetype chars)
{
    constexpr qsizetype hugeChars = qsizetype(2 << 20) / qsizetype(sizeof(QChar));
    constexpr qsizetype overheadChars = BlockOverhead / qsizetype(sizeof(QChar));
    const qsizetype pages = (chars + overheadChars + hugeChars - 1) / hugeChars;
    return pages * hugeChars - overheadChars;
}

void TextWriteAhead::StopMapper()
{
    if (m_mappers.empty())
        return;
    m_mapperStop.store(true, std::memory_order_relaxed);
    for (std::thread& mapper : m_mappers)
        mapper.join();
    m_mappers.clear();
    m_mapperStop.store(false, std::memory_order_relaxed);
}

void TextWriteAhead::StartMapper(qsizetype from)
{
#if defined(__linux__)
    m_mapperFrom = from;
    m_mapperAt.store(from, std::memory_order_release);
    if (from >= m_capacity || m_capacity < HugeCapacity)
        return;
    const auto base = reinterpret_cast<std::uintptr_t>(m_data);
    const qsizetype capacity = m_capacity;
    const auto map = [this, base, capacity] {
        const std::uintptr_t limit = base + std::uintptr_t(capacity) * sizeof(QChar);
        while (!m_mapperStop.load(std::memory_order_relaxed)) {
            qsizetype at = m_mapperAt.load(std::memory_order_acquire);
            if (at >= capacity)
                break;
            if (at > m_writerAt.load(std::memory_order_acquire) + MapperLead) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            // What the writer mapped itself is passed over.
            const qsizetype from = std::max(at, m_writerMapped.load(std::memory_order_acquire));
            const std::uintptr_t end = std::min(
                textahead_Up(base + std::uintptr_t(std::min(capacity, from + Step)) * sizeof(QChar), textahead_HugePage),
                limit);
            const qsizetype to = qsizetype((end - base) / sizeof(QChar));
            if (to <= from) {
                m_mapperAt.compare_exchange_weak(at, capacity, std::memory_order_acq_rel);
                continue;
            }
            if (m_mapperAt.compare_exchange_weak(at, to, std::memory_order_acq_rel))
                textahead_Populate(base + std::uintptr_t(from) * sizeof(QChar), end);
        }
    };
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = cores > 2 ? 2 : 1;
    try {
        for (unsigned i = 0; i < count; ++i)
            m_mappers.emplace_back(map);
    } catch (const std::system_error&) {
        // No thread to be had: the writer maps the rest by itself.
    }
#else
    m_mapperFrom = from;
#endif
}

void TextWriteAhead::MapAhead()
{
    const qsizetype size = m_text.size();
    qsizetype capacity = m_text.capacity();
    m_writerAt.store(size, std::memory_order_release);
    if (size + Step + Window > capacity || !m_text.isDetached()) {
        // The buffer is about to move: the mapping threads must be off it.
        StopMapper();
        // The text doubles, from some megabytes on: growing costs no copy of
        // what was written (the allocator moves the pages of a large block).
        m_text.reserve(WholeHugePages(std::max({capacity * 2, size + Step + Window, FirstCapacity})));
        capacity = m_text.capacity();
    }
#if defined(__linux__)
    const QChar* data = m_text.constData();
    const auto base = reinterpret_cast<std::uintptr_t>(data);
    if (data != m_data || capacity != m_capacity) {
        // A new, moved or grown buffer. After a move what was written is in
        // place and the rest is mapped from the end of the text on.
        if (capacity >= HugeCapacity)
            textahead_AdviseHuge(base, base + std::uintptr_t(capacity) * sizeof(QChar));
        StopMapper();
        if (data != m_data)
            m_mappedEnd = size;
        m_data = data;
        m_capacity = capacity;
        m_writerMapped.store(m_mappedEnd, std::memory_order_release);
        // The mapping threads start past the writer's first step.
        StartMapper(std::min(capacity, std::max(m_mappedEnd, size + Window + Step)));
    }
    // Below what the mapping threads claimed, all is mapped or being mapped
    // (a page still being mapped is waited for by the writing, as a fault).
    if (m_mappedEnd >= m_mapperFrom)
        m_mappedEnd = std::max(m_mappedEnd, std::min(m_mapperAt.load(std::memory_order_acquire), capacity));
    const qsizetype target = std::min(capacity, size + Window + Step);
    if (target > m_mappedEnd) {
        // Whole huge pages where they fit, never beyond the buffer.
        const std::uintptr_t limit = base + std::uintptr_t(capacity) * sizeof(QChar);
        const std::uintptr_t end =
            std::min(textahead_Up(base + std::uintptr_t(target) * sizeof(QChar), textahead_HugePage), limit);
        textahead_Populate(base + std::uintptr_t(m_mappedEnd) * sizeof(QChar), end);
        m_mappedEnd = qsizetype((end - base) / sizeof(QChar));
        m_writerMapped.store(m_mappedEnd, std::memory_order_release);
    }
#else
    m_data = m_text.constData();
    m_capacity = capacity;
    m_mappedEnd = capacity;
#endif
}
