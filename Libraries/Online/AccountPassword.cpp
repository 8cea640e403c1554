#include "Libraries/Online/AccountPassword.h"

#include "framework/views/RMComm.h"
#include "platform/UserSecret.h"

namespace ravelo {

std::string ReadAccountPassword(CRMComm& comm)
{
    return platform::UnprotectUserSecret(comm.GetParameter(kAccountPasswordParameter));
}

bool SealAccountPassword(CRMComm& comm, const std::string& password)
{
    const std::string sealed = password.empty() ? std::string() : platform::ProtectUserSecret(password);
    comm.SetParameter(kAccountPasswordParameter, sealed);
    return password.empty() || !sealed.empty();
}

void SealAcceptedAccountPassword(CRMComm& comm)
{
    const std::string stored = comm.GetParameter(kAccountPasswordParameter);
    if (stored.empty() || platform::IsProtectedUserSecret(stored))
        return;
    // Left as it was when it cannot be sealed: the next accepted login tries again.
    const std::string sealed = platform::ProtectUserSecret(stored);
    if (!sealed.empty())
        comm.SetParameter(kAccountPasswordParameter, sealed);
}

}  // namespace ravelo
