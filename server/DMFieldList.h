#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/DMField.h"

namespace ravelo {

class CDMOwner;
class CMessage;
class CTTBuffer;

// The custom fields of one kind, in list order: 0 tracks, 1 events, 2 runs, 3 general (the
// competitor fields of events, runs and merges). An object of the kind holds one text value per
// field, in the same order, so a field's index is its position.
//
// Used only on the data manager's thread.
class CDMFieldList {
public:
    static constexpr uint32_t kTrackFields = 0;
    static constexpr uint32_t kEventFields = 1;
    static constexpr uint32_t kRunFields = 2;
    static constexpr uint32_t kGeneralFields = 3;

    // owner: not owned; receives the broadcasts and log items.
    CDMFieldList(uint32_t kind, CDMOwner* owner) : m_kind(kind), m_owner(owner) {}
    CDMFieldList(const CDMFieldList&) = delete;
    CDMFieldList& operator=(const CDMFieldList&) = delete;

    uint32_t GetKind() const { return m_kind; }

    // The field messages; the request's read position stands after the field kind. A request
    // that ends early changes nothing and sends nothing.
    // 16: appends the field of the payload; broadcast 16 (kind, field).
    void OnAdd(CMessage& request);
    // 17: deletes the field at the u32 index; broadcast 17 (kind, index). Returns the index, or
    // -1 when it was out of range (nothing sent).
    int OnDelete(CMessage& request);
    // 18: the field at the u32 index reads the payload's field; broadcast 18 (kind, index,
    // field); nothing for an index out of range.
    void OnModify(CMessage& request);

    CDMField* AddField(const std::string& caption, const std::string& key, uint32_t number1, uint8_t number2,
                       uint8_t number3, uint32_t number4);
    int GetCount() const { return static_cast<int>(m_fields.size()); }
    // Null out of range.
    CDMField* GetAt(int index) const;
    // Nothing out of range.
    void RemoveAt(int index);
    void Clear() { m_fields.clear(); }

    // The full data set's form: u32 count, each field's buffer form.
    void Write(CTTBuffer& buffer) const;
    // The file form: u32 count, the fields' file forms written with version; replaces the
    // list. False when the records run past the end of the block (the fields read until
    // then stay). Logs "%u fields loaded" with the count the file gives.
    bool ReadFile(CTTBuffer& block, uint32_t version);
    // Logs "%u fields saved" once the block is built.
    void WriteFile(CTTBuffer& block) const;

    // An object's values made exactly as long as the list: missing ones appended empty, surplus
    // ones removed from the end.
    void FitValues(std::vector<std::string>& values) const { values.resize(m_fields.size()); }

private:
    void Log(const char* format, uint32_t count) const;

    uint32_t m_kind;
    CDMOwner* m_owner;
    std::vector<std::unique_ptr<CDMField>> m_fields;
};

}  // namespace ravelo
