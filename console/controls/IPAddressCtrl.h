#pragma once
// The IPv4 address field: four dotted numbers typed as text. Addresses pass in host order, as the
// platform's address control takes them. GUI thread only.

#include <cstdint>

#include <QLineEdit>

namespace ravelo {

class CIPAddressCtrl : public QLineEdit {
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    void SetAddress(uint32_t address);
    // The number of fields that hold a number (0 to 4); the address holds 0 for a missing field.
    int GetAddress(uint32_t& address) const;
    void ClearAddress() { clear(); }
    bool IsBlank() const { return text().trimmed().isEmpty(); }
};

}  // namespace ravelo
