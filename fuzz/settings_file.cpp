// Settings files as a module's container reads them; settings are read and
// set with keys and values of the input, saved, and read back after a
// restart: every value set reads back as it was set.

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>

#include "framework/kernel/ZTLSettings.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string path = fuzz::FilePath("Module0001.xml");
    ravelo::test::WriteWholeFile(path, input.ConsumeRandomLengthString(4096));

    CZTLSettings settings;
    settings.Load(path);
    std::map<std::string, std::string> set;
    for (int i = 0; i < 8 && input.remaining_bytes() > 0; ++i) {
        const std::string key = input.ConsumeRandomLengthString(16);
        const std::string value = input.ConsumeRandomLengthString(32);
        std::string read;
        settings.Get(key, read, "default");
        if (input.ConsumeBool() && settings.Set(key, value)) {
            // A key that names a setting inside another one set before (a
            // and a/b) changes what the earlier one holds.
            std::erase_if(set, [&](const auto& entry) {
                return entry.first.rfind(key + "/", 0) == 0 || key.rfind(entry.first + "/", 0) == 0;
            });
            set[key] = value;
        }
    }
    if (settings.Save(path) != 0)
        return 0;
    CZTLSettings restarted;
    fuzz::Require(set.empty() || restarted.Load(path), "saved settings load");
    for (const auto& [key, value] : set) {
        std::string read;
        fuzz::Require(restarted.Get(key, read, "") && read == value, "a set value reads back after a restart");
    }
    return 0;
}
