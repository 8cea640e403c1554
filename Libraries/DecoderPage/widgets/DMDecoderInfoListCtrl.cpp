#include "Libraries/DecoderPage/widgets/DMDecoderInfoListCtrl.h"

namespace ravelo {

CDMDecoderInfoListCtrl::CDMDecoderInfoListCtrl(QWidget* parent) : CDecoderReportList(parent)
{
    SetColumns({{0, DecoderWidgetText("lgLabel_Name"), 150, 0}, {1, "", 260, 0}});
    SetItemCount(kInfoRowCount);
}

CDMDecoderInfoListCtrl::~CDMDecoderInfoListCtrl()
{
    if (m_comm != nullptr)
        DetachComm(m_comm);
}

void CDMDecoderInfoListCtrl::SetDecoder(CDMComm* comm, uint32_t decoderId)
{
    if (m_comm != nullptr && m_comm != comm)
        DetachComm(m_comm);
    m_comm = comm;
    m_decoderId = decoderId;
    m_hasStatus = false;
    m_status = CDMStatus{};
    AttachComm(comm);
    RedrawItems();
}

std::string CDMDecoderInfoListCtrl::GetCellText(int row, int column) const
{
    const CDMDecoder* decoder = m_comm != nullptr ? m_comm->GetDecoder(m_decoderId) : nullptr;
    if (decoder == nullptr)
        return column == 0 ? DecoderInfoText(row, 0, CDMDecoder(), nullptr, {}) : std::string();
    return DecoderInfoText(row, column, *decoder, m_hasStatus ? &m_status : nullptr, m_comm->GetTimeBase().m_label);
}

SDecoderCell CDMDecoderInfoListCtrl::GetDispInfo(int row, int key) { return {GetCellText(row, key), -1}; }

void CDMDecoderInfoListCtrl::OnDecoderChanged(CDMDecoder* decoder)
{
    if (decoder->m_id == m_decoderId)
        RedrawItems();
}

void CDMDecoderInfoListCtrl::OnDecoderStatus(CDMStatus* status)
{
    if (status->m_decoderId != m_decoderId)
        return;
    m_status = *status;
    m_hasStatus = true;
    RedrawItems();
}

}  // namespace ravelo
