// The command library's own sequences with recording dialog factories: the starting-grid loops,
// the wizards that ask to run again, and what the print dialog is given.

#include <gtest/gtest.h>
#include <QLabel>

#include <string>
#include <vector>

#include "Libraries/Printing/DesignerPreviewDlg.h"
#include "Libraries/Printing/PrintPreview.h"
#include "Libraries/Printing/PrintTemplateDialog.h"
#include "RaveloConsole/PrintingDialogs.h"
#include "console/shell/DialogLib.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// What each dialog was asked, "kind:id"; each answers from its script in turn (then cancels).
class Recorder {
public:
    // Registers a factory that logs each request and plays back its own copy of the answers. A
    // second call for the same kind replaces the factory and starts a new script.
    void Answer(EDialogKind kind, const char* name, std::vector<SDialogResult> answers)
    {
        // next lives inside the lambda and advances from call to call, which is why it is mutable.
        // The captured this ties the factory to the recorder's lifetime.
        RegisterDialogFactory(
            kind, [this, name, answers, next = size_t(0)](CDialogLib&, const SDialogRequest& request) mutable {
                calls.push_back(std::string(name) + ":" + std::to_string(request.id));
                requests.push_back(request);
                return next < answers.size() ? answers[next++] : SDialogResult{};
            });
    }
    // The factories are global and point to this recorder, so they must go with it. A kind newly
    // passed to Answer has to be added to this list, or its factory would keep a dangling pointer.
    ~Recorder()
    {
        for (EDialogKind kind : {EDialogKind::kStartingGrid, EDialogKind::kStartingGridWizard,
                                 EDialogKind::kGroupWizard, EDialogKind::kMerge, EDialogKind::kPrintTemplate})
            RegisterDialogFactory(kind, nullptr);
    }
    std::vector<std::string> calls;
    std::vector<SDialogRequest> requests;
};

// A dialog closed with OK; chosen is the id it hands back, which may differ from the one it was
// opened with.
SDialogResult Ok(uint32_t chosen = 0)
{
    SDialogResult r;
    r.code = IDOK;
    r.chosenId = chosen;
    return r;
}
// Asks for another round; the code keeps its default value.
SDialogResult Again()
{
    SDialogResult r;
    r.again = true;
    return r;
}

class DialogLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        m_sent.Bind(m_module, 0x38, 0, 0);
        m_rmComm = std::make_unique<CRMComm>(&m_module, 1);
        m_library = std::make_unique<CDialogLib>(&m_module, m_rmComm.get(), nullptr, nullptr, nullptr);
        m_library->SetWizardPictureId(10096);
    }

    // The order matters: the library is given pointers to the module and to m_rmComm, so it is
    // declared last and destroyed first.
    TestEnvironment m_environment;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_rmComm;
    std::unique_ptr<CDialogLib> m_library;
};

// The recorder writes ids in decimal: 0x20000005 appears below as 536870917 and 0x40000077 as
// 1073741943.
constexpr uint32_t kMerge = 0x20000005;
constexpr uint32_t kUnknownRun = 0x40000077;

TEST_F(DialogLibTest, StartingGridsRunTheirWizardAndEditorInTurn)
{
    // wizard and grid are the scripts of the two dialogs; calls is the expected order of both
    // together.
    struct Case {
        const char* name;
        uint32_t id;
        std::vector<SDialogResult> wizard;
        std::vector<SDialogResult> grid;
        std::vector<std::string> calls;
    };
    // In the last case the first wizard returns no new id, so the editor opens again with
    // 1073741943. The second returns one more, and the editor opens with 1073741944. By then its
    // script is used up, so it cancels and the loop ends. A wizard that is cancelled inside this
    // loop leads back to the editor, whereas one cancelled at the start of a merge ends the run.
    const std::vector<Case> cases = {
        // A run that is not found goes straight to the editor.
        {"unknown run", kUnknownRun, {}, {}, {"grid:1073741943"}},
        // A merge: the wizard first; the editor only when it kept the id.
        {"merge kept", kMerge, {Ok(kMerge)}, {}, {"wizard:536870917", "grid:536870917"}},
        {"merge changed", kMerge, {Ok(kMerge + 1)}, {}, {"wizard:536870917"}},
        {"merge cancelled", kMerge, {}, {}, {"wizard:536870917"}},
        // The editor asks for the wizard twice; the second wizard gives another id.
        {"editor loops",
         kUnknownRun,
         {SDialogResult{}, Ok(kUnknownRun + 1)},
         {Again(), Again()},
         {"grid:1073741943", "wizard:1073741943", "grid:1073741943", "wizard:1073741943", "grid:1073741944"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so every case starts with an empty log and its factories are
        // gone before the next one.
        Recorder recorder;
        recorder.Answer(EDialogKind::kStartingGridWizard, "wizard", c.wizard);
        recorder.Answer(EDialogKind::kStartingGrid, "grid", c.grid);
        m_library->StartingGridForRun(c.id);
        EXPECT_EQ(recorder.calls, c.calls);
        for (const SDialogRequest& request : recorder.requests)
            EXPECT_EQ(request.wizardPicture, 10096u);
    }
}

TEST_F(DialogLibTest, WizardsThatAskAgainRunAgainAndTheMissingOnesDoNothing)
{
    Recorder recorder;
    // Two requests to run again and one plain end make three calls with the same id.
    recorder.Answer(EDialogKind::kGroupWizard, "group", {Again(), Again(), SDialogResult{}});
    recorder.Answer(EDialogKind::kMerge, "merge", {Again(), SDialogResult{}});
    m_library->NewGroup(0x80000001);
    EXPECT_TRUE(m_library->NewMerge(2, 0));
    // 0x80000001 is 2147483649 in decimal. A new merge has no id yet, so its dialog gets
    // 4294967295, which is 0xFFFFFFFF, in both rounds.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"group:2147483649", "group:2147483649", "group:2147483649",
                                                        "merge:4294967295", "merge:4294967295"}));
    // The merge editor's follow-up needs the merge: one that is not held ends the loop.
    recorder.calls.clear();
    // Two repeats are on offer, but a single call is expected: the loop must stop before it asks
    // for the second.
    recorder.Answer(EDialogKind::kMerge, "merge", {Again(), Again()});
    m_library->EditMerge(kMerge);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"merge:536870917"});
    // Without factories nothing runs, and the answers say so.
    RegisterDialogFactory(EDialogKind::kCarDriver, nullptr);
    EXPECT_FALSE(m_library->NewCompetitor(0x80000000, "7"));
    EXPECT_FALSE(m_library->ShowClassDialog("Pro", 0, 0x80000000, 1));
    // False does not mean that nothing was kept: after the two calls one entry is in the queue.
    EXPECT_EQ(m_library->GetCarDriverQueue().size(), 1u);
}

