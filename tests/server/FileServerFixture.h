/*
 * Builds a new folder tree under /tmp for a test and installs a package that names its folders as
 * g_pPackage, so code that asks the package for a folder lands in the tree. The text file helpers
 * fill and read the tree, and comparing two Snapshot results shows what a request changed.
 * FileServerFolders sets process-wide state, the package pointer and RAVELO_DATA_DIR, so just one
 * may live at a time. Its destructor clears the pointer and deletes the tree, but leaves the
 * variable set.
 */
#pragma once
// Folders for file-server tests: a program, a data and a documents folder, and a folder beside
// them that every request must leave alone. The package of the process names the three.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"

namespace ravelo::test {

class FolderPackage : public CProductPackage {
public:
    void SetFolder(uint8_t kind, const std::string& folder) { m_folders[kind] = folder; }
    void SetComputerId(uint64_t id) { m_computerId = id; }
};

// Creates missing parent folders and replaces an existing file. The temporary stream closes at the
// end of its statement, so the content is written when the function returns.
inline void WriteTextFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A file that is missing reads as "", just like an empty one.
inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below a folder with its content, by relative path.
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // With the error code a missing folder gives an end iterator, and so an empty map, instead of
    // an exception.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto relative = std::filesystem::relative(it->path(), folder).string();
        // Links are tested first because is_regular_file follows them; a link is recorded by its
        // target, not by the content behind it.
        if (it->is_symlink())
            files[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[relative] = ReadTextFile(it->path().string());
        else
            files[relative] = "<folder>";
    }
    return files;
}

class FileServerFolders {
public:
    FileServerFolders()
    {
        char pattern[] = "/tmp/ravelo-fileserver-XXXXXX";
        // mkdtemp writes the chosen name into the pattern, which is why that is a writable array.
        const char* made = ::mkdtemp(pattern);
        root = made ? made : "/tmp/ravelo-fileserver-failed";
        for (const char* sub : {"program", "data", "documents", "outside"})
            std::filesystem::create_directories(root + "/" + sub);
        ::setenv("RAVELO_DATA_DIR", (root + "/data").c_str(), 1);
        package = std::make_unique<FolderPackage>();
        package->SetFolder(CPackage::kFolderProgram, root + "/program/");
        package->SetFolder(CPackage::kFolderSharedData, root + "/data/");
        package->SetFolder(CPackage::kFolderDocuments, root + "/documents/");
        package->SetComputerId(0x0000665544332211ull);
        g_pPackage = package.get();
        WriteTextFile(Outside("secret.txt"), "outside secret");
    }
    ~FileServerFolders()
    {
        // Cleared before the package is freed, so the global does not dangle.
        g_pPackage = nullptr;
        package.reset();
        std::error_code ignored;
        // Removes links themselves, not their targets; the error code keeps a failure from
        // throwing out of the destructor.
        std::filesystem::remove_all(root, ignored);
    }

    // The folder of a kind as the package names it (with the trailing '/').
    std::string Folder(uint32_t kind) const { return package->GetFolder(static_cast<uint8_t>(kind)); }
    std::string Data(const std::string& name) const { return root + "/data/" + name; }
    std::string Program(const std::string& name) const { return root + "/program/" + name; }
    std::string Outside(const std::string& name) const { return root + "/outside/" + name; }
    // The target is not checked, so a link may point outside the tree or at nothing.
    void Link(const std::string& target, const std::string& linkPath) const
    {
        std::filesystem::create_directories(std::filesystem::path(linkPath).parent_path());
        std::filesystem::create_symlink(target, linkPath);
    }

    std::string root;
    std::unique_ptr<FolderPackage> package;
};

}  // namespace ravelo::test
