#pragma once
// What the appliance's operating-system manager (module 2) reports, one fixed block per record,
// carried byte for byte: the SDK names only the fields it reads (keys, the time-sync setting, the
// network addresses and flags). Observers receive the block's address.
//
// Binary forms: a single record is its raw block in both directions. The list items (core dump,
// backup, firmware) are written after u32 0xFFFFFFFF and their key and read without them (the
// batch reader takes those). A directory-usage record is written after its key and read as its
// block, key included. A record read from a body that does not hold it leaves the buffer's
// read-failure flag set; the client then drops what was read.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <cstring>
#include <string>

#include "sdk/core/TTObject.h"

namespace quelto {

inline constexpr uint32_t kOSManagerModule = 2;
inline constexpr uint32_t kOSManagerVersion = 0x1000000;
inline constexpr uint32_t kOSManagerLastVersion = 0x1000001;
inline constexpr int64_t kUnknownTime = 0x7FFFFFFFFFFFFFFF;

// A record whose binary form is its block, nothing before it.
template <class TBlock>
class COSBlockRecord : public CTTObject {
public:
    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (read)
            buffer.ReadBlock(&m_block, sizeof m_block);
        else
            buffer.WriteBlock(&m_block, sizeof m_block);
    }

    TBlock m_block{};
};

template <size_t N>
struct SOpaqueBlock {
    uint8_t bytes[N];
};

// -- single status records ---------------------------------------------------------------------

class COSInfo : public COSBlockRecord<SOpaqueBlock<136>> {};
class OSArbitration : public COSBlockRecord<SOpaqueBlock<16>> {};
class OSModifyArbitration : public OSArbitration {
public:
    uint8_t m_extra[8] = {};
};
class COSApplianceStatus : public COSBlockRecord<SOpaqueBlock<264>> {};
class COSBackupStatus : public COSBlockRecord<SOpaqueBlock<272>> {};

struct SFirmwareStatusBlock {
    int64_t time = kUnknownTime;
    uint8_t rest[264] = {};
};
class COSFirmwareStatus : public COSBlockRecord<SFirmwareStatusBlock> {};

struct SOpenVPNStatusBlock {
    int64_t time = kUnknownTime;
    int32_t value = -1;
    uint32_t reserved = 0;
    char stateText[64] = "unknown";
};
class COSOpenVPNStatus : public COSBlockRecord<SOpenVPNStatusBlock> {
public:
    COSOpenVPNStatus() { m_typeName = "openvpnstate"; }
};

// One 64-bit field. Up to protocol 0x1000000 its 8-byte slot carries only the first byte: a write
// puts seven zeros after it, a read keeps the field's other bytes.
class OSHardware : public CTTObject {
public:
    // The message's protocol version selects the layout.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint64_t m_block = 0;
};

// -- time synchronisation ----------------------------------------------------------------------

struct STimeSyncBlock {
    uint32_t source = 0;
    uint8_t option = 0;
    uint8_t reserved[3] = {};
};
class COSTimeSync : public COSBlockRecord<STimeSyncBlock> {};
// The edit form: the same 8 bytes, set through m_value.
class COSModifyTimeSync : public COSTimeSync {
public:
    COSModifyTimeSync() : m_value(&m_block) {}
    COSModifyTimeSync(const COSModifyTimeSync&) = delete;
    COSModifyTimeSync& operator=(const COSModifyTimeSync&) = delete;
    STimeSyncBlock* m_value;
};

struct STimeSyncInfoBlock {
    uint8_t head[64] = {};
    uint32_t word64 = 0;
    uint32_t word68 = 0xFFFFFFFF;
    uint32_t word72 = 0xFFFFFFFF;
    uint32_t tail = 0;
};
class COSTimeSyncInfo : public COSBlockRecord<STimeSyncInfoBlock> {
public:
    COSTimeSyncInfo() { m_typeName = "ostimesyncinfo"; }
};
class COSGPSInfo : public COSBlockRecord<SOpaqueBlock<64>> {
public:
    COSGPSInfo() { m_typeName = "osgpsinfo"; }
};
class COSNTPInfo : public COSBlockRecord<SOpaqueBlock<40>> {
public:
    COSNTPInfo() { m_typeName = "osntpinfo"; }
};
class COSLeapSecondsInfo : public COSBlockRecord<SOpaqueBlock<16>> {
public:
    COSLeapSecondsInfo() { m_typeName = "osleapseconds"; }
};
class COSModifyLeapSecondsInfo : public COSLeapSecondsInfo {};

