/*
 * Collects track layouts through the file client, keeps one of them selected, and writes the
 * selection and the general settings to a track in the data store. Initialize sends the request,
 * replies arrive in OnFileList and OnFile, and the answer to the last request leads to
 * CompleteLayouts, which sorts the list and tells the callbacks. Commit changes an existing track
 * at once; for a new one it only creates the track, and OnTrackNotify does the rest when the store
 * announces it. The selection is a bare pointer into the owned list, so code that replaces an
 * entry must move the pointer too.
 */
#include "Libraries/SetupPage/TrackConfigurationItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/FileDialog.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/ModifyTrackRecord.h"
#include "framework/data/Track.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr uint32_t kFolderKind = 1;
constexpr const char* kCcw = "ccw_";
// A layout of every possible timeline and section is a few hundred kilobytes; anything far larger
// is no layout, and reading it whole would stall the console.
constexpr off_t kMaxLayoutFileBytes = 16 * 1024 * 1024;
// What a layout takes over of the reference track's section with the same ends.
constexpr uint8_t kTakenSectionFlags = CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagBestLap |
                                       CBaseSection::kFlagPitStop | CBaseSection::kFlagWithTrack;

bool SameNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

// The name without any "ccw_", letter case ignored.
std::string WithoutCcw(std::string name)
{
    std::string lower = name;
    MakeLower(lower);
    // Both strings lose the same four characters, so a position found in the lowered copy also
    // fits the name in its own letter case: "Tracks\CCW_Oval.xml" becomes "Tracks\Oval.xml".
    for (size_t at = lower.find(kCcw); at != std::string::npos; at = lower.find(kCcw, at)) {
        name.erase(at, 4);
        lower.erase(at, 4);
    }
    return name;
}

std::string WithCcw(std::string name)
{
    // The prefix goes behind the first backslash, or to the front without one: "Tracks\oval.xml"
    // becomes "Tracks\ccw_oval.xml".
    const size_t slash = name.find('\\');
    name.insert(slash == std::string::npos ? 0 : slash + 1, kCcw);
    return name;
}

// The data-folder form ("Tracks\\x.xml") of a path inside the data folder; empty for one outside.
std::string RelativeToDataFolder(const std::string& path)
{
    if (g_pPackage == nullptr)
        return {};
    const std::string folder = g_pPackage->GetFolder(CPackage::kFolderSharedData);
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return {};
    std::string relative = path.substr(folder.size());
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

// Why a chosen file cannot be a layout, before it is read: empty when it may be one.
std::string UnreadableReason(const std::string& path)
{
    struct stat info {};
    // When stat fails, access is not called, so errno still belongs to the call that failed when
    // its text is taken.
    if (::stat(path.c_str(), &info) != 0 || ::access(path.c_str(), R_OK) != 0)
        return std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return SetupPageText("lgMsgGeneral_Track_File_Not_A_File");
    if (info.st_size > kMaxLayoutFileBytes)
        return SetupPageText("lgMsgGeneral_Track_File_Too_Large");
    return {};
}

}  // namespace

CTrackConfigurationItem::CTrackConfigurationItem() = default;

CTrackConfigurationItem::~CTrackConfigurationItem()
{
    // The data store and the file client hold this object as an observer, so both links have to go
    // before it does.
    StopWaiting();
    if (m_fileClient != nullptr)
        m_fileClient->RemoveObserver(this);
}

void CTrackConfigurationItem::Initialize(CWFComm* fileClient, CData* dataClient, const std::string& fileName)
{
    m_fileClient = fileClient;
    m_data = dataClient;
    // The data client is kept even in edit-only mode, because ApplySettings needs it; only the
    // layout requests are left out.
    if (m_editOnly || m_fileClient == nullptr)
        return;
    if (!fileName.empty())
        m_lastRequest = m_fileClient->RequestFile(kFolderKind, fileName, this);
    else
        m_lastRequest = m_fileClient->RequestFileList(kFolderKind, "Tracks", this);
    // The id is known only once the request is out. OnFile looks the name up by it, so the layout
    // is named after the path asked for rather than after the reply's text.
    if (!fileName.empty() && m_lastRequest >= 0)
        m_requested[static_cast<uint32_t>(m_lastRequest)] = fileName;
}

