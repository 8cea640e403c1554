/*
 * Converts between a 32-bit host-order address and the dotted text of a line edit, with the first
 * field in the highest byte. Typing is limited only in shape, so reading has to cope with missing,
 * empty and too large fields.
 */
#include "console/controls/IPAddressCtrl.h"

#include <algorithm>

#include <QRegularExpressionValidator>
#include <QStringList>

namespace ravelo {

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QLineEdit(parent)
{
    // Up to four fields of up to three digits; each field's range is kept when it is read.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,3}(\.\d{0,3}){0,3})")), this));
    // Four fields of three digits and three dots make 15 characters.
    setMaxLength(15);
}

void CIPAddressCtrl::SetAddress(uint32_t address)
{
    setText(QStringLiteral("%1.%2.%3.%4")
                .arg(address >> 24)
                .arg((address >> 16) & 0xFF)
                .arg((address >> 8) & 0xFF)
                .arg(address & 0xFF));
}

int CIPAddressCtrl::GetAddress(uint32_t& address) const
{
    address = 0;
    const QStringList fields = text().split(QLatin1Char('.'));
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t value = 0;
        if (i < fields.size() && !fields[i].isEmpty()) {
            // A field such as 999 passes the validator and is read as 255.
            value = std::min(fields[i].toUInt(), 255u);
            ++filled;
        }
        address = (address << 8) | value;
    }
    return filled;
}

}  // namespace ravelo
