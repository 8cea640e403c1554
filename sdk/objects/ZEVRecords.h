#pragma once
// The public records of the hardware configuration and events: an interface, then the kind's
// fixed block, which is the C header's struct of the kind. The C interface hands out the block's address; the
// binary form copies the block byte for byte.
//
// Threads: none; records live in their containers on the thread that pumps the SDK object.

#include <cstdint>

#include "QueltoSDK.h"
#include "sdk/core/TTBuffer.h"

namespace quelto::ZEV {

// Device and loop preset: the destructor only.
template <class Block>
class CPlainRecord {
public:
    using BlockType = Block;
    CPlainRecord() : m_block{} {}
    virtual ~CPlainRecord() = default;

    Block m_block;
};

// The configuration kinds with user data.
template <class Block>
class CConfigRecord {
public:
    using BlockType = Block;
    CConfigRecord() : m_block{} {}
    virtual ~CConfigRecord() = default;
    // The user-data text under key into buffer (length bytes, terminator included): false when
    // the key is absent (the buffer untouched) or the text does not fit (the empty text).
    virtual bool GetUserData(const char* key, char* buffer, uint32_t length) const = 0;

    Block m_block;
};

// Loop and I/O terminal: their layout of protocol 0x1000042 and older follows.
template <class Block>
class CLegacyConfigRecord : public CConfigRecord<Block> {
public:
    virtual void SerializeLegacy(CTTBuffer& buffer, bool read) = 0;
};

// An edit handle: points at the block of the object being edited (null until a handle sets it).
template <class Block>
class CModifyRecord {
public:
    using BlockType = Block;
    virtual ~CModifyRecord() = default;
    // A null value stores nothing.
    virtual void AddUserData(const char* key, const char* value) = 0;
    virtual bool RemoveUserData(const char* key) = 0;

    Block* m_block = nullptr;
};

// The event kinds: the size of a record's binary form, key words included, for a protocol version.
template <class Block>
class CEventRecord {
public:
    using BlockType = Block;
    CEventRecord() : m_block{} {}
    virtual ~CEventRecord() = default;
    virtual uint32_t GetWireSize(uint32_t version) const = 0;

    Block m_block;
};

// An event's edit handle: the destructor only, and the block being edited.
template <class Block>
class CModifyEventRecord {
public:
    using BlockType = Block;
    virtual ~CModifyEventRecord() = default;

    Block* m_block = nullptr;
};

using CDevice = CPlainRecord<kor_device>;
using CLoopPreset = CPlainRecord<kor_looppreset>;
using CLoop = CLegacyConfigRecord<kor_loop>;
using CIOTerminal = CLegacyConfigRecord<kor_ioterminal>;
using CRFBaseStation = CConfigRecord<kor_rfbasestation>;
using CRFBaseStationGroup = CConfigRecord<kor_rfbasestationgroup>;
using CTransponder = CConfigRecord<kor_transponder>;
using CRFTransponder = CConfigRecord<kor_rftransponder>;
using CTransponderGroup = CConfigRecord<kor_transpondergroup>;

using CPassing = CEventRecord<kor_passing>;
using CPassingTrigger = CEventRecord<kor_passingtrigger>;
using CManualEvent = CEventRecord<kor_manualevent>;
using CLoopTrigger = CEventRecord<kor_looptrigger>;
using CIOStatus = CEventRecord<kor_iostatus>;
using CIOEvent = CEventRecord<kor_ioevent>;
using CDriverInfo = CEventRecord<kor_driverinfo>;
using CTransponderStatus = CEventRecord<kor_transponderstatus>;
using CLoopStatus = CEventRecord<kor_loopstatus>;
using CDeviceStatus = CPlainRecord<kor_devicestatus>;
using CRFTransponderSpeedInfo = CEventRecord<kor_rftransponderspeedinfo>;
using CRFTransponderGPSInfo = CEventRecord<kor_rftranspondergpsinfo>;
using CCANMessage = CEventRecord<kor_canmessage>;

using CModifyPassing = CModifyEventRecord<kor_passing>;
using CModifyManualEvent = CModifyEventRecord<kor_manualevent>;
using CModifyCANMessage = CModifyEventRecord<kor_canmessage>;

using CModifyLoop = CModifyRecord<kor_loop>;
using CModifyIOTerminal = CModifyRecord<kor_ioterminal>;
using CModifyRFBaseStation = CModifyRecord<kor_rfbasestation>;
using CModifyRFBaseStationGroup = CModifyRecord<kor_rfbasestationgroup>;
using CModifyTransponder = CModifyRecord<kor_transponder>;
using CModifyRFTransponder = CModifyRecord<kor_rftransponder>;
using CModifyTransponderGroup = CModifyRecord<kor_transpondergroup>;

}  // namespace quelto::ZEV
