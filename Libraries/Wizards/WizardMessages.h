#pragma once
// The information box the wizards' pages show, its text and caption language keys.

#include <string>

#include "console/controls/ControlsLanguageTexts.h"
#include "platform/MessageBox.h"

class QWidget;

namespace ravelo {

inline void Inform(QWidget* owner, const char* message, const char* title)
{
    platform::ShowMessageBox(owner, TranslateKey(message), TranslateKey(title), MB_OK | MB_ICONINFORMATION);
}

}  // namespace ravelo
