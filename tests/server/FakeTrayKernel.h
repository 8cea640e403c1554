#pragma once
// The kernel as the server's notices see it: counts the test sets, shutdowns counted.

#include "server/TrayIcon.h"

namespace ravelo::test {

class FakeTrayKernel : public ITrayKernel {
public:
    int GetLocalLinkCount() const override { return local; }
    int GetRemoteLinkCount() const override { return remote; }
    void RequestForcedShutdown() override { ++shutdowns; }
    int local = 0;
    int remote = 0;
    int shutdowns = 0;
};

}  // namespace ravelo::test
