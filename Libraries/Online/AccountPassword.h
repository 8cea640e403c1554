#pragma once
// The online service account's password in the event data ("QueltoP"): every console reads and
// writes it here, sealed under the operator's own key (platform/UserSecret), never in clear. A
// value sealed by another user reads as empty, so that console asks for the password once; a
// value stored in clear by an older version is still read and sealed after its next accepted
// login.
//
// Threads: the window thread only (the result-manager client's).

#include <string>

namespace ravelo {

class CRMComm;

inline constexpr const char* kAccountUserParameter = "QueltoU";
inline constexpr const char* kAccountPasswordParameter = "QueltoP";

// The password in clear; empty when none is stored or it is sealed under another key.
std::string ReadAccountPassword(CRMComm& comm);
// Stores the sealed password; without a key of the user's own nothing readable is stored (an
// empty value) and false comes back.
bool SealAccountPassword(CRMComm& comm, const std::string& password);
// After the service accepted the stored account: a password still stored in clear is sealed.
void SealAcceptedAccountPassword(CRMComm& comm);

}  // namespace ravelo
