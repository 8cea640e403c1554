// The report designer's wait window and print manager on a result-manager client's views, with
// a scripted report engine: the design job's engine calls in order, the designer's preview
// requests served on the print thread from a copy of the views, the engine's error boxes, and
// the observer owned by the manager and gone with the dialog.

#include <QApplication>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/Printing/DesignerPreviewDlg.h"
#include "Libraries/Printing/PrintManager.h"
#include "Libraries/Printing/RaveloPrintViewObserver.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/support/Gate.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/views/RMCommFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

// Engine texts are UTF-16 while recorded calls and expected values are narrow strings, so texts
// are converted here before they are noted or compared.
std::string Utf8(const std::u16string& text) { return WideStringToUtf8(text); }

// Records every call as a short line; the designer call runs the test's script of requests.
class ScriptedEngine : public CReportEngine {
public:
    // Numbers rise by one per open and are not reused after a close. In a run through the
    // designer, 1 is therefore the design job and 2 the first preview, which is what the expected
    // lines rely on.
    int32_t LlJobOpen(int32_t) override
    {
        const int32_t job = ++m_nextJob;
        Note("open " + std::to_string(job));
        return job;
    }
    void LlJobClose(int32_t job) override { Note("close " + std::to_string(job)); }
    int32_t LlSetOption(int32_t job, int32_t option, intptr_t value) override
    {
        // The last callback parameter set, whichever job set it, is what Request hands back to the
        // callback.
        if (option == LL_OPTION_CALLBACKPARAMETER)
            m_user = value;
        // Some option values are pointers that differ from run to run, so only zero or non-zero is
        // recorded. Setting option 253 to a pointer on job 1 gives "option 1 253 set", and
        // clearing it gives "option 1 253 0".
        Note("option " + std::to_string(job) + " " + std::to_string(option) + (value != 0 ? " set" : " 0"));
        return 0;
    }
    int32_t LlSelectFileDlgTitleExW(int32_t job, QWidget*, const std::u16string&, int32_t type, std::u16string& path,
                                    int32_t units, const void*) override
    {
        // The path is both input and output: the proposal has to be saved before the chosen file
        // overwrites it. A negative result leaves the caller's path as it came in.
        proposed = Utf8(path);
        Note("select " + std::to_string(job) + " " + std::to_string(type) + " " + std::to_string(units));
        if (selectResult >= 0)
            path = Utf8StringToWide(chosen);
        return selectResult;
    }
    // Note returns 0, so a call that should just succeed can record itself and return in one
    // statement.
    int32_t LlDefineVariableStart(int32_t job) override { return Note("variables " + std::to_string(job)); }
    int32_t LlDefineFieldStart(int32_t job) override { return Note("fields " + std::to_string(job)); }
    int32_t LlDbAddTableExW(int32_t job, const std::u16string& table, const std::u16string&, int32_t) override
    {
        return Note("table " + std::to_string(job) + " " + Utf8(table));
    }
    int32_t LlDefineVariableExtW(int32_t job, const std::u16string& name, const std::u16string& contents, int32_t,
                                 const void*) override
    {
        // Only this variable is recorded, which keeps the expected call lists short and still
        // shows that view data reached the engine. Other variables, and all fields, are accepted
        // silently.
        if (Utf8(name) == "RunsName")
            Note("variable " + std::to_string(job) + " RunsName=" + Utf8(contents));
        return 0;
    }
    int32_t LlDefineFieldExtW(int32_t, const std::u16string&, const std::u16string&, int32_t, const void*) override
    {
        return 0;
    }
    int32_t LlSetNotificationCallback(int32_t job, LlNotificationCallback callback) override
    {
        m_callback = callback;
        return Note("callback " + std::to_string(job));
    }
    int32_t LlDefineLayoutW(int32_t job, QWidget*, const std::u16string&, int32_t type,
                            const std::u16string& project) override
    {
        Note("layout " + std::to_string(job) + " " + std::to_string(type) + " " + Utf8(project));
        // The script runs inside this call, so the design job stays open throughout and its layout
        // line comes before any line the script causes. Without a script the designer closes at
        // once with layoutResult.
        if (designer)
            designer(*this);
        return layoutResult;
    }
    int32_t LlAssociatePreviewControl(int32_t job, QWidget* preview, int32_t) override
    {
        return Note("associate " + std::to_string(job) + (preview != nullptr ? " window" : " none"));
    }
    int32_t LlPrintWithBoxStartW(int32_t job, int32_t, const std::u16string& project, int32_t options, int32_t box,
                                 QWidget*, const std::u16string&) override
    {
        // Only the file name is recorded, since the temporary folder's path would make the
        // expected line differ between runs.
        Note("box " + std::to_string(job) + " " + std::filesystem::path(Utf8(project)).filename().string());
        return boxResult;
    }
    int32_t LlPrint(int32_t job) override
    {
        Note("print " + std::to_string(job));
        // The gate is passed before the lock is taken. A print held at a closed gate with m_lock
        // in its hands would block Note in LlPrintAbort, which then could never reach the line
        // that opens the gate.
        printing.Pass();
        const std::lock_guard<std::mutex> lock(m_lock);
        // Once the scripted results are used up, each further print returns 0, so an empty list
        // means a preview that is done after one call.
        if (m_printAt >= prints.size())
            return 0;
        return prints[m_printAt++];
    }
    int32_t LlPrintGetOption(int32_t, int32_t index) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Any index other than the last page yields a counter that starts at 1 and grows with each
        // query. With lastPage 0 the first value is already past the end.
        return index == LL_PRNOPT_LASTPAGE ? lastPage : ++m_pageIndex;
    }
    int32_t LlPrintSetOption(int32_t job, int32_t index, int32_t value) override
    {
        return Note("print option " + std::to_string(index) + " " + std::to_string(value));
    }
    int32_t LlPrintAbort(int32_t job) override
    {
        Note("abort " + std::to_string(job));
        // Aborting releases a print waiting at the gate, so a script can close the gate, start a
        // preview and end it by request without opening the gate itself.
        printing.Open();
        return 0;
    }
    int32_t LlPrintEnd(int32_t job, int32_t) override { return Note("end " + std::to_string(job)); }

    // A designer request as the engine sends it.
    intptr_t Request(int32_t function, const std::u16string& project = u"", QWidget* preview = nullptr)
    {
        // The request and the project text it points to live only for the duration of this call,
        // so whatever the print thread needs later has to be copied by the callback before it
        // returns.
        SDesignerPrintJob request{project.c_str(), function, preview};
        // Runs on the calling thread and returns the callback's own answer. It needs
        // LlSetNotificationCallback to have been called, which holds inside the designer script.
        return m_callback(LL_NTFY_DESIGNERPRINTJOB, reinterpret_cast<intptr_t>(&request), m_user);
    }
    std::vector<std::string> Calls()
    {
        // The list is copied under the lock, so a test can inspect it while the print thread goes
        // on recording.
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    void ClearCalls()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
    }

    // Set before the manager runs the design job; it is called on the thread that runs
    // LlDefineLayoutW.
    std::function<void(ScriptedEngine&)> designer;
    std::string proposed;
    std::string chosen = "/reports/chosen.lst";
    int32_t selectResult = 0;
    int32_t layoutResult = 0;
    int32_t boxResult = 0;
    std::vector<int32_t> prints;
    int32_t lastPage = 100;
    // Starts open, so previews run through unless a script closes it first.
    Gate printing{true};

