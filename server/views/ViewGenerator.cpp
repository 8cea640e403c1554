/*
 * Creates views by name on request and shares them among clients. OnMessage receives the requests:
 * OpenView finds or makes a view and subscribes the client, CloseView ends a subscription. A view
 * lives in m_views, which owns it, from its first subscription until RemoveSubscription finds it
 * emptied or the generator goes. FollowViews, SendDeferredRows and ResumeFill pass further work on
 * to the open views.
 */
#include "server/views/ViewGenerator.h"

#include <algorithm>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "server/views/AnnouncementView.h"
#include "server/views/AtTheLineView.h"
#include "server/views/CompetitorViews.h"
#include "server/views/DataViews.h"
#include "server/views/DebugLapView.h"
#include "server/views/DeferredRows.h"
#include "server/views/DriverResultView.h"
#include "server/views/DriverView.h"
#include "server/views/EventScheduleView.h"
#include "server/views/FlagInfoView.h"
#include "server/views/InfoView.h"
#include "server/views/LapchartView.h"
#include "server/views/LapsOfCompetitorView.h"
#include "server/views/LaptimesView.h"
#include "server/views/LeaderView.h"
#include "server/views/MergeInfoView.h"
#include "server/views/MergeResultsView.h"
#include "server/views/NotificationView.h"
#include "server/views/PitStopInfoView.h"
#include "server/views/PracticeViews.h"
#include "server/views/PrintViews.h"
#include "server/views/ResultOfLapView.h"
#include "server/views/ResultView.h"
#include "server/views/RunInfoView.h"
#include "server/views/SequencerView.h"
#include "server/views/TrackResultView.h"
#include "server/views/UnrelatedTxView.h"

