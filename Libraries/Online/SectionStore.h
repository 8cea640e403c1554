#pragma once
// Texts by section and key, filled from the replies of the online results service. A reply is
// either JSON of the upload interface ({"isSuccess":..., "eventUrl" or "validationErrors"}),
// stored in section "Upload", or lines: "[Section]" opens a section, "key=value" stores a value
// (split at the first "="; blanks stay), a line without "=" is ignored, and a last line without
// a line feed is not read. A line of five bytes or more holding "<html" or "<HTML" ends the
// reading (an HTML page); what came before stays. Names compare exactly. One reply gives at most
// kMaxKeysPerReply values and kMaxErrorsPerReply errors; the rest of a longer one is not taken.
//
// Any one thread.

#include <map>
#include <string>
#include <vector>

namespace ravelo {

struct UploadReplyError {
    std::string m_code;
    std::string m_message;
    std::string m_hint;
};

// The JSON form of a reply of the upload interface.
struct UploadReply {
    std::string m_text;
    bool m_success = false;
    std::string m_eventUrl;
    std::vector<UploadReplyError> m_errors;

    // False when the text is not this form: no JSON object, "isSuccess" no boolean, or without
    // success no "validationErrors" array. Errors with a member that is no text are skipped.
    bool ParseJson(const std::string& text);
};

class CSectionStore {
public:
    static constexpr size_t kMaxKeysPerReply = 10000;
    static constexpr size_t kMaxErrorsPerReply = 1000;

    struct SEntry {
        std::string m_key;
        std::string m_value;
    };

    void Parse(const char* text);
    const SEntry* Find(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // atol of the value, or the default when there is no entry.
    long GetInt(const std::string& section, const std::string& key, long defaultValue) const;
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    // Removes one entry; nothing when there is none.
    void Remove(const std::string& section, const std::string& key);
    // Removes every entry of the section.
    void RemoveSection(const std::string& section);
    void Clear() { m_entries.clear(); }

private:
    void ParseLines(const char* text);

    // By section, then key.
    std::map<std::string, std::map<std::string, SEntry>> m_entries;
};

}  // namespace ravelo
