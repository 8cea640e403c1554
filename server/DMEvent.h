#pragma once

#include <cstdint>
#include <string>

#include "framework/data/BaseEvent.h"
#include "server/DMStoredObject.h"

namespace ravelo {

class CDMCompetitor;
class CDMCompetitorContainer;
class CDMFieldList;
class CMessage;
class CTTBuffer;

// The data manager's event (a group is an event with a parent). Its settings live in
// "Events.data"; its competitors live in the object store under "event%X" and are in memory
// only while clients follow the event (51 to 52).
//
// Record of "Events.data": u32 id, u32 0, u8 flags, u32 track id, u32 parent id, name, short
// name, description, u32 start date, u32 end date, u32 0, u32 n and n custom-field values.
//
// Used only on the data manager's thread.
class CDMEvent : public CBaseEvent, public CDMStoredObject {
public:
    // The first version whose record this reader knows; older ones have layouts of their own.
    static constexpr uint32_t kFirstRecordVersion = 0x03030000;

    // competitorFields: the general field list (not owned; may be null).
    CDMEvent(CDMOwner& owner, const CDMFieldList* competitorFields, bool uniqueTransponders);
    // An event of a known id (the owner bit is added).
    CDMEvent(CDMOwner& owner, uint32_t id, const CDMFieldList* competitorFields, bool uniqueTransponders = true);
    ~CDMEvent() override;

    // The record by the file's version: the owner bits are set on the id and the parent, the
    // values are fitted to eventFields (when given). False for a record that runs past the end or
    // a version this reader does not know.
    bool Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* eventFields);
    // The layouts below kFirstRecordVersion: ids renumbered, and the competitors of the record
    // taken over as the event's children, to be stored at the next save.
    bool ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* eventFields);
    void Write(CTTBuffer& buffer) const;
    // The texts of a record below 5.0.0 become UTF-8 (logged), and the competitors stored under
    // the event are read and written back at once in the current form.
    void ConvertToUtf8(uint32_t version);
    // Older sport codes of the event's sport value: 1 is now 996, 13 is 999.
    static void NormaliseSportCode(std::string& sport);
    // The id, with its owner bit, also as the key of the stored value.
    void SetId(uint32_t id);

    // 51 subscribe, 52 unsubscribe, 98 to 100 competitor changes, the read position after the
    // event id; the reply or null.
    CMessage* OnMessage(CMessage& message);
    // One competitor as a change of its own (context 0), for imports; the event must be loaded.
    // Add takes the competitor.
    void AddCompetitor(CDMCompetitor* competitor);
    void ModifyCompetitor(CDMCompetitor* competitor);
    // Broadcasts 50 with the event's buffer form.
    void SendEventModified();

    // The event's own custom-field values.
    void AppendEventValue(const std::string& text) { m_textLines.push_back(text); }
    void RemoveEventValue(int index);
    // The additional texts of the competitors, while they are loaded.
    void AppendFieldValue(const std::string& text);
    void RemoveFieldValue(int index);

    // Null while not loaded.
    CDMCompetitorContainer* GetCompetitors() const;
    bool HasUniqueTransponders() const { return m_unique; }

protected:
    void CreateChildren() override;
    void DeleteChildren() override;
    bool ReadChildren(CTTBuffer& value, uint32_t version) override;
    void WriteChildren(CTTBuffer& value) const override;

private:
    const CDMFieldList* m_competitorFields;
    bool m_unique;
};

}  // namespace ravelo
