/*
 * Decodes a track file in one forward pass: ReadTrackFile pulls the fields in stored order through
 * a reader that tracks its position and remembers failure. With no tags to find a place by, each
 * read depends on all those before it having the right width. Failed reads return 0, so the
 * helpers run on without checks and the one test at the end decides whether the result is
 * returned.
 */
#include "Libraries/DecoderPage/TrackFile.h"

#include <bit>
#include <cmath>

#include "framework/kernel/LittleEndian.h"

namespace ravelo {

namespace {

// Reads fields in order; the first read past the end makes every later one fail too.
class CTrackFileReader {
public:
    CTrackFileReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Failed() const { return m_failed; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_position; }

    int32_t Int() { return Take<int32_t>(); }
    uint8_t Byte() { return Take<uint8_t>(); }
    double Double() { return std::bit_cast<double>(Take<uint64_t>()); }

    // A count of records of recordSize bytes that the rest of the file can hold; else failed.
    size_t Count(size_t recordSize)
    {
        const int32_t n = Int();
        // The sign is tested before the cast to size_t. Dividing the remaining bytes avoids a
        // product that could overflow: 100 bytes left hold two 37-byte records, so a count of 3
        // fails before any memory is reserved for it.
        if (n < 0 || static_cast<size_t>(n) > Remaining() / recordSize) {
            m_failed = true;
            return 0;
        }
        return static_cast<size_t>(n);
    }

private:
    template <typename T>
    T Take()
    {
        // The subtraction cannot wrap, since m_position only advances over bytes this test has
        // found present.
        if (m_failed || m_size - m_position < sizeof(T)) {
            m_failed = true;
            return 0;
        }
        const T value = GetLittleEndian<T>(m_data + m_position);
        m_position += sizeof(T);
        return value;
    }

    // Not owned; the buffer must outlive the reader.
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_failed = false;
};

// The widths read here add up to kSectionSize: 4 + 1 + 8 + 4 + 4 + 8 + 8 = 37. A changed field
// needs that constant changed as well, or Count checks against the wrong size.
STrackFileSection ReadSection(CTrackFileReader& in)
{
    STrackFileSection s;
    s.m_index = in.Int();
    s.m_steps = in.Byte();
    s.m_turn = in.Double();
    s.m_leftRampSteps = in.Int();
    s.m_rightRampSteps = in.Int();
    s.m_leftTarget = in.Double();
    s.m_rightTarget = in.Double();
    return s;
}

STrackFileLoop ReadLoop(CTrackFileReader& in)
{
    STrackFileLoop l;
    l.m_id = in.Int();
    l.m_loopNumber = in.Int();
    l.m_pointIndex = in.Int();
    l.m_kind = in.Int();
    l.m_side = in.Int();
    l.m_secondNumber = in.Int();
    l.m_reserved1 = in.Double();
    l.m_reserved2 = in.Double();
    l.m_marker = in.Int();
    l.m_enabled = in.Int();
    return l;
}

void ReadSections(CTrackFileReader& in, std::vector<STrackFileSection>& sections)
{
    const size_t n = in.Count(STrackFile::kSectionSize);
    sections.reserve(n);
    for (size_t i = 0; i < n; ++i)
        sections.push_back(ReadSection(in));
}

// Returns the stored count, which can exceed the number of loops appended.
int32_t ReadLoops(CTrackFileReader& in, std::vector<STrackFileLoop>& loops)
{
    const size_t n = in.Count(STrackFile::kLoopSize);
    for (size_t i = 0; i < n; ++i) {
        STrackFileLoop loop = ReadLoop(in);
        // A record with neither number nor id is skipped only after its 48 bytes are read, so the
        // next one still starts in the right place.
        if (loop.m_loopNumber == -1)
            loop.m_loopNumber = loop.m_id;
        if (loop.m_loopNumber != -1)
            loops.push_back(loop);
    }
    return static_cast<int32_t>(n);
}

}  // namespace

int32_t TruncateToInt32(double value)
{
    // The lower bound is one below the smallest int32_t because truncation goes toward zero:
    // -2147483648.5 still becomes -2147483648. The test comes first since casting a value out of
    // range is undefined.
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0)
        return 0;
    return static_cast<int32_t>(value);
}

Expected<STrackFile> ReadTrackFile(const uint8_t* data, size_t size)
{
    CTrackFileReader in(data, size);
    STrackFile file;
    file.m_version = in.Int();
    ReadSections(in, file.m_mainSections);
    ReadSections(in, file.m_pitSections);
    file.m_mainLoopCount = ReadLoops(in, file.m_loops);
    file.m_pitLoopCount = ReadLoops(in, file.m_loops);
    // These four have no count before them and are stored as read, without the id standing in for
    // a missing number.
    for (STrackFileLoop& loop : file.m_specialLoops)
        loop = ReadLoop(in);
    // Set after the read, so it replaces whatever kind the file holds.
    file.m_specialLoops[1].m_kind = 3;
    file.m_startPointIndex = in.Int();
    file.m_pitExitIndex = in.Int();
    file.m_pitEntryIndex = in.Int();
    file.m_startLeftWidth = TruncateToInt32(in.Double());
    file.m_startRightWidth = TruncateToInt32(in.Double());
    file.m_pitBranchSection = in.Int();
    (void)in.Int();
    file.m_pitSide = in.Int();
    for (int32_t& value : file.m_reserved)
        value = in.Int();
    // Unused values are still read, to move the position on to the next field.
    for (int i = 0; i < 4; ++i)
        (void)in.Int();
    file.m_gradient = in.Int();
    (void)in.Int();
    // One check is enough, as a failure anywhere above persists. Bytes after the last field are
    // not looked at.
    if (in.Failed())
        return Unexpected("the track file ends before its last field");
    return file;
}

}  // namespace ravelo
