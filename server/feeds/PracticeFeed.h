#pragma once
// The XML practice feed on TCP port 50020: one line per practice row that
// changes, and a status line from the first row of the practice information
// view. It follows no run and has no settings a console changes; the
// data-feed module starts it when its result-manager client connects and
// stops it when the client loses the result manager.
//
// Thread: the data-feed module's thread; the server's thread only sends.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/views/TTViewObserver.h"
#include "server/feeds/TCPIPServer.h"

namespace ravelo {

class CBaseModule;
class CClientList;
class CRMComm;
class CTTView;
class CTTViewRow;

class CPracticeFeed : public CTTViewObserver {
public:
    static constexpr uint16_t kPort = 50020;
    static constexpr int kClientLimit = 10;
    // kPort, unless the environment names another (tests, two servers on one machine).
    static uint16_t ListenPort();

    CPracticeFeed(CBaseModule& module, CRMComm& comm, CClientList& subscribers);
    // Stops the server; the observer base leaves the views still observed.
    ~CPracticeFeed() override;

    // Takes and observes both views, records the port and starts the server.
    void Start();
    // Leaves and forgets both views, records the port again and stops the server.
    void Stop();

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    // The client deleted the view (its data was reset): it is forgotten.
    void OnViewDeleted(CTTView& view) override;

    // The record of one row of each view; attribute values are escaped, a
    // column the view lacks gives an empty value.
    std::string PracticeRecord(const CTTViewRow& row) const;
    std::string StatusRecord(const CTTViewRow& row) const;
    void WritePractice(const CTTViewRow& row);
    void WriteStatus(const CTTViewRow& row);

    CTCPIPServer& GetServer() { return *m_server; }

private:
    struct SPracticeColumns {
        int name = -1;
        int transponder = -1;
        int bestTime = -1;
        int lastTime = -1;
        int laps = -1;
        int totalTime = -1;
        int passingTime = -1;
    };
    struct SInfoColumns {
        int timeOfDay = -1;
        int bestTime = -1;
    };

    void RecordPort();

    CBaseModule& m_module;
    CRMComm& m_comm;
    CClientList& m_subscribers;
    std::unique_ptr<CTCPIPServer> m_server;
    CTTView* m_practiceView = nullptr;  // the client's, while started
    CTTView* m_infoView = nullptr;      // the client's, while started
    SPracticeColumns m_practice;
    SInfoColumns m_info;
};

}  // namespace ravelo
