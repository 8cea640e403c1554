/*
 * Fills, lays out, reads and refreshes the controls that the feed settings dialogs have in common.
 * A dialog places its groups first, then fills the boxes, then selects the feed's values; storing
 * goes the other way, from the selections into the feed. Several boxes carry their value only as
 * the item's position, so the fill order and the index arithmetic in StoreSerialSettings and
 * SelectSerialSettings must change together. The client list is brought up to date in place, with
 * each row tied to its feed entry by the entry's key.
 */
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"

#include <cstdio>

#include <QGroupBox>

#include "Libraries/DistributionPage/FeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLStatic.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

// The format must hold exactly one floating-point conversion. Output beyond 63 characters is cut
// off, because snprintf keeps the last byte for the terminator.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int FindRow(const CZTLListCtrl& list, uint32_t key)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (static_cast<uint32_t>(list.GetItemData(row)) == key)
            return row;
    return -1;
}

}  // namespace

void SetBold(QWidget* widget)
{
    // Without a theme the widget keeps its font; a null widget is accepted, so callers can pass a
    // lookup result directly.
    if (widget != nullptr && g_pUITheme != nullptr)
        widget->setFont(g_pUITheme->m_pFontBold);
}

void SetupFeedHeader(CZTLDialog& dialog, int pictureId, unsigned png, int titleId, int subtitleId)
{
    if (auto* picture = dialog.GetDlgItem<CZTLStatic>(pictureId))
        picture->SetPng(png);
    SetBold(dialog.GetDlgItem(titleId));
    for (int id : {titleId, subtitleId})
        if (QWidget* label = dialog.GetDlgItem(id))
            label->setAttribute(Qt::WA_TranslucentBackground);
}

void FillBaudBox(CUTF8ComboBox& box)
{
    box.clear();
    for (uint32_t rate : kBaudRates)
        box.AddStringUTF8(std::to_string(rate).c_str());
}

// Bit n of the mask stands for COM n. A mask of 0x0A has bits 1 and 3 set and gives "None", "COM
// 1" and "COM 3", with 0, 1 and 3 as item data.
void FillSerialBox(CUTF8ComboBox& box, uint32_t mask)
{
    box.clear();
    box.SetItemData(box.AddStringUTF8(DistributionText("lgLabel_None").c_str()), 0);
    // Bit 0 is not looked at, as 0 is the data of "None". The unsigned 1u keeps the shift by 31
    // well defined.
    for (int port = 1; port <= 31; ++port)
        if ((mask & (1u << port)) != 0)
            box.SetItemData(box.AddStringUTF8(("COM " + std::to_string(port)).c_str()), port);
}

// The position is the stored parity value, None 0 to Space 4, so the order of the keys must not
// change.
void FillParityBox(CUTF8ComboBox& box)
{
    box.clear();
    for (const char* key : {"lgCombo_Parity_None", "lgCombo_Parity_Even", "lgCombo_Parity_Odd", "lgCombo_Parity_Mark",
                            "lgCombo_Parity_Space"})
        box.AddStringUTF8(DistributionText(key).c_str());
}

void SelectByData(CUTF8ComboBox& box, int64_t value)
{
    for (int i = 0; i < box.GetCount(); ++i)
        if (box.GetItemData(i) == value) {
            box.SetCurSel(i);
            return;
        }
    // An empty box gets -1, no selection.
    box.SetCurSel(box.GetCount() > 0 ? 0 : -1);
}

// Gives the box position for a rate: 57600 yields 3, and a rate outside the table yields -1.
int BaudIndex(uint32_t rate)
{
    for (int i = 0; i < static_cast<int>(std::size(kBaudRates)); ++i)
        if (kBaudRates[i] == rate)
            return i;
    return -1;
}

std::string DottedAddress(uint32_t address)
{
    char dotted[32];
    return FormatIpAddress(dotted, sizeof dotted, address);
}