private:
    int32_t Note(const std::string& call)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(call);
        return 0;
    }

    // Guards the call list, the position in prints and the page counter, which the window thread
    // and the print thread both reach.
    std::mutex m_lock;
    std::vector<std::string> m_calls;
    size_t m_printAt = 0;
    int32_t m_pageIndex = 0;
    int32_t m_nextJob = 0;
    LlNotificationCallback m_callback = nullptr;
    intptr_t m_user = 0;
};

bool Contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Gives the first match, or the list's size when the call is missing. A missing right-hand call
// would thus pass a "less than" check, so the tests also check that the call is present.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

class PrintManagerTest : public RMCommFixture {
protected:
    PrintManagerTest() : m_guard(&m_package)
    {
        // Qt needs its application object before any widget is created, so this comes first.
        QtTestApp();
        Load();
    }
    // Layout and whole view for every view of the observer; "lgView_Runs" names the run.
    void Complete(RaveloPrintViewObserver& observer)
    {
        // One two-column layout serves every view, since the tests look only at the run's name and
        // at whether the views are complete.
        const CViewWriter writer({{"lgHeader_Pos", kCellString}, {"lgHeader_Name", kCellString}});
        const std::vector<uint8_t> layout = writer.Layout();
        for (CTTView* view : observer.GetAllViews()) {
            const uint32_t id = view->GetId();
            const std::vector<SRowDef> rows = view->GetName() == "lgView_Runs"
                                                  ? std::vector<SRowDef>{{1, 0, {"1", "Final"}}}
                                                  : std::vector<SRowDef>{{1, 0, {"1", "Ann"}}, {2, 0, {"2", "Bo"}}};
            const std::vector<uint8_t> whole = writer.Rows({}, rows);
            // The layout goes out before the rows, for each view in turn. In the dialog test the
            // last view's rows complete the observer, and the whole design job then runs inside
            // that delivery.
            Deliver(RM_VIEW_SUBSCRIBE,
                    [&](CMessage& m) { m.Write(id).WriteRaw(layout.data(), static_cast<uint32_t>(layout.size())); });
            Deliver(RM_VIEW_WHOLE,
                    [&](CMessage& m) { m.Write(id).WriteRaw(whole.data(), static_cast<uint32_t>(whole.size())); });
        }
    }
    static CParameters RunParameters(uint32_t id)
    {
        CParameters parameters;
        parameters.SetUInt("UniqueID", id);
        return parameters;
    }

