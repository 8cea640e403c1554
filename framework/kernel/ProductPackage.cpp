/*
 * Sets the fixed product constants on the package and, after the base initialisation, copies
 * default language texts from one key to another.
 */
#include "framework/kernel/ProductPackage.h"

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

// Default texts this product takes over from other keys: target key, source key.
// clang-format off
constexpr const char* kCopiedDefaultTexts[][2] = {
    {"lgHeader_Car", "lgHeader_CarBike"},
    {"lgHeader_Car_RegNumber", "lgHeader_CarBike_RegNumber"},
    {"lgHeader_Car_Transponders", "lgHeader_CarBike_Transponders"},
    {"lgLabel_Car", "lgLabel_CarBike"},
    {"lgLabel_Extra_Flag", "lgLabel_Run_Stopped"},
    {"lgLabel_Select_a_Car", "lgLabel_Select_a_CarBike"},
};
// clang-format on

}  // namespace

CProductPackage::CProductPackage()
{
    m_productId = 22;
    // Read by bytes, 0x05, 0x0F and 0x0001 give 5, 15 and 1, matching m_versionText; keep the two
    // in step.
    m_productVersion = 0x050F0001;
    m_buildNumber = 0x0D36E844;
    m_protocolVersion = 0x04010000;
    m_companyName = "Ravelo Timing";
    m_productName = "Ravelo";
    m_fileNameSuffix = "";
    m_applicationName = m_productName;
    m_versionText = "5.15.1";
    m_releaseName = "Ravelo 5.15";
}

bool CProductPackage::Init()
{
    if (!CPackage::Init())
        return false;
    // A missing text table is reported but does not fail Init: the copies are skipped.
    if (g_pLanguages == nullptr) {
        DebugPrint("Error: %s\n", "language texts not created before the package's Init");
        return true;
    }
    for (const auto& [target, source] : kCopiedDefaultTexts)
        g_pLanguages->CopyDefaultText(target, source);
    return true;
}

uint32_t CProductPackage::HasValue(int key) const
{
    // An absent key and a stored 0 both give 0; find, unlike operator[], adds no entry.
    const auto found = m_values.find(key);
    return found != m_values.end() && found->second != 0 ? 1 : 0;
}

}  // namespace ravelo
