#pragma once
// Columns and column groups of a result-table view.
//
// Column form: id u32, group u8, type u8, caption text, key text, width u32,
// alignment u8, options u8. Group form: id u8, key text. On reading, an empty
// column caption and every group caption become the translation of the key.
//
// Both live on the thread of their view (TTView.h).

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CTTColumn : public CTTObject {
public:
    static constexpr uint32_t kNewId = 0xFFFFFFFF;
    static constexpr uint8_t kNoGroup = 255;
    // Displays list the column in their column menu even while it is hidden.
    static constexpr uint8_t kOptionInMenu = 0x01;

    // Empty, for reading: id -1, no group, type 0.
    CTTColumn();
    CTTColumn(uint32_t id, uint8_t group, uint8_t type, std::string key, std::string caption, uint32_t width,
              uint8_t alignment, uint8_t options);

    void SerializeRow(CParameters& row, bool read, uint32_t flags) override {}
    void Serialize(CTTBuffer& buffer, bool read) override;

    // The column's index in the view: its cells sit at this index in every row.
    uint32_t GetId() const { return m_id; }
    uint8_t GetGroup() const { return m_group; }
    // The cell kind (ECellType); a layout with a type outside 0 to 9 is refused.
    uint8_t GetType() const { return m_type; }
    // The language key, such as "lgHeader_Pos"; columns are found by it.
    const std::string& GetKey() const { return m_key; }
    const std::string& GetCaption() const { return m_caption; }
    uint32_t GetWidth() const { return m_width; }
    // 0 left, 1 right; other values are carried as received for the displays.
    uint8_t GetAlignment() const { return m_alignment; }
    uint8_t GetOptions() const { return m_options; }

private:
    uint32_t m_id = kNewId;
    uint8_t m_group = kNoGroup;
    uint8_t m_type = 0;
    std::string m_key;
    std::string m_caption;
    uint32_t m_width = 0;
    uint8_t m_alignment = 0;
    uint8_t m_options = 0;
};

// A view column's alignment (0 left, 1 right, 2 centre) as the horizontal flag of the displays'
// texts (0 left, 1 centre, 2 right); any other value is left.
int32_t TextAlignmentOfView(int viewAlignment);

class CTTColumnGroup : public CTTObject {
public:
    static constexpr uint8_t kNewId = 255;

    // The caption is the translation of the key.
    CTTColumnGroup(uint8_t id = kNewId, std::string key = std::string());

    void SerializeRow(CParameters& row, bool read, uint32_t flags) override {}
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint8_t GetId() const { return m_id; }
    const std::string& GetKey() const { return m_key; }
    const std::string& GetCaption() const { return m_caption; }

private:
    uint8_t m_id;
    std::string m_key;
    std::string m_caption;
};

}  // namespace ravelo
