#pragma once

#include <cstdint>
#include <string>

#include "framework/data/BaseMerge.h"
#include "server/DMStoredObject.h"

namespace ravelo {

class CDMAnnouncementContainer;
class CDMMergeRow;
class CMessage;
class CTTBuffer;

// The data manager's merge: a combined result over several runs. Its settings live in
// "Merges.data"; its rows and announcements live in the object store under "merge%X" and are in
// memory only while clients follow the merge (86 to 87). It applies the row changes 83 to 85
// and the announcement changes 70 to 72 and broadcasts them.
//
// Record of "Merges.data": u32 id, u32 0, u8 flags, u32 event id, name, u8 kind, u32 n + n run
// ids, the parameter set (the live value is not stored).
//
// Used only on the data manager's thread.
class CDMMerge : public CBaseMerge, public CDMStoredObject {
public:
    // The first version whose record this reader knows; older ones have layouts of their own.
    static constexpr uint32_t kFirstRecordVersion = 0x03030000;

    explicit CDMMerge(CDMOwner& owner);
    // A merge of a known id (the owner bit is added).
    CDMMerge(CDMOwner& owner, uint32_t id);
    ~CDMMerge() override;

    using CBaseMerge::GetId;

    // The owner bits are set on the id and on the event id. False for a record that runs past
    // the end or a version this reader does not know.
    bool Read(CTTBuffer& buffer, uint32_t version);
    // The layouts below kFirstRecordVersion: the rows and announcements of the record taken
    // over as the merge's children, to be stored at the next save.
    bool ReadOldRecord(CTTBuffer& buffer, uint32_t version);
    void Write(CTTBuffer& buffer) const;
    // The texts of a record below 5.0.0 become UTF-8 (logged), and the rows and announcements
    // stored under the merge are read and written back at once in the current form.
    void ConvertToUtf8(uint32_t version);
    // The id, with its owner bit, also as the key of the stored value.
    void SetId(uint32_t id);

    // 70 to 72, 83 to 87, the read position after the merge id; the reply or null.
    CMessage* OnMessage(CMessage& message);
    // With tellClients, 85 with every row id first; then the rows are deleted.
    void ClearRows(bool tellClients);

    // The additional texts of every loaded row; the merge is not marked modified.
    void AppendFieldValue(const std::string& text);
    void RemoveFieldValue(int index);

    bool IsLive() const { return m_option != 0; }
    int GetRowCount() const { return m_rowsById.GetCount(); }
    uint32_t GetNextRowId() const { return m_nextRowId; }
    // Null while not loaded.
    CDMAnnouncementContainer* GetAnnouncements() const;
    CObjectMap<uint32_t, CBaseMergeRow>* GetRows() { return &m_rowsById; }

protected:
    void CreateChildren() override;
    void DeleteChildren() override;
    bool ReadChildren(CTTBuffer& value, uint32_t version) override;
    void WriteChildren(CTTBuffer& value) const override;
    bool RefusesNewerValues() const override { return false; }

private:
    void InsertRow(CDMMergeRow* row);
    // u32 count and the row records in place of the rows held; false when cut short.
    // currentLayout: rows of CDMMergeRow::HasEitherLayout in the current layout.
    bool ReadRows(CTTBuffer& buffer, uint32_t version, bool currentLayout = false);
    void DeleteRows();
    CMessage* OnSubscribe(CMessage& message);
    void OnAddRows(CMessage& message);
    void OnModifyRows(CMessage& message);
    void OnDeleteRows(CMessage& message);

    uint32_t m_nextRowId = 0;
};

}  // namespace ravelo
