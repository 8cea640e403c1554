#pragma once
// Whole files read and written as bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace ravelo::test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content, making its folders first.
inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every entry below folder by its relative path: a file's bytes, "<entry>" for anything else.
inline std::map<std::string, std::string> FolderSnapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        files[std::filesystem::relative(it->path(), folder).string()] =
            it->is_regular_file() ? ReadWholeFile(it->path().string()) : "<entry>";
    return files;
}

}  // namespace ravelo::test
