#pragma once

namespace ravelo {

// Template ids of the console shell's dialogs.
enum : unsigned {
    kAboutTemplate = 153,
    kSplashTemplate = 155,
    kConnectServerTemplate = 157,
    kLanguageTemplate = 163,
    kSetPasswordTemplate = 164,
    kSelectPresetTemplate = 165,
    kLaunchPadTemplate = 166,
    kVersionCheckTemplate = 168,
    kUpdatesAvailableTemplate = 274,
    kBetaFeedbackTemplate = 278,
};

// Registers the builders of the shell's dialog templates (idempotent).
void RegisterConsoleDialogTemplates();

}  // namespace ravelo
