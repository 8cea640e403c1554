#pragma once
// The frame of the hardware manager's event objects: the public record (its block first), the
// CTTObject part, and the kind's own members, if any. Binary form: u32 system-setup id, u32 object
// id, the block byte for byte. The batch reader reads the key words and constructs the object with
// them; reading keeps them (unless the kind takes its keys from the block) and then derives the
// local time of day from the UTC time and the record's time-zone byte. A record that does not fit
// leaves the object as it was and the message's read-failure flag set.
//
// Threads: none; objects live in their containers on the thread that pumps the SDK object.

#include <cstdint>
#include <cstring>
#include <span>

#include "sdk/core/TTObject.h"
#include "sdk/objects/HMModifyHandle.h"
#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/RecordFields.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

// The time-zone byte counts quarter hours.
inline constexpr int64_t kQuarterHour = 900000000;

// The local form of a UTC time for a signed count of quarter hours: a 64-bit addition that wraps
// for times at the ends of the range instead of overflowing.
inline int64_t LocalTime(int64_t utc, int8_t quarters)
{
    return static_cast<int64_t>(static_cast<uint64_t>(utc) + static_cast<uint64_t>(int64_t{quarters} * kQuarterHour));
}
// The same for a time that may be unset, which stays unset.
inline int64_t LocalTimeOrUnset(int64_t utc, int8_t quarters)
{
    return utc == kUnsetTime ? kUnsetTime : LocalTime(utc, quarters);
}

// Where a kind's binary read takes its key words from.
enum class EEventKeys { Kept, IdKept, FromBlock };

// Kind names the derived class, which gives its named-field table (Fields()); it may give the
// byte offset of its time-zone byte in the block (kZoneByte, which also derives timeofday from
// utctime after a binary read), kKeys, and hide AfterRead (what a binary read derives beyond the
// time of day), AfterNamedRead (what the named reader does beyond the table) and CopyFrom (what an
// edit handle takes over).
template <class Public, class Kind>
class CHMEventObject : public Public, public CTTObject {
public:
    using Block = typename Public::BlockType;

    uint32_t GetWireSize(uint32_t) const override { return 8 + sizeof(Block); }

    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (!read) {
            buffer.Write(this->m_block.systemsetupid).Write(this->m_block.id).WriteBlock(&this->m_block, sizeof(Block));
            return;
        }
        Block block;
        buffer.ReadBlock(&block, sizeof block);
        if (buffer.IsReadFailed())
            return;
        TakeBlock(block);
        DeriveTime();
        static_cast<Kind*>(this)->AfterRead();
    }

    // Reading takes the readable keys of the table, key words included.
    void SerializeParameters(CParameters& parameters, bool read) override
    {
        if (!read) {
            WriteRecordFields(parameters, &this->m_block, Kind::Fields());
            return;
        }
        ReadRecordFields(parameters, &this->m_block, Kind::Fields());
        static_cast<Kind*>(this)->AfterNamedRead(parameters);
    }

    // The offset in seconds.
    int32_t GetTimeZoneOffset() const { return int32_t{ZoneByte()} * 900; }

    void AfterNamedRead(const CParameters&) {}
    void AfterRead() {}
    void CopyFrom(const Kind& source) { this->m_block = source.m_block; }

protected:
    CHMEventObject(const char* typeName, uint32_t systemSetupId, uint32_t id)
    {
        m_typeName = typeName;
        this->m_block.id = id;
        this->m_block.systemsetupid = systemSetupId;
    }

    // A read block, with the keys the kind keeps.
    void TakeBlock(Block& block)
    {
        if constexpr (KeysOf() != EEventKeys::FromBlock)
            block.id = this->m_block.id;
        if constexpr (KeysOf() == EEventKeys::Kept)
            block.systemsetupid = this->m_block.systemsetupid;
        this->m_block = block;
    }

    int8_t ZoneByte() const
    {
        if constexpr (requires { Kind::kZoneByte; })
            return static_cast<int8_t>(reinterpret_cast<const uint8_t*>(&this->m_block)[Kind::kZoneByte]);
        else
            return 0;
    }

    void DeriveTime()
    {
        if constexpr (requires { Kind::kZoneByte; })
            this->m_block.timeofday = LocalTime(this->m_block.utctime, ZoneByte());
    }

private:
    static constexpr EEventKeys KeysOf()
    {
        if constexpr (requires { Kind::kKeys; })
            return Kind::kKeys;
        else
            return EEventKeys::Kept;
    }
};

// CHMModifyPassing and its like: the public face has only its destructor and the block.
template <class Object>
using CHMModifyEventObject = CHMModifyHandle<Object, ZEV::CModifyEventRecord<typename Object::Block>>;

}  // namespace quelto
