/*
 * Reads and writes the columns and column groups of a table view and supplies their captions. One
 * Serialize handles both directions, so its write and read branches must list the same fields in
 * the same order.
 */
#include "framework/views/TTColumn.h"

#include <utility>

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CTTColumn::CTTColumn() = default;

CTTColumn::CTTColumn(uint32_t id, uint8_t group, uint8_t type, std::string key, std::string caption, uint32_t width,
                     uint8_t alignment, uint8_t options)
    : m_id(id),
      m_group(group),
      m_type(type),
      m_key(std::move(key)),
      m_caption(std::move(caption)),
      m_width(width),
      m_alignment(alignment),
      m_options(options)
{
}

void CTTColumn::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_id).Write(m_group).Write(m_type).WriteText(m_caption).WriteText(m_key);
        buffer.Write(m_width).Write(m_alignment).Write(m_options);
        return;
    }
    buffer.Read(m_id).Read(m_group).Read(m_type).ReadText(m_caption).ReadText(m_key);
    buffer.Read(m_width).Read(m_alignment).Read(m_options);
    // Has to follow the reading of the key. The translation is stored as the caption, so writing
    // this column later sends the translated text instead of an empty one.
    if (m_caption.empty())
        m_caption = TranslateDataText(m_key.c_str());
}

CTTColumnGroup::CTTColumnGroup(uint8_t id, std::string key)
    : m_id(id), m_key(std::move(key)), m_caption(TranslateDataText(m_key.c_str()))
{
}

void CTTColumnGroup::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_id).WriteText(m_key);
        return;
    }
    buffer.Read(m_id).ReadText(m_key);
    m_caption = TranslateDataText(m_key.c_str());
}

int32_t TextAlignmentOfView(int viewAlignment)
{
    switch (viewAlignment) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

}  // namespace ravelo
