#pragma once
// Shows itself while decoders on a port have lost their connection (list mode 3) and hides when
// none is left: a watch of 1000 ms compares the number listed with the last one. Closing it hides
// it until the list changes again. Over an open modal dialog it never takes the foreground.
// Modeless, owned by the setup page. GUI thread only.

#include <QTimer>

#include "console/controls/ZTLDialog.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CDMComm;

class CReconnectDecoderDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 13697;
    static constexpr int kPicture = 13769;
    static constexpr int kLabel = 13771;
    static constexpr int kExtra = 13770;
    static constexpr int kList = 13775;
    static constexpr int kWatchTimer = static_cast<int>(0xF00DF00D);
    static constexpr int kWatchMs = 1000;

    explicit CReconnectDecoderDialog(CDMComm* comm, QWidget* parent = nullptr);
    ~CReconnectDecoderDialog() override;

    bool OnInitDialog() override;
    // Close hides; the next change of the list shows it again.
    void OnCancel() override { hide(); }
    // One tick of the watch.
    void OnWatch();

private:
    CDMComm* m_comm;
    int m_lastCount = 0;
    QTimer m_watch;
};

}  // namespace ravelo
