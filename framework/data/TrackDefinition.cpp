/*
 * Carries a track layout between three forms: XML text, the definition's own lists of modify
 * copies, and pending changes on a live track. Parsing and copying from a track both fill the same
 * two lists, and saving and applying both read them, so a layout can go from any source to any
 * target. A position in a list counts as data: applying turns it into the order byte. Parsing
 * checks the limits after reading and empties the lists when it refuses a file for them. Applying
 * runs in fixed steps: timelines, section matching, section copies, deletes, then the commits.
 */
#include "framework/data/TrackDefinition.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <vector>

#include "framework/data/Data.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Track.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

// The section flags that have an attribute of their own in the file; ReadSection and WriteSection
// handle exactly these four.
constexpr uint8_t kFileSectionFlags = CBaseSection::kFlagSendToFeed | CBaseSection::kFlagSpeedTrap |
                                      CBaseSection::kFlagBestLap | CBaseSection::kFlagPitStop;
// Flags that applying overwrites on a section. kFlagWithTrack has no attribute, so a definition
// read from a file clears it, while one loaded from a track carries it over.
constexpr uint8_t kAppliedSectionFlags = kFileSectionFlags | CBaseSection::kFlagWithTrack;
// Factor between the whole timeout number in the file and m_stopTimeout: a timeout of 30 is held
// as 30000000.
constexpr int64_t kMicros = 1000000;

// --- Reading attributes ---------------------------------------------------------

std::string Text(const CXmlDocument& document, const char* name) { return document.GetAttributeText(name); }

// Tells a missing attribute from one that is present but zero, which matters where absence has its
// own meaning, as with sendtofeed and the track's length.
bool Has(const CXmlDocument& document, const char* name)
{
    return document.HasAttribute(Utf8StringToWide(name).c_str());
}

int32_t Whole(const CXmlDocument& document, const char* name) { return ParseWholeNumber(Text(document, name)); }

double Decimal(const CXmlDocument& document, const char* name) { return ParseDouble(Text(document, name).c_str()); }

bool Set(const CXmlDocument& document, const char* name) { return Whole(document, name) != 0; }

// The translation of the label's key, or the plain text when the key has
// none (a missing label included).
std::string Labelled(const CXmlDocument& document, const char* label, const char* plain)
{
    // Relies on a key without a translation coming back unchanged. A translation that happens to
    // equal its key therefore also gives way to the plain text.
    const std::string key = Text(document, label);
    const std::string translated = TranslateDataText(key.c_str());
    return translated == key ? Text(document, plain) : translated;
}

// Packs the type into bits 8 to 15 and the index into the low byte: type 5 with index 2 gives
// 0x0502. Both are cut to a byte first, so index 258 also becomes 2, and a file with both indexes
// under one type is refused as naming an id twice.
uint32_t TimelineIdOf(const CXmlDocument& document, const char* type, const char* index)
{
    return (static_cast<uint32_t>(Whole(document, type)) & 0xFFu) << 8 |
           (static_cast<uint32_t>(Whole(document, index)) & 0xFFu);
}

// --- Writing attributes ---------------------------------------------------------

std::string Fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with the six decimals used here 400
    // characters are ample. to_chars ignores the locale, which keeps the decimal point a point,
    // and writes no terminating zero, hence the string built up to result.ptr.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

std::string Flag(uint8_t flags, uint8_t flag) { return (flags & flag) != 0 ? "1" : "0"; }

