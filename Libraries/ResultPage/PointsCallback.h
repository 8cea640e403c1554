#pragma once

#include <string>

namespace ravelo {

// Told by a CPointsSchemeList when its files are in, and when the file module refused to store
// or delete one of them (so that a dialog can say so rather than fail silently).
class CPointsCallback {
public:
    virtual ~CPointsCallback() = default;

    virtual void OnSchemesLoaded() = 0;
    // deleting: a deletion was refused, otherwise a store; reason: the file module's text.
    virtual void OnSchemeFileRefused(const std::string& fileName, bool deleting, const std::string& reason) {}
};

}  // namespace ravelo
