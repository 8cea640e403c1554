#pragma once
// What the fuzz targets share: a private folder below TMPDIR for the files a
// target reads and writes, quiet diagnostics, and a check that stops the run
// as a finding when a property of the reader does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::fuzz {

// Removed when the process ends.
inline const ravelo::test::TempFolder& Folder()
{
    static const ravelo::test::TempFolder folder("fuzz");
    return folder;
}

inline std::string FilePath(const std::string& name) { return Folder().File(name); }

inline void Quiet() { SetDebugPrintQuiet(true); }

// Every target is quiet from the start: diagnostics of damaged input are what it feeds.
inline const bool kQuietFromTheStart = (Quiet(), true);

// An entity read from a message buffer of the input, then written again.
template <class T>
void ReadAndWriteAgain(const uint8_t* data, size_t size)
{
    CTTBuffer buffer(64);
    if (size > 0)
        buffer.WriteRaw(data, static_cast<uint32_t>(size));
    buffer.SetLength(static_cast<uint32_t>(size));
    buffer.Rewind();
    T entity;
    entity.Serialize(buffer, true);
    CTTBuffer written(64);
    entity.Serialize(written, false);
}

// A reader whose output breaks a promise is a finding like a crash.
inline void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

inline std::string Bytes(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace ravelo::fuzz
