#pragma once
// The details of one decoder as label and value rows (identity, options, network, controller,
// GPS, synchronisation, advanced timing), following that decoder's changes and status reports.
// It keeps the decoder's id and looks the decoder up in the client at each use, so a client that
// dropped its copies leaves empty values. GUI thread.

#include <cstdint>

#include "Libraries/DecoderPage/widgets/DecoderReportList.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CDMDecoderInfoListCtrl : public CDecoderReportList, public CDMCommObserver {
public:
    explicit CDMDecoderInfoListCtrl(QWidget* parent = nullptr);
    ~CDMDecoderInfoListCtrl() override;

    // Shows the decoder of the client and follows it; attaches to the client.
    void SetDecoder(CDMComm* comm, uint32_t decoderId);
    uint32_t GetDecoderId() const { return m_decoderId; }
    // Column 0 the label, column 1 the value; empty values without the decoder.
    std::string GetCellText(int row, int column) const;

    void OnDecoderChanged(CDMDecoder* decoder) override;
    void OnDecoderStatus(CDMStatus* status) override;
    void OnReset() override { RedrawItems(); }

protected:
    SDecoderCell GetDispInfo(int row, int key) override;
    SCellColors OnCustomDrawSubItem(int, int) override { return {}; }
    bool IsBoldCell(int row) override { return IsInfoHeadingRow(row); }

private:
    CDMComm* m_comm = nullptr;
    uint32_t m_decoderId = kDMNone;
    CDMStatus m_status{};
    bool m_hasStatus = false;
};

}  // namespace ravelo