    // Declared before the guard that takes its address, so it is constructed earlier and destroyed
    // later.
    CProductPackage m_package;
    PackageGuard m_guard;
    TempFolder m_folder;
};

TEST_F(PrintManagerTest, TheDesignerOpensWhenTheViewsAreCompleteAndPreviewsPrintFromACopyOfThem)
{
    ScriptedEngine engine;
    const std::string preview = m_folder.Path() + "/preview.lst";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // designer asks for it.
    std::ofstream(preview) << "preview";
    // Captured by reference and filled in further down, before the script runs; the script checks
    // it before use.
    CTTView* results = nullptr;
    std::vector<intptr_t> states;
    QWidget previewControl;
    engine.designer = [&](ScriptedEngine& e) {
        states.push_back(e.Request(4));
        // Closed before the preview is requested; otherwise the print thread could run through
        // before the views are changed.
        e.printing.Close();
        e.Request(1, Utf8StringToWide(preview), &previewControl);
        // The preview prints while the window thread changes the views.
        EXPECT_TRUE(e.printing.WaitEntered());
        states.push_back(e.Request(4));
        ASSERT_NE(results, nullptr);
        // Adds a third row to the live view while the preview is held in LlPrint, so both threads
        // are at work on the same data unless the preview has its own copy.
        CViewWriter({{"lgHeader_Pos", kCellString}, {"lgHeader_Name", kCellString}})
            .ApplyAdded(*results, {}, {{3, 0, {"3", "Cy"}}});
        // The gate is still closed, so the preview can end only through LlPrintAbort, which opens
        // it. The next state is 0 again, so this request returns only once the preview is over.
        e.Request(3);
        states.push_back(e.Request(4));
        // Finalize when nothing runs returns at once; abort without a preview job does nothing.
        e.Request(7);
        e.Request(2);
    };
    CDesignerPreviewDlg dialog(&Comm(), RunParameters(kActiveRun), engine);
    ASSERT_NE(dialog.GetObserver(), nullptr);
    RaveloPrintViewObserver& observer = *dialog.GetObserver();
    ASSERT_EQ(observer.GetReportKind(), RaveloPrintViewObserver::kRunResults);
    for (CTTView* view : observer.GetAllViews())
        if (view->GetName() == "lgView_Results")
            results = view;
    ASSERT_TRUE(dialog.Create());
    dialog.open();
    EXPECT_TRUE(engine.Calls().empty()) << "no engine job before the views are complete";
    EXPECT_FALSE(SaveScreenshot(dialog, "designer_preview_wait").empty());
    Complete(observer);

    // Checked straight after the delivery with no event loop in between: the designer has opened
    // and closed by the time Complete returns. The observer reference stays valid because
    // ownership moved to the manager.
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.GetObserver(), nullptr) << "the print manager owns the observer";
    ASSERT_NE(dialog.GetPrintManager(), nullptr);
    EXPECT_EQ(&dialog.GetPrintManager()->GetObserver(), &observer);
    // Idle before the start, 2 while the print is held at the gate, and idle again after the
    // preview was ended.
    EXPECT_EQ(states, (std::vector<intptr_t>{0, 2, 0}));
    EXPECT_EQ(engine.proposed, m_package.GetFolder(1) + "AdvancedPrinting/quelto-results.lst");
    EXPECT_FALSE(std::filesystem::exists(preview)) << "the designer's preview file is deleted";

    const std::vector<std::string> calls = engine.Calls();
    // The design job (1), in the engine's order.
    const std::vector<std::string> design = {"open 1",
                                             "select 1 32770 1024",
                                             "option 1 253 set",
                                             "option 1 309 set",
                                             "variables 1",
                                             "table 1 LLStaticTable",
                                             "variable 1 RunsName=Final",
                                             "table 1 EventSchedule",
                                             "table 1 Announcements",
                                             "table 1 Results",
                                             "table 1 Competitors",
                                             "fields 1",
                                             "variable 1 RunsName=Final",
                                             "option 1 7 set",
                                             "callback 1",
                                             "option 1 141 set",
                                             "option 1 143 set",
                                             "layout 1 2 /reports/chosen.lst"};
    // Keeps the iterator arithmetic below in range for both the 18 leading calls and the 4
    // trailing ones.
    ASSERT_GE(calls.size(), design.size());
    // The beginning can be compared exactly because a preview starts only from within the layout
    // call, the last line of this list.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(design.size())), design);
    const std::vector<std::string> tail = {"option 1 141 0", "option 1 143 0", "option 1 253 0", "close 1"};
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<long>(tail.size()), calls.end()), tail);
    // The preview job (2): no file dialog, the remembered project, the designer's preview file.
    EXPECT_FALSE(Contains(calls, "select 2 32770 1024"));
    for (const char* call : {"associate 2 window", "box 2 preview.lst", "print 2", "abort 2", "end 2",
                             "associate 2 none", "option 2 253 0", "close 2"})
        EXPECT_TRUE(Contains(calls, call)) << call;
    EXPECT_LT(IndexOf(calls, "open 2"), IndexOf(calls, "close 2"));
    // The preview has to be finished before the design job clears its options and closes.
    EXPECT_LT(IndexOf(calls, "close 2"), IndexOf(calls, "option 1 141 0"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "abort 2"), 1) << "abort after the preview did nothing";
}

