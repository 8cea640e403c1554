/*
 * Draws a solid bar through the middle of an object's box, along its longer side, and stores its
 * thickness and colour behind the base object's data. Drawing starts from BarRect in layout units
 * and converts to printer units only when printing. Deletion goes through the window, which takes
 * the object out of its list and destroys it.
 */
#include "Libraries/Printing/Line.h"

#include <algorithm>

#include "Libraries/Printing/MainWnd.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CLine::CLine(CRMComm* rmComm, CMainWnd* window, uint32_t origin) : CDrawObject(rmComm, window, kLine, origin) {}

bool CLine::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (!CDrawObject::Serialize(buffer, version, storing))
        return false;
    // Reading must keep the order of writing: thickness, then colour.
    if (storing) {
        buffer.Write(m_thickness).Write(m_colour);
        return !buffer.IsWriteFailed();
    }
    buffer.Read(m_thickness).Read(m_colour);
    return !buffer.IsReadFailed();
}

QRect CLine::BarRect() const
{
    // The half is rounded down, so thickness 4 gives half 2 and a bar of 5 units, as does
    // thickness 5.
    const int half = m_thickness / 2;
    if (m_height < m_width) {
        const int middle = m_y + m_height / 2;
        return MakeRect(m_x, middle - half, m_x + m_width, middle + half + 1);
    }
    const int middle = m_x + m_width / 2;
    return MakeRect(middle - half, m_y, middle + half + 1, m_y + m_height);
}

void CLine::Draw(CDC* dc, bool dragging, int page)
{
    if (dc == nullptr || dc->GetPainter() == nullptr)
        return;
    const QRect bar = BarRect();
    dc->FillSolidRect(IsPrinting(dc) && m_window != nullptr ? m_window->ToPrinterRect(bar) : bar, m_colour);
    CDrawObject::Draw(dc, dragging, page);
}

void CLine::ExecuteCommand(int commandId)
{
    if (commandId != kDeleteCommand)
        return;
    // Hidden first, because RemoveFromDesigner can destroy this object; nothing may touch it after
    // that call.
    HideControls();
    RemoveFromDesigner();
}

void CLine::CreateControls()
{
    AddButton(kDeleteBitmap, kDeletePressedBitmap, kDeleteCommand, TranslateKey("lgHint_Delete"));
}

void CLine::RemoveFromDesigner()
{
    if (m_window != nullptr)
        m_window->DeleteObject(this);
}

std::unique_ptr<CDrawObject> CLine::Clone() const
{
    auto clone = std::make_unique<CLine>(m_rmComm, m_window, kTemplateOrigin);
    CopyBaseTo(*clone);
    clone->m_thickness = m_thickness;
    clone->m_colour = m_colour;
    clone->UpdateBounds();
    clone->CreateControls();
    return clone;
}

QPoint CLine::GetButtonPosition(int commandId)
{
    if (commandId != kDeleteCommand)
        return {0, 0};
    return {std::max(m_x + m_width - 16, m_x + 1), std::min(m_y, m_y + m_height - 16)};
}

}  // namespace ravelo
