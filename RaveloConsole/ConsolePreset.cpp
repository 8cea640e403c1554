/*
 * Builds the console's presets and picks one by the command line's console name. The constructors
 * give the base class an index, a console name, two text keys and a picture number, then add one
 * module descriptor. Texts are stored as keys and translated on request, so a change of language
 * shows at the next call. MakeConsolePresets makes the list that ChoosePreset and ConsoleUsage
 * read.
 */
#include "RaveloConsole/ConsolePreset.h"

#include "RaveloConsole/Main.h"
#include "console/shell/ConsoleModules.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

CConsolePreset::CConsolePreset(int index, std::string name, std::string titleKey, std::string descriptionKey,
                               unsigned picture)
    : m_index(index),
      m_name(std::move(name)),
      m_titleKey(std::move(titleKey)),
      m_descriptionKey(std::move(descriptionKey)),
      m_picture(picture)
{
}

std::string CConsolePreset::GetTitleText() const
{
    // Until the languages exist the key itself serves as the title.
    return g_pLanguages != nullptr ? g_pLanguages->Translate(m_titleKey) : m_titleKey;
}

std::string CConsolePreset::GetDescriptionText() const
{
    return g_pLanguages != nullptr ? g_pLanguages->Translate(m_descriptionKey) : m_descriptionKey;
}

// The empty console name makes this preset the exact match when no console is named.
CRaveloPreset::CRaveloPreset() : CConsolePreset(0, "", "lgLabel_Admin", "lgLabel_Admin_Description", 254)
{
    AddModule(CMain::GetDescriptor());
}

CAnnouncerPreset::CAnnouncerPreset()
    : CConsolePreset(1, "announcer", "lgLabel_Announcer", "lgLabel_Announcer_Description", 246)
{
    AddModule(CAnnouncer::GetDescriptor());
}

CSimulationPreset::CSimulationPreset()
    : CConsolePreset(2, "simulation", "lgLabel_Simulation", "lgLabel_Simulator_Description", 258)
{
    AddModule(CTrackSimulator::GetDescriptor());
}

CResultMonitorPreset::CResultMonitorPreset()
    : CConsolePreset(3, "resultmonitor", "lgLabel_Result_Monitor", "lgLabel_ResultMonitor_Description", 257)
{
    AddModule(CResultMonitor::GetDescriptor());
}

CDiagnosticsPreset::CDiagnosticsPreset()
    : CConsolePreset(4, "diagnostics", "lgLabel_Diagnostics", "lgLabel_Diagnostics_Description", 269)
{
    AddModule(CDiagnostics::GetDescriptor());
}

// The order counts: ChoosePreset falls back to the front, and the constructors' indices 0 to 4
// equal the positions here.
PresetList MakeConsolePresets()
{
    PresetList presets;
    presets.push_back(std::make_unique<CRaveloPreset>());
    presets.push_back(std::make_unique<CAnnouncerPreset>());
    presets.push_back(std::make_unique<CSimulationPreset>());
    presets.push_back(std::make_unique<CResultMonitorPreset>());
    presets.push_back(std::make_unique<CDiagnosticsPreset>());
    return presets;
}

// The list keeps ownership of the preset returned.
CConsolePreset* ChoosePreset(const PresetList& presets, const std::string& consoleName)
{
    for (const auto& preset : presets)
        if (preset->m_name == consoleName)
            return preset.get();
    // An empty name has already matched the first preset in the loop; "x" gets it here, while
    // "diagnostic" goes on to null.
    if (consoleName.size() < 2 && !presets.empty())
        return presets.front().get();
    return nullptr;
}

std::string ConsoleUsage(const PresetList& presets)
{
    std::string names;
    for (const auto& preset : presets) {
        // The first preset has no name to type, so the list reads "announcer, simulation,
        // resultmonitor, diagnostics".
        if (preset->m_name.empty())
            continue;
        if (!names.empty())
            names += ", ";
        names += preset->m_name;
    }
    return "usage: RaveloConsole [<host> [<console>]], <console> one of: " + names +
           " (the host alone starts the administration console)";
}

}  // namespace ravelo
