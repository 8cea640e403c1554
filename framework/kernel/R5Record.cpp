/*
 * Stores a record's fields in a map by tag, owns them, and rewinds each field before handing it
 * out.
 */
#include "framework/kernel/R5Record.h"

namespace ravelo {

CR5Record::~CR5Record() { m_fields.RemoveAll(); }

CR5Field* CR5Record::AddField(uint8_t tag)
{
    // Asking again for a tag returns the field already stored, so pointers handed out earlier stay
    // valid.
    CR5Field* field = m_fields.Lookup(tag);
    if (field == nullptr) {
        field = new CR5Field(tag);
        m_fields.SetAt(tag, field);
    }
    field->Rewind();
    return field;
}

CR5Field* CR5Record::GetField(uint8_t tag)
{
    CR5Field* field = m_fields.Lookup(tag);
    if (field != nullptr) {
        field->Rewind();
    }
    return field;
}

CR5Field* CR5Record::FirstField()
{
    CR5Field* field = m_fields.GetFirst();
    if (field != nullptr) {
        field->Rewind();
    }
    return field;
}

CR5Field* CR5Record::NextField()
{
    CR5Field* field = m_fields.GetNext();
    if (field != nullptr) {
        field->Rewind();
    }
    return field;
}

// SetAt hands back the entry it displaced, or null, which delete accepts.
void CR5Record::ReplaceField(CR5Field* field) { delete m_fields.SetAt(field->GetTag(), field); }

}  // namespace ravelo
