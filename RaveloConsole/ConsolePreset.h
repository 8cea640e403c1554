#pragma once
// A console preset: one kind of console (Administration, announcer, simulation, result monitor,
// diagnostics) with the kernel modules that make it up, and its tile on the launch pad.

#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/ModuleDescriptor.h"

namespace ravelo {

class CConsolePreset {
public:
    CConsolePreset(int index, std::string name, std::string titleKey, std::string descriptionKey, unsigned picture);
    virtual ~CConsolePreset() = default;

    void AddModule(const ModuleDescriptor& descriptor) { m_modules.push_back(descriptor); }
    std::string GetTitleText() const;
    std::string GetDescriptionText() const;

    int m_index;
    // The console name of the command line; empty for the first preset.
    std::string m_name;
    // The server this preset expects (the server for every preset).
    int m_serverProgramType = 0;
    std::string m_titleKey;
    std::string m_descriptionKey;
    unsigned m_picture;
    std::vector<ModuleDescriptor> m_modules;
};

class CRaveloPreset : public CConsolePreset {
public:
    CRaveloPreset();
};
class CAnnouncerPreset : public CConsolePreset {
public:
    CAnnouncerPreset();
};
class CSimulationPreset : public CConsolePreset {
public:
    CSimulationPreset();
};
class CResultMonitorPreset : public CConsolePreset {
public:
    CResultMonitorPreset();
};
class CDiagnosticsPreset : public CConsolePreset {
public:
    CDiagnosticsPreset();
};

using PresetList = std::vector<std::unique_ptr<CConsolePreset>>;

// The five presets in list order, each with its one module.
PresetList MakeConsolePresets();

// The preset that the console name chooses: the one of that name; the first for a name of fewer
// than two characters that no preset has; null for any other name.
CConsolePreset* ChoosePreset(const PresetList& presets, const std::string& consoleName);

// One line of usage naming the presets' console names, for --help and an unknown name.
std::string ConsoleUsage(const PresetList& presets);

}  // namespace ravelo
