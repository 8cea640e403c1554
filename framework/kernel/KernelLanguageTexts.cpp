// English texts of the kernel and framework. Other subsystems keep theirs in
// their own tables (LanguageTable.h); a key must not be repeated there.

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kKernelTexts[] = {
    // Gaps counted in laps.
    {"lgLabel_Lap", "Lap"},
    {"lgLabel_Laps", "Laps"},

    // Start-up failure and forced shutdown of the kernel.
    {"lgobsLabel_CouldNotStartInternalServicePortInUse",
     "Could not start the internal services: port %d is already in use by another program."},
    {"lgLabel_ProgramShutdown", "The program will now shut down."},

    // Texts the product package takes over from other keys at start.
    {"lgHeader_Car", "Car"},
    {"lgHeader_CarBike", "Car/Bike"},
    {"lgHeader_Car_RegNumber", "Car Reg. No."},
    {"lgHeader_CarBike_RegNumber", "Car/Bike Reg. No."},
    {"lgHeader_Car_Transponders", "Car Transponders"},
    {"lgHeader_CarBike_Transponders", "Car/Bike Transponders"},
    {"lgLabel_Car", "Car"},
    {"lgLabel_CarBike", "Car/Bike"},
    {"lgLabel_Run_Stopped", "Run stopped"},
    {"lgLabel_Select_a_Car", "Select a car"},
    {"lgLabel_Select_a_CarBike", "Select a car/bike"},
};
// clang-format on

}  // namespace

LanguageTable KernelLanguageTable() { return MakeLanguageTable("kernel", kKernelTexts); }

}  // namespace ravelo
