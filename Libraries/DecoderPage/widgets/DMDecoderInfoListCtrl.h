#pragma once
// The details of one decoder as label and value rows (identity, options, network, controller,
// GPS, synchronisation, advanced timing) on the console's report list, the headings in bold,
// following that decoder's changes and status reports. It keeps the decoder's id and looks the
// decoder up in the client at each use, so a client that dropped its copies leaves empty values.
// GUI thread.

#include <cstdint>
#include <string>

#include <QFont>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CDMDecoderInfoListCtrl : public CZTLListCtrl, public CDMCommObserver {
public:
    explicit CDMDecoderInfoListCtrl(QWidget* parent = nullptr);
    ~CDMDecoderInfoListCtrl() override;

    // Shows the decoder of the client and follows it; attaches to the client.
    void SetDecoder(CDMComm* comm, uint32_t decoderId);
    uint32_t GetDecoderId() const { return m_decoderId; }
    // Column 0 the label, column 1 the value; empty values without the decoder.
    std::string GetCellText(int row, int column) const;
    // The height that shows every row below the header.
    int GetFullHeight() const;

    int GetDispInfo(LVITEMW* item) const override;
    // Headings in bold on white, the rest black on white.
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

    void OnDecoderChanged(CDMDecoder* decoder) override;
    void OnDecoderStatus(CDMStatus* status) override;
    void OnReset() override { viewport()->update(); }

private:
    CDMComm* m_comm = nullptr;
    uint32_t m_decoderId = kDMNone;
    CDMStatus m_status{};
    bool m_hasStatus = false;
    QFont m_bold;
};

}  // namespace ravelo
