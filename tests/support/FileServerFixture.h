/*
 * Builds a temporary folder tree for one test: the constructor creates the subfolders, sets the
 * data-directory environment variable, fills a package with the paths and then hands it to the
 * guard. Snapshot reads a tree into a map of plain strings, so that maps taken before and after a
 * request compare with ==. Link adds symbolic links, which Snapshot records as links.
 */
#pragma once
// Folders for file-server tests: a program, a data and a documents folder, and a folder beside
// them that every request must leave alone. The package of the process names the three.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"
#include "platform/Overrides.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

class FolderPackage : public CProductPackage {
public:
    void SetFolder(uint8_t kind, const std::string& folder) { m_folders[kind] = folder; }
    void SetComputerId(uint64_t id) { m_computerId = id; }
};

// Every file below a folder with its content, by relative path.
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // With an error code, a folder that cannot be opened gives the end iterator and so an empty
    // map, not an exception.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto relative = std::filesystem::relative(it->path(), folder).string();
        // Tested first because is_regular_file follows links: a link to a file would otherwise be
        // recorded with its target's content.
        if (it->is_symlink())
            files[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[relative] = ReadWholeFile(it->path().string());
        else
            files[relative] = "<folder>";
    }
    return files;
}

class FileServerFolders {
public:
    FileServerFolders()
    {
        // Assigned in the body, since root is declared before m_folder and so is initialized
        // before there is a path to take.
        root = m_folder.Path();
        for (const char* sub : {"program", "data", "documents", "outside"})
            std::filesystem::create_directories(root + "/" + sub);
        m_env.Set(platform::kEnvDataDir, root + "/data");
        package = std::make_unique<FolderPackage>();
        package->SetFolder(CPackage::kFolderProgram, root + "/program/");
        package->SetFolder(CPackage::kFolderSharedData, root + "/data/");
        package->SetFolder(CPackage::kFolderDocuments, root + "/documents/");
        package->SetComputerId(0x0000665544332211ull);
        m_current.emplace(package.get());
        WriteWholeFile(Outside("secret.txt"), "outside secret");
    }
    FileServerFolders(const FileServerFolders&) = delete;
    FileServerFolders& operator=(const FileServerFolders&) = delete;

    // The folder of a kind as the package names it (with the trailing '/').
    std::string Folder(uint32_t kind) const { return package->GetFolder(static_cast<uint8_t>(kind)); }
    std::string Data(const std::string& name) const { return root + "/data/" + name; }
    std::string Program(const std::string& name) const { return root + "/program/" + name; }
    std::string Outside(const std::string& name) const { return root + "/outside/" + name; }
    void Link(const std::string& target, const std::string& linkPath) const
    {
        // The link may lie in a folder that does not exist yet; its target is stored as given and
        // need not exist.
        std::filesystem::create_directories(std::filesystem::path(linkPath).parent_path());
        std::filesystem::create_symlink(target, linkPath);
    }

    std::string root;
    std::unique_ptr<FolderPackage> package;

private:
    TempFolder m_folder{"fileserver"};
    EnvironmentGuard m_env;
    // Declared last, so it is destroyed before the environment guard, the temporary folder and the
    // package whose pointer it was given.
    std::optional<PackageGuard> m_current;
};

}  // namespace ravelo::test
