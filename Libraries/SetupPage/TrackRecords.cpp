/*
 * Holds a detached copy of one track's records, so that editing, importing and exporting leave the
 * store alone until Apply writes the copy back. SetContext comes first, because Load and Apply
 * look the track up by its id and do nothing further when it is not found. Entries live on the
 * heap, so pointers from AddNew and GetAt survive sorting and growth, and end with Remove, Load or
 * an Apply that drops the entry. Times are microseconds in memory, but the lap time's text form
 * carries only tenths.
 */
#include "Libraries/SetupPage/TrackRecords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyTrackRecord.h"
#include "framework/data/Track.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

constexpr int64_t kMicros = 1000000;
// A records file of every class there is stays far below this.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

// Checks lead bytes and the count of continuation bytes after them. 0xC0 and 0xC1 are no lead
// bytes because they could only begin overlong forms. A Latin-1 "é" followed by a space (E9 20)
// fails, since E9 calls for two continuation bytes.
bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else if (c >= 0x80)
            return false;
        // A sequence cut off by the end is refused before the loop below reads it: in 5 bytes, a
        // two-byte lead at index 4 gives 4 + 1 >= 5.
        if (i + extra >= text.size() && extra > 0)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// Looked up by id at each use, so a track deleted in the meantime gives null instead of a stale
// pointer.
CTrack* FindTrack(CData* data, uint32_t id)
{
    return data != nullptr ? dynamic_cast<CTrack*>(data->GetTrack(id)) : nullptr;
}

}  // namespace

std::string CTrackRecords::FormatLapTime(int64_t micros)
{
    const bool negative = micros < 0;
    // The smallest int64_t has no positive counterpart, so one is added before negating and given
    // back in unsigned arithmetic: -1 becomes 0, then 1.
    const uint64_t value = negative ? static_cast<uint64_t>(-(micros + 1)) + 1 : static_cast<uint64_t>(micros);
    const uint64_t seconds = value / kMicros;
    char text[64];
    // The tenths are cut, not rounded: 3723456789 gives 3723 seconds and "1:02:03.4".
    std::snprintf(text, sizeof text, "%s%d:%02d:%02d.%d", negative ? "-" : "", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                  static_cast<int>(value % kMicros / 100000));
    return text;
}

// Reads from left to right, each colon turning what came before into the next smaller unit.
// "1:02:03.4" goes 1, then 60 + 2 minutes, then 3720 + 3 seconds, plus 400000 micros. The first
// character that does not fit, a second dot included, ends the reading and keeps what was read so
// far.
int64_t CTrackRecords::ParseLapTime(const std::string& text)
{
    std::string rest = text;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (negative)
        rest.erase(0, 1);
    int64_t whole = 0;
    int64_t part = 0;
    bool fraction = false;
    int64_t scale = kMicros / 10;
    int64_t seconds = 0;
    for (const char c : rest) {
        if (c == ':') {
            seconds = (seconds + whole) * 60;
            whole = 0;
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (fraction) {
                part += (c - '0') * scale;
                // Reaches 0 after the sixth decimal, so further digits add nothing.
                scale /= 10;
            } else if (whole < 100000000) {
                // The bound on whole stops a long run of digits from overflowing: one group ends
                // at 999999999 at most.
                whole = whole * 10 + (c - '0');
            }
        } else {
            break;
        }
    }
    const int64_t micros = (seconds + whole) * kMicros + part;
    return negative ? -micros : micros;
}

// "laps" becomes "laps.xml" and "laps.txt" becomes "laps.txt.xml", while "laps.XML" stays as
// chosen.
std::string CTrackRecords::ExportPath(const std::string& chosen)
{
    const size_t dot = chosen.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : chosen.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == "xml" || chosen.find(".xml") != std::string::npos ? chosen : chosen + ".xml";
}

void CTrackRecords::Sort()
{
    // Stable, so entries of equal class keep their order; only the owning pointers move, not the
    // entries.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const auto& a, const auto& b) { return a->m_class < b->m_class; });
}

void CTrackRecords::Load()
{
    m_records.clear();
    CTrack* track = FindTrack(m_data, m_trackId);
    if (track == nullptr)
        return;
    for (CBaseTrackRecord* r = track->GetFirstTrackRecord(); r != nullptr; r = track->GetNextTrackRecord()) {
        auto entry = std::make_unique<STrackRecordEntry>();
        entry->m_class = r->m_class;
        entry->m_comment = r->m_comment;
        entry->m_lapTime = r->m_lapTime;
        entry->m_date = r->m_date;
        m_records.push_back(std::move(entry));
    }
    Sort();
}

STrackRecordEntry* CTrackRecords::AddNew(int64_t now)
{
    // Appended without sorting, so the caller finds the new entry in the last row. Its lap time is
    // 0, and Apply drops it unless a time is entered.
    m_records.push_back(std::make_unique<STrackRecordEntry>());
    m_records.back()->m_date = now;
    return m_records.back().get();
}

