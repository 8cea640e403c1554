#pragma once

#include <cstdint>
#include <string>

#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CData;
class CTrack;

// A track layout in a file of its own (root element "tracklayout", UTF-8
// without a byte-order mark or declaration): the track's name, picture,
// direction, units and length with its timelines and sections. It is read
// from and written to such a file, taken from a track, and applied to a
// track as changes sent to the data module.
//
// Not shared between threads; Apply runs on the thread of the store's owner.
class CTrackDefinition {
public:
    static constexpr const char* kFolder = "Tracks\\";
    static constexpr int kDirectionUnknown = 0;
    static constexpr int kDirectionClockwise = 1;
    static constexpr int kDirectionCounterclockwise = 2;
    // A track's timeline orders, section ids and section indexes are one byte, 0xFF meaning none.
    static constexpr int kMaxTimelines = 255;
    static constexpr int kMaxSections = 255;

    // file: the name relative to the data folder, for example
    // "Tracks\\defaultsetup.xml"; it becomes the layout file of a track the
    // definition is applied to.
    explicit CTrackDefinition(const std::string& file);
    explicit CTrackDefinition(CTrack* track);
    ~CTrackDefinition();
    CTrackDefinition(const CTrackDefinition&) = delete;
    CTrackDefinition& operator=(const CTrackDefinition&) = delete;

    // Name, picture, units, length and copies of the timelines and sections
    // in the track's order; the direction becomes unknown. Always true.
    bool LoadFromTrack(CTrack* track);
    // False when the file cannot be opened or is no layout.
    bool Load(const std::string& path);
    // The text of a layout file. False without "tracklayout" or "timelines";
    // what was read before stays. False too, with no timelines or sections,
    // for a file with a zero byte or a negative length (what its own save
    // would not write back), and for one that no track can hold: more than
    // kMaxTimelines timelines or kMaxSections sections, or a timeline id twice.
    bool Parse(const std::string& bytes);
    // Why the last Parse refused a file no track can hold, in the display
    // language; empty when it did not.
    const std::string& GetRefusal() const { return m_refusal; }
    // Writes the layout whole or not at all (a failed write leaves the file
    // as it was). 0 or the errno of the failure.
    [[nodiscard]] int Save(const std::string& path) const;
    // Turns the definition into changes of the track: timelines and sections
    // the track holds are modified, the others added, and the track's own
    // ones the definition lacks are deleted at once (sections first); one
    // commit of the store sends the rest. With applyTrackFields a second
    // commit sends the track's name, picture, layout file, units and length.
    void ApplyToTrack(CData* data, CTrack* track, bool applyTrackFields);
    // Deletes every timeline and section.
    void Clear();

    const std::string& GetName() const { return m_name; }
    const std::string& GetFile() const { return m_file; }
    // "Tracks\\" and the file's name, or empty.
    const std::string& GetPicture() const { return m_picture; }
    double GetLength() const { return m_length; }
    bool IsMiles() const { return m_miles != 0; }
    int GetDirection() const { return m_direction; }
    void SetName(const std::string& name) { m_name = name; }
    // Only the part after the last "\\" or "/" is kept; ".", ".." and an
    // empty name give no picture.
    void SetPicture(const std::string& fileName);
    void SetLength(double length, bool miles);
    void SetDirection(int direction) { m_direction = direction; }

    int GetTimelineCount() const { return m_timelines.GetCount(); }
    // These share the timeline cursor; null at the end.
    CModifyTimeline* GetFirstTimeline() { return m_timelines.GetFirst(); }
    CModifyTimeline* GetNextTimeline() { return m_timelines.GetNext(); }
    // The first timeline with the id, or null.
    CModifyTimeline* FindTimeline(unsigned id) const;
    int GetSectionCount() const { return m_sections.GetCount(); }
    // Null when index is not below the count; sets the section cursor.
    CModifySection* GetSectionAt(int index);
    CModifySection* GetFirstSection() { return m_sections.GetFirst(); }
    CModifySection* GetNextSection() { return m_sections.GetNext(); }
    // The definition owns what is appended.
    void AddTimeline(CModifyTimeline* timeline) { m_timelines.Add(timeline); }
    void AddSection(CModifySection* section) { m_sections.Add(section); }

private:
    // The track's and every section's length is 0 or above.
    bool HasNoNegativeLength();
    // Sets the refusal when the lists are more than a track holds.
    bool FitsATrack();

    std::string m_name;
    std::string m_file;
    std::string m_picture;
    double m_length = 0.0;
    uint32_t m_miles = 0;  // used as bool
    int32_t m_direction = kDirectionUnknown;
    CObjectVector<CModifyTimeline> m_timelines;  // owning, in file order
    CObjectVector<CModifySection> m_sections;    // owning, in file order
    std::string m_refusal;
};

}  // namespace ravelo
