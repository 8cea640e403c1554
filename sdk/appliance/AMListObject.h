#pragma once
// The frame of the application manager's editable objects (system setups, competitors): the public
// record (its block first), the CTTObject part, then the extras (database id, validity, user data);
// and its edit handle.
//
// Binary form: u32 setup id (always none), u32 object id, the block, the extras and what the kind
// adds. The batch reader reads the two key words and constructs the object with the id; reading
// keeps that id. Versions up to 0x100000A take the kind's legacy layout. A record that does not fit
// its message leaves the object as it was and the read-failure flag set; texts that arrive without
// a terminator are cut at their width minus one.
//
// Threads: none; objects live in their containers on the thread that pumps the SDK object.

#include <cstdint>
#include <span>

#include "sdk/core/TTObject.h"
#include "sdk/objects/HMModifyHandle.h"
#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/RecordFields.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

// The last protocol version of module 0x10 with the legacy layouts.
inline constexpr uint32_t kAMLegacyProtocolLast = 0x100000A;

// Text members of a block, to be terminated after a binary read.
struct STextMember {
    uint16_t offset;
    uint16_t width;
};
#define QUELTO_TEXT_MEMBER(Block, member) \
    ::quelto::STextMember { offsetof(Block, member), sizeof(Block::member) }

inline void TerminateTexts(void* block, std::span<const STextMember> texts)
{
    auto* bytes = static_cast<uint8_t*>(block);
    for (const STextMember& text : texts)
        bytes[text.offset + text.width - 1] = 0;
}

// Kind gives Texts() (its text members), WriteLegacy/ReadLegacy (its legacy layout after the key
// words) and WriteTail/ReadTail (what follows the extras in the current layout).
template <class Public, class Kind>
class CAMListObject : public Public, public CTTObject {
public:
    using Block = typename Public::BlockType;

    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (buffer.GetVersion() <= kAMLegacyProtocolLast) {
            static_cast<Kind*>(this)->SerializeLegacy(buffer, read);
            return;
        }
        if (!read) {
            buffer.Write(kUnsetId).Write(this->m_block.id);
            buffer.WriteBlock(&this->m_block, sizeof(Block));
            m_extras.Write(buffer);
            static_cast<Kind*>(this)->WriteTail(buffer);
            return;
        }
        Block block;
        buffer.ReadBlock(&block, sizeof block);
        CHMRecordExtras extras;
        if (buffer.IsReadFailed() || !extras.Read(buffer) || !static_cast<Kind*>(this)->ReadTail(buffer))
            return;
        block.id = this->m_block.id;
        TerminateTexts(&block, Kind::Texts());
        this->m_block = block;
        m_extras = std::move(extras);
    }

    bool GetUserData(const char* key, char* buffer, uint32_t length) const override
    {
        return m_extras.GetUserData(key, buffer, length);
    }

    void CopyFrom(const Kind& source)
    {
        this->m_block = source.m_block;
        m_extras = source.Extras();
    }

    CHMRecordExtras& Extras() { return m_extras; }
    const CHMRecordExtras& Extras() const { return m_extras; }
    uint32_t GetId() const { return this->m_block.id; }

protected:
    CAMListObject(const char* typeName, uint32_t id)
    {
        m_typeName = typeName;
        this->m_block.id = id;
    }

    // The legacy layout: the key words, the kind's block of Size bytes, the extras. Reading keeps
    // what the layout lacks; nothing changes when the record does not fit.
    template <size_t Size>
    void SerializeLegacyForm(CTTBuffer& buffer, bool read, std::span<const SLegacyField> fields)
    {
        uint8_t legacy[Size] = {};
        if (!read) {
            ToLegacyLayout(&this->m_block, legacy, fields);
            buffer.Write(kUnsetId).Write(this->m_block.id).WriteBlock(legacy, Size);
            m_extras.Write(buffer);
            static_cast<Kind*>(this)->WriteTail(buffer);
            return;
        }
        buffer.ReadBlock(legacy, Size);
        CHMRecordExtras extras;
        if (buffer.IsReadFailed() || !extras.Read(buffer) || !static_cast<Kind*>(this)->ReadTail(buffer))
            return;
        FromLegacyLayout(legacy, &this->m_block, fields);
        m_extras = std::move(extras);
    }

    CHMRecordExtras m_extras;
};

// The edit handle of an application-manager kind.
template <class Object, class Face>
class CAMModifyObject : public CHMModifyHandle<Object, Face> {
public:
    using CHMModifyHandle<Object, Face>::operator=;

    void AddUserData(const char* key, const char* value) override
    {
        this->GetObject().Extras().AddUserData(key, value);
    }
    bool RemoveUserData(const char* key) override { return this->GetObject().Extras().RemoveUserData(key); }
};

}  // namespace quelto
