#include "console/controls/Profile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/kernel/FileHelpers.h"
#include "platform/LockFile.h"

namespace ravelo {

namespace {

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A line break would end the entry early in the file.
std::string WithoutLineBreaks(const std::string& value)
{
    std::string kept;
    for (char c : value)
        if (c != '\n' && c != '\r')
            kept += c;
    return kept;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The profile's lock, beside it: the consoles of one computer (the launch pad and the consoles it
// starts) read and write the file in turns, so that no write takes back another's. Without the
// lock (a folder that takes none) the file is used as it is.
class CProfileLock {
public:
    CProfileLock(const std::string& path, platform::CLockFile::Mode mode)
    {
        if (path.empty())
            return;
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        std::string error;
        // Taking the lock tries now and then, and so can miss every moment between another
        // program's writes: a write waits out that program's whole burst of them (seconds on a
        // busy disk) rather than go ahead unlocked and take one of them back.
        if (m_lock.OpenPath(path + ".lock", error))
            m_lock.Lock(mode, std::chrono::seconds(30));
    }

private:
    platform::CLockFile m_lock;
};

}  // namespace

void CProfile::SetPath(const std::string& path)
{
    m_path = path;
    m_sections.clear();
    Load();
}

void CProfile::Load()
{
    // Without a file the sections in memory are all there is.
    if (m_path.empty())
        return;
    const CProfileLock lock(m_path, platform::CLockFile::Mode::Shared);
    Read();
}

void CProfile::Read()
{
    m_sections.clear();
    std::ifstream in(m_path);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        m_sections[section][Trimmed(line.substr(0, equals))] = line.substr(equals + 1);
    }
}

bool CProfile::Save() const
{
    if (m_path.empty())
        return true;
    std::ostringstream out;
    for (const auto& [section, entries] : m_sections) {
        out << '[' << section << "]\n";
        for (const auto& [entry, value] : entries)
            out << entry << '=' << value << '\n';
        out << '\n';
    }
    // Replaced in one step and on disk before the rename: a console that reads meanwhile sees
    // the old or the new file, and a console ended right after the change keeps it.
    return WriteFileAtomically(m_path, out.str(), 0644) == 0;
}

const std::string* CProfile::Find(const std::string& section, const std::string& entry)
{
    Load();
    const auto s = m_sections.find(section);
    if (s == m_sections.end())
        return nullptr;
    const auto e = s->second.find(entry);
    return e == s->second.end() ? nullptr : &e->second;
}

int CProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    const std::string* value = Find(section, entry);
    if (value == nullptr)
        return defaultValue;
    return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

bool CProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value));
}

std::string CProfile::GetProfileString(const std::string& section, const std::string& entry,
                                       const std::string& defaultValue)
{
    const std::string* value = Find(section, entry);
    return value != nullptr ? *value : defaultValue;
}

bool CProfile::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    if (m_path.empty()) {
        m_sections[section][entry] = WithoutLineBreaks(value);
        return true;
    }
    const CProfileLock lock(m_path, platform::CLockFile::Mode::Exclusive);
    Read();
    m_sections[section][entry] = WithoutLineBreaks(value);
    return Save();
}

bool CProfile::GetProfileBinary(const std::string& section, const std::string& entry, std::vector<unsigned char>& bytes)
{
    const std::string* value = Find(section, entry);
    if (value == nullptr || value->size() % 2 != 0)
        return false;
    std::vector<unsigned char> read;
    for (size_t i = 0; i < value->size(); i += 2) {
        const int high = HexDigit((*value)[i]);
        const int low = HexDigit((*value)[i + 1]);
        if (high < 0 || low < 0)
            return false;
        read.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    bytes = std::move(read);
    return true;
}

bool CProfile::WriteProfileBinary(const std::string& section, const std::string& entry,
                                  const std::vector<unsigned char>& bytes)
{
    std::string text;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return WriteProfileString(section, entry, text);
}

CProfile& AppProfile()
{
    static CProfile profile;
    return profile;
}

}  // namespace ravelo
