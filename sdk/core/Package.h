#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quelto {

// The process-wide record of the SDK's version and folders: one per process, made by the first SDK
// object and deleted with the last. Threads: built on the caller's thread before any SDK thread
// starts; read-only afterwards.
class CPackage {
public:
    CPackage();
    virtual ~CPackage() = default;
    virtual bool Init() = 0;

    uint32_t GetVersion() const { return m_version; }
    uint32_t GetInstance() const { return m_instance; }
    uint32_t GetLanguageId() const { return m_languageId; }
    // Folder paths end with '/'; empty for a number without a folder.
    std::string GetFolder(uint32_t number) const;

protected:
    uint32_t m_version = 0;

private:
    uint32_t m_instance = 0;
    uint32_t m_languageId = 1033;
    std::map<uint32_t, std::string> m_folders;
    std::vector<std::pair<std::string, std::string>> m_modules;
};

// Folder 0 the program's, 1 to 4 the working folder, folder 2 below the user's documents
// ("Quelto Razaru Rezoze/", created).
class CQueltoSDKPackage : public CPackage {
public:
    static constexpr uint32_t kVersion = 0x0407B7DA;

    CQueltoSDKPackage() { m_version = kVersion; }
    bool Init() override { return true; }
};

// The process-wide package shared by the SDK objects: the first acquisition creates it, the release
// that ends the count deletes it. Any thread; a mutex guards the pointer and the count.
CPackage& AcquireSdkPackage();
void ReleaseSdkPackage();
// Null while no SDK object holds it.
CPackage* GetSdkPackage();
// The library's unload: deletes a package that is still held.
void DeleteSdkPackage();

// "%u.%u.%u" of the top byte, the next byte and the low 16 bits.
std::string VersionText(uint32_t version);

}  // namespace quelto