void CTrackConfigurationItem::OnFileList(uint32_t, const std::vector<SFileEntry>& entries)
{
    m_lastRequest = 0;
    bool requested = false;
    for (const SFileEntry& entry : entries) {
        if (entry.isFolder != 0 || entry.name.size() <= 3 || entry.name.find(".xml") == std::string::npos)
            continue;
        const std::string name = (CTrackDefinition::kFolder + entry.name).substr(0, 1023);
        const int id = m_fileClient != nullptr ? m_fileClient->RequestFile(kFolderKind, name, this) : -1;
        // The id of the request sent last is what marks the end of the list in OnFile, so
        // completion relies on replies coming in the order of the requests.
        m_lastRequest = id;
        requested = true;
        if (id >= 0)
            m_requested[static_cast<uint32_t>(id)] = name;
    }
    // Without a request no reply would follow to complete the list, so it is done here.
    if (!requested)
        CompleteLayouts();
}

void CTrackConfigurationItem::OnFile(uint32_t requestId, const std::vector<char>& content, bool ok,
                                     const std::string& text)
{
    // A reply to a remembered request takes that request's name and uses the entry up; one with an
    // unknown id is named by its own text.
    const auto requested = m_requested.find(requestId);
    const std::string name = requested != m_requested.end() ? requested->second : text;
    if (requested != m_requested.end())
        m_requested.erase(requested);
    if (ok && content.size() <= static_cast<size_t>(kMaxLayoutFileBytes)) {
        auto layout = std::make_unique<CTrackDefinition>(name);
        // A file that is no layout is left out of the list.
        if (layout->Parse(std::string(content.begin(), content.end())))
            AddLayout(std::move(layout));
    }
    // This test stands outside the parsing, so a last file that failed or was refused still
    // completes the list. The comparison is made in signed 64 bits, where kNone (-1) can match no
    // unsigned request id.
    if (static_cast<int64_t>(requestId) == m_lastRequest)
        CompleteLayouts();
}

void CTrackConfigurationItem::AddLayout(std::unique_ptr<CTrackDefinition> layout)
{
    // The pointer stays good after the move, since moving a unique_ptr leaves the layout itself
    // where it is.
    CTrackDefinition* added = layout.get();
    m_layouts.push_back(std::move(layout));
    // With neither a track nor a template there is nothing to take a layout from, so the default
    // layout is selected as soon as it arrives.
    if (m_trackId == kNone && m_templateTrackId == kNone) {
        if (added->GetFile() == kDefaultLayout)
            SelectLayout(added);
        return;
    }
    CTrack* owner = FindTrack(m_trackId != kNone ? m_trackId : m_templateTrackId);
    // When the track's own file arrives, a second layout is built from the track's present
    // timelines and sections, and that one is selected. The layout read from the file stays in the
    // list beside it.
    if (owner != nullptr && owner->m_layoutFile == added->GetFile())
        UseTrackLayout(owner);
}

void CTrackConfigurationItem::UseTrackLayout(CTrack* track)
{
    if (track == nullptr)
        return;
    // The layout keeps the track's file, so that applying it leaves the track's layout file as it is.
    auto layout = std::make_unique<CTrackDefinition>(track->m_layoutFile);
    layout->LoadFromTrack(track);
    // The pointer must be taken before the move, which leaves the local variable empty.
    m_selected = layout.get();
    m_layouts.push_back(std::move(layout));
    m_direction = 0;
}

