#pragma once

namespace ravelo {

// Registers the competitor editor with the console's dialog library, and the texts of its
// dialogs. The library keeps the one editor, made on first use.
void RegisterRegistrationDialogs();

}  // namespace ravelo
