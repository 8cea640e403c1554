#pragma once
// The decoders that are present but not yet connected (list mode 5), for the operator to connect
// (double click, or a drag onto a timeline of the track overview), and a new decoder search
// (message 22). Modeless, owned by the setup page, hidden until its task shows it. GUI thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CDMComm;

class CConnectDecodersDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 13795;
    static constexpr int kList = 13667;
    static constexpr int kBand = 10830;
    static constexpr int kPicture = 10829;
    static constexpr int kTitle = 10832;
    static constexpr int kNote = 10828;
    static constexpr int kSeparator = 10831;
    static constexpr int kNotInList = 10855;
    static constexpr int kRefresh = 10826;

    explicit CConnectDecodersDialog(CDMComm* comm, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // The buttons at the bottom, 5 pixels from the edges, the list filling the space above them.
    void Layout(int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CDMComm* m_comm;
};

}  // namespace ravelo
