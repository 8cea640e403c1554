#pragma once
// The working list of a track's records (one lap time per class) that the track records dialog
// edits: loaded from the track, exchanged with XML files (root "TRACKRECORDS", one "RECORD" per
// entry with class, comment, laptime "h:mm:ss.d" and date in microseconds since 1970 UTC), and
// written back into the track in one change set. Not shared between threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ravelo {

class CData;

struct STrackRecordEntry {
    std::string m_class;
    std::string m_comment;
    int64_t m_lapTime = 0;  // microseconds
    int64_t m_date = 0;     // microseconds since 1970-01-01 UTC
};

class CTrackRecords {
public:
    // Asked for an imported record whose class the list holds: class, the held lap time and the
    // imported one as the file writes them; true overwrites.
    using OverwriteQuestion =
        std::function<bool(const std::string& recordClass, const std::string& held, const std::string& imported)>;

    void SetContext(CData* data, uint32_t trackId)
    {
        m_data = data;
        m_trackId = trackId;
    }
    // The track's records, sorted by class.
    void Load();
    STrackRecordEntry* AddNew(int64_t now);
    void Remove(const STrackRecordEntry* record);
    STrackRecordEntry* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_records.size()); }

    // Empty when done; else why the file was refused, and the list is as it was.
    std::string Import(const std::string& path, const OverwriteQuestion& overwrite);
    // Empty when written; else why not (an existing file then stays as it was).
    std::string Export(const std::string& path) const;
    // Records at lap time 0 dropped, the track's records of classes no longer listed deleted, the
    // rest modified or added by class, then one commit.
    void Apply();

    // "h:mm:ss.d", "-" before a negative time.
    static std::string FormatLapTime(int64_t micros);
    // The forms the export writes (h:mm:ss.d, m:ss.d, s.d); 0 for an empty text.
    static int64_t ParseLapTime(const std::string& text);
    // ".xml" appended unless the extension is "xml" in any case or the path holds ".xml".
    static std::string ExportPath(const std::string& chosen);

private:
    void Sort();

    CData* m_data = nullptr;  // not owned
    uint32_t m_trackId = 0;
    std::vector<std::unique_ptr<STrackRecordEntry>> m_records;
};

}  // namespace ravelo
