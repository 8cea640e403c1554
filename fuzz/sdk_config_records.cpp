// Hardware configuration records from an appliance: the bytes as the binary form of every kind at
// each side of the layout switch (behind the key words, which the batch reader takes), and as a
// caller's JSON text through the named reader. What a read takes is written and read again and
// must come back the same; a read that fails must leave the object as it was.

#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordRoundTrip.h"
#include "sdk/core/Message.h"
#include "sdk/objects/ObjectJson.h"
#include "tests/sdk/support/ConfigRecordKinds.h"

using namespace quelto;
using ravelo::test::SConfigKind;

namespace {

constexpr uint32_t kVersions[] = {0x1000042, 0x1000043, 0x1000045};

bool SameBlock(const SConfigKind& kind, CTTObject& a, CTTObject& b)
{
    const auto x = kind.block(a);
    const auto y = kind.block(b);
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

bool SameExtras(const SConfigKind& kind, CTTObject& a, CTTObject& b)
{
    const CHMRecordExtras* x = kind.extras(a);
    const CHMRecordExtras* y = kind.extras(b);
    if (x == nullptr)
        return true;
    if (x->m_databaseid != y->m_databaseid || x->m_utcbegintime != y->m_utcbegintime ||
        x->m_utcendtime != y->m_utcendtime || x->m_userData.Texts() != y->m_userData.Texts() ||
        x->m_userData.Blobs().size() != y->m_userData.Blobs().size())
        return false;
    auto i = x->m_userData.Blobs().begin();
    for (auto j = y->m_userData.Blobs().begin(); j != y->m_userData.Blobs().end(); ++i, ++j)
        if (i->first != j->first || *i->second != *j->second)
            return false;
    return true;
}

void Binary(const SConfigKind& kind, uint32_t version, const uint8_t* data, size_t size)
{
    ravelo::fuzz::RecordRoundTrip(
        [&] { return kind.make(7, 9); },
        [&](CTTObject& a, CTTObject& b) { return SameBlock(kind, a, b) && SameExtras(kind, a, b); },
        kind.wideKey ? 12 : 8, version, data, size);
}

void Json(const SConfigKind& kind, const uint8_t* data, size_t size)
{
    auto read = kind.make(kUnsetId, kUnsetId);
    auto fresh = kind.make(kUnsetId, kUnsetId);
    if (!ObjectFromJson(*read, reinterpret_cast<const char*>(data), size)) {
        ravelo::fuzz::Require(SameBlock(kind, *read, *fresh), "JSON that does not parse changes nothing");
        return;
    }
    static char text[16384];
    ravelo::fuzz::Require(ObjectToJson(*read, CParameters::kAllFields, text, sizeof text), "a read object writes JSON");
    auto again = kind.make(kUnsetId, kUnsetId);
    // Texts are cut by bytes, which can split a character: such a text is not JSON again.
    if (ObjectFromJson(*again, text, std::strlen(text)))
        ravelo::fuzz::Require(SameBlock(kind, *read, *again), "JSON written from a read object reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const SConfigKind& kind : ravelo::test::ConfigKinds()) {
        for (uint32_t version : kVersions)
            Binary(kind, version, data, size);
        Json(kind, data, size);
    }
    return 0;
}
