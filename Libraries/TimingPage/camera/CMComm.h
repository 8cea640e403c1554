#pragma once
// The console's proxy of the camera server (module 521 "CameraServer", product 9): binds to one
// camera server at a time, keeps what it reported (identity, server information, status, date
// data, camera boxes) and the camera-server kernels discovery found, sends the console's requests
// and tells its observers what arrived. It owns no window and no thread: every entry point runs
// where the main module handles its messages (the GUI thread), and observers are called there,
// synchronously, over a walk that survives observers detaching themselves.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/TimingPage/camera/BaseFrameData.h"
#include "Libraries/TimingPage/camera/CameraBox.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/KernelInfo.h"

namespace ravelo {

class CBaseModule;
class CCMCommObserver;
class CMessage;

using CameraFrames = std::vector<std::unique_ptr<CBaseFrameData>>;
using CameraEvents = std::vector<std::unique_ptr<CBaseFrameDataEvent>>;

class CCMComm : public CCameraBoxContainer, public CSubjectCore<CCMComm, CCMCommObserver> {
public:
    static constexpr uint16_t kModuleId = 521;
    static constexpr uint8_t kProductId = 9;
    static constexpr uint32_t kUnboundKernel = 0xFFFFFFFF;
    static constexpr int64_t kUnboundComputer = 0x7FFFFFFFFFFFFFFF;
    static constexpr uint32_t kHelloValue = 0x01030000;
    // Message types both ways.
    enum : uint16_t {
        kHello = 0,
        kGoodbye = 1,
        kServerInfo = 4,
        kStatus = 5,
        kDateDataCleared = 6,
        kValues = 7,
        kSetupImage = 515,
        kTimingImage = 516,
        kBoxText = 518,
        kBoxStatus = 519,
        kFrames = 544,
        kFrames545 = 545,
        kFrameImages = 546,
        kFrame = 547,
        kEvents = 548,
        kFrames549 = 549,
        kNewFrames = 550,
        kFrames551 = 551,
        kDateList = 552,
        kDateAdded = 553,
        kDateChanged = 554,
        kStartPulse = 555,
        kBoxList = 4352,
        kBoxesAdded = 4353,
        kBoxesChanged = 4354,
    };

    // Unless this program is of product 9: a stored "CameraServer"/"IPAddress" other than 0 is
    // linked to at once, on the camera server's kernel port.
    explicit CCMComm(CBaseModule* module);
    ~CCMComm();
    CCMComm(const CCMComm&) = delete;
    CCMComm& operator=(const CCMComm&) = delete;

    // --- From the main module ------------------------------------------------
    // Binding: only module 521 counts; a remote camera server never takes over from a bound one,
    // a local one does.
    void OnModuleState(uint16_t moduleId, uint32_t kernelId, int64_t computerId, bool running);
    // Camera servers (product 9, program type 0) are kept by kernel id and reported.
    void OnKernelAvailable(const CKernelInfo& info);
    // The address of the link to a computer: what the hello of a server on it is stored as.
    void OnConnectionOpened(int64_t computerId, uint32_t address);
    void OnConnectionClosed(int64_t computerId);
    // A message from module 521; a message whose counts claim more than its payload holds is
    // refused whole. Always 0.
    int HandleMessage(CMessage& message);

    // --- Requests --------------------------------------------------------------
    // Kernel link to the address (network byte order) and port, when not connected.
    void Connect(uint32_t address, uint16_t port);
    // Closes the link to the bound server, when connected.
    void Disconnect();
    // Discovery runs again.
    void ResolveServers();
    void RequestFrames(uint64_t requestId, uint32_t cameraId, uint32_t timeBase, int64_t time);
    void RequestFrameImages(uint64_t requestId, uint32_t frameNumber, uint32_t count);
    void RequestEvents(uint64_t requestId, uint32_t cameraId, uint32_t timeBase, int64_t from, int64_t to);
    void RequestStartPulse(uint64_t requestId, uint32_t cameraId, uint32_t timeBase, int64_t time);

