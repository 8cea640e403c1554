/*
 * Keeps one CChampionship per championship entity of the console's data and renders the list as an
 * HTML page. Changes flow one way: Save and Delete send them to the data through CRMComm, and the
 * held objects follow when the data calls Update, which then tells the list's observers.
 * m_championships and m_deleting own the objects, while m_byId only points at them, so the three
 * must change together. GetFirst and GetNext share one cursor, so only one walk can run at a time.
 */
#include "Libraries/ResultPage/championship/ChampionshipList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "Libraries/ResultPage/championship/HtmlWriter.h"
#include "framework/data/BaseChampionship.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyChampionship.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "platform/LocalZone.h"
#include "platform/SystemClock.h"

namespace ravelo::Championship {

namespace {

// The class names must match those BuildListHtml writes. Rows of class "even" have no rule here
// and show the white page background.
constexpr const char* kListStyleSheet =
    "table, li, h1, h2, h3, div { font-family: verdana; font-size: 11px; }\n"
    "table { border-style: solid; border-width: 0px; border-color: #000000; padding: 1px; }\n"
    "body { background-color: #ffffff; margin-left: 0px; margin-right: 0px; margin-top: 10px; margin-bottom: 0; "
    "scrollbar-base-color: #EEEEEE; scrollbar-face-color: #DDDDDD; scrollbar-track-color: #EEEEEE; "
    "scrollbar-arrow-color: #586B9C; scrollbar-highlight-color: #EEEEEE; scrollbar-3dlight-color: #FFFFFF; "
    "scrollbar-shadow-color: #FFFFFF; scrollbar-darkshadow-color: #CCCCCC; }\n"
    "tr.odd { background-color: #eeeeee; }\n"
    "table.championships { margin-left: 10px; }\n"
    "div.headerbig { padding-left: 10px; font-size: 16px; font-weight: bold; border-top: 2px solid #a80e0a; "
    "border-bottom: 2px solid #a80e0a; }\n"
    "div.headersmall { padding-left: 15px; font-size: 12px; font-weight: bold; }\n"
    "div.info { padding-left: 15px; padding-top: 20px; font-size: 12px; font-weight: bold; }\n"
    "a { font-size: 10px; color: #BF110B; text-decoration: underline; font-weight: bold; }\n"
    "a:hover { font-size: 10px; color: #000000; text-decoration: underline; font-weight: bold; }\n"
    "div.footer { width: 100%; margin-top: 20px; text-align: center; font-size: 16px; font-weight: bold; "
    "border-top: 2px solid yellow; background-color: black; color: white; }\n"
    "table.header { font-weight: bold; text-align: left; background-color: white; color: #a80e0a; width: 100%; }\n"
    "th.name { font-weight: bold; border-bottom: 1px solid black; width: 400px; }\n"
    "th.season { font-weight: bold; border-bottom: 1px solid black; width: 200px; }\n"
    "th.result { font-weight: bold; font-size: 10px; background-color: #777777; color: #ffffff; text-align: right; "
    "border-bottom: solid 1px black; }\n"
    "td.name { font-weight: bold; font-size: 9px; width: 300px; }\n";

// One generator for the process, seeded once, so identifiers made in different starts differ.
int NextRandomNumber()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 32767)(generator);
}

// Orders by season descending, then by name ascending: season "2024" comes before "2023", and
// within one season "Club Cup" before "Winter Cup". Seasons compare as text, so "9" comes before
// "10".
bool Before(const std::unique_ptr<CChampionship>& a, const std::unique_ptr<CChampionship>& b)
{
    // std::string compares as unsigned bytes.
    if (a->season != b->season)
        return a->season > b->season;
    return a->name < b->name;
}

}  // namespace

// Joins day, month counted from 0, years since 1900, hours, seconds and the number. 5 March 2024,
// 14:07:09 with number 123 gives "05021241409123".
std::string MakeChampionshipId(int64_t localSeconds, int number)
{
    using namespace std::chrono;
    const sys_seconds moment{seconds(localSeconds)};
    // floor rounds towards the past even for seconds below zero, so the time of day is never
    // negative.
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    char text[96];
    std::snprintf(text, sizeof text, "%02d%02d%d%02d%02d%d", static_cast<int>(static_cast<unsigned>(date.day())),
                  static_cast<int>(static_cast<unsigned>(date.month())) - 1, static_cast<int>(date.year()) - 1900,
                  static_cast<int>(time.hours().count()), static_cast<int>(time.seconds().count()), number);
    return text;
}

CChampionshipList::~CChampionshipList()
{
    Clear();
    Detach();
}

// Reads through m_pComm, so the comm must still exist when the list is destroyed or given another
// one. Before the first SetComm there is nothing to unlink.
void CChampionshipList::Detach()
{
    if (m_pComm != nullptr && m_pComm->GetData() != nullptr)
        UnlinkObserver(this, m_pComm->GetData());
}

