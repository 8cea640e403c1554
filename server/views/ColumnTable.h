#pragma once

#include <cstddef>
#include <cstdint>

#include "server/views/BaseView.h"

namespace ravelo {

// One column of a view's fixed column table: key, cell type, width, alignment and option bit 0.
struct SColumn {
    const char* key;
    uint8_t type;
    uint32_t width;
    uint8_t alignment;
    bool option0;
};

// The columns in table order, in the view's current group.
template <size_t N>
void AddColumns(CBaseView& view, const SColumn (&columns)[N])
{
    for (const SColumn& c : columns)
        view.AddColumn(c.type, c.key, c.width, c.alignment, c.option0, false);
}

}  // namespace ravelo
