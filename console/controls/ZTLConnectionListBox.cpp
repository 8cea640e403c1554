#include "console/controls/ZTLConnectionListBox.h"

#include <arpa/inet.h>

#include "console/controls/DC.h"
#include "console/controls/EventWait.h"
#include "console/controls/UITheme.h"

namespace ravelo {

CZTLConnectionListItem::CZTLConnectionListItem(unsigned pictureId, const std::string& title,
                                               const std::string& subtitle, uint32_t address, uint16_t port, int extra)
    : m_picture(std::make_unique<CZTLPng>()),
      m_title(title),
      m_subtitle(subtitle),
      m_address(address),
      m_port(port),
      m_extra(extra)
{
    m_picture->LoadFromResource(pictureId);
}

void CZTLConnectionListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool isLast)
{
    dc->FillSolidRect(QRect(left, top, right - left, bottom - top),
                      GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    m_picture->Draw(dc, left + 10, top + 5);
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontBold);
    dc->TextOut(left + 70, top + 5, Utf8ToQString(m_title));
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontNormal);
    dc->TextOut(left + 70, top + 20, Utf8ToQString(m_subtitle));
    if (!selected)
        dc->SetTextColor(RGB(128, 128, 128));
    if (m_address != 0) {
        char dotted[INET_ADDRSTRLEN] = {};
        in_addr held{};
        held.s_addr = m_address;
        inet_ntop(AF_INET, &held, dotted, sizeof dotted);
        dc->TextOut(left + 250, top + 5, QString::fromLatin1(dotted));
    }
    if (!isLast)
        dc->FillSolidRect(QRect(left, bottom - 1, right - left, 1), RGB(192, 192, 192));
}

void CZTLConnectionListBox::AddConnection(unsigned pictureId, const std::string& title, const std::string& subtitle,
                                          uint32_t address, uint16_t port, int extra)
{
    if (FindItemById(static_cast<int>(address)) == nullptr)
        AddItem(new CZTLConnectionListItem(pictureId, title, subtitle, address, port, extra));
    UpdateEdit();
}

void CZTLConnectionListBox::AddManualEntry(unsigned pictureId, const std::string& title, const std::string& subtitle,
                                           uint16_t port)
{
    if (m_edit == nullptr) {
        m_edit = new CUTF8Edit(viewport());
        m_edit->setObjectName(QString::number(EDIT_ID));
        m_edit->setGeometry(70, 10, 200, 20);
        m_edit->hide();
        if (g_pUITheme != nullptr)
            m_edit->setFont(g_pUITheme->m_pFontNormal);
        AddConnection(pictureId, title, subtitle, 0, port, 0);
        SetCurSel(0);
    } else {
        AddConnection(pictureId, title, subtitle, 0, port, 0);
    }
    UpdateEdit();
}

void CZTLConnectionListBox::UpdateEdit()
{
    const int row = GetCurSel();
    if (m_edit == nullptr || row < 0)
        return;
    if (GetSelectedItemId() != 0) {
        m_edit->hide();
        return;
    }
    m_edit->move(70, GetItemRect(row).top() + 40);
    m_edit->show();
    m_edit->selectAll();
    m_edit->setFocus();
}

bool CZTLConnectionListBox::GetSelectedAddress(uint32_t& address, uint16_t& port)
{
    const auto* item = dynamic_cast<CZTLConnectionListItem*>(GetItem(GetCurSel()));
    if (item == nullptr)
        return false;
    if (item->GetAddress() != 0) {
        address = item->GetAddress();
        port = item->GetPort();
        return true;
    }
    const std::string host = m_edit != nullptr ? m_edit->GetWindowTextUTF8() : std::string();
    if (host.size() <= 2)
        return false;
    const std::optional<uint32_t> resolved = ResolveHostWaiting(host);
    if (!resolved)
        return false;
    address = *resolved;
    port = item->GetPort();
    return true;
}

}  // namespace ravelo
