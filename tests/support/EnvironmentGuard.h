#pragma once
// Environment variables set for the life of an object and restored afterwards.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace ravelo::test {

class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    // Sets one variable at once.
    EnvironmentGuard(const std::string& name, const std::string& value) { Set(name, value); }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard() { Restore(); }

    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Save(name);
        ::unsetenv(name.c_str());
    }
    // Puts back every variable as it was before the first Set or Unset of it.
    void Restore()
    {
        for (const auto& [name, old] : m_saved) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        m_saved.clear();
    }

private:
    void Save(const std::string& name)
    {
        if (m_saved.count(name) != 0)
            return;
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

}  // namespace ravelo::test
