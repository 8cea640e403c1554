#pragma once

#include <map>
#include <string>
#include <utility>

namespace ravelo {

// The application profile's integer settings as the simulator reads and writes them.
// Thread: the simulator's thread.
class CTSProfile {
public:
    virtual ~CTSProfile() = default;
    virtual int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& key, int value) = 0;
};

// A profile held in memory, for a host without an application profile.
class CTSMemoryProfile : public CTSProfile {
public:
    int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) override
    {
        const auto it = m_values.find({section, key});
        return it == m_values.end() ? defaultValue : it->second;
    }
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override
    {
        m_values[{section, key}] = value;
    }

private:
    std::map<std::pair<std::string, std::string>, int> m_values;
};

}  // namespace ravelo