TEST_F(DialogLibTest, PrintWithTemplateHandsOverItsArguments)
{
    Recorder recorder;
    // An empty script cancels the dialog at once; what matters here is the request it was given.
    recorder.Answer(EDialogKind::kPrintTemplate, "print", {});
    CParameters parameters;
    parameters.SetString("UniqueID", std::string("1073741825"));
    m_library->PrintWithTemplate(parameters, "CompetitorsInEvent.pmt", "3,5,8");
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(recorder.requests.size(), 1u);
    const SDialogRequest& request = recorder.requests.front();
    EXPECT_EQ(request.text, "CompetitorsInEvent.pmt");
    std::string value;
    EXPECT_TRUE(request.parameters.GetString("UniqueID", value));
    EXPECT_EQ(value, "1073741825");
    // The third argument travels as an extra parameter next to those of the caller.
    EXPECT_TRUE(request.parameters.GetString("Selection", value));
    EXPECT_EQ(value, "3,5,8");
    // The template panel and the page range 1 to 65535.
    EXPECT_EQ(request.mode, 11145);
    EXPECT_EQ(request.id, 1u);
    EXPECT_EQ(request.id2, 65535u);
}

TEST_F(DialogLibTest, TheAdvancedPrintCommandOpensTheReportDesignersWaitWindow)
{
    RegisterPrintingDialogs();
    std::string text;
    // Set up before the command, since text is checked as soon as the call returns. The dialog
    // must be cancelled from in here, as nobody else closes it.
    WhenOpen<CDesignerPreviewDlg>([&](CDesignerPreviewDlg* dialog) {
        // If the label is missing, text stays empty and the comparison below fails instead of a
        // null pointer being used.
        if (auto* label = dialog->findChild<QLabel*>(QString::number(CDesignerPreviewDlg::kText)))
            text = label->text().toStdString();
        dialog->OnCancel();
    });
    CParameters parameters;
    parameters.SetUInt("UniqueID", 0x40000007);
    m_library->OpenDesignerPreview(&parameters);
    EXPECT_EQ(text, "Loading List and Label...");
    // There is no Recorder here to clean up, so the global factory is taken out by hand and later
    // tests do not meet it.
    RegisterDialogFactory(EDialogKind::kDesignerPreview, nullptr);
}

TEST_F(DialogLibTest, APrintCommandOpensThePrintTemplateDialogOnTheOnePreview)
{
    RegisterPrintingDialogs();
    CPrintPreview* preview = ConsolePrintPreview(*m_library);
    ASSERT_NE(preview, nullptr);
    // The same library gives the same preview on every call, so the pointer can be compared.
    EXPECT_EQ(ConsolePrintPreview(*m_library), preview);
    std::string offered;
    // Starts as false, so the test also fails if the dialog never opens and the lambda does not
    // run.
    bool selectionEnabled = false;
    WhenOpen<CPrintTemplateDialog>([&](CPrintTemplateDialog* dialog) {
        offered = dialog->GetTemplateName();
        selectionEnabled = dialog->GetDlgItem(CPrintTemplateDialog::kSelection)->isEnabled();
        dialog->OnCancel();
    });
    CParameters parameters;
    parameters.SetString("FilterCompetitors", "3,5");
    m_library->PrintWithTemplate(parameters, "CompetitorsInEvent.pmt", "3,5,8");
    EXPECT_EQ(offered, "CompetitorsInEvent.pmt");
    EXPECT_TRUE(selectionEnabled);
    RegisterDialogFactory(EDialogKind::kPrintTemplate, nullptr);
}

}  // namespace
}  // namespace ravelo::test