void CTrackConfigurationItem::CompleteLayouts()
{
    // No arriving file led to a selection, so the track's or template's own layout is used. With
    // neither id set, FindTrack gives null and nothing is selected.
    if (m_selected == nullptr)
        UseTrackLayout(FindTrack(m_trackId != kNone ? m_trackId : m_templateTrackId));
    // Sorting moves the owning pointers and not the layouts, so m_selected stays valid. Layouts
    // equal in timeline count and name keep their order of arrival.
    std::stable_sort(m_layouts.begin(), m_layouts.end(), [](const auto& a, const auto& b) {
        if (a->GetTimelineCount() != b->GetTimelineCount())
            return a->GetTimelineCount() < b->GetTimelineCount();
        return a->GetName() < b->GetName();
    });
    // Set before the callbacks run, so that IsComplete is already true for them.
    m_complete = true;
    for (CTrackConfigurationCallback* callback : m_callbacks)
        callback->OnConfigurationChanged();
}

CTrackDefinition* CTrackConfigurationItem::FindLayout(const std::string& fileName) const
{
    for (const auto& layout : m_layouts)
        if (SameNoCase(layout->GetFile(), fileName))
            return layout.get();
    return nullptr;
}

void CTrackConfigurationItem::SelectLayout(CTrackDefinition* layout)
{
    m_selected = layout;
    if (layout == nullptr)
        return;
    // A layout without a direction of its own leaves the current one unchanged.
    if (layout->GetDirection() != 0)
        m_direction = layout->GetDirection();
    // A template goes before the track here, so a new track takes its section settings from the
    // template.
    CTrack* reference = m_templateTrackId != kNone ? FindTrack(m_templateTrackId) : FindTrack(m_trackId);
    if (reference == nullptr)
        return;
    for (CModifySection* s = layout->GetFirstSection(); s != nullptr; s = layout->GetNextSection()) {
        // Sections are matched by their pair of timeline ids. One without a counterpart in the
        // reference keeps what the layout gave it.
        const CBaseSection* held = reference->FindSection(s->m_entryTimelineId, s->m_exitTimelineId);
        if (held == nullptr)
            continue;
        s->m_name = held->m_name;
        s->m_shortName = held->m_shortName;
        s->m_length = held->m_length;
        // The four taken flags are cleared first and then copied, so a flag that is off in the
        // reference also goes off here; the section's other flags stay.
        s->m_flags = static_cast<uint8_t>((s->m_flags & ~kTakenSectionFlags) | (held->m_flags & kTakenSectionFlags));
    }
}

void CTrackConfigurationItem::SetDirection(int32_t direction)
{
    if (m_selected != nullptr) {
        const std::string wanted = direction == CTrackDefinition::kDirectionClockwise
                                       ? WithoutCcw(m_selected->GetFile())
                                       : WithCcw(m_selected->GetFile());
        // When the list has no file for the other direction, the selection stays and only the
        // direction value changes.
        if (CTrackDefinition* other = FindLayout(wanted))
            SelectLayout(other);
    }
    // This comes after SelectLayout, which may set the direction from the layout; the requested
    // one has the last word.
    m_direction = direction;
}

void CTrackConfigurationItem::ApplySettings()
{
    CTrack* track = FindTrack(m_trackId);
    // FindTrack also gives null without a data store, so this test covers the use of m_data below.
    if (track == nullptr)
        return;
    CModifyTrack* copy = m_data->ModifyTrack(track);
    copy->m_name = m_name;
    copy->m_venue = m_venue;
    copy->SetMiles(m_miles);
    copy->m_length = m_length;
    // A negative value means not set and leaves the track's own value alone, while 0 is written.
    if (m_photocellSeparation >= 0)
        copy->SetPhotocellSeparation(static_cast<uint32_t>(m_photocellSeparation));
    // The track's own setter keeps 0 and raises anything else to 400 ms and the separation.
    if (m_photocellTimeout >= 0)
        copy->SetPhotocellTimeout(static_cast<uint32_t>(m_photocellTimeout));
    if (!m_editOnly && m_selected != nullptr) {
        copy->m_pictureFile = m_selected->GetPicture();
        copy->m_layoutFile = m_selected->GetFile();
    }
    m_data->Commit(0, 0);
}

