#include "server/DefaultPrintTemplates.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "platform/Folders.h"

namespace ravelo {

int SeedDefaultPrintTemplates(const std::string& programFolder, const std::string& dataFolder)
{
    const std::filesystem::path source = std::filesystem::path(programFolder) / "PrintTemplates";
    std::error_code error;
    if (!std::filesystem::is_directory(source, error))
        return 0;
    int copied = 0;
    for (const char* paper : {"A4", "Letter"}) {
        const std::string target = dataFolder + "Print/" + paper + "/";
        std::string failure;
        if (!platform::CreateFolderLevels(target, failure)) {
            DebugPrint("Cannot make the template folder %s: %s\r\n", target.c_str(), failure.c_str());
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(source, error)) {
            // The starting-grid editor's templates are named ".PMT".
            std::string extension = entry.path().extension().string();
            MakeLower(extension);
            if (!entry.is_regular_file(error) || extension != ".pmt")
                continue;
            const std::string to = target + entry.path().filename().string();
            // Never over a file already there.
            const int result = CopyFileToNew(entry.path().string(), to);
            if (result == 0)
                ++copied;
            else if (result != EEXIST)
                DebugPrint("Cannot install the template %s: %s\r\n", to.c_str(), std::strerror(result));
        }
    }
    return copied;
}

}  // namespace ravelo