// What follows the last folder separator.
std::string BaseName(const std::string& path)
{
    // Both separators count on every platform, since layouts carry paths with a backslash. A path
    // that ends in a separator gives an empty name.
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Leaves m_order alone: a timeline's order is its place in the list, which ApplyToTrack writes.
void ReadTimeline(const CXmlDocument& document, CModifyTimeline& timeline)
{
    timeline.m_id = TimelineIdOf(document, "type", "index");
    const uint32_t kind = GetTimelineKind(timeline.m_id);
    uint8_t flags = 0;
    if (Set(document, "lapcounter"))
        flags |= CBaseTimeline::kFlagLapCounter;
    if (Set(document, "pitcounter"))
        flags |= CBaseTimeline::kFlagPitCounter;
    if (Set(document, "firstafterpitout"))
        flags |= CBaseTimeline::kFlagFirstAfterPitOut;
    // These kinds lie in the pit whatever the attribute says: type 5 with inpit="0" still gets the
    // flag.
    if (Set(document, "inpit") || kind == 4 || kind == 5 || kind == 6 || kind == 9)
        flags |= CBaseTimeline::kFlagInPit;
    // A missing attribute means on, so only an explicit zero turns the feed off. WriteTimeline
    // writes the attribute in both cases to keep an off setting.
    if (!Has(document, "sendtofeed") || Set(document, "sendtofeed"))
        flags |= CBaseTimeline::kFlagSendToFeed;
    // The pit-in and pit-out flags follow from the type alone. They have no attribute, so Save
    // writes neither and reading derives them again.
    if (kind == 5)
        flags |= CBaseTimeline::kFlagPitIn;
    if (kind == 6)
        flags |= CBaseTimeline::kFlagPitOut;
    timeline.m_flags = flags;
    timeline.m_name = Labelled(document, "namelabel", "name");
    timeline.m_shortName = Labelled(document, "shortnamelabel", "shortname");
    timeline.m_xPos = Decimal(document, "xpos");
    timeline.m_yPos = Decimal(document, "ypos");
    // An empty value keeps what a new copy starts with instead of parsing empty text as a number.
    if (!Text(document, "distancefromsf").empty())
        timeline.m_distanceFromSf = Decimal(document, "distancefromsf");
}

void ReadSection(const CXmlDocument& document, CModifySection& section)
{
    // The ends use the same packing as a timeline's m_id and can be compared with it directly.
    // Parse does not ask that the file also lists a timeline with that id.
    section.m_entryTimelineId = TimelineIdOf(document, "entrytype", "entryindex");
    section.m_exitTimelineId = TimelineIdOf(document, "exittype", "exitindex");
    section.m_name = Labelled(document, "namelabel", "name");
    section.m_shortName = Labelled(document, "shortnamelabel", "shortname");
    uint8_t flags = 0;
    if (Set(document, "speedtrap"))
        flags |= CBaseSection::kFlagSpeedTrap;
    if (Set(document, "bestlap"))
        flags |= CBaseSection::kFlagBestLap;
    if (Set(document, "pitstop"))
        flags |= CBaseSection::kFlagPitStop;
    if (!Has(document, "sendtofeed") || Set(document, "sendtofeed"))
        flags |= CBaseSection::kFlagSendToFeed;
    section.m_flags = flags;
    // Widened to 64 bits before the multiplication: a timeout of 3600 gives 3600000000, which a
    // 32-bit integer cannot hold.
    section.m_stopTimeout = static_cast<int64_t>(Whole(document, "timeout")) * kMicros;
    if (!Text(document, "length").empty())
        section.m_length = Decimal(document, "length");
}

void WriteTimeline(CXmlDocument& document, const CModifyTimeline& timeline)
{
    document.SetAttributeText("type", std::to_string(GetTimelineKind(timeline.m_id)));
    document.SetAttributeText("index", std::to_string(GetTimelineNumber(timeline.m_id)));
    // The resolved text is written and no label, so a name that came from a translation is saved
    // as plain text in the language it was read in.
    document.SetAttributeText("name", timeline.m_name);
    document.SetAttributeText("shortname", timeline.m_shortName);
    document.SetAttributeText("lapcounter", Flag(timeline.m_flags, CBaseTimeline::kFlagLapCounter));
    document.SetAttributeText("pitcounter", Flag(timeline.m_flags, CBaseTimeline::kFlagPitCounter));
    document.SetAttributeText("firstafterpitout", Flag(timeline.m_flags, CBaseTimeline::kFlagFirstAfterPitOut));
    document.SetAttributeText("inpit", Flag(timeline.m_flags, CBaseTimeline::kFlagInPit));
    document.SetAttributeText("sendtofeed", Flag(timeline.m_flags, CBaseTimeline::kFlagSendToFeed));
    // Positions keep two decimals and the distance six; finer digits are lost in a save, so 12.346
    // comes back as 12.35.
    document.SetAttributeText("xpos", Fixed(timeline.m_xPos, 2));
    document.SetAttributeText("ypos", Fixed(timeline.m_yPos, 2));
    document.SetAttributeText("distancefromsf", Fixed(timeline.m_distanceFromSf, 6));
}

void WriteSection(CXmlDocument& document, const CModifySection& section)
{
    document.SetAttributeText("entrytype", std::to_string(GetTimelineKind(section.m_entryTimelineId)));
    document.SetAttributeText("entryindex", std::to_string(GetTimelineNumber(section.m_entryTimelineId)));
    document.SetAttributeText("exittype", std::to_string(GetTimelineKind(section.m_exitTimelineId)));
    document.SetAttributeText("exitindex", std::to_string(GetTimelineNumber(section.m_exitTimelineId)));
    document.SetAttributeText("name", section.m_name);
    document.SetAttributeText("shortname", section.m_shortName);
    document.SetAttributeText("speedtrap", Flag(section.m_flags, CBaseSection::kFlagSpeedTrap));
    document.SetAttributeText("bestlap", Flag(section.m_flags, CBaseSection::kFlagBestLap));
    document.SetAttributeText("pitstop", Flag(section.m_flags, CBaseSection::kFlagPitStop));
    document.SetAttributeText("sendtofeed", Flag(section.m_flags, CBaseSection::kFlagSendToFeed));
    // Zero and kNoTime both leave the attribute out. The division drops fractions: 2500000 is
    // written as 2.
    if (section.m_stopTimeout != 0 && section.m_stopTimeout != CBaseSection::kNoTime)
        document.SetAttributeText("timeout", std::to_string(static_cast<int32_t>(section.m_stopTimeout / kMicros)));
    if (section.m_length > 0)
        document.SetAttributeText("length", Fixed(section.m_length, 6));
}

// The list element with one element per item, each written by write.
template <class T>
void WriteList(CXmlDocument& document, const char16_t* list, const char16_t* item, const CObjectVector<T>& items,
               void (*write)(CXmlDocument&, const T&))
{
    // The element is written even for an empty list, because Parse refuses a layout without
    // "timelines". Entering puts the items inside it, and leaving at the end lets the next list
    // stand beside it.
    document.InsertElement(list, nullptr, 0);
    document.EnterElement();
    // GetFirst and GetNext move a cursor inside the vector, so the walk uses a copy and leaves
    // items, and any walk under way on it, undisturbed.
    CObjectVector<T> walk = items;
    for (T* each = walk.GetFirst(); each != nullptr; each = walk.GetNext()) {
        document.InsertElement(item, nullptr, 0);
        write(document, *each);
    }
    document.LeaveElement();
}

}  // namespace