void CTrackConfigurationItem::ApplyLayout()
{
    CTrack* track = FindTrack(m_trackId);
    if (track == nullptr)
        return;
    // Without a selected layout only the settings are written. They come second, so they stand
    // wherever both set the same field.
    if (m_selected != nullptr)
        m_selected->ApplyToTrack(m_data, track, false);
    ApplySettings();
}

void CTrackConfigurationItem::Commit()
{
    if (m_trackId == kNone)
        CreateTrack();
    else
        ApplyLayout();
}

void CTrackConfigurationItem::CreateTrackFromFile()
{
    m_fromFile = true;
    // OnTrackNotify ignores announcements while a track id is set, so an earlier id has to be
    // cleared before the new track is made.
    m_trackId = kNone;
    CreateTrack();
}

void CTrackConfigurationItem::CreateTrack()
{
    if (m_data == nullptr)
        return;
    // The data manager announces a new track without the commit's context: the new one is a
    // track of the item's name that the store does not hold yet.
    m_tracksBefore.clear();
    // With tracks 3 and 5 in the store, an announcement of 5 is ignored even under the right name,
    // while 6 with the item's name is taken as the new track.
    for (CBaseTrack* t = m_data->GetFirstTrack(); t != nullptr; t = m_data->GetNextTrack())
        m_tracksBefore.insert(t->m_id);
    m_data->NewTrack(nullptr)->m_name = m_name;
    m_data->Commit(0, 0);
    LinkObserver(this, m_data);
    // StopWaiting unlinks only while this flag is set, so the flag and the observer link must
    // change together.
    m_waiting = true;
}

void CTrackConfigurationItem::StopWaiting()
{
    if (m_waiting && m_data != nullptr)
        UnlinkObserver(this, m_data);
    m_waiting = false;
}

void CTrackConfigurationItem::OnTrackNotify(int action, CBaseTrack* track)
{
    if (!m_waiting || m_trackId != kNone || action != 1 || track == nullptr)
        return;
    if (m_tracksBefore.count(track->m_id) != 0 || track->m_name != m_name)
        return;
    // Waiting ends before anything is written, so the commits below cannot be taken for another
    // new track.
    StopWaiting();
    CTrack* added = FindTrack(static_cast<int32_t>(track->m_id));
    if (added == nullptr)
        return;
    if (m_fromFile) {
        // This gives the list a selected entry, which a file loaded successfully then replaces in
        // its place.
        UseTrackLayout(added);
        LoadTrackFile(added);
        m_trackId = static_cast<int32_t>(added->m_id);
        return;
    }
    // ApplyLayout finds its track through this id, so it must be set first.
    m_trackId = static_cast<int32_t>(added->m_id);
    ApplyLayout();
    CTrack* templ = FindTrack(m_templateTrackId);
    if (templ == nullptr)
        return;
    // The template's track records are copied after ApplyLayout has already committed, hence the
    // second commit below.
    for (CBaseTrackRecord* r = templ->GetFirstTrackRecord(); r != nullptr; r = templ->GetNextTrackRecord()) {
        CModifyTrackRecord* copy = added->NewTrackRecord();
        *copy = *r;
    }
    m_data->Commit(0, 0);
}

