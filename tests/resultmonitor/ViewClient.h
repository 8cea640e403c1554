#pragma once
// A result-manager client of the test thread whose views the test feeds with the server's
// messages (tests/views/ViewTestSupport.h), for the view-bound controls offscreen.

#include <memory>

#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/BoundModule.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {

// The columns of the server's "lgView_PracticeTop" that the practice board reads.
inline const CViewWriter& PracticeTopWriter()
{
    static const CViewWriter writer({{"lgHeader_DisplayName", kCellString, "Name"},
                                     {"lgHeader_LastTm", kCellZTLTime, "Last"},
                                     {"lgHeader_Laps", kCellDWord, "Laps"},
                                     {"lgHeader_Color", kCellString, "Color"}});
    return writer;
}

class ViewClient {
public:
    ViewClient()
    {
        MonitorTestApp();
        m_languages.Init(m_environment.Package().GetFolder(CPackage::kFolderProgram));
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
    }

    CRMComm* Comm() { return m_comm.get(); }

private:
    TestEnvironment m_environment;
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
};

}  // namespace ravelo::test
