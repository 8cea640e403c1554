/*
 * Presents a fixed set of detail rows whose texts are made when the list asks for them, from the
 * client's current decoder and the last status report copied here. SetDecoder chooses what to
 * follow, and notices about that id merely request a repaint.
 */
#include "Libraries/DecoderPage/widgets/DMDecoderInfoListCtrl.h"

namespace ravelo {

CDMDecoderInfoListCtrl::CDMDecoderInfoListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    // The list stores no texts; it fetches each one through GetDispInfo.
    SetOwnerData(true);
    m_bold = font();
    m_bold.setBold(true);
    // Keys 1 and 2: the label and the value column.
    DefineColumn(1, DecoderWidgetText("lgLabel_Name"), "lgLabel_Name", "", LVCFMT_LEFT, 150, true);
    DefineColumn(2, "", "value", "", LVCFMT_LEFT, 260, true);
    ShowColumn(1);
    ShowColumn(2);
    SetItemCount(kInfoRowCount);
}

int CDMDecoderInfoListCtrl::GetFullHeight() const
{
    return GetHeaderCtrl()->height() + kInfoRowCount * GetRowHeight() + 2 * frameWidth();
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
    // The old status belongs to the decoder shown before; kept, it would fill the rows until the
    // next report.
    m_hasStatus = false;
    m_status = CDMStatus{};
    AttachComm(comm);
    viewport()->update();
}

std::string CDMDecoderInfoListCtrl::GetCellText(int row, int column) const
{
    const CDMDecoder* decoder = m_comm != nullptr ? m_comm->GetDecoder(m_decoderId) : nullptr;
    // A blank decoder supplies the labels, so the label column stays complete.
    if (decoder == nullptr)
        return column == 0 ? DecoderInfoText(row, 0, CDMDecoder(), nullptr, {}) : std::string();
    return DecoderInfoText(row, column, *decoder, m_hasStatus ? &m_status : nullptr, m_comm->GetTimeBase().m_label);
}

int CDMDecoderInfoListCtrl::GetDispInfo(LVITEMW* item) const
{
    // Column keys start at 1 and GetCellText counts from 0: key 2 gives column 1, the value.
    item->pszText =
        QString::fromStdString(GetCellText(item->iItem, static_cast<int>(GetColumnParam(item->iSubItem)) - 1));
    return 1;
}

int CDMDecoderInfoListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    draw->clrText = kDecoderBlack;
    draw->clrTextBk = kDecoderWhite;
    if (!IsInfoHeadingRow(static_cast<int>(draw->dwItemSpec)))
        return 1;
    draw->font = &m_bold;
    return 1 | CDRF_NEWFONT;
}

void CDMDecoderInfoListCtrl::OnDecoderChanged(CDMDecoder* decoder)
{
    if (decoder->m_id == m_decoderId)
        viewport()->update();
}

void CDMDecoderInfoListCtrl::OnDecoderStatus(CDMStatus* status)
{
    if (status->m_decoderId != m_decoderId)
        return;
    // Copied, because later repaints need it after this call has returned.
    m_status = *status;
    m_hasStatus = true;
    viewport()->update();
}

}  // namespace ravelo
