// Messages of module 5 as a result-manager client reads them: lap-view row
// lists, new, changed and synced rows, timeline passings and section results,
// view names and view messages, and the passings of a run. Observers read
// every row they are told of; a shown row is always a row the view holds.

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <set>
#include <vector>

#include "framework/data/DataMessages.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTViewObserver.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/BoundModule.h"

using namespace ravelo;

namespace {

// Keeps one CRMComm client for the whole process, with a run, its lap view and a second view
// already set up by the constructor. An input becomes one message from the manager, passed through
// Deliver, and rows it leaves behind are met by later inputs. Observers read the rows during the
// notifications; afterwards the lap view's shown rows are compared with its lookup by key.
constexpr uint32_t kRun = 0x40000005;
constexpr uint32_t kManagerKernel = 200;
constexpr int64_t kManagerComputer = 0x0000AA0000BB00CCll;

// Joining the two texts reads through the row pointer, so a notification that names a freed row
// touches it here.
void ReadRows(const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows) {
        std::string text = row->GetDriverName() + row->GetCompetitorNumber();
        (void)text;
    }
}

class ReadingLapObserver : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView& view) override { ReadRows(view.GetOrderedRows()); }
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows) override { ReadRows(rows); }
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows) override { ReadRows(rows); }
    // Removed rows are read as well, so they must stay alive until this callback has returned.
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& rows) override { ReadRows(rows); }
    void OnLapViewCleared(CRMLapView&) override {}
};

class ReadingViewObserver : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView& view) override
    {
        for (const CTTViewRow* row : view.GetOrderedRows())
            (void)row->GetId();
    }
};

struct SClient {
    ravelo::test::OwnerModule module;
    CModuleContainer container{0x38, 100, 0x0000665544332211ll, nullptr, nullptr};
    std::unique_ptr<CRMComm> comm;
    ReadingLapObserver lapObserver;
    ReadingViewObserver viewObserver;
    CRMLapView* lapView = nullptr;

    SClient()
    {
        module.SetContainer(&container);
        module.SetModuleId(0x38);
        module.KernelSendMessage = [](CMessage* msg) {
            delete msg;
            return true;
        };
        comm = std::make_unique<CRMComm>(&module, 1);
        // The manager is announced under the same kernel and computer that Deliver puts on its
        // messages as their source.
        comm->OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 1);
        Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("host"); });
        // The list is a count of 1, the run itself and a closing 0. It must arrive before
        // GetLapView below asks for that run.
        Deliver(RUN_LIST, [](CMessage& m) {
            CModifyRun run;
            run.m_id = kRun;
            m.Write(uint32_t{1});
            run.Serialize(m, false);
            m.Write(uint32_t{0});
        });
        // A plain pointer is kept and used after each input, so the view must live as long as the
        // client.
        lapView = comm->GetLapView(kRun);
        fuzz::Require(lapView != nullptr, "the run's lap view is made");
        lapObserver.AttachLapView(lapView);
        viewObserver.AttachView(comm->GetView("lgView_Results", false, 0));
    }

    // Builds a message addressed from the manager to this client, lets fill write the payload, and
    // rewinds it so that reading starts at the front. The message is a local, so nothing may hold
    // on to it after OnMessage returns.
    template <class F>
    void Deliver(uint16_t type, F&& fill)
    {
        CMessage m(type, 0x38, 100, 0x0000665544332211ll);
        m.SetSource(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer);
        fill(m);
        m.Rewind();
        comm->OnMessage(m);
    }
};

SClient* g_client = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_client = new SClient();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // clang-format off
    static constexpr uint16_t kTypes[] = {
        RM_LAPVIEW_ALL_ROWS, RM_LAPVIEW_NEW_ROW, RM_LAPVIEW_CHANGED_ROWS, RM_LAPVIEW_ROW_SYNC,
        RM_LAPVIEW_TIMELINE_PASSING, RM_LAPVIEW_SECTION_RESULT, RM_LAPVIEW_SECTION_RESULTS,
        RM_VIEW_NAMES, RM_VIEW_SUBSCRIBE, RM_VIEW_WHOLE, RM_VIEW_ROWS_ADDED, RM_VIEW_ROWS_CHANGED,
        RM_VIEW_ROWS_REMOVED, PASSINGS, PASSINGS_ADDED, PASSINGS_CHANGED,
    };
    // clang-format on
    const uint16_t type = input.PickValueInArray(kTypes);
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    // The leading id depends on the numeric order of the type constants: a type below
    // RM_VIEW_NAMES gets kRun and one above it gets 0, while RM_VIEW_NAMES itself starts straight
    // with the input's bytes. Check a new type's value against this before listing it.
    g_client->Deliver(type, [&](CMessage& m) {
        // The run or view the client holds; the rest from the input.
        if (type != RM_VIEW_NAMES)
            m.Write(type >= RM_VIEW_NAMES ? uint32_t{0} : kRun);
        if (!rest.empty())
            m.WriteRaw(rest.data(), static_cast<uint32_t>(rest.size()));
    });
    const CRMLapView& view = *g_client->lapView;
    std::set<const CRMLapViewRow*> shown;
    for (const CRMLapViewRow* row : view.GetOrderedRows()) {
        // Compares addresses, not contents: two shown rows with the same key would fail, since the
        // lookup returns one of them.
        fuzz::Require(view.FindRow(row->m_key) == row, "a shown row is held under its key");
        // insert reports false when the row is already in the set.
        fuzz::Require(shown.insert(row).second, "a row is shown once");
    }
    return 0;
}
