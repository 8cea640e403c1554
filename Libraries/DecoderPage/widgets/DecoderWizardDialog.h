#pragma once
// The device connect wizard: a decoder module 3 knows, or a typed address, is put on a timeline of
// a track. The attempt (CDecoderConnection) asks module 3 to open a network port or to set the
// decoder up for the timeline, follows the client's port and decoder notices until the decoder
// turns up connected, and writes the timeline into the decoder record; the wizard closes itself
// once it is found. GUI thread, like the client.

#include <cstdint>
#include <memory>
#include <string>

#include <QTimer>

#include "console/controls/ZTLListBox.h"
#include "console/controls/ZTLWizardDialog.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMPort.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;
class CDMDecoderListBox;
class CUTF8Edit;

class CConnectionObserver {
public:
    virtual ~CConnectionObserver() = default;
    virtual void OnConnectionChanged() = 0;
};

// The TCP port of a decoder type, the later rule winning: 5400 below type 10, else 5403; 5411 from
// 48; 5409 for 23; 5502 for 240; 5406 for 34.
uint32_t WizardTcpPort(uint32_t decoderType);
// A dotted IPv4 address or a host name of letters, digits, '-' and '.' labels.
bool IsValidDeviceAddress(const std::string& text);

class CDecoderConnection : public CDMCommObserver {
public:
    enum EState { kUnknown = 0, kOpening = 1, kSearching = 2, kFound = 3, kError = 4 };
    static constexpr int kChosenNone = -1;
    static constexpr int kChosenAddress = -2;

    CDecoderConnection(CDMComm* comm, int deviceMode, CBaseTimeline* timeline);
    ~CDecoderConnection() override;

    void SetObserver(CConnectionObserver* observer) { m_observer = observer; }
    int SelectDecoder(int id);
    int ConnectAddress(const std::string& text);
    void Open();
    void OnTimerTick();
    int GetFoundDecoderId() const;
    bool IsFound() const { return m_state == kFound; }

    int GetState() const { return m_state; }
    int GetCountdown() const { return m_countdown; }
    int GetChosenId() const { return m_chosenId; }
    int GetLinkKind() const { return m_linkKind; }
    uint32_t GetTcpPort() const { return m_tcpPort; }
    const std::string& GetDeviceLabel() const { return m_deviceLabel; }
    const CDMDecoder* GetFoundDecoder() const { return m_found.get(); }
    CBaseTimeline* GetTimeline() const { return m_timeline.get(); }

    void OnPortAdded(CDMPort* port) override { OnPort(*port); }
    void OnPortChanged(CDMPort* port) override { OnPort(*port); }
    void OnDecoderAdded(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnDecoderChanged(CDMDecoder* decoder) override { OnDecoder(*decoder); }

private:
    void OnPort(const CDMPort& port);
    void OnDecoder(const CDMDecoder& decoder);
    void AssignTimeline(const CDMDecoder& decoder);
    void Fail();
    void Changed();

    CDMComm* m_comm;
    CConnectionObserver* m_observer = nullptr;
    // A copy of the timeline as the wizard was opened for it: the track's may go while the wizard
    // and its questions are open (a lost link, a reload).
    std::unique_ptr<CBaseTimeline> m_timeline;
    int m_deviceMode;
    std::string m_deviceLabel;
    int m_chosenId = kChosenNone;
    std::string m_address;
    uint32_t m_tcpPort = 0;
    int m_linkKind = -1;
    int m_state = kUnknown;
    int m_countdown = 0;
    std::unique_ptr<CDMDecoder> m_found;
    bool m_assignedFound = false;  // the found decoder was sent the timeline in this attempt
    std::unique_ptr<CDMPort> m_port;
};

class CDecoderGeneralActionListItem : public CZTLListBoxItem {
public:
    CDecoderGeneralActionListItem(int id, const char* title, const char* description, int image);
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return m_id; }
    int64_t GetSortKey() override { return m_id; }
    int GetHeight() override { return 60; }

private:
    int m_id;
    const char* m_title;
    const char* m_description;
    int m_image;
};

class CDecoderGeneralActionList : public CZTLListBox {
public:
    using CZTLListBox::CZTLListBox;
    std::function<void()> onSelChange;

protected:
    void OnSelChange() override
    {
        if (onSelChange)
            onSelChange();
    }
};

class CDecoderGeneralPage : public CZTLWizardPageCallback, public CDMCommObserver {
public:
    static constexpr unsigned kTemplate = 16547;
    static constexpr int kActions = 14653;
    static constexpr int kDecoders = 16563;
    static constexpr int kAddress = 10000;

    CDecoderGeneralPage(CDMComm* comm, CDecoderConnection* connection, int deviceMode, QWidget* parent);
    ~CDecoderGeneralPage() override;

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnManagerValue(uint32_t value) override;

    void ShowAction(int id);
    CDecoderGeneralActionList* GetActions() const;
    CDMDecoderListBox* GetDecoders() const;
    CUTF8Edit* GetAddressEdit() const { return m_address; }

private:
    void AddAction(int id);

    CDMComm* m_comm;
    CDecoderConnection* m_connection;
    int m_deviceMode;
    CUTF8Edit* m_address = nullptr;
};

class CDMConnectItem : public CZTLListBoxItem {
public:
    explicit CDMConnectItem(CDecoderConnection* connection) : m_connection(connection) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return 0; }
    int64_t GetSortKey() override { return INT64_MAX; }
    int GetHeight() override { return 100; }
    // The title and status texts as drawn.
    std::string GetTitleText() const;
    std::string GetStatusText() const;

private:
    CDecoderConnection* m_connection;
};

class CDMConnectListBox : public CZTLListBox, public CConnectionObserver {
public:
    using CZTLListBox::CZTLListBox;
    void OnConnectionChanged() override { viewport()->update(); }
};

class CDecoderFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplate = 16519;
    static constexpr unsigned kTimerId = 0xFAFAFAFA;
    static constexpr int kList = 16569;

    CDecoderFinishPage(CDecoderConnection* connection, QWidget* parent);
    ~CDecoderFinishPage() override;

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool CanGoBack() override;
    bool CanGoNext() override { return m_connection->IsFound(); }
    bool CanCancel() override { return CanGoBack(); }
    bool IsFinish() override { return true; }
    bool AutoAdvance() override { return m_connection->GetFoundDecoderId() != -1; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    CDMConnectListBox* GetList() const;
    // The page's one-second tick.
    void OnTimer() { m_connection->OnTimerTick(); }

private:
    CDecoderConnection* m_connection;
    QTimer m_timer;
};

class CDecoderWizardDialog : public CZTLWizardDialog {
public:
    CDecoderWizardDialog(CDMComm* comm, int deviceMode, CBaseTrack* track, CBaseTimeline* timeline, QWidget* parent);
    ~CDecoderWizardDialog() override;

    CDecoderConnection& GetConnection() { return *m_connection; }
    CDecoderGeneralPage* GetGeneralPage() const { return m_general; }
    CDecoderFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CDMComm* m_comm;
    int m_deviceMode;
    std::unique_ptr<CDecoderConnection> m_connection;
    CDecoderGeneralPage* m_general = nullptr;
    CDecoderFinishPage* m_finish = nullptr;
};

}  // namespace ravelo
