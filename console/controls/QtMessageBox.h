#pragma once
// Message boxes of the system's types (MB_* of platform/MessageBox.h) as QMessageBox: the icon,
// the buttons and the default one, and the button pressed as its ID* answer.
//
// GUI thread only.

#include <cstdint>
#include <string>

class QMessageBox;

namespace ravelo {

// A new box, not shown; the caller owns it.
QMessageBox* MakeMessageBox(const std::string& text, const std::string& caption, uint32_t type);
// The ID* answer of a box of that type that ended with result (QDialog's result of the button).
int MessageBoxAnswer(uint32_t type, int result);

}  // namespace ravelo