TEST_F(PrintManagerTest, AStartWhilePrintingWaitsForThePreviewBeforeTheNext)
{
    ScriptedEngine engine;
    engine.designer = [&](ScriptedEngine& e) {
        e.printing.Close();
        e.Request(1);
        ASSERT_TRUE(e.printing.WaitEntered());
        // The gate opens only from here, while the next start waits for the first preview.
        std::thread opener([&e] { e.printing.Open(); });
        e.Request(5);
        // A std::thread destroyed while still joinable terminates the program.
        opener.join();
        e.Request(3);
    };
    // The manager is driven without the dialog and the views are never delivered: waiting for
    // complete views is the dialog's part, not the manager's.
    auto manager =
        std::make_unique<PrintManager>(std::make_unique<RaveloPrintViewObserver>(&Comm(), kActiveRun), engine);
    manager->Run(manager->OpenJob(manager->MakeDesignRecord(nullptr)));
    const std::vector<std::string> calls = engine.Calls();
    ASSERT_TRUE(Contains(calls, "close 2"));
    ASSERT_TRUE(Contains(calls, "open 3"));
    EXPECT_LT(IndexOf(calls, "close 2"), IndexOf(calls, "open 3"));
    EXPECT_EQ(manager->GetJobCount(), 0u);
}