namespace ravelo {

namespace {

// Gives the view constructors one common function signature, so that the table below can hold them
// as plain function pointers. A view type listed there must be constructible from a module and a
// data interface.
template <class TView>
std::unique_ptr<CBaseView> Make(CBaseModule& module, CBaseDataCommInterface& data)
{
    return std::make_unique<TView>(module, data);
}

// The announcement views differ in their kind mask only.
template <uint8_t Mask>
std::unique_ptr<CBaseView> MakeAnnouncements(CBaseModule& module, CBaseDataCommInterface& data)
{
    return std::make_unique<CAnnouncementView>(module, data, Mask);
}

// Ties the name a client asks for to the function that makes the view. Two names may share a type,
// as the print header views do; they still become separate views, because FindView compares the
// name too.
struct SViewName {
    const char* name;
    ViewFactory factory;
};

// clang-format off
constexpr SViewName kRegisteredViews[] = {
    {"lgView_Tracks", &Make<CTrackView>},
    {"lgView_Events", &Make<CEventView>},
    {"lgView_Runs", &Make<CRunView>},
    {"lgView_Merges", &Make<CMergeView>},
    {"lgView_TxTranslations", &Make<CTxTranslationView>},
    {"lgView_Notifications", &Make<NotificationView>},
    {"lgView_Competitors", &Make<CCompetitorView>},
    {"lgView_EventCompetitors", &Make<CEventCompetitorView>},
    {"lgView_CombinedCompetitors", &Make<CCombinedCompetitorView>},
    {"lgView_CompetitorClass", &Make<CCompetitorClassView>},
    {"lgView_Announcements", &MakeAnnouncements<255>},
    {"lgView_OfficialMessage", &MakeAnnouncements<1>},
    {"lgView_RaceControlMessages", &MakeAnnouncements<2>},
    {"lgView_Results", &Make<CResultView>},
    {"lgView_QualifyResults", &Make<CQualifyResultView>},
    {"lgView_RaceResults", &Make<CRaceResultView>},
    {"lgView_QualifyResultsByClass", &Make<CQualifyResultByClassView>},
    {"lgView_RaceResultsByClass", &Make<CRaceResultByClassView>},
    {"lgView_DriverCompetitors", &Make<CDriverView>},
    {"lgView_DriverResults", &Make<CDriverResultView>},
    {"lgView_ResultsOfLap", &Make<CResultOfLapView>},
    {"lgView_LapTimes", &Make<CLaptimesView>},
    {"lgView_LapsOfComp", &Make<CLapsOfCompetitorView>},
    {"lgView_LapsOfCompEx", &Make<CLapsOfCompetitorViewEx>},
    {"lgView_DebugLap", &Make<CDebugLapView>},
    {"lgView_AtTheLine", &Make<CAtTheLineView>},
    {"lgView_UnrelatedTx", &Make<CUnrelatedTxView>},
    {"lgView_Sequencer", &Make<CSequencerView>},
    {"lgView_Lapchart", &Make<CLapchartView>},
    {"lgView_FlagInfo", &Make<CFlagInfoView>},
    {"lgView_LeaderInfo", &Make<CLeaderView>},
    {"lgView_PitInfo", &Make<CPitStopInfoView>},
    {"lgView_TrackResult", &Make<CTrackResultView>},
    {"lgView_RunInfo", &Make<CRunInfoView>},
    {"lgView_Info", &Make<CInfoView>},
    {"lgView_PrintHeader", &Make<CPrintHeaderView>},
    {"lgView_PrintEventHeader", &Make<CPrintHeaderView>},
    {"lgView_PrintFooter", &Make<CPrintFooterView>},
    {"lgView_EventSchedule", &Make<CEventScheduleView>},
    {"lgView_EventClass", &Make<CEventClassView>},
    {"lgView_MergeResults", &Make<CMergeResultsView>},
    {"lgView_MergeInfo", &Make<CMergeInfoView>},
    {"lgView_Practice", &Make<CPracticeView>},
    {"lgView_PracticeTop", &Make<CPracticeTopView>},
    {"lgView_PracticeInfo", &Make<CPracticeInfoView>},
};
// clang-format on

}  // namespace

CViewGenerator::CViewGenerator(CBaseModule& module, CBaseDataCommInterface& data, CPracticeTable* practice)
    : m_module(module), m_data(data), m_practice(practice)
{
    for (const SViewName& entry : kRegisteredViews)
        m_factories.emplace(entry.name, entry.factory);
    // A slow console's link merges the row updates waiting for it when the send budget is full.
    CDeferredRows::CoalesceLinksFor(module.GetModuleId());
}

// Views before the factories; each view's observers detach as it goes.
CViewGenerator::~CViewGenerator() { DeleteAllViews(); }

// Only the request for names is answered through the return value. Opening and closing send their
// own messages and return null, as does a message of an unknown type.
std::unique_ptr<CMessage> CViewGenerator::OnMessage(CMessage& request)
{
    switch (request.GetType()) {
    case kViewNames:
        return ListViewNames(request);
    case kViewLayout:
        OpenView(request);
        return nullptr;
    case kViewClosed:
        CloseView(request);
        return nullptr;
    default:
        return nullptr;
    }
}

std::unique_ptr<CMessage> CViewGenerator::ListViewNames(const CMessage& request) const
{
    auto reply = std::make_unique<CMessage>(kViewNames, request);
    // The count goes first, so the receiver knows how many names to read.
    reply->Write(static_cast<uint32_t>(m_factories.size()));
    for (const auto& entry : m_factories)
        reply->WriteText(entry.first);
    return reply;
}

// Name and parameters must both match for a view to be shared. Two clients asking for the same
// view with different class filters, for example, get a view each. Null means none is open yet.
CBaseView* CViewGenerator::FindView(const std::string& name, const CParameters& parameters) const
{
    for (const auto& view : m_views)
        if (view->GetName() == name && view->GetParameters() == parameters)
            return view.get();
    return nullptr;
}

void CViewGenerator::OpenView(CMessage& request)
{
    std::string name;
    uint32_t clientKey = 0;
    // The read order is the message layout: name, client key, then the parameters, which are read
    // further down from where this read stops.
    request.ReadText(name).Read(clientKey);
    if (request.IsReadFailed())
        return;
    const auto factory = m_factories.find(name);
    if (factory == m_factories.end()) {
        // An unknown name is answered with a close message carrying the client's own key, so the
        // client can tell which of its requests failed.
        SendViewClosed(name, request.GetSourceModule(), request.GetSourceKernel(), request.GetSourceComputer(),
                       clientKey);
        return;
    }
    CParameters parameters;
    parameters.Serialize(request, true);
    CBaseView* view = FindView(name, parameters);
    if (view == nullptr) {
        std::unique_ptr<CBaseView> made = factory->second(m_module, m_data);
        if (made == nullptr)
            return;
        // Only views that implement CPracticeTableClient take the practice table. It is set before
        // Initialize, as is the cell cache, so both are in place while the view sets itself up.
        if (auto* practiceView = dynamic_cast<CPracticeTableClient*>(made.get()))
            practiceView->SetPracticeTable(m_practice);
        made->SetCellCache(&m_cells);
        made->Initialize(parameters, name);
        // The pointer stays valid after the move into m_views, since only ownership moves and not
        // the view itself. The view joins the list after Initialize, so a search of the list
        // during setup does not find it.
        view = made.get();
        m_views.push_back(std::move(made));
    }
    // New and shared views continue alike from here. The client is registered first because both
    // sends address it, and the layout precedes the rows because it describes their columns.
    const CClient& client = view->AddClient(request, clientKey);
    view->SendLayout(client);
    view->SendRows(client);
}

void CViewGenerator::CloseView(CMessage& request)
{
    std::string name;
    uint32_t clientKey = 0;
    request.ReadText(name).Read(clientKey);
    if (request.IsReadFailed())
        return;
    // The key as sent: a client's own key 0xFFFFFFFF closes that subscription, not any.
    RemoveSubscription(request.GetSourceModule(), request.GetSourceKernel(), request.GetSourceComputer(),
                       static_cast<int32_t>(clientKey), false);
    // The confirmation goes out whether or not a subscription matched, with the key the client
    // sent.
    SendViewClosed(name, request.GetSourceModule(), request.GetSourceKernel(), request.GetSourceComputer(), clientKey);
}

// The view is looked up by serial instead of being held by pointer, because it may have been
// deleted since the message was posted. In that case no serial matches and nothing happens.
void CViewGenerator::ResumeFill(CMessage& message)
{
    uint64_t serial = 0;
    message.Read(serial);
    if (message.IsReadFailed())
        return;
    for (const auto& view : m_views) {
        if (view->GetSerial() == serial) {
            view->ResumeFill();
            return;
        }
    }
}

void CViewGenerator::SendViewClosed(const std::string& name, uint16_t moduleId, uint32_t kernelId, int64_t computerId,
                                    uint32_t clientKey)
{
    auto closed = std::make_unique<CMessage>(kViewClosed, moduleId, kernelId, computerId);
    closed->WriteText(name).Write(clientKey);
    // The raw pointer gives up ownership here; the message must not be touched after this call.
    m_module.SendMessage(closed.release());
}

// Here a key of -1 stands for all keys of that client, for instance to drop all its subscriptions
// at once. CloseView goes around this method because there the same bits, 0xFFFFFFFF, are an
// ordinary key.
void CViewGenerator::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t clientKey)
{
    RemoveSubscription(moduleId, kernelId, computerId, clientKey, clientKey == -1);
}

