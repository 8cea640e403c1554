#pragma once
// The frame of the hardware configuration objects: the public record (its block first), the
// CTTObject part, then the extras (database id, validity, user data); and its edit handle.
//
// Binary form: u32 system-setup id, u32 object id, the block byte for byte, the extras. The batch
// reader reads the two key words, constructs the object with them and lets it read the rest; the
// keys inside the block are ignored on reading. A record that does not fit the message leaves the
// object as it was and the message's read-failure flag set, which the batch reader tests.
//
// Threads: none; objects live in their containers on the thread that pumps the SDK object.

#include <cstdint>
#include <span>
#include <type_traits>

#include "sdk/core/TTObject.h"
#include "sdk/objects/HMModifyHandle.h"
#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/RecordFields.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

// Kind names the derived class, which gives its named-field table (Fields()) and its extras bit
// (kExtrasBit), and may hide CorrectRead (its corrections after a binary read).
template <class Public, class Kind>
class CHMConfigObject : public Public, public CTTObject {
public:
    using Block = typename Public::BlockType;

    // The loop and the I/O terminal take their legacy layout up to protocol 0x1000042.
    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if constexpr (std::is_base_of_v<ZEV::CLegacyConfigRecord<Block>, Public>) {
            if (buffer.GetVersion() <= kLegacyProtocolLast) {
                this->SerializeLegacy(buffer, read);
                return;
            }
        }
        if (!read)
            WriteCurrent(buffer);
        else if (ReadCurrent(buffer))
            static_cast<Kind*>(this)->CorrectRead();
    }

    // The kind's keys, then under its extras bit the common extras; reading takes the readable keys.
    void SerializeParameters(CParameters& parameters, bool read) override
    {
        if (read) {
            ReadRecordFields(parameters, &this->m_block, Kind::Fields());
            return;
        }
        WriteRecordFields(parameters, &this->m_block, Kind::Fields());
        if ((parameters.GetFieldMask() & Kind::kExtrasBit) != 0)
            m_extras.WriteNamed(parameters);
    }

    bool GetUserData(const char* key, char* buffer, uint32_t length) const override
    {
        return m_extras.GetUserData(key, buffer, length);
    }

    // What an edit handle takes over from an existing object.
    void CopyFrom(const Kind& source)
    {
        this->m_block = source.m_block;
        m_extras = source.Extras();
    }

    CHMRecordExtras& Extras() { return m_extras; }
    const CHMRecordExtras& Extras() const { return m_extras; }
    CParameters& GetUserDataParameters() { return m_extras.m_userData; }
    uint32_t GetDatabaseId() const { return m_extras.m_databaseid; }
    int64_t GetUtcBeginTime() const { return m_extras.m_utcbegintime; }
    int64_t GetUtcEndTime() const { return m_extras.m_utcendtime; }

protected:
    // The block is zero (the public record's constructor); the kind then sets its defaults.
    CHMConfigObject(const char* typeName, uint32_t systemSetupId, uint32_t id)
    {
        m_typeName = typeName;
        this->m_block.id = id;
        this->m_block.systemsetupid = systemSetupId;
    }

    void WriteCurrent(CTTBuffer& buffer)
    {
        buffer.Write(this->m_block.systemsetupid).Write(this->m_block.id);
        buffer.WriteBlock(&this->m_block, sizeof(Block));
        m_extras.Write(buffer);
    }

    // False, and the object unchanged, when the record does not fit.
    bool ReadCurrent(CTTBuffer& buffer)
    {
        Block block;
        buffer.ReadBlock(&block, sizeof block);
        if (buffer.IsReadFailed() || !m_extras.Read(buffer))
            return false;
        TerminateRecordTexts(&block, Kind::Fields());
        block.id = this->m_block.id;
        block.systemsetupid = this->m_block.systemsetupid;
        this->m_block = block;
        return true;
    }

    // The older layout of the loop and the I/O terminal: the key words, a legacy block of Size
    // bytes (the listed members, the byte 1 at markerOffset, zeros elsewhere), the extras. Reading
    // keeps the keys and every member the layout lacks.
    template <size_t Size>
    void SerializeLegacyForm(CTTBuffer& buffer, bool read, std::span<const SLegacyField> fields, size_t markerOffset)
    {
        uint8_t legacy[Size] = {};
        if (!read) {
            ToLegacyLayout(&this->m_block, legacy, fields);
            legacy[markerOffset] = 1;
            buffer.Write(this->m_block.systemsetupid).Write(this->m_block.id).WriteBlock(legacy, Size);
            m_extras.Write(buffer);
            return;
        }
        buffer.ReadBlock(legacy, Size);
        if (buffer.IsReadFailed() || !m_extras.Read(buffer))
            return;
        FromLegacyLayout(legacy, &this->m_block, fields);
    }

    void CorrectRead() {}

    CHMRecordExtras m_extras;
};

// CHMModifyLoop and its like; opening one on an existing object copies the block, the database
// id, the validity and a deep copy of the user data.
template <class Object>
class CHMModifyObject : public CHMModifyHandle<Object, ZEV::CModifyRecord<typename Object::Block>> {
public:
    using CHMModifyHandle<Object, ZEV::CModifyRecord<typename Object::Block>>::CHMModifyHandle;
    using CHMModifyHandle<Object, ZEV::CModifyRecord<typename Object::Block>>::operator=;

    void AddUserData(const char* key, const char* value) override
    {
        this->GetObject().Extras().AddUserData(key, value);
    }
    bool RemoveUserData(const char* key) override { return this->GetObject().Extras().RemoveUserData(key); }
};

}  // namespace quelto
