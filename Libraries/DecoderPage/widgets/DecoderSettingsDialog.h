#pragma once
// The settings of one decoder of module 3: the timelines its loops serve and its loop triggers,
// its timing inputs, its own address and mask. Nothing changes in place: OK fills one change copy
// of the decoder and commits it; a new address then resets the decoder and gives its port the new
// address. In appliance mode (the product package's value 8201) no address, loop trigger or timing
// value is edited. GUI thread, like the client.

#include <cstdint>

#include <QWidget>

#include "console/controls/ZTLDialog.h"
#include "framework/data/FollowedTrack.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/DMDecoder.h"

namespace ravelo {

class CBaseTrack;
class CDMComm;
class CModifyDecoder;
class CUTF8Edit;
class CZTLTabCtrl;

// The arrows bound to an edit: each step sets the edit's number within the range.
class CSpinButton : public QWidget {
public:
    explicit CSpinButton(QWidget* parent = nullptr);
    void SetBuddy(CUTF8Edit* edit) { m_buddy = edit; }
    void SetRange(int low, int high);
    int GetLow() const { return m_low; }
    int GetHigh() const { return m_high; }
    void Step(int delta);

private:
    CUTF8Edit* m_buddy = nullptr;
    int m_low = 0;
    int m_high = 100;
};

// A page of the dialog: a child of the tab control on the same decoder record and the dialog's
// followed track.
class CDecoderSettingsPage : public CZTLDialog {
public:
    CDecoderSettingsPage(unsigned templateId, CDMComm* comm, const CDMDecoder& decoder, const CFollowedTrack& track,
                         QWidget* parent);

protected:
    CDMComm* m_comm;
    const CDMDecoder& m_decoder;
    const CFollowedTrack& m_track;
};

class CDecoderTimelinePage : public CDecoderSettingsPage {
public:
    static constexpr unsigned kTemplate = 16574;
    using CDecoderSettingsPage::CDecoderSettingsPage;
    bool OnInitDialog() override;
    void ApplyToDecoder(CModifyDecoder& copy);
};

class CDecoderTimingPage : public CDecoderSettingsPage {
public:
    static constexpr unsigned kTemplate = 16572;
    using CDecoderSettingsPage::CDecoderSettingsPage;
    bool OnInitDialog() override;
    void ApplyToDecoder(CModifyDecoder& copy);
};

class CDecoderNetworkPage : public CDecoderSettingsPage {
public:
    static constexpr unsigned kTemplate = 16576;
    using CDecoderSettingsPage::CDecoderSettingsPage;
    bool OnInitDialog() override;
    // Network byte order, as the decoder keeps them.
    void GetAddress(uint32_t& address, uint32_t& mask) const;
    bool IsAddressEnabled() const;

    bool m_addressChanged = false;
};

class CDecoderSettingsDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplate = 16554;
    static constexpr int kTabs = 16645;

    // The dialog keeps its own copy of the record: the client may drop its decoder meanwhile. It
    // follows the track, which may go too; then OK leaves the decoder's timelines as they are.
    CDecoderSettingsDialog(CDMComm* comm, const CDMDecoder& decoder, CBaseTrack* track, QWidget* parent);
    ~CDecoderSettingsDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

    CZTLTabCtrl* GetTabs() const { return m_tabs; }
    CDecoderTimelinePage* GetTimelinePage() const { return m_timelinePage; }
    CDecoderTimingPage* GetTimingPage() const { return m_timingPage; }
    CDecoderNetworkPage* GetNetworkPage() const { return m_networkPage; }
    // The page shown, or null.
    QWidget* GetShownPage() const;

private:
    void OnTabChanged(int index);
    QWidget* PageOfParameter(int parameter) const;

    CDMComm* m_comm;
    CDMDecoder m_decoder;
    CFollowedTrack m_track;
    CZTLTabCtrl* m_tabs = nullptr;
    CDecoderTimelinePage* m_timelinePage = nullptr;
    CDecoderTimingPage* m_timingPage = nullptr;
    CDecoderNetworkPage* m_networkPage = nullptr;
    int m_lastTab = 0;
};

// Appliance mode: the server the client is bound to drives a timing appliance; false without a
// client.
bool IsApplianceMode(const CDMComm* comm);

}  // namespace ravelo
