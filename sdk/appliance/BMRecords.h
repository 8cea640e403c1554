#pragma once
// The beacon manager's objects (module 0x29): download configurations with their edit handle,
// download triggers, download statuses and beacon logs with their readings. Each is its public
// record (the C header's struct after an interface) and the CTTObject part.
//
// Binary form: u32 system-setup id, u32 id (a log: setup id, trigger id, id), then the block; a
// log adds a u32 count and its readings, those with rssi 0 left out. Reading keeps the id and setup
// id given at construction; a record that does not fit leaves the object as it was and the
// read-failure flag set.
//
// Threads: none; objects live in their containers on the thread that pumps the SDK object.

#include <cstdint>
#include <memory>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/core/TTObject.h"
#include "sdk/objects/HMModifyHandle.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

namespace ZEV {
using CBeaconDownloadConfig = CPlainRecord<kor_beacondownloadconfig>;
using CModifyBeaconDownloadConfig = CModifyEventRecord<kor_beacondownloadconfig>;
using CBeaconDownloadTrigger = CPlainRecord<kor_beacondownloadtrigger>;
using CBeaconDownloadStatus = CPlainRecord<kor_beacondownloadstatus>;
using CBeaconLog = CPlainRecord<kor_beaconlog>;
using CBeaconData = CPlainRecord<kor_beacondata>;
}  // namespace ZEV

static_assert(sizeof(kor_beacondownloadconfig) == 48 && sizeof(kor_beacondownloadtrigger) == 56 &&
              sizeof(kor_beacondownloadstatus) == 72 && sizeof(kor_beaconlog) == 64 && sizeof(kor_beacondata) == 8);

// The key words, then the block; Kind gives the block's defaults in its constructor.
template <class Public>
class CBMBlockObject : public Public, public CTTObject {
public:
    using Block = typename Public::BlockType;

    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (!read) {
            buffer.Write(this->m_block.systemsetupid).Write(this->m_block.id).WriteBlock(&this->m_block, sizeof(Block));
            return;
        }
        ReadBlock(buffer);
    }

    uint32_t GetId() const { return this->m_block.id; }
    uint32_t GetSystemSetupId() const { return this->m_block.systemsetupid; }

protected:
    CBMBlockObject(const char* typeName, uint32_t systemSetupId, uint32_t id)
    {
        m_typeName = typeName;
        this->m_block.id = id;
        this->m_block.systemsetupid = systemSetupId;
    }

    // False, and the block unchanged, when it does not fit.
    bool ReadBlock(CTTBuffer& buffer)
    {
        Block block;
        buffer.ReadBlock(&block, sizeof block);
        if (buffer.IsReadFailed())
            return false;
        block.id = this->m_block.id;
        block.systemsetupid = this->m_block.systemsetupid;
        this->m_block = block;
        return true;
    }
};

class CBMBeaconDownloadConfig final : public CBMBlockObject<ZEV::CBeaconDownloadConfig> {
public:
    CBMBeaconDownloadConfig(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);
    // Writing by the set's field mask ("id" only when set); reading never takes "systemsetupid".
    void SerializeParameters(CParameters& parameters, bool read) override;
    // What an edit handle takes over from an existing configuration: the whole block.
    void CopyFrom(const CBMBeaconDownloadConfig& source) { m_block = source.m_block; }
};

using CBMModifyBeaconDownloadConfig = CHMModifyHandle<CBMBeaconDownloadConfig, ZEV::CModifyBeaconDownloadConfig>;

class CBMBeaconDownloadTrigger final : public CBMBlockObject<ZEV::CBeaconDownloadTrigger> {
public:
    CBMBeaconDownloadTrigger(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);
    // Every key whatever the mask; reading takes all but "systemsetupid".
    void SerializeParameters(CParameters& parameters, bool read) override;
};

class CBMBeaconDownloadStatus final : public CBMBlockObject<ZEV::CBeaconDownloadStatus> {
public:
    CBMBeaconDownloadStatus(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);
    void SerializeParameters(CParameters& parameters, bool read) override;
};

// One reading; created only by its log.
class CBMBeaconData final : public ZEV::CBeaconData, public CTTObject {
public:
    CBMBeaconData();
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;
};

class CBMBeaconLog final : public CBMBlockObject<ZEV::CBeaconLog> {
public:
    CBMBeaconLog(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);
    // Writing leaves out readings with rssi 0; reading replaces the readings (a count the body
    // cannot hold changes nothing).
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;

    uint32_t GetTriggerId() const { return m_block.triggerid; }
    // The readings in list order, through the log's cursor (null past the end).
    CBMBeaconData* GetHeadData();
    CBMBeaconData* GetNextData();
    size_t GetDataCount() const { return m_data.size(); }
    void AddData(std::unique_ptr<CBMBeaconData> data) { m_data.push_back(std::move(data)); }
    // A log read again: its block (this log's keys kept) and its readings replace these.
    void TakeContentOf(CBMBeaconLog& read);

private:
    std::vector<std::unique_ptr<CBMBeaconData>> m_data;
    size_t m_cursor = 0;
};

}  // namespace quelto
