#pragma once
// A real RaveloServer on a fresh data folder with two consoles of this process: the first runs on
// the test thread and opens the settings dialogs modally, as an operator's console does; the
// second, of another computer, reads back what reached the server. Each console's module notes "<name> ready" once its data
// copy is there, "<name> setting <key>" for every site parameter its copy hears of, and answers
// "param <key>" with "<name> param <key>=<text>" and "field <i>" with "<name> field <i>=<name>/<flags>".
// Each module also keeps the keys it heard itself: the journal starts empty again with every
// kernel a reader console starts, so a place in it does not outlive a read-back.

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RaveloConsole/ConsoleApp.h"
#include "RaveloConsole/ConsoleProgram.h"
#include "RaveloConsole/Main.h"
#include "framework/data/BaseField.h"
#include "framework/data/Data.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {

inline constexpr uint16_t kSettingsModule = 0x38;

class SettingsModule : public RMClientModule, private CRMCommObserver, private CSettingObserver {
public:
    static std::vector<SettingsModule*>& Made()
    {
        static std::vector<SettingsModule*> made;
        return made;
    }
    SettingsModule() : m_name("console" + std::to_string(Made().size() + 1)) { Made().push_back(this); }
    ~SettingsModule() override { std::erase(Made(), this); }
    CRMComm* Comm() const { return m_comm.get(); }
    // Every site parameter key this console heard of, in arrival order.
    const std::vector<std::string>& HeardKeys() const { return m_heard; }
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        AttachComm(m_comm.get());
        m_comm->GetData()->CSettingSubject::AddObserver(this);
    }

private:
    void OnReady() override { TheJournal().Add(m_name + " ready"); }
    void Update(int action, const std::string& key, int, int) override
    {
        if (action == 0)
            return;
        m_heard.push_back(key);
        TheJournal().Add(m_name + " setting " + key);
    }
    void Run(const std::string& line) override
    {
        if (line.starts_with("param ")) {
            const std::string key = line.substr(6);
            TheJournal().Add(m_name + " param " + key + "=" + m_comm->GetParameter(key));
        } else if (line.starts_with("field ")) {
            const int i = std::stoi(line.substr(6));
            const CBaseField* field = m_comm->GetField(3, static_cast<uint32_t>(i));
            TheJournal().Add(m_name + " field " + std::to_string(i) + "=" +
                             (field != nullptr ? field->m_firstText + "/" + std::to_string(field->m_thirdByte) : "-"));
        } else {
            TheJournal().Add("done " + line);
        }
    }
    std::string m_name;
    std::vector<std::string> m_heard;
};

inline CBaseModule* MakeSettingsModule() { return new SettingsModule(); }

// The console's own main module in place of the test's module, noting "main ready" once its
// pages are there; its clients are the command library's.
class MainUnderTest : public CMain {
public:
    static MainUnderTest*& Made()
    {
        static MainUnderTest* made = nullptr;
        return made;
    }
    MainUnderTest() { Made() = this; }
    ~MainUnderTest() override { Made() = nullptr; }

protected:
    void OnReady() override
    {
        CMain::OnReady();
        TheJournal().Add("main ready");
    }
};

inline CBaseModule* MakeMainUnderTest() { return new MainUnderTest(); }

// A console kernel of another computer for reading back: the server takes it beside the first.
struct SReaderConsole {
    SReaderConsole() : kernel(CPackage::kProgramConsole, FastLink(), kTestComputer + 1)
    {
        ModuleDescriptor d;
        d.moduleId = kSettingsModule;
        std::snprintf(d.name, sizeof d.name, "Main");
        d.threadFlag = 1;
        d.factory = &MakeSettingsModule;
        kernel.Kernel().AddModule(d);
        kernel.Kernel().StartModule(kSettingsModule, true);
        kernel.Host().RunUntil([&] { return kernel.Host().initialized.size() == 2; });
    }
    void Command(const std::string& text)
    {
        auto* command = new CMessage(kCommand, kSettingsModule, 0, 0);
        command->WriteText(text);
        PostFromTest(kernel.Kernel(), command);
    }
    LocalKernel kernel;
};

class SettingsServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        static const bool registered = [] {
            RegisterConsoleProgram();
            CConsoleApp::RegisterLanguageTables();
            return true;
        }();
        (void)registered;
        m_languages.Init("/nonexistent/");
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_shown.push_back(caption + ": " + text);
            return IDOK;
        });
        StartSite();
    }
    // The console runs on the server's computer: both use the console's data folder.
    // Another console module in place of the test's one notes its own "ready" entry; prepare
    // sees the data folder before the server starts on it.
    void StartSite(CBaseModule* (*factory)() = &MakeSettingsModule, std::string ready = {},
                   const std::function<void(const std::string&)>& prepare = {})
    {
        m_writer = std::make_unique<SClientConsole>(kSettingsModule, factory, 1);
        m_writerName = "console" + std::to_string(SettingsModule::Made().size());
        m_environment.overrides["RAVELO_DATA_DIR"] = m_writer->kernel.Env().DataFolder();
        if (prepare)
            prepare(DataFolder());
        StartServer();
        m_writer->kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        ASSERT_TRUE(m_writer->kernel.WaitFor(ready.empty() ? m_writerName + " ready" : ready));
    }
    // Another site: the server and the console start again on a new, empty data folder.
    void StartFreshSite(CBaseModule* (*factory)() = &MakeSettingsModule, std::string ready = {},
                        const std::function<void(const std::string&)>& prepare = {})
    {
        StopServer();
        m_writer.reset();
        StartSite(factory, std::move(ready), prepare);
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        StopServer();
        m_writer.reset();
    }
    void StartServer()
    {
        m_server = std::make_unique<ChildProgram>(m_environment, ServerProgram(), "server");
        ASSERT_TRUE(m_server->Started());
        ASSERT_EQ(WaitServerListening(m_environment, m_server, "server"), ServerStart::kListening) << m_server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait)) << m_server->Err();
    }
    void StopServer() { EndProgram(m_server); }
    std::string DataFolder() const { return m_writer->kernel.Env().DataFolder() + "/"; }
    CRMComm* WriterComm() const { return SettingsModule::Made().front()->Comm(); }
    // Runs the dialog modally on the writer's client while its kernel keeps being served, as the
    // console's window thread does; the answer acts once it is open.
    template <typename D>
    int RunModal(D& dialog, std::function<void(D*)> answer)
    {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [this] { m_writer->kernel.Host().Drain(); });
        pump.start(5);
        WhenOpen<D>(std::move(answer));
        return dialog.DoModal();
    }
    // What a console of another computer that links now reads: "<key>=<text>" per command
    // answered ("param <key>", "field <i>").
    std::vector<std::string> ReadBack(const std::vector<std::string>& commands)
    {
        std::vector<std::string> read;
        SReaderConsole reader;
        const std::string name = "console" + std::to_string(SettingsModule::Made().size());
        reader.kernel.Kernel().OpenConnection(Loopback(), m_environment.kernelPort);
        if (!reader.kernel.WaitFor(name + " ready"))
            return {"no link"};
        for (const std::string& command : commands) {
            reader.Command(command);
            const std::string prefix = name + " " + command.substr(0, command.find(' ')) + " ";
            std::string value = command + " (no answer)";
            reader.kernel.Host().RunUntil(
                [&] {
                    for (const std::string& entry : TheJournal().Entries())
                        if (entry.starts_with(prefix + command.substr(command.find(' ') + 1) + "=")) {
                            value = entry.substr(prefix.size());
                            return true;
                        }
                    return false;
                },
                kProgramWait);
            read.push_back(value);
        }
        return read;
    }
    // Where the writer's heard keys stand now, for HeardSince.
    size_t HeardMark() const { return SettingsModule::Made().front()->HeardKeys().size(); }
    // The site parameters the writer's copy heard of from the server since the mark, sorted.
    std::vector<std::string> HeardSince(size_t mark) const
    {
        const std::vector<std::string>& heard = SettingsModule::Made().front()->HeardKeys();
        std::vector<std::string> keys(heard.begin() + static_cast<std::ptrdiff_t>(std::min(mark, heard.size())),
                                      heard.end());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Lets the writer take in what the server sent until every key has been heard.
    bool HeardAll(size_t first, const std::vector<std::string>& expected)
    {
        return m_writer->kernel.Host().RunUntil(
            [&] {
                const auto keys = HeardSince(first);
                return std::all_of(expected.begin(), expected.end(), [&](const std::string& key) {
                    return std::find(keys.begin(), keys.end(), key) != keys.end();
                });
            },
            kProgramWait);
    }
    // Lets the writer take in what the server sent until the key has been heard.
    bool Heard(size_t first, const std::string& key)
    {
        return m_writer->kernel.Host().RunUntil(
            [&] {
                const auto keys = HeardSince(first);
                return std::find(keys.begin(), keys.end(), key) != keys.end();
            },
            kProgramWait);
    }

    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    std::vector<std::string> m_shown;
    std::unique_ptr<SClientConsole> m_writer;
    std::string m_writerName;
    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
};

}  // namespace ravelo::test
