#pragma once
// One row of a result-table view: a key, the key of the information text that
// heads its group, flags that the result views set and the view model passes
// on, and either one cell per column (cell i belongs to the column whose id is
// i) or, in a raw row, the cell data as bytes.
//
// Buffer form: id u32, group u32, flags u16, raw length u32, then the raw
// bytes or every cell's form in column order. Reading starts after the id,
// which the view reads to find the row. A celled row reads exactly its own
// cells: the raw length is not used to skip, so the cells must match the
// writer's layout (the view builds them from its layout).
//
// Rows live on the thread of their view (TTView.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/TTObject.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {

class CTTViewRow : public CTTObject {
public:
    // Id of the template row and of group separator rows.
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint32_t kNoGroup = 0xFFFFFFFF;
    static constexpr uint32_t kInitialRawCapacity = 1024;

    // Group 0, flags 0xFFFF, raw length 0, no cells.
    CTTViewRow(uint32_t id, bool raw);
    ~CTTViewRow() override;
    CTTViewRow(const CTTViewRow&) = delete;
    CTTViewRow& operator=(const CTTViewRow&) = delete;

    // Unless the row is raw, appends a blank of every cell of the template, in order.
    void FillFromTemplate(const CTTViewRow& templateRow);
    void AddCell(std::unique_ptr<CTTViewCell> cell);
    // Null for a negative index or one at or past the cell count.
    CTTViewCell* GetCell(int index) const;
    int GetCellCount() const { return static_cast<int>(m_cells.size()); }

    // A row has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t flags) override {}
    // Writing writes the id first; reading starts after it. A celled row
    // writes the raw length it last read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t GetId() const { return m_id; }
    uint32_t GetGroup() const { return m_group; }
    void SetGroup(uint32_t group) { m_group = group; }
    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    uint32_t GetRawLength() const { return m_rawLength; }
    void SetRawLength(uint32_t length) { m_rawLength = length; }
    bool IsRaw() const { return m_raw; }
    const std::vector<uint8_t>& GetRawBytes() const { return m_rawBytes; }

private:
    // A cell inside m_block, made there by FillFromTemplate; the others are the row's on the heap.
    bool InBlock(const CTTViewCell* cell) const;

    uint32_t m_id;
    uint32_t m_group = 0;
    uint16_t m_flags = 0xFFFF;
    uint32_t m_rawLength = 0;
    const bool m_raw;
    std::vector<uint8_t> m_rawBytes;  // raw rows only
    // Celled rows only, owned: a view reads thousands of rows at once, so the template's blanks
    // share one block instead of one allocation each.
    std::vector<CTTViewCell*> m_cells;
    std::unique_ptr<std::byte[]> m_block;
    size_t m_blockSize = 0;
};

}  // namespace ravelo