void CTrackConfigurationItem::LoadTrackFile(CTrack* track)
{
    if (track == nullptr || m_data == nullptr)
        return;
    const std::string folder =
        g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Tracks/" : std::string();
    // The pattern list of the original filter ends in ";", which the dialog would take as part of
    // the pattern.
    CFileDialog dialog(true, folder, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       SetupPageText("lgLabel_Track_Configuration_Files") + " |*.xml||", nullptr);
    dialog.m_strTitle = SetupPageText("lgTitle_Open_Track_Configuration");
    if (dialog.DoModal() == IDOK) {
        const std::string path = dialog.GetPathName();
        std::string reason = UnreadableReason(path);
        // A file outside the data folder gives the layout an empty file name.
        auto layout = std::make_unique<CTrackDefinition>(RelativeToDataFolder(path));
        // The file is loaded only when the first check found no obstacle. The layout's own refusal
        // text goes before the general message.
        if (reason.empty() && !layout->Load(path))
            reason = !layout->GetRefusal().empty() ? layout->GetRefusal()
                                                   : SetupPageText("lgMsgGeneral_Track_File_No_Layout");
        if (reason.empty()) {
            // The chosen file takes the place of the selected layout.
            const auto held = std::find_if(m_layouts.begin(), m_layouts.end(),
                                           [this](const auto& each) { return each.get() == m_selected; });
            m_selected = layout.get();
            if (held != m_layouts.end())
                *held = std::move(layout);
            else
                m_layouts.push_back(std::move(layout));
            m_selected->ApplyToTrack(m_data, track, true);
            return;
        }
        // After the message control runs on to the clean-up below, which a cancelled dialog
        // reaches too.
        platform::ShowMessageBox(nullptr, SetupPageText("lgMsgGeneral_Track_File_Not_Loaded", path + ": " + reason),
                                 SetupPageText("lgTitle_Open_Track_Configuration"), MB_OK | MB_ICONWARNING);
    }
    // The half-made track goes, unless a run is on it meanwhile.
    const CBaseRun* active = m_data->GetActiveRun();
    if (active != nullptr && active->GetTrack() == track)
        return;
    CModifyTrack* copy = m_data->ModifyTrack(track);
    // The track is marked as deleted and committed like any other change; it is not taken out of
    // the store here.
    copy->m_flags |= CBaseTrack::kFlagDeleted;
    m_data->Commit(0, 0);
}

bool CTrackConfigurationItem::LayoutChangeAffectsResults()
{
    CTrack* track = FindTrack(m_trackId);
    if (track == nullptr || m_data == nullptr)
        return false;
    bool dropped = false;
    // Timelines are matched by id. Without a selected layout the first timeline already counts as
    // dropped.
    for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr && !dropped; t = track->GetNextTimeline())
        dropped = m_selected == nullptr || m_selected->FindTimeline(t->m_id) == nullptr;
    std::vector<const CBaseSection*> sections;
    for (CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection())
        sections.push_back(s);
    for (const CBaseSection* s : sections) {
        if (dropped)
            break;
        bool kept = false;
        for (int i = 0; m_selected != nullptr && i < m_selected->GetSectionCount() && !kept; ++i) {
            const CModifySection* l = m_selected->GetSectionAt(i);
            // A section survives only when both ends match: if the track has 1 to 2 and the layout
            // only 1 to 3, the section is dropped.
            kept = l->m_entryTimelineId == s->m_entryTimelineId && l->m_exitTimelineId == s->m_exitTimelineId;
        }
        dropped = !kept;
    }
    // The runs matter only once something would be lost, so they are searched last.
    if (!dropped)
        return false;
    for (CBaseRun* run = m_data->GetFirstRun(); run != nullptr; run = m_data->GetNextRun())
        if (run->GetTrack() == track && (run->m_flags & CBaseRun::kFlagHasResults) != 0)
            return true;
    return false;
}

CTrack* CTrackConfigurationItem::FindTrack(int32_t id) const
{
    // Negative ids are refused before the cast, which would turn kNone into 4294967295.
    if (m_data == nullptr || id < 0)
        return nullptr;
    // The cast passes a null result on and also gives null for a track that is no CTrack.
    return dynamic_cast<CTrack*>(m_data->GetTrack(static_cast<unsigned>(id)));
}

}  // namespace ravelo
