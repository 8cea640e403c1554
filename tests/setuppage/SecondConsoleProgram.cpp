// A second operator's console for the setup page tests: its main module's result-manager client
// follows a RaveloServer on the loopback, and it tells on stdout what becomes of the events'
// active flag.
//
//   SecondConsoleProgram --type 3 --connect <server kernel port>
//
// Lines written: "ready" once the client's data is in, then "event <name> active|inactive" each
// time the client adds or changes an event.

#include <string>

#include "framework/data/BaseEvent.h"
#include "framework/data/Data.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMCommObserver.h"
#include "tests/data/DataProgram.h"
#include "tests/views/ClientConsole.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr uint16_t kMainModule = 0x38;

class SecondConsole : public RMClientModule, private CRMCommObserver, private CEventsObserver {
public:
    ~SecondConsole() override { DetachComm(m_comm.get()); }
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        AttachComm(m_comm.get());
        m_comm->GetRMData().GetData()->CEventsSubject::AddObserver(this);
    }

private:
    void OnReady() override { Say("ready"); }
    void Update(int, CBaseEvent* event, int, int) override
    {
        if (event != nullptr)
            Say("event " + event->GetName() + (event->IsActive() ? " active" : " inactive"));
    }
    void Run(const std::string&) override {}
};

CBaseModule* MakeConsole() { return new SecondConsole(); }

}  // namespace

int main(int argc, char** argv) { return RunProgram(ParseArguments(argc, argv), {kMainModule}, &MakeConsole); }
