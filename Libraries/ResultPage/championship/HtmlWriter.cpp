/*
 * Puts a page's bytes into a file with one write and turns a failed open, short write or failed
 * close into an error.
 */
#include "Libraries/ResultPage/championship/HtmlWriter.h"

#include <cstring>

#include "framework/kernel/FileHelpers.h"

namespace ravelo::Championship {

Expected<void> WritePageFile(const std::string& path, const std::string& bytes)
{
    int handle = kInvalidFile;
    if (const int error = OpenFileForWrite(handle, path, true); error != 0)
        return Unexpected(error, path + ": " + std::strerror(error));
    const bool written = WriteToFile(handle, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    // Closing comes before the outcome is judged, so a short write still releases the handle.
    const int closed = CloseFile(handle);
    if (!written || closed != 0)
        return Unexpected(closed, path + ": not written whole");
    return {};
}

}  // namespace ravelo::Championship