// Only keeps the name; nothing is read until Load or Parse is called, and Load takes its own path.
CTrackDefinition::CTrackDefinition(const std::string& file) : m_file(file) {}

// m_file stays empty on this way, and applying with the track fields then writes that empty name
// as the track's layout file.
CTrackDefinition::CTrackDefinition(CTrack* track) { LoadFromTrack(track); }

CTrackDefinition::~CTrackDefinition() { Clear(); }

void CTrackDefinition::Clear()
{
    // Only the lists go. Name, picture, units, length, direction and the refusal text stay, which
    // lets Parse call Clear on a refused file and still report why.
    m_timelines.RemoveAll();
    m_sections.RemoveAll();
}

void CTrackDefinition::SetPicture(const std::string& fileName)
{
    // A picture never lies outside the layouts' folder, whatever a file says.
    const std::string name = BaseName(fileName);
    // The dot names need their own test because BaseName lets them through: "a/.." ends in "..",
    // which would lead out of the folder. "..\\other\\map.png" becomes "Tracks\\map.png".
    m_picture = name.empty() || name == "." || name == ".." ? std::string() : kFolder + name;
}

void CTrackDefinition::SetLength(double length, bool miles)
{
    // The number is stored as given, in the unit that miles selects; nothing is converted.
    m_length = length;
    m_miles = miles ? 1 : 0;
}

CModifyTimeline* CTrackDefinition::FindTimeline(unsigned id) const
{
    // Searching a copy keeps the method const and leaves a GetFirstTimeline walk of the caller in
    // place. The pointer returned is the definition's own entry and ends with Clear.
    CObjectVector<CModifyTimeline> timelines = m_timelines;
    for (CModifyTimeline* t = timelines.GetFirst(); t != nullptr; t = timelines.GetNext()) {
        if (t->m_id == id)
            return t;
    }
    return nullptr;
}

