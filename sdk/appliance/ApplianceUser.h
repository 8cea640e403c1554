#pragma once
// The service manager's appliance users (an account with its rights level, names, password field
// and connection limits; the 1360-byte block is also the login account record) and subscriptions
// (a user's subscription to a service from an application on a device), with their edit handles.
//
// Binary form: written as u32 none (the setup id), u32 id and the record; read without the two
// key words (the batch reader has taken them), the block's id included. A record that does not fit
// its message leaves the object as it was and the read-failure flag set. The password and the
// HTTP hash are secrets: nothing logs them, and the named form leaves them out when empty.
//
// Threads: none; objects live in their containers on the thread that pumps the SDK object.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/core/Parameters.h"
#include "sdk/core/StreamProtocol.h"
#include "sdk/core/TTObject.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

#pragma pack(push, 1)
struct SUserBlock {
    uint32_t id;
    uint16_t level;
    char username[255];
    char password[255];
    char firstname[255];
    char lastname[255];
    char company[255];
    uint8_t reserved[15];
    char imagehash[40];
    char nickname[24];
};
#pragma pack(pop)
static_assert(sizeof(SUserBlock) == kAccountBlockSize && offsetof(SUserBlock, password) == 261 &&
              offsetof(SUserBlock, imagehash) == 1296 && offsetof(SUserBlock, nickname) == 1336);

struct SSubscriptionBlock {
    uint32_t id;
    uint32_t userid;
    uint32_t korserviceid;
    uint32_t flags;
    char appid[48];
};
static_assert(sizeof(SSubscriptionBlock) == 64);

namespace ZEV {
using CUser = CConfigRecord<SUserBlock>;
}  // namespace ZEV

class CApplianceUser : public ZEV::CUser, public CTTObject {
public:
    explicit CApplianceUser(uint32_t id = 0xFFFFFFFF);
    // As a batch reader builds it: these records have no system setup.
    CApplianceUser(uint32_t, uint32_t id) : CApplianceUser(id) {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    // "id" always; the password, the HTTP hash, the modify time and the user data only under
    // 0x2000, the two secrets only when not empty. Reading takes the id, the names, the password
    // and the limits.
    void SerializeParameters(CParameters& parameters, bool read) override;
    bool GetUserData(const char* key, char* buffer, uint32_t length) const override;
    uint32_t GetId() const { return m_block.id; }

    int64_t m_utcmodifytime = 0;
    int64_t m_lastlogintime = INT64_MAX;
    uint32_t m_flags = 0;
    uint16_t m_maxconnections = 1;
    uint32_t m_allowedip = 0xFFFFFFFF;
    char m_httphash[40] = {};
    CParameters m_userData;
};

class CModifyUser : public CApplianceUser {
public:
    CModifyUser() = default;
    CModifyUser& operator=(const CApplianceUser& source);
    void AddUserData(const char* key, const char* value);
    bool RemoveUserData(const char* key);
};

// The handle the user container opens.
class CSMModifyUser final : public CModifyUser {
public:
    using CModifyUser::operator=;
};

class CSubscription : public CTTObject {
public:
    explicit CSubscription(uint32_t id = 0xFFFFFFFF);
    // As a batch reader builds it: these records have no system setup.
    CSubscription(uint32_t, uint32_t id) : CSubscription(id) {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Reading takes the id, the service, the flags and the application; never the user.
    void SerializeParameters(CParameters& parameters, bool read) override;
    uint32_t GetId() const { return m_block.id; }

    SSubscriptionBlock m_block{};
    int64_t m_utcbegintime = INT64_MAX;
    int64_t m_utcendtime = INT64_MAX;
    std::string m_devicename;
    std::vector<uint8_t> m_data;
};

class CModifySubscription final : public CSubscription {};

}  // namespace quelto
