#pragma once
// Golden bytes from the independent Python packer (tests/sdk/appliance/quelto_wire.py), and the
// bytes of an SDK buffer as a string.

#include <string>

#include "sdk/core/TTBuffer.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"

namespace ravelo::test {

inline std::string WireScriptPath() { return std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/quelto_wire.py"; }

// The packer's answer to a command line (its arguments shell-quoted by the caller), as bytes;
// empty when it failed.
inline std::string WireScript(const std::string& arguments)
{
    std::string output;
    if (RunCommand("python3 " + WireScriptPath() + " " + arguments, output) != 0)
        return {};
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return FromHex(output);
}

// Header and body, as they go on the wire.
inline std::string FrameBytes(const quelto::CTTBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetDataLength());
}

inline std::string BodyBytes(const quelto::CTTBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetBody()), buffer.GetBodyLength());
}

}  // namespace ravelo::test
