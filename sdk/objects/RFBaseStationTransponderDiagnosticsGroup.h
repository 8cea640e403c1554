#pragma once
// Per-transponder diagnostics of an RF base station ("rfbasestationtransponderdiagnosticsgroup"):
// a 40-byte block and the items it owns, each a 24-byte block indexed by its first u32.
//
// Threads: none; groups live in their container on the thread that pumps the SDK object.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sdk/core/TTObject.h"

namespace quelto {

struct SRFDiagnosticsGroupBlock {
    uint64_t key;
    int64_t utctime;
    int64_t localtime;  // derived on reading
    uint8_t carried[14];
    int8_t zone;  // quarter hours
    uint8_t spare;
};
static_assert(sizeof(SRFDiagnosticsGroupBlock) == 40);

class CRFBaseStationTransponderDiagnostics final : public CTTObject {
public:
    static constexpr uint32_t kBlockSize = 24;

    CRFBaseStationTransponderDiagnostics() = default;

    // The 24-byte block alone.
    void Serialize(CTTBuffer& buffer, bool read) override;
    uint32_t GetKey() const;

    uint8_t m_block[kBlockSize] = {};
};

class CRFBaseStationTransponderDiagnosticsGroup final : public CTTObject {
public:
    explicit CRFBaseStationTransponderDiagnosticsGroup(uint64_t key);

    // u64 key, the block (which repeats it), u32 count, the items. Reading starts after the key,
    // keeps it, derives the local time and replaces the items (a later item of a key takes the
    // index, the list keeps both); a count that the bytes left cannot hold, or any cut, refuses the
    // record whole.
    void Serialize(CTTBuffer& buffer, bool read) override;

    size_t GetCount() const { return m_items.size(); }
    CRFBaseStationTransponderDiagnostics* First();
    CRFBaseStationTransponderDiagnostics* Next();
    CRFBaseStationTransponderDiagnostics* Find(uint32_t key) const;

    SRFDiagnosticsGroupBlock m_block{};

private:
    std::vector<std::unique_ptr<CRFBaseStationTransponderDiagnostics>> m_items;
    std::map<uint32_t, CRFBaseStationTransponderDiagnostics*> m_index;
    size_t m_cursor = 0;
};

}  // namespace quelto
