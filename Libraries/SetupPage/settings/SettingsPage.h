#pragma once
// What every page of the site settings dialog shares: a child dialog whose Enter and Escape do
// nothing, saved by OnApply (false keeps the dialog open on it), and the helpers of its templates.
// GUI thread only.

#include <cstdint>
#include <string>

#include "console/controls/HeaderBand.h"
#include "console/controls/ZTLDialog.h"

class QGridLayout;
class QLayout;
class QGroupBox;

namespace ravelo {

class CSettingsPage : public CZTLDialog {
public:
    CSettingsPage(unsigned templateId, QWidget* parent) : CZTLDialog(templateId, parent) {}
    void OnOK() override {}
    void OnCancel() override {}
};

// The translated text of a key (the key itself without languages).
std::string SettingsText(const char* key);
// The translated text of a key that takes one number ("%d").
std::string SettingsText(const char* key, int64_t number);
// The low 32 bits of a 64-bit site parameter: a never-set one reads as -1.
inline int32_t LowWord(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF)); }

// A group box that lies behind the grid's cells from row over rows rows and columns columns, so
// the controls in those cells stay the dialog's own children.
QGroupBox* GroupBehind(CZTLDialog& d, QGridLayout* grid, int id, const char* key, int row, int rows, int columns);

}  // namespace ravelo
