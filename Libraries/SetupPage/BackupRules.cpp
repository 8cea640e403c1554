/*
 * Turns a chosen file, a locale name or a set of restore options into plain values the wizard can
 * act on: a file kind, a code page, a free-space figure or an argument vector. For a restore,
 * ListArchiveArguments builds the listing call, SafeArchiveEntries judges its output,
 * RestoreArchiveArguments unpacks into a separate folder and RestoredTopFolders names what to move
 * from there. The last two must read a RestoreSelection alike. Nothing here starts a process or
 * changes a file.
 */
#include "Libraries/SetupPage/BackupRules.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <sstream>

#include "Libraries/SetupPage/LegacyBackupReader.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The tests run in a fixed order on the whole path and the first hit wins: "a.jhp.qvk" is a
// LegacyArchive because ".jhp" is looked for before ".qvk".
BackupFileKind DetectBackupFileKind(const std::string& path)
{
    std::string lowered = path;
    MakeLower(lowered);
    if (Contains(lowered, ".ykm"))
        return BackupFileKind::LegacyNamedList;
    if (Contains(lowered, ".jhp"))
        return BackupFileKind::LegacyArchive;
    if (Contains(lowered, ".qvk"))
        return BackupFileKind::CurrentArchive;
    // The disk is asked with the path as given, since the lowered copy could name another file on
    // a case-sensitive file system.
    if (FileExists(path) == 0)
        return BackupFileKind::None;
    return Contains(lowered, ".backup") ? BackupFileKind::LegacyList : BackupFileKind::LegacyPackedList;
}

bool IsLegacyBackupKind(BackupFileKind kind)
{
    return kind != BackupFileKind::None && kind != BackupFileKind::CurrentArchive;
}

bool IsArchiveKind(BackupFileKind kind)
{
    return kind == BackupFileKind::CurrentArchive || kind == BackupFileKind::LegacyArchive;
}

std::string WithBackupExtension(const std::string& path)
{
    std::string lowered = path;
    MakeLower(lowered);
    // "Race.QVK" and "race.qvk.old" come back unchanged, while "race" becomes "race.qvk".
    if (EndsWith(lowered, ".qvk") || Contains(lowered, ".qvk"))
        return path;
    return path + ".qvk";
}

const std::vector<BackupCodePage>& BackupCodePages()
{
    static const std::vector<BackupCodePage> pages = {
        {1250, "lgLabel_CodePage_CentralEuropean"},
        {1251, "lgLabel_CodePage_Cyrillic"},
        {1252, "lgLabel_CodePage_WesternEuropean"},
        {1253, "lgLabel_CodePage_Greek"},
        {1254, "lgLabel_CodePage_Turkish"},
        {1255, "lgLabel_CodePage_Hebrew"},
        {1256, "lgLabel_CodePage_Arabic"},
        {1257, "lgLabel_CodePage_Baltic"},
        {1258, "lgLabel_CodePage_Vietnamese"},
        {932, "lgLabel_CodePage_Japanese"},
        {936, "lgLabel_CodePage_ChineseSimplified"},
        {950, "lgLabel_CodePage_ChineseTraditional"},
        {949, "lgLabel_CodePage_Korean"},
        {874, "lgLabel_CodePage_Thai"},
    };
    return pages;
}

std::string CodePageDescriptionKey(const BackupCodePage& page) { return std::string(page.nameKey) + "Languages"; }

// For "cs_CZ.UTF-8" the cut at the first "." or "@" leaves "cs_CZ", the part before "_" is "cs",
// and the table gives 1250. "C" and "de_DE" match no row and end at 1252.
uint32_t AnsiCodePageOfLocale(const std::string& localeName)
{
    // The language (and for Chinese the territory) decides, as the ANSI code page of a Windows
    // locale does.
    std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    std::string language = name.substr(0, name.find('_'));
    MakeLower(language);
    struct Entry {
        const char* language;
        uint32_t codePage;
    };
    static constexpr Entry kEntries[] = {
        {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250}, {"sq", 1250},
        {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"bg", 1251}, {"be", 1251}, {"sr", 1251}, {"mk", 1251}, {"kk", 1251},
        {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"iw", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256},
        {"lt", 1257}, {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"ja", 932},  {"ko", 949},  {"th", 874},
    };
    if (language == "zh") {
        // "zh_TW" yields "TW" and so 950. A bare "zh" yields 936; the length test keeps substr(3)
        // from throwing on it.
        std::string territory = name.size() > 3 ? name.substr(3) : "";
        MakeUpper(territory);
        return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
    }
    for (const Entry& entry : kEntries)
        if (language == entry.language)
            return entry.codePage;
    return 1252;
}