void PlaceSerialGroup(CZTLDialog& d, const SSerialBoxes& boxes, int y)
{
    // Shared by controls that are not looked up later.
    constexpr int kNoId = 0xFFFF;
    PlaceFeedControl<QGroupBox>(d, kNoId, 7, y, 286, 80, "lgLabel_Select_Serial_Port");
    PlaceFeedControl<CUTF8Static>(d, kNoId, 14, y + 14, 60, 10, "lgLabel_Port:");
    PlaceFeedControl<CUTF8ComboBox>(d, boxes.port, 80, y + 12, 70, 14);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 14, y + 32, 60, 10, "lgLabel_Baudrate:");
    PlaceFeedControl<CUTF8ComboBox>(d, boxes.baud, 80, y + 30, 70, 14);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 14, y + 50, 60, 10, "lgLabel_Parity:");
    PlaceFeedControl<CUTF8ComboBox>(d, boxes.parity, 80, y + 48, 70, 14);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 160, y + 14, 50, 10, "lgLabel_Databits:");
    PlaceFeedControl<CUTF8ComboBox>(d, boxes.dataBits, 215, y + 12, 70, 14);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 160, y + 32, 50, 10, "lgLabel_Stopbits:");
    PlaceFeedControl<CUTF8ComboBox>(d, boxes.stopBits, 215, y + 30, 70, 14);
}

void PlaceHostGroup(CZTLDialog& d, int nameId, int addressId, int tcpPortId, int y)
{
    constexpr int kNoId = 0xFFFF;
    PlaceFeedControl<QGroupBox>(d, kNoId, 7, y, 286, 56, "lgLabel_Host_Information");
    PlaceFeedControl<CUTF8Static>(d, kNoId, 14, y + 14, 60, 10, "lgLabel_Name:");
    PlaceFeedControl<CUTF8Static>(d, nameId, 80, y + 14, 200, 10);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 14, y + 26, 60, 10, "lgLabel_IPAddress:");
    PlaceFeedControl<CUTF8Static>(d, addressId, 80, y + 26, 200, 10);
    PlaceFeedControl<CUTF8Static>(d, 11198, 14, y + 40, 60, 10, "lgLabel_Select_Tcp_Port:");
    PlaceFeedControl<CUTF8Edit>(d, tcpPortId, 80, y + 38, 60, 13);
}

// Both boxes must already be placed, since the lookups are used without a null check.
void FillBitBoxes(CZTLDialog& d, const SSerialBoxes& boxes)
{
    auto* dataBits = d.GetDlgItem<CUTF8ComboBox>(boxes.dataBits);
    dataBits->clear();
    for (const char* bits : {"5", "6", "7", "8"})
        dataBits->AddStringUTF8(bits);
    auto* stopBits = d.GetDlgItem<CUTF8ComboBox>(boxes.stopBits);
    stopBits->clear();
    for (const char* bits : {"1", "1,5", "2"})
        stopBits->AddStringUTF8(bits);
}

void StoreSerialSettings(const CZTLDialog& d, const SSerialBoxes& boxes, CFeedComm& feed)
{
    const auto selected = [&d](int id) { return d.GetDlgItem<CUTF8ComboBox>(id)->GetCurSel(); };
    // The port is read from the item data, not the position, because the rows depend on the mask:
    // with 0x0A, position 2 is COM 3.
    if (const int port = selected(boxes.port); port >= 0)
        feed.SetSerialPort(static_cast<uint32_t>(d.GetDlgItem<CUTF8ComboBox>(boxes.port)->GetItemData(port)));
    // Relies on FillBaudBox adding the rates in table order.
    if (const int baud = selected(boxes.baud); baud >= 0)
        feed.SetBaudRate(kBaudRates[baud]);
    // Position 0 is "5", so "8" at position 3 is stored as 8.
    if (const int bits = selected(boxes.dataBits); bits >= 0)
        feed.SetDataBits(static_cast<uint8_t>(bits + 5));
    if (const int parity = selected(boxes.parity); parity >= 0)
        feed.SetParity(static_cast<uint8_t>(parity));
    // Stored as the position: 0 for "1", 1 for "1,5", 2 for "2".
    if (const int stop = selected(boxes.stopBits); stop >= 0)
        feed.SetStopBits(static_cast<uint8_t>(stop));
}

