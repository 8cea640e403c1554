#include "server/DefaultPrintTemplates.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

// Copies the regular files of source whose lower-case extension is one of extensions into target
// (made when missing), never over a file already there.
int CopyMissingFiles(const std::filesystem::path& source, const std::string& target,
                     std::initializer_list<const char*> extensions, const char* what)
{
    std::string failure;
    if (!platform::CreateFolderLevels(target, failure)) {
        DebugPrint("Cannot make the %s folder %s: %s\r\n", what, target.c_str(), failure.c_str());
        return 0;
    }
    int copied = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(source, error)) {
        // The starting-grid editor's templates are named ".PMT".
        std::string extension = entry.path().extension().string();
        MakeLower(extension);
        const bool wanted =
            std::any_of(extensions.begin(), extensions.end(), [&extension](const char* e) { return extension == e; });
        if (!entry.is_regular_file(error) || !wanted)
            continue;
        const std::string to = target + entry.path().filename().string();
        const int result = CopyFileToNew(entry.path().string(), to);
        if (result == 0)
            ++copied;
        else if (result != EEXIST)
            DebugPrint("Cannot install the %s %s: %s\r\n", what, to.c_str(), std::strerror(result));
    }
    return copied;
}

}  // namespace

int SeedDefaultPrintTemplates(const std::string& programFolder, const std::string& dataFolder)
{
    const std::filesystem::path source = std::filesystem::path(programFolder) / "PrintTemplates";
    std::error_code error;
    if (!std::filesystem::is_directory(source, error))
        return 0;
    int copied = 0;
    for (const char* paper : {"A4", "Letter"})
        copied += CopyMissingFiles(source, dataFolder + "Print/" + paper + "/", {".pmt"}, "template");
    return copied;
}

int SeedDefaultTrackLayouts(const std::string& programFolder, const std::string& dataFolder)
{
    const std::filesystem::path source = std::filesystem::path(programFolder) / "TrackLayouts";
    std::error_code error;
    if (!std::filesystem::is_directory(source, error))
        return 0;
    return CopyMissingFiles(source, dataFolder + "Tracks/", {".xml", ".png", ".jpg", ".bmp"}, "track layout");
}

}  // namespace ravelo
