#include "framework/kernel/Datablock.h"

#include <cerrno>

#include "framework/kernel/FileHelpers.h"

namespace ravelo {

// The buffer operations that serve data blocks and any other buffer.

int CTTBuffer::LoadFromFile(int handle, int count)
{
    if (handle < 0 || count < 0) {
        errno = handle < 0 ? EBADF : EINVAL;
        return -1;
    }
    SetLength(static_cast<uint32_t>(count));
    Rewind();
    int64_t read = count > 0 ? ReadFromFile(handle, GetData(), static_cast<size_t>(count)) : 0;
    if (read < 0) {
        SetLength(0);
        return -1;
    }
    // A short file: only the bytes that came from it count as data.
    if (read < count) {
        SetLength(static_cast<uint32_t>(read));
    }
    return static_cast<int>(read);
}

int CTTBuffer::SaveToFile(int handle)
{
    if (handle < 0) {
        errno = EBADF;
        return -1;
    }
    uint32_t length = GetLength();
    if (length == 0) {
        return 0;
    }
    int64_t written = WriteToFile(handle, GetData(), length);
    return written < 0 ? -1 : static_cast<int>(written);
}

}  // namespace ravelo