CModifySection* CTrackDefinition::GetSectionAt(int index)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    return index < 0 ? nullptr : m_sections.GetAt(static_cast<unsigned>(index));
}

bool CTrackDefinition::LoadFromTrack(CTrack* track)
{
    // With a null track the lists end up empty while the other fields keep their earlier values.
    Clear();
    if (track == nullptr)
        return true;
    m_name = track->m_name;
    m_picture = track->m_pictureFile;
    // With an unknown direction Save leaves the attribute out.
    m_direction = kDirectionUnknown;
    m_miles = track->IsMiles() ? 1 : 0;
    m_length = track->m_length;
    CObjectVector<CBaseTimeline> timelines = track->m_timelines;
    for (CBaseTimeline* t = timelines.GetFirst(); t != nullptr; t = timelines.GetNext()) {
        // Each entry is a fresh object owned by the definition, so editing it does not touch the
        // track.
        auto* copy = new CModifyTimeline;
        *copy = *t;
        m_timelines.Add(copy);
    }
    CObjectVector<CBaseSection> sections = track->m_sections;
    for (CBaseSection* s = sections.GetFirst(); s != nullptr; s = sections.GetNext()) {
        auto* copy = new CModifySection;
        *copy = *s;
        m_sections.Add(copy);
    }
    return true;
}

// --- The file ------------------------------------------------------------------------

