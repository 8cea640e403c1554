#pragma once
// The callback interface of a CQueltoConnection's users. GUI thread.

#include <cstdint>

namespace ravelo {

class CQueltoConnStatus {
public:
    virtual ~CQueltoConnStatus() = default;
    // 1, 2, 4, 11 or 100 (CHttpConnStatus::EStatus).
    virtual void OnStatus(int32_t code) = 0;
    virtual void OnProgress(uint32_t done, uint32_t expected) = 0;
    // Non-zero on success; the reply store already holds the reply's values.
    virtual void OnDownloadComplete(int32_t success) = 0;
    virtual void OnDownloadStarted() = 0;
};

}  // namespace ravelo
