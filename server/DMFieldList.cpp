/*
 * Applies the field messages to the list, passes each applied change on as a broadcast, and loads
 * and saves the list. A field is known by its position alone, so requests, broadcasts and the
 * values kept by other objects agree only while they follow the same adds and deletes in the same
 * order. Without an owner the list still changes, but nothing is sent or logged.
 */
#include "server/DMFieldList.h"

#include <cstdio>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "server/DMListFile.h"
#include "server/DMOwner.h"

namespace ravelo {

CDMField* CDMFieldList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_fields[static_cast<size_t>(index)].get();
}

void CDMFieldList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_fields.erase(m_fields.begin() + index);
}

CDMField* CDMFieldList::AddField(const std::string& caption, const std::string& key, uint32_t number1, uint8_t number2,
                                 uint8_t number3, uint32_t number4)
{
    m_fields.push_back(std::make_unique<CDMField>(caption, key, number1, number2, number3, number4));
    return m_fields.back().get();
}

void CDMFieldList::OnAdd(CMessage& request)
{
    auto field = std::make_unique<CDMField>();
    field->Serialize(request, true);
    if (request.IsReadFailed())
        return;
    CMessage broadcast(FIELD_ADD, 0, 0, 0);
    broadcast.Write(m_kind);
    field->Serialize(broadcast, false);
    // Comes after the broadcast is written: the move leaves field null.
    m_fields.push_back(std::move(field));
    if (m_owner != nullptr)
        m_owner->Broadcast(broadcast);
}

int CDMFieldList::OnDelete(CMessage& request)
{
    uint32_t index = 0;
    request.Read(index);
    // Compared unsigned, so 0xFFFFFFFF is refused instead of becoming -1 in the cast below; with 3
    // fields, 2 is the highest index that passes.
    if (request.IsReadFailed() || index >= static_cast<uint32_t>(GetCount()))
        return -1;
    RemoveAt(static_cast<int>(index));
    CMessage broadcast(FIELD_DELETE, 0, 0, 0);
    broadcast.Write(m_kind).Write(index);
    if (m_owner != nullptr)
        m_owner->Broadcast(broadcast);
    // Lets the caller remove the value at the same position from the objects of this kind.
    return static_cast<int>(index);
}

void CDMFieldList::OnModify(CMessage& request)
{
    uint32_t index = 0;
    request.Read(index);
    CDMField read;
    read.Serialize(request, true);
    if (request.IsReadFailed() || index >= static_cast<uint32_t>(GetCount()))
        return;
    CDMField& field = *m_fields[index];
    // Copies into the object the list already holds, so pointers handed out by GetAt still point
    // at this field.
    field = read;
    CMessage broadcast(FIELD_MODIFY, 0, 0, 0);
    broadcast.Write(m_kind).Write(index);
    field.Serialize(broadcast, false);
    if (m_owner != nullptr)
        m_owner->Broadcast(broadcast);
}

void CDMFieldList::Write(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_fields.size()));
    for (const auto& field : m_fields)
        field->Serialize(buffer, false);
}

bool CDMFieldList::ReadFile(CTTBuffer& block, uint32_t version)
{
    // Cleared before the count is read, so a block too short for the count leaves an empty list.
    m_fields.clear();
    uint32_t count = 0;
    block.Read(count);
    if (block.IsReadFailed())
        return false;
    Log("%u fields loaded", count);
    // A damaged count costs only the records that are really there.
    return CDMListFile::ReadCounted(block, count, [&](uint32_t) {
        auto field = std::make_unique<CDMField>();
        field->ReadFile(block, version);
        // A record cut short is dropped here with its unique_ptr and does not enter the list.
        if (block.IsReadFailed())
            return false;
        m_fields.push_back(std::move(field));
        return true;
    });
}

void CDMFieldList::WriteFile(CTTBuffer& block) const
{
    block.Write(static_cast<uint32_t>(m_fields.size()));
    for (const auto& field : m_fields)
        field->WriteFile(block);
    Log("%u fields saved", static_cast<uint32_t>(m_fields.size()));
}

void CDMFieldList::Log(const char* format, uint32_t count) const
{
    if (m_owner == nullptr)
        return;
    // The longest text, "4294967295 fields loaded", has 24 characters and fits.
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(count));
    m_owner->WriteLog("datamanager", text, 100, 0);
}

}  // namespace ravelo
