#pragma once

namespace ravelo {

// Told by a track configuration item when its layout list is complete or has changed.
class CTrackConfigurationCallback {
public:
    virtual ~CTrackConfigurationCallback() = default;
    virtual void OnConfigurationChanged() = 0;
};

}  // namespace ravelo
