/*
 * Observes two views and turns their row updates into XML lines for TCP clients. Start takes the
 * views and then starts the server; opening a view resolves its column indexes, and each later
 * update builds lines from these indexes and sends them at once. The view pointers tell the
 * callbacks which view is calling, so a view that matches neither is ignored.
 */
#include "server/feeds/PracticeFeed.h"

#include <cstdlib>
#include <optional>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/Overrides.h"

namespace ravelo {

namespace {

constexpr const char* kPracticeView = "lgView_Practice";
constexpr const char* kInfoView = "lgView_PracticeInfo";
constexpr const char* kPortSetting = "PracticeFeed/TCPIPPort";

// name="value" and one blank; the value escaped, so a name holding '"', '<'
// or '&' keeps the line well-formed.
void AppendAttribute(std::string& line, const char* name, const CTTViewRow& row, int column)
{
    // A negative column or a missing cell still writes the attribute with an empty value, so that
    // each line of a kind carries the same attributes in the same order.
    const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
    line += name;
    line += "=\"";
    if (cell != nullptr && cell->GetText() != nullptr)
        line += EscapeXml(cell->GetText());
    line += "\" ";
}

}  // namespace

CPracticeFeed::CPracticeFeed(CBaseModule& module, CRMComm& comm, CClientList& subscribers)
    : m_module(module),
      m_comm(comm),
      m_subscribers(subscribers),
      m_server(std::make_unique<CTCPIPServer>(&module, "Practice feed", kClientLimit, 0))
{
}

CPracticeFeed::~CPracticeFeed() { m_server.reset(); }

void CPracticeFeed::Start()
{
    // Assigned before attaching, because OnViewOpened recognises the view by this pointer; a call
    // made during AttachView already finds it set.
    m_practiceView = m_comm.GetView(kPracticeView, false, 0);
    AttachView(m_practiceView);
    m_infoView = m_comm.GetView(kInfoView, false, 0);
    AttachView(m_infoView);
    RecordPort();
    m_server->SetListenAddress(FeedListenAddress(m_module));
    // The server starts last, once its listen address is set and both views are attached.
    m_server->Start(ListenPort());
}

void CPracticeFeed::Stop()
{
    // Detaching needs the pointers, so they are cleared only afterwards.
    DetachView(m_practiceView);
    DetachView(m_infoView);
    m_practiceView = nullptr;
    m_infoView = nullptr;
    RecordPort();
    m_server->Stop();
}

uint16_t CPracticeFeed::ListenPort() { return platform::PortOverride(platform::kEnvPracticePort, kPort, 1); }

// Stores the fixed kPort, even when ListenPort returns a port named by the environment.
void CPracticeFeed::RecordPort() { m_module.SetSetting(kPortSetting, static_cast<int>(kPort)); }

void CPracticeFeed::OnViewOpened(CTTView& view)
{
    if (&view == m_practiceView) {
        // The indexes are looked up once per opening, which spares a search by name for each row
        // sent.
        m_practice.name = view.FindColumnIndex("lgHeader_DisplayName");
        m_practice.transponder = view.FindColumnIndex("lgHeader_Transponder");
        m_practice.bestTime = view.FindColumnIndex("lgHeader_BestTm");
        m_practice.lastTime = view.FindColumnIndex("lgHeader_LastTm");
        m_practice.laps = view.FindColumnIndex("lgHeader_Laps");
        m_practice.totalTime = view.FindColumnIndex("lgHeader_TotalTm");
        m_practice.passingTime = view.FindColumnIndex("lgHeader_LastPassingTime");
    } else if (&view == m_infoView) {
        m_info.timeOfDay = view.FindColumnIndex("lgHeader_TimeOfDay");
        m_info.bestTime = view.FindColumnIndex("lgHeader_BestTm");
    }
}

void CPracticeFeed::OnViewUpdate(int code, CTTView& view)
{
    // The feed has no record for a removed row, so nothing is sent.
    if (code == CTTView::kNotifyRowsRemoved)
        return;
    // When the whole row set is replaced, all rows go out in view order; other updates send only
    // the changed ones.
    const std::vector<CTTViewRow*>& rows =
        code == CTTView::kNotifyWholeRowSet ? view.GetOrderedRows() : view.GetChangedRows();
    if (&view == m_practiceView) {
        for (const CTTViewRow* row : rows) {
            if (row != nullptr)
                WritePractice(*row);
        }
    } else if (&view == m_infoView) {
        // At most one status line goes out per update, however many rows it brings, and an empty
        // update sends none.
        if (!rows.empty() && rows.front() != nullptr)
            WriteStatus(*rows.front());
    }
}

void CPracticeFeed::OnViewDeleted(CTTView& view)
{
    // Only the pointer is dropped. Later callbacks no longer match it, and the column indexes stay
    // until a view opens again.
    if (&view == m_practiceView)
        m_practiceView = nullptr;
    if (&view == m_infoView)
        m_infoView = nullptr;
}

std::string CPracticeFeed::PracticeRecord(const CTTViewRow& row) const
{
    std::string line = "<practice ";
    AppendAttribute(line, "name", row, m_practice.name);
    AppendAttribute(line, "transponder", row, m_practice.transponder);
    AppendAttribute(line, "besttime", row, m_practice.bestTime);
    AppendAttribute(line, "lasttime", row, m_practice.lastTime);
    AppendAttribute(line, "laps", row, m_practice.laps);
    AppendAttribute(line, "totaltime", row, m_practice.totalTime);
    AppendAttribute(line, "passingtime", row, m_practice.passingTime);
    // AppendAttribute ends with a blank and this text begins with one, so two blanks stand before
    // the slash.
    line += " />\r\n";
    return line;
}

std::string CPracticeFeed::StatusRecord(const CTTViewRow& row) const
{
    std::string line = "<status ";
    AppendAttribute(line, "besttime", row, m_info.bestTime);
    AppendAttribute(line, "timeofday", row, m_info.timeOfDay);
    line += " />\r\n";
    return line;
}

// Nothing sent is kept here: a client that connects later gets a row when that row next changes or
// the whole set is sent again.
void CPracticeFeed::WritePractice(const CTTViewRow& row) { m_server->SendToAll(PracticeRecord(row)); }

void CPracticeFeed::WriteStatus(const CTTViewRow& row) { m_server->SendToAll(StatusRecord(row)); }

}  // namespace ravelo
