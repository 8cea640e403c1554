#include "Libraries/Online/SectionStore.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <json/json.h>

namespace ravelo {

bool UploadReply::ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
        return false;
    const Json::Value& success = root["isSuccess"];
    if (!success.isBool())
        return false;
    const Json::Value& list = root["validationErrors"];
    if (!success.asBool() && !list.isArray())
        return false;
    m_text = text;
    m_success = success.asBool();
    m_errors.clear();
    m_eventUrl.clear();
    if (m_success) {
        if (root["eventUrl"].isString())
            m_eventUrl = root["eventUrl"].asString();
        return true;
    }
    for (const Json::Value& error : list) {
        if (!error.isObject())
            continue;
        const Json::Value& code = error["errorCode"];
        const Json::Value& message = error["errorMessage"];
        const Json::Value& hint = error["errorHint"];
        if (code.isString() && message.isString() && hint.isString())
            m_errors.push_back({code.asString(), message.asString(), hint.asString()});
        if (m_errors.size() == CSectionStore::kMaxErrorsPerReply)
            break;
    }
    return true;
}

void CSectionStore::Parse(const char* text)
{
    if (text == nullptr || *text == 0)
        return;
    UploadReply reply;
    if (!reply.ParseJson(text)) {
        ParseLines(text);
        return;
    }
    SetValue("Upload", "IsSuccess", reply.m_success ? "true" : "false");
    if (reply.m_success) {
        SetValue("Upload", "EventUrl", reply.m_eventUrl);
        return;
    }
    SetValue("Upload", "ErrorCount", std::to_string(reply.m_errors.size()));
    for (size_t i = 0; i < reply.m_errors.size(); ++i) {
        SetValue("Upload", "Error_" + std::to_string(i), reply.m_errors[i].m_message);
        SetValue("Upload", "Hint_" + std::to_string(i), reply.m_errors[i].m_hint);
    }
}

void CSectionStore::ParseLines(const char* text)
{
    std::string section;
    std::string line;
    size_t keys = 0;
    for (const char* at = text; *at != 0; ++at) {
        if (*at == '\r')
            continue;
        if (*at != '\n') {
            line += *at;
            // The line grows by one byte at a time: an "<html" in it first shows at its end.
            if (line.size() >= 5 && (line.ends_with("<html") || line.ends_with("<HTML")))
                return;
            continue;
        }
        if (!line.empty() && line[0] == '[') {
            section = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        } else {
            const size_t equals = line.find('=');
            if (equals != std::string::npos) {
                if (++keys > kMaxKeysPerReply)
                    return;
                SetValue(section, line.substr(0, equals), line.substr(equals + 1));
            }
        }
        line.clear();
    }
}

const CSectionStore::SEntry* CSectionStore::Find(const std::string& section, const std::string& key) const
{
    const auto found = m_entries.find(section);
    if (found == m_entries.end())
        return nullptr;
    const auto entry = found->second.find(key);
    return entry != found->second.end() ? &entry->second : nullptr;
}

std::string CSectionStore::GetString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const
{
    const SEntry* entry = Find(section, key);
    return entry != nullptr ? entry->m_value : defaultValue;
}

long CSectionStore::GetInt(const std::string& section, const std::string& key, long defaultValue) const
{
    const SEntry* entry = Find(section, key);
    return entry != nullptr ? std::atol(entry->m_value.c_str()) : defaultValue;
}

void CSectionStore::SetValue(const std::string& section, const std::string& key, const std::string& value)
{
    SEntry& entry = m_entries[section][key];
    entry.m_key = key;
    entry.m_value = value;
}

void CSectionStore::Remove(const std::string& section, const std::string& key)
{
    const auto found = m_entries.find(section);
    if (found == m_entries.end())
        return;
    found->second.erase(key);
    if (found->second.empty())
        m_entries.erase(found);
}

void CSectionStore::RemoveSection(const std::string& section) { m_entries.erase(section); }

}  // namespace ravelo
