#pragma once
// The service manager's records of services (a server end point with its controller, country,
// location and data plan, plus user data), service devices (a device assigned to a service for a
// period) and service users (an appliance user admitted to a service for a period), with their edit
// handles.
//
// Binary form: written as u32 none (the setup id), u32 id and the whole block, a service then its
// user data; read as the block (id included) and, for a service, the user data: the batch reader
// has taken the two key words. A record that does not fit its message leaves the object as it was
// and the read-failure flag set.
//
// Threads: none; objects live in their containers on the thread that pumps the SDK object.

#include <cstddef>
#include <cstdint>

#include "sdk/core/Parameters.h"
#include "sdk/core/TTObject.h"

namespace quelto {

struct SKORServiceBlock {
    uint32_t id;
    uint32_t connectionip;
    uint32_t controllerid;
    uint32_t countryid;
    int32_t latitude;
    int32_t longitude;
    uint32_t dataplan;
    uint32_t flags;
    uint8_t reserved1[4];
    uint16_t connectionport;
    char name[32];
    char description[254];
    char customerid[16];
    char imagehash[40];
    uint8_t reserved2[28];
};
static_assert(sizeof(SKORServiceBlock) == 408 && offsetof(SKORServiceBlock, name) == 38 &&
              offsetof(SKORServiceBlock, customerid) == 324 && offsetof(SKORServiceBlock, reserved2) == 380);

struct SKORServiceDeviceBlock {
    int64_t utcbegintime;
    int64_t utcendtime;
    int64_t deviceid;
    uint32_t id;
    uint32_t korserviceid;
    uint32_t flags;
    uint8_t reserved[4];
};
static_assert(sizeof(SKORServiceDeviceBlock) == 40);

#pragma pack(push, 1)
struct SKORServiceUserBlock {
    int64_t utcbegintime;
    int64_t utcendtime;
    uint32_t id;
    uint32_t userid;
    uint32_t korserviceid;
    uint32_t flags;
    uint16_t level;
    char description[40];
    char imagehash[38];
};
#pragma pack(pop)
static_assert(sizeof(SKORServiceUserBlock) == 112 && offsetof(SKORServiceUserBlock, imagehash) == 74);

class CKORService : public CTTObject {
public:
    explicit CKORService(uint32_t id = 0xFFFFFFFF);
    // As a batch reader builds it: these records have no system setup.
    CKORService(uint32_t, uint32_t id) : CKORService(id) {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Writing by the set's mask, the user data under 0x2000 as the blob "userdata"; reading takes
    // every key but the user data.
    void SerializeParameters(CParameters& parameters, bool read) override;
    virtual bool GetUserData(const char* key, char* buffer, uint32_t length) const;
    // The end point, controller, country, data plan, name and description back to their defaults.
    void ResetToDefaults();

    uint32_t GetId() const { return m_block.id; }

    SKORServiceBlock m_block{};
    CParameters m_userData;
};

class CModifyKORService final : public CKORService {
public:
    CModifyKORService() = default;
    CModifyKORService& operator=(const CKORService& source);
    void AddUserData(const char* key, const char* value);
    bool RemoveUserData(const char* key);
};

class CKORServiceDevice : public CTTObject {
public:
    explicit CKORServiceDevice(uint32_t id = 0xFFFFFFFF);
    // As a batch reader builds it: these records have no system setup.
    CKORServiceDevice(uint32_t, uint32_t id) : CKORServiceDevice(id) {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;
    uint32_t GetId() const { return m_block.id; }

    SKORServiceDeviceBlock m_block{};
};

class CModifyKORServiceDevice final : public CKORServiceDevice {};

class CKORServiceUser : public CTTObject {
public:
    explicit CKORServiceUser(uint32_t id = 0xFFFFFFFF);
    // As a batch reader builds it: these records have no system setup.
    CKORServiceUser(uint32_t, uint32_t id) : CKORServiceUser(id) {}
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;
    uint32_t GetId() const { return m_block.id; }

    SKORServiceUserBlock m_block{};
};

class CModifyKORServiceUser final : public CKORServiceUser {};

}  // namespace quelto