void CChampionshipList::SetComm(CBaseModule* main, CRMComm* comm)
{
    RAVELO_CHECK_THREAD(m_windowThread);
    // Must run before m_pComm changes, or the list would stay linked to the previous comm's data.
    Detach();
    m_pMain = main;
    m_pComm = comm;
    LinkObserver(this, m_pComm->GetData());
    // Data loaded before the link was made is picked up here. m_pMain and m_pComm have to be set
    // by now, because AddOrUpdate hands them to each new championship.
    if (m_pComm->GetDataComm().IsLoaded() != 0)
        Update(0, nullptr, -1, -1);
}

void CChampionshipList::Update(int action, CBaseChampionship* entity, int value1, int)
{
    RAVELO_CHECK_THREAD(m_windowThread);
    CChampionship* changed = nullptr;
    switch (action) {
    case 0:
        for (CBaseChampionship* each = m_pComm->GetFirstChampionship(); each != nullptr;
             each = m_pComm->GetNextChampionship())
            AddOrUpdate(*each);
        break;
    case 1:
    case 2:
        // Without an entity nothing in the list changes, but the observers are still called, with
        // a null championship.
        if (entity != nullptr) {
            AddOrUpdate(*entity);
            changed = FindById(static_cast<int32_t>(entity->m_id));
        }
        break;
    case 3:
        // The object is destroyed before the observers hear of it, so they get null and must drop
        // pointers they kept to it.
        if (entity != nullptr)
            Remove(static_cast<int32_t>(entity->m_id));
        break;
    default:
        return;
    }
    m_noticeContext = value1;
    // The index moves on before the call so that RemoveObserver can correct it. With A, B and C,
    // m_notifying is 2 while B runs; if B removes itself it drops to 1, where C now stands. The
    // size is read again each time, so an observer added during the round is called too.
    for (m_notifying = 0; m_notifying < m_observers.size();)
        m_observers[m_notifying++]->OnListChanged(action, changed);
    m_noticeContext = 0;
}

// An entity already known is read into its existing object, so pointers to it and its serial stay
// valid, but its rounds and standings are replaced. This includes an object waiting in m_deleting,
// since m_byId still lists it.
void CChampionshipList::AddOrUpdate(CBaseChampionship& entity)
{
    const int32_t id = static_cast<int32_t>(entity.m_id);
    CChampionship* championship = FindById(id);
    std::unique_ptr<CChampionship> made;
    if (championship == nullptr) {
        made = std::make_unique<CChampionship>(m_pMain, m_pComm, m_nextSerial++, id);
        championship = made.get();
    }
    CXmlDocument document;
    document.SetDocumentUtf8(entity.m_definition);
    championship->ReadXml(document);
    // A new object joins the lookup and the owning list only after its document has been read.
    if (made) {
        m_byId[id] = made.get();
        m_championships.push_back(std::move(made));
    }
}

void CChampionshipList::Remove(int32_t entityId)
{
    const auto found = m_byId.find(entityId);
    if (found == m_byId.end())
        return;
    CChampionship* championship = found->second;
    m_byId.erase(found);
    // The owner is m_championships, or m_deleting when Delete has already moved the object there.
    for (auto* owners : {&m_championships, &m_deleting}) {
        const auto at = std::find_if(owners->begin(), owners->end(),
                                     [championship](const auto& held) { return held.get() == championship; });
        if (at == owners->end())
            continue;
        const size_t index = static_cast<size_t>(at - owners->begin());
        // An element before the cursor is going away, so the cursor steps back to keep its place:
        // with the cursor at 3 and index 1 removed, the next element is now at 2. Without this
        // GetNext would skip one.
        if (owners == &m_championships && m_cursor > index)
            --m_cursor;
        owners->erase(at);
    }
}

CChampionship* CChampionshipList::GetFirst()
{
    RAVELO_CHECK_THREAD(m_windowThread);
    // Sorted at the start of each walk because an update can change a season or name at any time.
    // Equal entries keep their order.
    std::stable_sort(m_championships.begin(), m_championships.end(), Before);
    m_cursor = 0;
    return GetNext();
}

CChampionship* CChampionshipList::GetNext()
{
    return m_cursor < m_championships.size() ? m_championships[m_cursor++].get() : nullptr;
}

CChampionship* CChampionshipList::FindById(int32_t entityId) const
{
    const auto found = m_byId.find(entityId);
    return found != m_byId.end() ? found->second : nullptr;
}

// The caller owns the result and the list does not hold it. It has no entity yet, so it is stored
// with the Save that takes ownership.
std::unique_ptr<CChampionship> CChampionshipList::NewChampionship()
{
    auto made = std::make_unique<CChampionship>(m_pMain, m_pComm, m_nextSerial++, CChampionship::kNoEntity);
    const int64_t utc = platform::UtcMicroseconds() / 1000000;
    made->id = MakeChampionshipId(utc + platform::LocalZoneOffsetAt(utc), NextRandomNumber());
    return made;
}

std::string CChampionshipList::CommitText(const CChampionship& championship) const
{
    CXmlDocument document;
    championship.WriteXml(document);
    return document.GetDocumentText();
}