void CTrackRecords::Remove(const STrackRecordEntry* record)
{
    // Compares addresses, not classes, and destroys the entry: the caller's pointer is dead
    // afterwards.
    std::erase_if(m_records, [record](const auto& held) { return held.get() == record; });
}

STrackRecordEntry* CTrackRecords::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_records[static_cast<size_t>(index)].get() : nullptr;
}

std::string CTrackRecords::Import(const std::string& path, const OverwriteQuestion& overwrite)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    // Tested before opening, because a folder has no bytes to read and opening a pipe could block.
    if (!S_ISREG(info.st_mode))
        return SetupPageText("lgMsgGeneral_Track_File_Not_A_File");
    if (info.st_size > kMaxFileBytes)
        return SetupPageText("lgMsgGeneral_Records_File_Too_Large");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::strerror(errno);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    if (text.empty())
        return SetupPageText("lgMsgGeneral_Records_File_Empty");
    // The file is UTF-8; a file in another code page would come in garbled.
    if (!IsUtf8(text))
        return SetupPageText("lgMsgGeneral_Records_File_Not_Utf8");
    CXmlDocument document;
    if (!document.SetDocumentUtf8(text) || !document.FindElement(u"TRACKRECORDS"))
        return SetupPageText("lgMsgGeneral_Records_File_Foreign");
    // The whole file is read before the list changes.
    std::vector<STrackRecordEntry> read;
    // Runs parallel to read by index, since the overwrite question shows the file's own text
    // rather than a reformatted time.
    std::vector<std::string> lapTexts;
    document.EnterElement();
    while (document.FindElement(u"RECORD")) {
        STrackRecordEntry entry;
        entry.m_class = document.GetAttributeText("class");
        entry.m_comment = document.GetAttributeText("comment");
        lapTexts.push_back(document.GetAttributeText("laptime"));
        entry.m_lapTime = ParseLapTime(lapTexts.back());
        // Written unsigned: a date before 1970 comes back as the same signed value.
        entry.m_date = static_cast<int64_t>(std::strtoull(document.GetAttributeText("date").c_str(), nullptr, 10));
        read.push_back(entry);
    }
    for (size_t i = 0; i < read.size(); ++i) {
        // Searches the list as it stands by now, so a class that occurs twice in the file meets
        // its own first record the second time.
        auto held = std::find_if(m_records.begin(), m_records.end(),
                                 [&](const auto& r) { return r->m_class == read[i].m_class; });
        if (held != m_records.end()) {
            // Without a question to ask, the held record stays. An accepted one is assigned into
            // the existing entry, so pointers to that entry remain valid.
            if (!overwrite || !overwrite(read[i].m_class, FormatLapTime((*held)->m_lapTime), lapTexts[i]))
                continue;
            **held = read[i];
        } else {
            m_records.push_back(std::make_unique<STrackRecordEntry>(read[i]));
        }
    }
    Sort();
    return {};
}

std::string CTrackRecords::Export(const std::string& path) const
{
    CXmlDocument document;
    document.InsertElement(u"TRACKRECORDS", nullptr, 0);
    document.EnterElement();
    for (const auto& r : m_records) {
        document.InsertElement(u"RECORD", nullptr, 0);
        document.SetAttributeText("class", r->m_class);
        document.SetAttributeText("comment", r->m_comment);
        // Anything below a tenth is lost here: 61.25 seconds are written as "0:01:01.2" and read
        // back as 61.2.
        document.SetAttributeText("laptime", FormatLapTime(r->m_lapTime));
        document.SetAttributeText("date", std::to_string(static_cast<uint64_t>(r->m_date)));
    }
    document.LeaveElement();
    const int error = WriteFileAtomically(path, document.GetDocumentText(), 0644);
    return error == 0 ? std::string() : std::strerror(error);
}

void CTrackRecords::Apply()
{
    CTrack* track = FindTrack(m_data, m_trackId);
    if (track == nullptr)
        return;
    std::erase_if(m_records, [](const auto& r) { return r->m_lapTime == 0; });
    std::vector<const CBaseTrackRecord*> gone;
    // Only collected here and deleted afterwards, because the track itself keeps the position of
    // this walk.
    for (CBaseTrackRecord* r = track->GetFirstTrackRecord(); r != nullptr; r = track->GetNextTrackRecord())
        if (std::none_of(m_records.begin(), m_records.end(), [r](const auto& w) { return w->m_class == r->m_class; }))
            gone.push_back(r);
    for (const CBaseTrackRecord* r : gone)
        track->DeleteTrackRecord(r);
    for (const auto& w : m_records) {
        // The class is the key: a record the track already has is modified, otherwise a new one is
        // made.
        const CBaseTrackRecord* held = track->FindTrackRecord(w->m_class);
        CModifyTrackRecord* copy = held != nullptr ? track->ModifyTrackRecord(held) : track->NewTrackRecord();
        copy->m_class = w->m_class;
        copy->m_comment = w->m_comment;
        copy->m_lapTime = w->m_lapTime;
        copy->m_date = w->m_date;
    }
    m_data->Commit(0, 0);
}

}  // namespace ravelo
