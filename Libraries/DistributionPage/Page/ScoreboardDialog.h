#pragma once
// The scoreboard feed's settings, read from the data-feed proxy and stored back into it on OK,
// then sent to the server; its outputs listed once a second while shown. The window keeps its
// width; its height runs from 500 pixels to the designed height, with a scroll bar over what
// does not fit, and is kept in the profile. GUI thread.

#include <QScrollBar>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CDatafeedComm;
class CScoreboardComm;

class CScoreboardDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11147;
    static constexpr int kEnable = 11188;
    static constexpr int kLegacy = 11201;
    static constexpr int kCamera = 11200;
    static constexpr int kQualify = 11185;
    static constexpr int kRace = 11187;
    static constexpr int kLines = 11184;
    static constexpr int kLinesSpin = 11186;
    static constexpr int kAutoRefresh = 18647;
    static constexpr int kInterval = 18648;
    static constexpr int kSerialPort = 11194;
    static constexpr int kBaud = 11190;
    static constexpr int kDataBits = 11191;
    static constexpr int kParity = 11192;
    static constexpr int kStopBits = 11193;
    static constexpr int kTcpPort = 11195;
    static constexpr int kHostName = 11183;
    static constexpr int kHostAddress = 11182;
    static constexpr int kClients = 11199;
    static constexpr int kMinHeight = 500;
    static constexpr int kTimer = static_cast<int>(0xF00DCAFE);

    CScoreboardDialog(CDatafeedComm* datafeed, CScoreboardComm* scoreboard, QWidget* parent = nullptr);
    ~CScoreboardDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void LoadFromProxy();
    void StoreToProxy();
    void EnableControls(bool on);
    void RefreshClients();
    QScrollBar* GetScrollBar() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void UpdateScrollRange();
    void ScrollTo(int position);

    CDatafeedComm* m_datafeed;
    CScoreboardComm* m_scoreboard;
    QScrollBar* m_scroll = nullptr;
    int m_designedHeight = 0;
    int m_designedWidth = 0;
    int m_position = 0;
    int m_timer = 0;
    bool m_sizeSaved = false;
};

void RegisterScoreboardDialogTemplate();

}  // namespace ravelo
