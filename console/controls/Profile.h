#pragma once
// The console's profile: an INI file ("[section]" lines, then "entry=value") with integers, texts
// and binary values as hexadecimal text. The console keeps it as "Ravelo.ini" in the Config folder
// of the data folder; every read and write goes to the file at once, so that two consoles of one
// computer see each other's last write, under a lock file beside it ("Ravelo.ini.lock") so that a
// write never takes back another console's. Without a path the profile lives in memory only.
//
// GUI thread only.

#include <map>
#include <string>
#include <vector>

namespace ravelo {

class CProfile {
public:
    // The file; empty keeps the profile in memory. Reads what the file holds.
    void SetPath(const std::string& path);
    const std::string& GetPath() const { return m_path; }

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
    std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue);
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    // False when the entry is missing or is no even run of hexadecimal digits.
    bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<unsigned char>& bytes);
    bool WriteProfileBinary(const std::string& section, const std::string& entry,
                            const std::vector<unsigned char>& bytes);

private:
    // Reads the file under the profile's shared lock; Read without it, for a writer that holds
    // the lock already.
    void Load();
    void Read();
    bool Save() const;
    const std::string* Find(const std::string& section, const std::string& entry);

    std::string m_path;
    std::map<std::string, std::map<std::string, std::string>> m_sections;
};

// The process's profile (the application sets its path at start-up).
CProfile& AppProfile();

}  // namespace ravelo