uint32_t SystemAnsiCodePage()
{
    // The first variable that is set and not empty decides alone, in the precedence POSIX gives
    // them, even if its language is not in the table.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return AnsiCodePageOfLocale(value);
    }
    return 1252;
}

const std::vector<std::string>& BackupFolders()
{
    static const std::vector<std::string> folders = {"Data/RestoreBackup", "Points",    "Tracks", "Print/A4",
                                                     "Print/Letter",       "Templates", "Config", "Log"};
    return folders;
}

uint64_t FreeBytesForUser(const std::string& folder)
{
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return 0;
    // f_bavail leaves out the blocks reserved for root. The cast comes first so that the product
    // is formed in 64 bits: 2560 blocks of 4096 bytes give 10485760, exactly
    // kBackupFreeBytesNeeded.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool IsArchiverPathUsable(const std::string& path)
{
    if (path.empty() || path.front() != '/' || path.size() > kArchiverPathLimit)
        return false;
    // unsigned char keeps the bytes of UTF-8 letters (0x80 and up) from turning negative and
    // failing the control test.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::optional<std::vector<std::string>> BackupArchiveArguments(const std::string& archiver, const std::string& archive)
{
    if (!IsArchiverPathUsable(archiver) || !IsArchiverPathUsable(archive))
        return std::nullopt;
    // -t7z: the archive is written under a temporary name whose extension says nothing.
    std::vector<std::string> arguments = {archiver, "a", "-t7z", "-ssw", archive};
    for (const std::string& folder : BackupFolders())
        arguments.push_back(folder);
    return arguments;
}

std::optional<std::vector<std::string>> ListArchiveArguments(const std::string& archiver, const std::string& archive)
{
    if (!IsArchiverPathUsable(archiver) || !IsArchiverPathUsable(archive))
        return std::nullopt;
    // -slt prints the "Path = " lines SafeArchiveEntries looks for; -ba drops the heading, whose
    // own "Path = " line for the archive would otherwise be read as an entry.
    return std::vector<std::string>{archiver, "l", "-slt", "-ba", archive};
}

std::optional<std::vector<std::string>> RestoreArchiveArguments(const std::string& archiver, const std::string& archive,
                                                                const std::string& target,
                                                                const RestoreSelection& selection)
{
    if (!IsArchiverPathUsable(archiver) || !IsArchiverPathUsable(archive) || !IsArchiverPathUsable(target))
        return std::nullopt;
    // -y answers the prompts, as the child has no terminal to ask on, and -o takes its folder
    // without a space. With the default selection the vector ends in -x!Print, -x!Config, -x!Log;
    // Log is left out whatever is selected.
    std::vector<std::string> arguments = {archiver, "x", archive, "-y", "-o" + target};
    if (!selection.printouts)
        arguments.push_back("-x!Print");
    if (!selection.config)
        arguments.push_back("-x!Config");
    if (!selection.events)
        arguments.push_back("-x!Data");
    arguments.push_back("-x!Log");
    return arguments;
}

// Mirrors the exclusions of RestoreArchiveArguments: a folder named here but excluded there would
// be missing after unpacking. The default selection gives Data/RestoreBackup, Points, Tracks and
// Templates.
std::vector<std::string> RestoredTopFolders(const RestoreSelection& selection)
{
    std::vector<std::string> folders;
    if (selection.events)
        folders.push_back("Data/RestoreBackup");
    folders.insert(folders.end(), {"Points", "Tracks"});
    if (selection.printouts)
        folders.insert(folders.end(), {"Print/A4", "Print/Letter"});
    folders.push_back("Templates");
    if (selection.config)
        folders.push_back("Config");
    return folders;
}

std::optional<std::vector<std::string>> SafeArchiveEntries(const std::string& listing)
{
    std::vector<std::string> entries;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Path = ", 0) != 0)
            continue;
        std::string name = line.substr(7);
        std::string safe = SafeRelativeBackupName(name);
        // One rejected name discards the whole listing, not just that entry. An empty listing is
        // different: it gives an empty vector, not nullopt.
        if (safe.empty())
            return std::nullopt;
        entries.push_back(safe);
    }
    return entries;
}

}  // namespace ravelo