TEST_F(PrintManagerTest, APreviewEndsByItsPrintLoop)
{
    const struct {
        const char* name;
        int32_t box;
        std::vector<int32_t> prints;
        int32_t lastPage;
        // Expected print calls after filtering. Two repeat results followed by 0 give three prints
        // and an end. In the last-page case the first index, 1, exceeds 0, so the loop sets option
        // 23, aborts and still ends the job. A failed start leads to neither print nor end.
        std::vector<std::string> expected;
    } cases[] = {
        {"done at once", 0, {0}, 5, {"box 2 a.lst", "print 2", "end 2"}},
        {"repeats, then done",
         0,
         {LL_WRN_REPEAT_DATA, LL_WRN_REPEAT_DATA, 0},
         5,
         {"box 2 a.lst", "print 2", "print 2", "print 2", "end 2"}},
        {"index past the last page",
         0,
         {LL_WRN_REPEAT_DATA, LL_WRN_REPEAT_DATA},
         0,
         {"box 2 a.lst", "print 2", "print 2", "print option 23 1", "abort 2", "end 2"}},
        {"no start", -3, {0}, 5, {"box 2 a.lst"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine per case restarts job numbers, scripted results and page index. It is
        // declared before the manager so that it outlives the print thread's calls.
        ScriptedEngine engine;
        engine.boxResult = c.box;
        engine.prints = c.prints;
        engine.lastPage = c.lastPage;
        // The script returns without waiting, so the design job may finish while the preview is
        // still printing. The file need not exist, as the engine only records its name.
        engine.designer = [&](ScriptedEngine& e) { e.Request(1, Utf8StringToWide(m_folder.Path() + "/a.lst")); };
        {
            // Its end waits for the preview.
            PrintManager manager(std::make_unique<RaveloPrintViewObserver>(&Comm(), kActiveRun), engine);
            manager.Run(manager.OpenJob(manager.MakeDesignRecord(nullptr)));
        }
        // Read only after the manager is gone, when the preview can add no more calls. The "print"
        // prefix also lets "print option" lines through.
        std::vector<std::string> printed;
        for (const std::string& call : engine.Calls())
            if (call.rfind("box", 0) == 0 || call.rfind("print", 0) == 0 || call.rfind("abort", 0) == 0 ||
                call.rfind("end", 0) == 0)
                printed.push_back(call);
        EXPECT_EQ(printed, c.expected);
    }
}

TEST_F(PrintManagerTest, EngineErrorsShowTheirBoxesAndACancelledChoiceShowsNone)
{
    const struct {
        int32_t select;
        int32_t layout;
        std::string box;
        // A project is remembered once the file choice succeeds, so a later layout error keeps it,
        // while a failed or cancelled choice leaves none.
        std::string remembered;
    } cases[] = {
        {0, 0, "", "/reports/chosen.lst"},
        {-5, 0, "An error occurred: Error while opening file. (Error: -5)", ""},
        {LL_ERR_USER_ABORTED, 0, "", ""},
        {0, -3, "List & Label Ravelo App: Error by calling LlDefineLayout. (Error: -3)", "/reports/chosen.lst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        std::vector<std::string> boxes;
        // The handler answers in place of a real box, which would wait for a user, and joins
        // caption and text so that one string checks both.
        platform::SetMessageBoxHandler([&boxes](const std::string& text, const std::string& caption, uint32_t type) {
            EXPECT_EQ(type, MB_ICONWARNING);
            boxes.push_back(caption + ": " + text);
            return IDOK;
        });
        ScriptedEngine engine;
        engine.selectResult = c.select;
        engine.layoutResult = c.layout;
        // A merge of neither race, points nor qualifying: the folder alone is proposed.
        PrintManager manager(std::make_unique<RaveloPrintViewObserver>(&Comm(), 0x20000000 | 77), engine);
        manager.Run(manager.OpenJob(manager.MakeDesignRecord(nullptr)));
        // The handler refers to this iteration's list, so it is removed before the list goes out
        // of scope.
        platform::SetMessageBoxHandler({});
        EXPECT_EQ(engine.proposed, m_package.GetFolder(1));
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(Utf8(manager.GetRememberedProjectFile()), c.remembered);
        // Neither a failed nor a cancelled choice stops the job: the layout call still follows,
        // with whatever project is remembered.
        EXPECT_TRUE(Contains(engine.Calls(), "layout 1 2 " + c.remembered)) << "the job goes on";
    }
}

}  // namespace
}  // namespace ravelo::test
