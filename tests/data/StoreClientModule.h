#pragma once
// The main module of the console programs of the data link tests: it owns a
// data store (the typed loader TLoader with a logging callback and observers
// on every subject of the store), follows one data module, writes each store
// log line to stdout as "log <line>" as it happens, and hands the command
// lines it receives to the program's own RunCommand.
//
// Lines written besides the log:
//   "log kernel ALL_MODULES"  the store asked the kernel for its modules
//   "follow <computer hex> tracks=<n> events=<n>"   the followed instance changed

#include <cstdint>
#include <sstream>
#include <string>

#include "DataProgram.h"
#include "StoreTestObjects.h"
#include "framework/data/BaseDataComm.h"
#include "framework/kernel/KernelMessages.h"

namespace ravelo::test {

struct SFollow {
    uint16_t module = 4;
    uint32_t valueA = CData::kDataManagerValue;
    uint32_t valueB = 1;
};

template <class TLoader>
class StoreClientModule : public CBaseModule {
public:
    explicit StoreClientModule(const SFollow& follow) : m_follow(follow), m_observers(*m_comm.GetData()) {}

    void OnInitialize() override
    {
        auto send = KernelSendMessage;
        KernelSendMessage = [send](CMessage* m) {
            if (m->GetType() == ALL_MODULES && m->GetDestModule() == 0)
                Note("kernel ALL_MODULES");
            return send(m);
        };
        Data().Open(m_follow.module, m_follow.valueA, m_follow.valueB);
        Flush();
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        const int64_t before = Data().GetModuleComputerId();
        Data().OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
        Flush();
        if (Data().GetModuleComputerId() != before)
            Say("follow " + Hex64(Data().GetModuleComputerId()) +
                " tracks=" + std::to_string(Count(&CBaseDataComm::GetFirstTrack, &CBaseDataComm::GetNextTrack)) +
                " events=" + std::to_string(Count(&CBaseDataComm::GetFirstEvent, &CBaseDataComm::GetNextEvent)));
    }
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            std::string line;
            msg->ReadText(line);
            std::istringstream in(line);
            std::string verb;
            in >> verb;
            RunCommand(verb, in);
        } else if (msg->GetSourceModule() == m_follow.module) {
            m_comm.OnMessage(*msg);
        }
        Flush();
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }

protected:
    // One command line: its first word and the rest.
    virtual void RunCommand(const std::string& verb, std::istringstream& in) = 0;

    CData& Data() { return *m_comm.GetData(); }
    static void Flush()
    {
        for (const std::string& line : StoreLog())
            Say("log " + line);
        StoreLog().clear();
    }

    SFollow m_follow;
    LoggingCallback m_callback;
    TLoader m_comm{this, &m_callback};
    StoreObservers m_observers;

private:
    template <class T>
    int Count(T* (CBaseDataComm::*first)(), T* (CBaseDataComm::*next)())
    {
        int n = 0;
        for (T* o = (Data().*first)(); o != nullptr; o = (Data().*next)())
            ++n;
        return n;
    }
};

}  // namespace ravelo::test