// Sends the whole definition, not just what changed. Does nothing without a comm, for a
// championship without an entity, or when the comm gives no change object.
void CChampionshipList::Save(CChampionship& championship)
{
    RAVELO_CHECK_THREAD(m_windowThread);
    if (m_pComm == nullptr || championship.entityId == CChampionship::kNoEntity)
        return;
    CModifyChampionship* change = m_pComm->ModifyChampionship(static_cast<uint32_t>(championship.entityId));
    if (change == nullptr)
        return;
    change->m_definition = CommitText(championship);
    m_pComm->Commit(0, 0);
}

// Consumes the championship: it is destroyed on return, whether or not it was sent. The list gains
// an entry only when Update reports the new entity, and that entry is another object with its own
// serial.
void CChampionshipList::Save(std::unique_ptr<CChampionship> fresh, int context)
{
    RAVELO_CHECK_THREAD(m_windowThread);
    if (m_pComm == nullptr || fresh == nullptr)
        return;
    CModifyChampionship* change = m_pComm->NewChampionship();
    if (change == nullptr)
        return;
    change->m_definition = CommitText(*fresh);
    m_pComm->Commit(context, 0);
}

int CChampionshipList::Delete(CChampionship* championship)
{
    RAVELO_CHECK_THREAD(m_windowThread);
    const auto at = std::find_if(m_championships.begin(), m_championships.end(),
                                 [championship](const auto& held) { return held.get() == championship; });
    if (championship == nullptr || at == m_championships.end())
        return 0;
    const size_t index = static_cast<size_t>(at - m_championships.begin());
    if (m_cursor > index)
        --m_cursor;
    // Parked before the data is told, so Remove finds the object whenever the deletion is
    // reported. Until then the caller's pointer stays valid and FindById still returns it, though
    // walks no longer do.
    m_deleting.push_back(std::move(*at));
    m_championships.erase(at);
    if (m_pComm != nullptr)
        m_pComm->DeleteChampionship(static_cast<uint32_t>(championship->entityId));
    return 1;
}

void CChampionshipList::AddObserver(CChampionshipListObserver* observer)
{
    if (observer != nullptr && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CChampionshipList::RemoveObserver(CChampionshipListObserver* observer)
{
    const auto at = std::find(m_observers.begin(), m_observers.end(), observer);
    if (at == m_observers.end())
        return;
    // An observer already called in the running round is leaving, so the ones after it move down
    // by one and the index follows.
    if (static_cast<size_t>(at - m_observers.begin()) < m_notifying)
        --m_notifying;
    m_observers.erase(at);
}

// The lookup goes first because it points into the two owning lists. Observers and the serial
// counter stay, so later objects do not reuse earlier serials.
void CChampionshipList::Clear()
{
    m_byId.clear();
    m_championships.clear();
    m_deleting.clear();
    m_cursor = 0;
}

// Walks with GetFirst and GetNext, so it sorts the list and leaves the shared cursor at the end;
// do not call it inside another walk. Each Open needs its own Close, while Add leaves the nesting
// as it is.
std::string CChampionshipList::BuildListHtml()
{
    CHtmlWriter page;
    page.Open("html");
    page.Open("head");
    page.Add("title", Translate("lgTitle_Championships"));
    page.Add("meta", "", {{"http-equiv", "content-type"}, {"content", "text/html; charset=utf-8"}});
    page.Add("style", kListStyleSheet, {{"type", "text/css"}});
    page.Close();
    page.Open("body");
    page.Open("div", {{"style", "width: 500"}});
    page.Add("div", Translate("lgLabel_Manage_ChampionShip"), {{"class", "headerbig"}});
    page.Add("div", "", {{"class", "headerbottom"}});
    page.Open("div", {{"class", "headersmall"}});
    page.Add("a", Translate("lgLabel_New_Championship"), {{"href", "?action=7"}});
    page.Close();
    page.Add("div", Translate("lgLabel_Select_a_Championship"), {{"class", "info"}});
    page.Open("table", {{"class", "championships"}, {"cellspacing", "0 px"}});
    page.Open("tr");
    page.Add("th", Translate("lgHeader_Name"), {{"class", "name"}});
    page.Add("th", Translate("lgLabel_Season"), {{"class", "season"}});
    page.Close();
    int count = 0;
    for (CChampionship* championship = GetFirst(); championship != nullptr; championship = GetNext()) {
        page.Open("tr", {{"class", count++ % 2 == 0 ? "even" : "odd"}});
        page.Open("td", {{"class", "name"}});
        // The link carries the serial, which this list hands out itself, and not the entity id.
        page.Add("a", championship->name, {{"href", "?action=5&id=" + Decimal(championship->serial)}});
        page.Close();
        page.Add("td", championship->season, {{"class", "season"}});
        page.Close();
    }
    page.Close();
    if (m_pComm != nullptr)
        page.Add("div", "", {{"class", "footer"}});
    page.Close();
    page.Close();
    page.Close();
    return page.Text();
}

Expected<void> CChampionshipList::WriteListHtml(const std::string& path)
{
    return WritePageFile(path, BuildListHtml());
}

}  // namespace ravelo::Championship
