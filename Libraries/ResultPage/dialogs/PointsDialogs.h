#pragma once

namespace ravelo {

// The console's command library opens the list of points schemes through these.
void RegisterPointsDialogs();

}  // namespace ravelo
