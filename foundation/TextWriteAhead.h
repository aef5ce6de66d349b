// A large text written piece by piece: the text of a model of thousands of
// tables is hundreds of megabytes. Fresh memory costs a page fault for every
// 4 KiB first written, and on a virtual machine such faults cost far more than
// the writing itself. TextWriteAhead grows the text in big steps and maps its
// memory ahead of the writer, in huge pages where the system offers them, so
// that the writing takes a few hundred faults instead of a hundred thousand.
//
// Mapping fresh memory is mostly waiting for the system, so a large buffer
// is also mapped by one or two more threads, which keep a bounded distance
// ahead of the writer; the writer maps its own next steps only where they
// have not yet been.
//
// The pieces are appended to the text as usual; Ahead() before each piece
// keeps room mapped for it. Texts below a few megabytes are left as they are.
#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

class TextWriteAhead {
public:
    explicit TextWriteAhead(QString& text) : m_text(text) {}
    ~TextWriteAhead() { StopMapper(); }
    TextWriteAhead(const TextWriteAhead&) = delete;
    TextWriteAhead& operator=(const TextWriteAhead&) = delete;

    // Room for the next piece (up to a few megabytes): grown and mapped
    // ahead once the text is large. Changes nothing of the text's content.
    void Ahead()
    {
        if (m_text.size() >= MinSize && m_text.size() + Window > m_mappedEnd)
            MapAhead();
    }

    // Characters of a text from which on it is managed, kept mapped ahead of
    // its end, and mapped at a time.
    static constexpr qsizetype MinSize = qsizetype(1) << 20;
    static constexpr qsizetype Window = qsizetype(2) << 20;
    static constexpr qsizetype Step = qsizetype(4) << 20;
    // The capacity a managed text gets first: a block well above the size
    // the allocator may still take from its heap, so always a mapping of its
    // own.
    static constexpr qsizetype FirstCapacity = Step * 8;
    // Characters of a buffer from which on it is a mapping of its own (the
    // allocator maps every block of 32 MiB and more by itself): only such a
    // buffer is given huge pages.
    static constexpr qsizetype HugeCapacity = qsizetype(16) << 20;
    // Bytes of a buffer's block that are not its characters (the string's
    // header and closing null, the allocator's header), rounded up.
    static constexpr qsizetype BlockOverhead = 64;

    // The capacity at or above `chars` whose block is a whole number of huge
    // pages (2 MiB). The system places such a block on a huge-page boundary
    // and moves it, when it grows, to another one, so its huge pages move
    // whole; a block of any other size lands off the boundary and each move
    // splits its huge pages into small ones, which every later pass over the
    // text pays for in address translation.
    static qsizetype WholeHugePages(qsizetype chars);

    // Characters the mapping threads map at most ahead of the writer's last
    // known position (memory mapped beyond the final text is wasted).
    static constexpr qsizetype MapperLead = Step * 8;

private:
    void MapAhead();
    void StartMapper(qsizetype from);
    void StopMapper();

    QString& m_text;
    const QChar* m_data = nullptr; // the buffer m_mappedEnd counts in
    qsizetype m_capacity = 0;      // its capacity when last seen
    qsizetype m_mappedEnd = 0;     // characters from the start known mapped

    // The mapping threads map [from, capacity) of the current buffer, each
    // claiming the next step below m_mapperAt, never further than MapperLead
    // ahead of m_writerAt and skipping what the writer mapped itself.
    std::vector<std::thread> m_mappers;
    std::atomic<bool> m_mapperStop{false};
    std::atomic<qsizetype> m_mapperAt{0}; // claimed up to here
    qsizetype m_mapperFrom = 0;           // where they started
    std::atomic<qsizetype> m_writerAt{0};     // the text's size at the last MapAhead
    std::atomic<qsizetype> m_writerMapped{0}; // m_mappedEnd as the writer mapped it
};
