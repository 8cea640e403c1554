#pragma once
// What the upload package tells its owner (the preparation page, the automatic upload) while it
// loads results. GUI thread.

#include <string>

namespace ravelo {

class CUploadCallback {
public:
    virtual ~CUploadCallback() = default;
    // The number of runs and merges to load.
    virtual void OnBuildStart(int count) = 0;
    // The number started so far.
    virtual void OnBuildProgress(int started) = 0;
    virtual void OnBuildText(const std::string& text) = 0;
    virtual void OnResultsLoaded() = 0;
    // A run or merge whose views did not answer in time; the loading has stopped and the error
    // names it.
    virtual void OnBuildFailed(const std::string& error) = 0;
};

}  // namespace ravelo