void CViewGenerator::RemoveSubscription(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t clientKey,
                                        bool anyKey)
{
    std::vector<std::unique_ptr<CBaseView>> emptied;
    for (auto it = m_views.begin(); it != m_views.end();) {
        // True means the view can go. It is moved to the side list, and erase then removes the
        // empty slot and returns the next element; advancing the iterator as well would skip a
        // view. The loop runs on after a match, since one client may subscribe to several views.
        if ((*it)->RemoveClient(moduleId, kernelId, computerId, clientKey, anyKey)) {
            emptied.push_back(std::move(*it));
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
    // Deleted once the list is consistent again: a view's observers detach in its destructor.
    emptied.clear();
}

// Gives each open view its step for following changes between full rebuilds; CTrackResultView, for
// one, relies on it for the laps.
void CViewGenerator::FollowViews()
{
    for (const auto& view : m_views)
        view->FollowStep();
}

// Lets each open view send the row updates it has held back.
void CViewGenerator::SendDeferredRows()
{
    for (const auto& view : m_views)
        view->SendDeferredRows();
}

void CViewGenerator::DeleteAllViews()
{
    // The list is emptied before the first view is destroyed, so code reached from a view's
    // destructor finds no half-deleted views in m_views.
    std::vector<std::unique_ptr<CBaseView>> all;
    all.swap(m_views);
    all.clear();
}

}  // namespace ravelo
