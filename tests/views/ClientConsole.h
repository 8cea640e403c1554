#pragma once
// A console kernel of this process (this computer: kTestComputer) running
// one client module, for the link tests of the manager clients. Commands
// (kCommand texts) reach the module through its kernel; the module notes
// "done <command>" for a command it does not know, which Settled uses.

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMCommObserver.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTViewObserver.h"
#include "tests/data/DataProgram.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {

inline SLinkTimings FastLink()
{
    SLinkTimings t;
    t.tickMs = 20;
    t.handshakeMs = 2000;
    return t;
}

// A client module of the console with one result-manager client, made at initialisation:
// commands go to Run, module 5's messages to the client. Lives on its module's thread.
class RMClientModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            std::string line;
            msg->ReadText(line);
            Run(line);
        } else if (msg->GetSourceModule() == RESULT_MANAGER_MODULE && m_comm) {
            m_comm->OnMessage(*msg);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override { m_comm = std::make_unique<CRMComm>(this, 1); }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        if (m_comm)
            m_comm->OnModuleChanged(moduleId, kernelId, computerId, active);
    }

protected:
    virtual void Run(const std::string& line) = 0;

    std::unique_ptr<CRMComm> m_comm;
};

// Notes what a console view of module 5 shows, under the console's own key for it: "view <key>
// opened", then after every message "view <key> update <code> rows <numbers> positions <texts>
// values <values>" (the numbers of the rows the message added, changed or removed; the position
// texts and the row values of the ordered rows, separators left out), "info <key>" with " <number>=<text>" per information text,
// and "json <key> <the view's JSON>". Lives on the thread of the views it follows.
class ViewJournal : public CTTViewObserver {
public:
    explicit ViewJournal(std::string key) : m_key(std::move(key)) {}
    void OnViewOpened(CTTView&) override { TheJournal().Add("view " + m_key + " opened"); }
    void OnViewUpdate(int code, CTTView& view) override
    {
        std::string line = "view " + m_key + " update " + std::to_string(code) + " rows";
        auto number = [&](const CTTViewRow& row) {
            const CTTViewCell* cell = view.GetCell(row, "lgHeader_No");
            return std::string(cell != nullptr ? cell->GetText() : "?");
        };
        for (const CTTViewRow* row : view.GetChangedRows())
            if (row->GetId() != CTTViewRow::kNoId)
                line += " " + number(*row);
        for (const auto& row : view.GetRemovedRows())
            if (row->GetId() != CTTViewRow::kNoId)
                line += " " + number(*row);
        std::string values = " values";
        line += " positions";
        for (const CTTViewRow* row : view.GetOrderedRows()) {
            const CTTViewCell* cell = view.GetCell(*row, "lgHeader_Pos");
            if (row->GetId() == CTTViewRow::kNoId || cell == nullptr)
                continue;
            line += std::string(" ") + cell->GetText();
            values += " " + std::to_string(row->GetGroup());
        }
        line += values;
        TheJournal().Add(line);
        std::string info = "info " + m_key;
        for (const auto& [number, text] : view.GetInfoTexts())
            info += " " + std::to_string(number) + "=" + text;
        TheJournal().Add(info);
        TheJournal().Add("json " + m_key + " " + view.ToJson());
    }

private:
    std::string m_key;
};

// A console module whose result-manager client opens views of module 5 by name, each followed
// by a ViewJournal and sorted by its "lgHeader_Pos" column. Notes "ready" once module 5 listed its
// view names. Command: "open <key> <grouping> <view name> [<parameter>=<value>;...]" (a shared
// view of the client's list; a grouping other than 0 puts separator rows before the groups),
// noted as "done <command>" once handled. Lives on its module's thread.
class ViewConsoleModule : public RMClientModule, private CRMCommObserver {
public:
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        AttachComm(m_comm.get());
    }

protected:
    void Run(const std::string& line) override
    {
        std::istringstream in(line);
        std::string verb;
        std::string key;
        in >> verb >> key;
        if (verb == "open") {
            uint32_t grouping = 0;
            std::string name;
            std::string entries;
            in >> grouping >> name >> entries;
            CTTView* view = m_comm->GetView(name, false, ParametersOf(entries), grouping);
            view->SetSortColumn("lgHeader_Pos", true);
            auto& journal = m_journals[key];
            journal = std::make_unique<ViewJournal>(key);
            journal->AttachView(view);
        }
        TheJournal().Add("done " + line);
    }

private:
    void OnReady() override { TheJournal().Add("ready"); }

    // "a=1;b=x" as a parameter set of text entries.
    static CParameters ParametersOf(const std::string& entries)
    {
        CParameters parameters;
        std::istringstream in(entries);
        for (std::string entry; std::getline(in, entry, ';');) {
            const size_t equals = entry.find('=');
            if (equals != std::string::npos)
                parameters.SetString(entry.substr(0, equals), entry.substr(equals + 1));
        }
        return parameters;
    }

    std::map<std::string, std::unique_ptr<ViewJournal>> m_journals;  // the views are the client's
};

struct SClientConsole {
    // threadFlag 1 runs the module on the test thread while it waits (as a console's window
    // thread runs its modules).
    SClientConsole(uint16_t moduleId, CBaseModule* (*factory)(), uint32_t threadFlag = 0,
                   int64_t computerId = kTestComputer)
        : module(moduleId), kernel(CPackage::kProgramConsole, FastLink(), computerId)
    {
        ModuleDescriptor d;
        d.moduleId = moduleId;
        std::snprintf(d.name, sizeof d.name, "Main");
        d.threadFlag = threadFlag;
        d.factory = factory;
        kernel.Kernel().AddModule(d);
        kernel.Kernel().StartModule(moduleId, true);
        kernel.Host().RunUntil([&] { return kernel.Host().initialized.size() == 2; });
    }
    void Connect(uint32_t base) { kernel.Kernel().OpenConnection(Loopback(), KernelPort(base, 0)); }
    void Command(const std::string& text)
    {
        auto* command = new CMessage(kCommand, module, 0, 0);
        command->WriteText(text);
        PostFromTest(kernel.Kernel(), command);
    }
    // Once the client has handled everything queued for it so far.
    bool Settled()
    {
        const std::string mark = "mark " + std::to_string(++marks);
        Command(mark);
        return kernel.WaitFor("done " + mark);
    }
    // The command, then its note once more than before it: a step whose note an earlier step
    // already wrote is not taken for done before it ran.
    bool Step(const std::string& command, const std::string& note)
    {
        const int before = Count(note);
        Command(command);
        return kernel.Host().RunUntil([&] { return Count(note) > before; }, kProgramWait);
    }
    bool WaitCount(const std::string& entry, int n)
    {
        return kernel.Host().RunUntil([&] { return Count(entry) == n; }, kProgramWait);
    }
    static int Count(const std::string& entry)
    {
        const auto entries = TheJournal().Entries();
        return static_cast<int>(std::count(entries.begin(), entries.end(), entry));
    }
    static std::string Pid() { return std::to_string(::getpid()); }

    uint16_t module;
    int marks = 0;
    LocalKernel kernel;
};

}  // namespace ravelo::test
