#pragma once
// Result views as a client program sees them: the request that opens a view, and a client's
// copy of a view built from the program's lines, each message checked against the layout.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/support/BufferBytes.h"

namespace ravelo::test {

// The hex of 0x8021 opening the view under the key with the parameters.
inline std::string ViewRequestHex(const std::string& name, uint32_t key, const CParameters& parameters)
{
    CTTBuffer body(64);
    body.WriteText(name).Write(key);
    parameters.Write(body);
    return Hex(BytesOf(body));
}

// Every view message "<module> got <type> from 5" with the client key, of the type (0: of every
// view type), in arrival order.
inline std::vector<std::unique_ptr<CMessage>> ViewMessages(const std::vector<std::string>& lines,
                                                           const std::string& module, uint32_t key, uint16_t only = 0)
{
    const std::string start = module + " got ";
    const std::string from = " from " + std::to_string(CResultManager::kModuleId) + " ";
    std::vector<std::unique_ptr<CMessage>> messages;
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) != 0)
            continue;
        const size_t typeEnd = line.find(from, start.size());
        if (typeEnd == std::string::npos)
            continue;
        const int type = std::stoi(line.substr(start.size(), typeEnd - start.size()));
        if (type < kViewLayout || type > kViewRowsRemoved || type == kViewClosed || (only != 0 && type != only))
            continue;
        const std::string payload = FromHex(line.substr(typeEnd + from.size()));
        auto m = std::make_unique<CMessage>(static_cast<uint16_t>(type), 0, 0, 0);
        m->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        m->Rewind();
        uint32_t read = 0;
        m->Read(read);
        m->Rewind();
        if (read == key)
            messages.push_back(std::move(m));
    }
    return messages;
}

// The module's copy of the view with the key: its messages applied in order, each walked along
// the layout first; the types applied.
inline std::vector<uint16_t> FollowView(const std::vector<std::string>& lines, const std::string& module, uint32_t key,
                                        CClientViewCopy& copy)
{
    std::vector<uint16_t> applied;
    std::vector<uint8_t> types;
    for (const auto& m : ViewMessages(lines, module, key)) {
        if (m->GetType() == kViewLayout)
            types = LayoutTypes(*m);
        else
            ExpectRowsWalkLayout(*m, types);
        EXPECT_TRUE(copy.Apply(*m)) << m->GetType();
        applied.push_back(m->GetType());
    }
    return applied;
}

}  // namespace ravelo::test
