#pragma once
// The simulation console's page factory: the page with its passings going into the active run
// through the result-manager client (start/finish crossings also asking the decoder manager for a
// manual passing), its settings in the console profile and the computer's shared time base.

namespace ravelo {

// Installs the simulator module's page factory and the simulator's texts; once, at program start.
void RegisterSimulatorPage();

}  // namespace ravelo