    // --- State -----------------------------------------------------------------
    bool IsConnected() const { return m_connected; }
    bool IsBound() const { return m_boundComputer != kUnboundComputer; }
    const std::string& GetServerName() const { return m_serverName; }
    uint8_t GetServerProductId() const { return m_serverProductId; }
    uint32_t GetServerValue() const { return m_serverValue; }
    uint32_t GetServerAddress() const { return m_serverAddress; }
    const std::string& GetServerText() const { return m_serverText; }
    const std::string& GetServerInfoText() const { return m_serverInfoText; }
    uint32_t GetStatusValue() const { return m_statusValue; }
    uint32_t GetBoundKernel() const { return m_boundKernel; }
    int64_t GetBoundComputer() const { return m_boundComputer; }
    const std::map<uint32_t, std::unique_ptr<CBaseDateData>>& GetDateData() const { return m_dateData; }
    const std::map<int64_t, std::unique_ptr<CKernelInfo>>& GetServers() const { return m_servers; }

    void AddObserver(CCMCommObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CCMCommObserver* observer) { UnlinkBoth(this, observer); }

private:
    CMessage* NewRequest(uint16_t type) const;
    void Send(CMessage* message) const;
    void Hello(CMessage& message);
    void Reset();
    bool ReadServerInfo(CMessage& message);
    bool ReadDateList(CMessage& message);
    bool HandleBoxMessage(CMessage& message);
    bool HandleFrames(CMessage& message);
    bool HandleDate(CMessage& message);
    template <class F>
    void Notify(F&& call)
    {
        Walk(call);
    }

    CBaseModule* m_module;
    uint32_t m_boundKernel = kUnboundKernel;
    int64_t m_boundComputer = kUnboundComputer;
    std::string m_serverName;
    uint32_t m_serverAddress = 0xFFFFFFFF;
    std::string m_serverText;
    bool m_connected = false;
    uint32_t m_serverValue = 0;
    uint8_t m_serverProductId = 0;
    std::string m_serverInfoText;
    uint32_t m_statusValue = 0;
    int64_t m_statusTime2 = 0;
    int64_t m_statusTime1 = 0;
    uint32_t m_serverInfoValues[4] = {};
    std::map<uint32_t, std::unique_ptr<CBaseDateData>> m_dateData;
    std::map<int64_t, std::unique_ptr<CKernelInfo>> m_servers;
    // Link address by computer id, from the kernel's link reports.
    std::map<int64_t, uint32_t> m_linkAddresses;
};

class CCMCommObserver : public CObserverCore<CCMComm, CCMCommObserver> {
public:
    CCMCommObserver() = default;
    // Detached from every proxy it observes.
    virtual ~CCMCommObserver();
    CCMCommObserver(const CCMCommObserver&) = delete;
    CCMCommObserver& operator=(const CCMCommObserver&) = delete;

    void Attach(CCMComm* comm);
    void Detach(CCMComm* comm);

    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    virtual void OnServerInfo() {}
    virtual void OnStatus() {}
    virtual void OnDateDataCleared() {}
    virtual void OnValues(uint32_t, uint32_t) {}
    virtual void OnKernelInfo(const CKernelInfo&) {}
    virtual void OnConnectFailed() {}
    virtual void OnFrameImages(uint64_t, const CameraFrames&) {}
    virtual void OnFrame(uint64_t, const CBaseFrameData&) {}
    virtual void OnEvents(uint64_t, const CameraEvents&) {}
    virtual void OnStartPulse(uint64_t, uint32_t, int64_t, int64_t) {}
    virtual void OnFrames545(uint64_t, const CameraFrames&) {}
    virtual void OnFrames(uint64_t, const CameraFrames&) {}
    virtual void OnFrames551(uint64_t, const CameraFrames&) {}
    virtual void OnFrames549(uint64_t, const CameraFrames&) {}
    virtual void OnNewFrames(const CameraFrames&) {}
    // kind 0 a whole list (no record), 1 added, 2 changed.
    virtual void OnDateData(int, const CBaseDateData*) {}
    void SubjectGone(CCMComm*) {}
};

}  // namespace ravelo
