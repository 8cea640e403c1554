#pragma once
// What the feed settings dialogs share: placing template controls, the serial boxes, the header
// of picture, title and subtitle, and the list of a feed's outputs as the proxy last reported
// them. GUI thread.

#include <cstdint>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CFeedComm;
class CZTLListCtrl;
class CUTF8ComboBox;

// The six rates of the baud boxes, in box order.
inline constexpr uint32_t kBaudRates[] = {9600, 19200, 38400, 57600, 115200, 230400};

template <typename T>
T* PlaceFeedControl(CZTLDialog& d, int id, int x, int y, int cx, int cy, const char* key = nullptr)
{
    T* control = DialogControl<T>(d, id, key);
    control->setGeometry(DialogUnits(d, x, y, cx, cy));
    return control;
}

// Picture, bold title and subtitle ids of the dialog; the title and subtitle over the page colour.
void SetupFeedHeader(CZTLDialog& dialog, int pictureId, unsigned png, int titleId, int subtitleId);
void SetBold(QWidget* widget);
void FillBaudBox(CUTF8ComboBox& box);
// "None" (0), then "COM n" (n) for each port of the mask.
void FillSerialBox(CUTF8ComboBox& box, uint32_t mask);
void FillParityBox(CUTF8ComboBox& box);
// The first item whose data is the value; the first item when none is.
void SelectByData(CUTF8ComboBox& box, int64_t value);
int BaudIndex(uint32_t rate);

// The serial boxes of a feed dialog (the data bits, parity and stop bits boxes share their ids).
struct SSerialBoxes {
    int port;
    int baud;
    int dataBits = 11191;
    int parity = 11192;
    int stopBits = 11193;
};
// The "Serial Port" group at y (dialog units) with the boxes' labels.
void PlaceSerialGroup(CZTLDialog& d, const SSerialBoxes& boxes, int y);
// The "Host Information" group at y: name, addresses and the TCP port edit.
void PlaceHostGroup(CZTLDialog& d, int nameId, int addressId, int tcpPortId, int y);
// The data bits ("5" to "8") and stop bits ("1", "1,5", "2") boxes.
void FillBitBoxes(CZTLDialog& d, const SSerialBoxes& boxes);
// The boxes' selections into the feed; a box without a selection keeps the feed's value.
void StoreSerialSettings(const CZTLDialog& d, const SSerialBoxes& boxes, CFeedComm& feed);
// The feed's serial port, parity, data bits and stop bits selected; the baud rate by the caller.
void SelectSerialSettings(CZTLDialog& d, const SSerialBoxes& boxes, const CFeedComm& feed);

// The outputs of a feed: "COM n" for its serial port, the description or the dotted address for
// a TCP client ("%s (%d)" with the client's value when withValue and a description), rate, queued
// and sent; rows of entries the proxy no longer has are removed.
void RefreshFeedClients(CZTLListCtrl& list, CFeedComm& feed, bool withValue);
// The scoreboard list's four columns (address and port, baud rate, in queue, total sent).
void AddFeedClientColumns(CZTLListCtrl& list);
std::string DottedAddress(uint32_t address);

// The layout of the app feed dialog and the server's RIS feed dialog.
void BuildFeedClientsTemplate(CZTLDialog& d);

}  // namespace ravelo