// Call it after the boxes are filled. A port that is not listed falls back to the first row,
// "None".
void SelectSerialSettings(CZTLDialog& d, const SSerialBoxes& boxes, const CFeedComm& feed)
{
    SelectByData(*d.GetDlgItem<CUTF8ComboBox>(boxes.port), feed.GetSerialPort());
    d.GetDlgItem<CUTF8ComboBox>(boxes.parity)->SetCurSel(feed.GetParity());
    d.GetDlgItem<CUTF8ComboBox>(boxes.dataBits)->SetCurSel(feed.GetDataBits() - 5);
    d.GetDlgItem<CUTF8ComboBox>(boxes.stopBits)->SetCurSel(feed.GetStopBits());
}

// The column numbers are the ones RefreshFeedClients writes to.
void AddFeedClientColumns(CZTLListCtrl& list)
{
    const std::string address = DistributionText("lgLabel_IPAddress") + "/" + DistributionText("lgLabel_Network_Port");
    list.InsertColumnUTF8(0, address.c_str(), LVCFMT_CENTER, 150, 0);
    list.InsertColumnUTF8(1, DistributionText("lgLabel_Baudrate").c_str(), LVCFMT_CENTER, 80, 1);
    list.InsertColumnUTF8(2, DistributionText("lgLabel_InQueue").c_str(), LVCFMT_CENTER, 80, 2);
    list.InsertColumnUTF8(3, DistributionText("lgLabel_TotalSend").c_str(), LVCFMT_CENTER, 120, 3);
}

// Existing rows are updated rather than rebuilt; the name in column 0 is set only when a row is
// inserted.
void RefreshFeedClients(CZTLListCtrl& list, CFeedComm& feed, bool withValue)
{
    for (const CFeedComm::QueueInfo_t* entry = feed.GetFirstEntry(); entry != nullptr; entry = feed.GetNextEntry()) {
        int row = FindRow(list, entry->m_key);
        if (row < 0) {
            // An entry with owner 0 gets no new row, but a row it already has is still updated.
            if (entry->m_owner == 0)
                continue;
            std::string name;
            if (entry->m_owner == -1) {
                name = entry->m_text.empty() ? DottedAddress(entry->m_address) : entry->m_text;
                // Text "Desk" with value 3 shows as "Desk (3)".
                if (withValue && !entry->m_text.empty())
                    name += " (" + std::to_string(static_cast<int32_t>(entry->m_value)) + ")";
            } else {
                name = "COM " + std::to_string(entry->m_owner);
            }
            // Uses the position the insert returns, so the key and the texts below go to the new
            // row.
            row = list.InsertItemUTF8(0, name.c_str(), -1);
            list.SetItemData(row, entry->m_key);
        }
        // Dividing by 1024.0 keeps the fraction: 2560 shows as "2.50 Kb/s".
        list.SetItemTextUTF8(row, 1, Format("%0.2f Kb/s", entry->m_rate / 1024.0).c_str());
        list.SetItemTextUTF8(row, 2, Format("%0.2f KB", entry->m_waiting / 1024.0).c_str());
        list.SetItemTextUTF8(row, 3, Format("%0.0f KB", entry->m_sent / 1024.0).c_str());
    }
    // Runs from the bottom up, so a deletion does not shift the rows still to be checked.
    for (int row = list.GetItemCount() - 1; row >= 0; --row)
        if (feed.FindEntry(static_cast<uint32_t>(list.GetItemData(row))) == nullptr)
            list.DeleteItem(row);
}

}  // namespace ravelo