// -- directory usage ---------------------------------------------------------------------------

struct SDirectoryUsageBlock {
    uint32_t key = 0;
    uint8_t usage[268] = {};
};
class COSDirectoryUsage : public CTTObject {
public:
    explicit COSDirectoryUsage(uint32_t key)
    {
        m_typeName = "osdirectoryusage";
        m_block.key = key;
    }
    // Written after the key; read as the block alone.
    void Serialize(CTTBuffer& buffer, bool read) override;

    SDirectoryUsageBlock m_block;
};

// -- list items --------------------------------------------------------------------------------

template <size_t N>
struct SListItemBlock {
    int64_t time = kUnknownTime;
    uint32_t id = 0;
    uint8_t rest[N - 12] = {};
};

// A core dump, backup or firmware package, keyed by its id (block bytes 8 to 11); the setup id
// of the key words is ignored, these belong to no setup.
template <size_t N>
class COSListItem : public CTTObject {
public:
    COSListItem(uint32_t /*setupId*/, uint32_t id) { m_block.id = id; }
    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (read) {
            buffer.ReadBlock(&m_block, sizeof m_block);
            return;
        }
        buffer.Write(uint32_t{0xFFFFFFFF}).Write(m_block.id);
        buffer.WriteBlock(&m_block, sizeof m_block);
    }

    SListItemBlock<N> m_block;
};

class COSCoreDump : public COSListItem<112> {
public:
    using COSListItem::COSListItem;
};
class COSBackup : public COSListItem<120> {
public:
    using COSListItem::COSListItem;
};
// The block, then two texts of the appliance's (each u32 length and bytes), replaced by a read.
class COSFirmware : public COSListItem<56> {
public:
    using COSListItem::COSListItem;
    void Serialize(CTTBuffer& buffer, bool read) override;

    std::string m_text1;
    std::string m_text2;
};

// -- network, host and VPN ---------------------------------------------------------------------

struct SNetworkBlock {
    uint32_t ipaddress = 0;  // the four address bytes in network order, as the others
    uint32_t networkmask = 0;
    uint32_t gateway = 0;
    uint32_t dnsserver = 0;
    int32_t proxyport = 0;
    uint32_t flags = 1;  // bit 0: the address comes from DHCP
    char proxyhostname[64] = {};
    char proxyusername[32] = {};
    char proxypassword[32] = {};
};

// The appliance's network settings. A block read tells in settingsChanged whether the flags or an
// address moved (the proxy takes no part). The named form carries the proxy password, as the
// appliance's settings do; nothing logs it.
class COSNetwork : public CTTObject {
public:
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Addresses resolve as host names (0 when they do not); the proxy texts are cut to their fields.
    void SerializeParameters(CParameters& parameters, bool read) override;
    bool IsDHCPActive() const { return (m_block.flags & 1) != 0; }

    SNetworkBlock m_block;
    bool m_settingsChanged = false;
};
class COSModifyNetwork : public COSNetwork {
public:
    uint32_t m_extra = 0;
};

struct SHostInfoBlock {
    int64_t time = kUnknownTime;
    uint8_t rest[32] = {};
};
class COSHostInfo : public COSBlockRecord<SHostInfoBlock> {};
class COSModifyHostInfo : public COSHostInfo {
public:
    uint32_t m_extra = 0;
};

class COSOpenVPN : public COSBlockRecord<uint64_t> {};
class COSModifyOpenVPN : public COSOpenVPN {
public:
    uint32_t m_extra = 0;
};

}  // namespace quelto
