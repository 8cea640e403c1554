#pragma once
// The console pages of the other consoles' libraries reach the page framework through factories
// that those libraries register at console start; a kind without a factory makes no page, and the
// console then goes without it. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "console/shell/FrameLibraryPage.h"
#include "framework/data/ClientDataComm.h"

namespace ravelo {

class CBaseModule;
class CCMComm;
class CDatafeedComm;
class CDMComm;
class CN6DataComm;
class CRMComm;
class CWFComm;

enum class EPageKind {
    kSystemSetup,
    kRegistration,
    kTiming,
    kDistribution,
    kResult,
    kChampionship,
    kReplay,
    kData,
    kResultMonitor,
    kTrackSimulator,
    kAnnouncer,
};

// What a page may be given; members a module does not have are null.
struct SPageServices {
    CBaseModule* module = nullptr;
    CRMComm* rmComm = nullptr;
    CDMComm* dmComm = nullptr;
    CWFComm* wfComm = nullptr;
    CClientDataComm* dataStore = nullptr;
    CN6DataComm* n6Comm = nullptr;
    CDatafeedComm* datafeed = nullptr;
    // The main module's proxy of the camera server.
    CCMComm* cmComm = nullptr;
};

// The main module (0x38 "Main Module") hosts the pages; this message to it closes every page once
// no modal loop runs.
constexpr uint16_t kMainModuleId = 0x38;
constexpr uint16_t kClosePagesMessage = 2;

using PageFactory = std::function<std::unique_ptr<CFrameLibraryPage>(const SPageServices&)>;

// Replaces the kind's factory; an empty one removes it.
void RegisterPageFactory(EPageKind kind, PageFactory factory);
bool HasPageFactory(EPageKind kind);
// Null without a factory.
std::unique_ptr<CFrameLibraryPage> MakePage(EPageKind kind, const SPageServices& services);

}  // namespace ravelo
