#pragma once
// Hands the dialog library the site settings dialog and the what's-new message, with their texts.

namespace ravelo {

void RegisterSettingsDialogs();

}  // namespace ravelo
