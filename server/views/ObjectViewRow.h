#pragma once

#include <cstdint>

#include "server/views/BaseViewRow.h"

namespace ravelo {

// A row that shows one object of the data store or of a container, which owns the object. The
// view points the row at the object a notification names before it refills the row.
template <class TObject>
class CObjectViewRow : public CBaseViewRow {
public:
    CObjectViewRow(uint32_t id, TObject& object) : CBaseViewRow(id), m_object(&object) {}
    CObjectViewRow(uint32_t id, TObject& object, const CParameters& viewParameters)
        : CBaseViewRow(id, viewParameters), m_object(&object)
    {
    }
    void SetObject(TObject& object) { m_object = &object; }
    TObject& GetObject() const { return *m_object; }

protected:
    TObject* m_object;  // not owned
};

}  // namespace ravelo