bool CTrackDefinition::Load(const std::string& path)
{
    int handle = kInvalidFile;
    // This returns before Parse runs, so the lists and an earlier refusal text stay as they were.
    if (OpenFileForRead(handle, path) != 0)
        return false;
    std::string bytes;
    char chunk[4096];
    for (int64_t n; (n = ReadFromFile(handle, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<size_t>(n));
    CloseFile(handle);
    return Parse(bytes);
}

bool CTrackDefinition::Parse(const std::string& bytes)
{
    // Emptied before the first check, so every failure below leaves no timelines or sections from
    // an earlier file.
    Clear();
    m_refusal.clear();
    // A zero byte is no XML; such a file would not come back the same from its own save.
    if (bytes.find('\0') != std::string::npos)
        return false;
    // Files edited by hand on other systems may carry a byte-order mark.
    const bool marked = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    CXmlDocument document;
    document.SetDocumentString(Utf8StringToWide(marked ? bytes.substr(3) : bytes));
    if (!document.FindElement(u"tracklayout"))
        return false;
    const std::string name = Labelled(document, "namelabel", "name");
    m_name = name;
    // Any other text, a missing attribute included, leaves m_direction as it was, which is unknown
    // in a new definition.
    const std::string direction = Text(document, "direction");
    if (direction == "clockwise")
        m_direction = kDirectionClockwise;
    else if (direction == "counterclockwise")
        m_direction = kDirectionCounterclockwise;
    SetPicture(Text(document, "picturefilename"));
    // Everything except "miles" counts as kilometres.
    m_miles = Text(document, "units") == "miles" ? 1 : 0;
    if (Has(document, "length"))
        m_length = Decimal(document, "length");

    // The root's attributes are already stored at this point, so a file without "timelines"
    // returns false with those fields changed and both lists empty.
    document.EnterElement();
    if (!document.FindElement(u"timelines"))
        return false;
    document.EnterElement();
    // One past the limit is enough to refuse the file.
    while (m_timelines.GetCount() <= kMaxTimelines && document.FindElement(u"timeline")) {
        // A 256th entry is still added, so that FitsATrack sees a count above 255; a 257th is not
        // read.
        auto* timeline = new CModifyTimeline;
        ReadTimeline(document, *timeline);
        m_timelines.Add(timeline);
    }
    document.LeaveElement();
    // Unlike the timelines, the sections may be missing altogether.
    if (document.FindElement(u"sections")) {
        document.EnterElement();
        while (m_sections.GetCount() <= kMaxSections && document.FindElement(u"section")) {
            auto* section = new CModifySection;
            // The file holds no section ids, so the position serves as one: 0 to 254 in an
            // accepted file. ApplyToTrack may still replace it.
            section->m_uniqueId = static_cast<uint8_t>(m_sections.GetCount());
            ReadSection(document, *section);
            m_sections.Add(section);
        }
        document.LeaveElement();
    }
    // The length check comes first and sets no refusal text, so a file that fails both checks is
    // refused without a reason to show.
    if (!HasNoNegativeLength() || !FitsATrack()) {
        Clear();
        return false;
    }
    return true;
}

bool CTrackDefinition::FitsATrack()
{
    // Beyond these a second timeline shares an order, a section an id, and a course section
    // gets the index that means none.
    if (m_timelines.GetCount() > kMaxTimelines) {
        m_refusal = FillPlaceholder(TranslateDataText("lgMsgGeneral_Track_File_Too_Many_Timelines"),
                                    std::to_string(kMaxTimelines));
        return false;
    }
    if (m_sections.GetCount() > kMaxSections) {
        m_refusal = FillPlaceholder(TranslateDataText("lgMsgGeneral_Track_File_Too_Many_Sections"),
                                    std::to_string(kMaxSections));
        return false;
    }
    // Applying adds or changes one timeline per entry: an id twice would be sent as two adds.
    std::set<uint32_t> ids;
    for (unsigned i = 0; i < static_cast<unsigned>(m_timelines.GetCount()); ++i) {
        const uint32_t id = m_timelines.GetAt(i)->m_id;
        // insert reports false in second when the id is already in the set, so one pass finds the
        // first repeated id.
        if (!ids.insert(id).second) {
            m_refusal = FillPlaceholder(
                TranslateDataText("lgMsgGeneral_Track_File_Timeline_Twice"),
                "type " + std::to_string(GetTimelineKind(id)) + " index " + std::to_string(GetTimelineNumber(id)));
            return false;
        }
    }
    return true;
}

// The tests are written as not (length >= 0) because comparisons with NaN are false; a test for
// length < 0 would let NaN pass.
bool CTrackDefinition::HasNoNegativeLength()
{
    // A length is unknown (0) or above it; a save drops any other, NaN included.
    if (!(m_length >= 0))
        return false;
    for (unsigned i = 0; i < static_cast<unsigned>(m_sections.GetCount()); ++i) {
        if (!(m_sections.GetAt(i)->m_length >= 0))
            return false;
    }
    return true;
}

int CTrackDefinition::Save(const std::string& path) const
{
    CXmlDocument document;
    document.InsertElement(u"tracklayout", nullptr, 0);
    if (!m_name.empty())
        document.SetAttributeText("name", m_name);
    if (m_direction == kDirectionClockwise)
        document.SetAttributeText("direction", "clockwise");
    else if (m_direction == kDirectionCounterclockwise)
        document.SetAttributeText("direction", "counterclockwise");
    // Only the file name is saved, and SetPicture puts the folder back on reading:
    // "Tracks\\map.png" is written as "map.png".
    document.SetAttributeText("picturefilename", BaseName(m_picture));
    // Units are saved only along with a length, so a definition in miles with length 0 comes back
    // as kilometres.
    if (m_length > 0) {
        document.SetAttributeText("units", m_miles != 0 ? "miles" : "km");
        document.SetAttributeText("length", Fixed(m_length, 6));
    }
    document.EnterElement();
    WriteList(document, u"timelines", u"timeline", m_timelines, WriteTimeline);
    WriteList(document, u"sections", u"section", m_sections, WriteSection);
    return WriteFileAtomically(ToNativePath(path), document.GetDocumentText(), 0644);
}

// --- Applying to a track -----------------------------------------------------------------

void CTrackDefinition::ApplyToTrack(CData* data, CTrack* track, bool applyTrackFields)
{
    if (data == nullptr || track == nullptr)
        return;
    // Starts with everything the track holds; each match is taken out below, and what is left over
    // gets deleted.
    std::vector<CBaseTimeline*> oldTimelines;
    for (int i = 0; i < track->m_timelines.GetCount(); ++i)
        oldTimelines.push_back(track->m_timelines.GetAt(static_cast<unsigned>(i)));
    std::vector<CBaseSection*> oldSections;
    for (int i = 0; i < track->m_sections.GetCount(); ++i)
        oldSections.push_back(track->m_sections.GetAt(static_cast<unsigned>(i)));

    for (int order = 0; order < m_timelines.GetCount(); ++order) {
        const CModifyTimeline& wanted = *m_timelines.GetAt(static_cast<unsigned>(order));
        CBaseTimeline* held = track->FindTimeline(wanted.m_id);
        CModifyTimeline* copy = held != nullptr ? track->ModifyTimeline(held) : track->NewTimeline();
        if (held != nullptr)
            std::erase(oldTimelines, held);
        *copy = wanted;
        // Must follow the assignment, which copies every field and would overwrite the order. With
        // at most 255 timelines the orders run from 0 to 254 and never reach kNoOrder.
        copy->m_order = static_cast<uint8_t>(order);
    }

    // Each track section is matched once, by its ends. A matched one keeps
    // its id, so that the change reaches that section; a new one takes the
    // definition's id unless a kept section has it.
    std::vector<CBaseSection*> matches;
    // All matches are made before any new id is given out. Say the definition lists a new section
    // with id 0 and then one that matches the track's section 0: the first finds 0 in use and
    // takes 1, and the second keeps 0.
    std::set<uint32_t> idsInUse;
    for (int i = 0; i < m_sections.GetCount(); ++i) {
        const CModifySection& wanted = *m_sections.GetAt(static_cast<unsigned>(i));
        auto it = std::find_if(oldSections.begin(), oldSections.end(), [&](const CBaseSection* s) {
            return s->m_entryTimelineId == wanted.m_entryTimelineId && s->m_exitTimelineId == wanted.m_exitTimelineId;
        });
        CBaseSection* held = it != oldSections.end() ? *it : nullptr;
        if (held != nullptr) {
            // Taking the match out lets a second definition section with the same ends pair with
            // the next such track section, or count as new.
            oldSections.erase(it);
            idsInUse.insert(held->m_uniqueId);
        }
        // Null marks a new section; the entries run parallel to m_sections.
        matches.push_back(held);
    }
    for (int order = 0; order < m_sections.GetCount(); ++order) {
        const CModifySection& wanted = *m_sections.GetAt(static_cast<unsigned>(order));
        CBaseSection* held = matches[static_cast<size_t>(order)];
        CModifySection* copy = held != nullptr ? track->ModifySection(held) : track->NewSection();
        if (held == nullptr) {
            uint32_t id = wanted.m_uniqueId;
            if (idsInUse.count(id) != 0) {
                // Looks for the lowest free id. With at most 255 sections the others use at most
                // 254 ids, so one below 255 is free.
                id = 0;
                while (id < 255 && idsInUse.count(id) != 0)
                    ++id;
            }
            idsInUse.insert(id);
            copy->m_uniqueId = static_cast<uint8_t>(id);
        }
        // Fields are set one by one, unlike the timelines, so a matched section keeps its id and
        // whatever is not assigned here, such as its stop timeout.
        copy->m_name = wanted.m_name;
        copy->m_shortName = wanted.m_shortName;
        copy->m_entryTimelineId = wanted.m_entryTimelineId;
        copy->m_exitTimelineId = wanted.m_exitTimelineId;
        copy->m_length = wanted.m_length;
        // Bits outside kAppliedSectionFlags stay as the track's section had them.
        copy->m_flags =
            static_cast<uint8_t>((copy->m_flags & ~kAppliedSectionFlags) | (wanted.m_flags & kAppliedSectionFlags));
        copy->m_order = static_cast<uint8_t>(order);
    }

    // The deletes go out before the commit sends the adds, because a new section may reuse the id
    // of one deleted here. The other way round, the add would update the old section and the
    // delete would then remove it.
    for (CBaseSection* section : oldSections)
        track->DeleteSection(section);
    for (CBaseTimeline* timeline : oldTimelines)
        track->DeleteTimeline(timeline);
    // Until this call the copies made above only wait in the track's change sets.
    data->Commit(0, 0);

    if (!applyTrackFields)
        return;
    CModifyTrack* changed = data->ModifyTrack(track);
    // An empty name leaves the track's name alone, whereas the picture and layout file are
    // overwritten even when empty.
    if (!m_name.empty())
        changed->m_name = m_name;
    changed->m_pictureFile = m_picture;
    changed->m_layoutFile = m_file;
    // Length 0 means unknown, so the track then keeps its own length together with the units it is
    // measured in.
    if (m_length > 0) {
        changed->SetMiles(m_miles != 0);
        changed->m_length = m_length;
    }
    data->Commit(0, 0);
}

}  // namespace ravelo
