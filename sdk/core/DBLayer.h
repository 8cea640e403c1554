#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/Expected.h"
#include "sdk/core/DBTable.h"

namespace quelto {

class CParameters;
class CMessage;
class CTTLogWriter;

using ravelo::Expected;

// The database layer: one table of operations over the engine, and a dictionary of labelled
// statements that GetSQL turns into SQL text. Statement texts name parameters as "{{name}}"; in
// quotes ('{{name}}') a placeholder takes any value, escaped, and without them only a decimal
// number. "[ ... ]" is an optional part, kept only when each placeholder inside it has a value.
// Labels are case-insensitive; the dictionary starts with the SDK's "common" document (the
// data-block statements).
//
// Threads: one thread at a time uses a layer.
class CDBLayer {
public:
    // log: not owned; null drops every report.
    explicit CDBLayer(CTTLogWriter* log);
    virtual ~CDBLayer();
    CDBLayer(const CDBLayer&) = delete;
    CDBLayer& operator=(const CDBLayer&) = delete;

    virtual void Disconnect() = 0;
    // The result into table; text is a label of the dictionary when isLabel, else SQL.
    virtual bool Query(CDBTable& table, const std::string& text, bool isLabel) = 0;
    virtual bool Execute(const std::string& sql) = 0;
    virtual bool IsConnected() const = 0;
    virtual bool Connect(const std::string& location, const std::string& text2, const std::string& text3,
                         const std::string& text4) = 0;
    // At most 2 * length + 3 characters: x'0A1B' (hex) or 'it''s' (text), without the quotes
    // when not quoted.
    virtual std::string Escape(const void* bytes, size_t length, bool quoted, bool hex) const = 0;
    virtual std::string ColumnDefinition(const std::string& name, EColumnType type, bool autoIncrement,
                                         bool notNull) const = 0;
    virtual std::string Assignment(const std::string& name, const std::string& value) const = 0;
    virtual std::string AssignmentInt64(const std::string& name, int64_t value) const = 0;
    virtual std::string AssignmentUInt32(const std::string& name, uint32_t value) const = 0;
    virtual std::string AssignmentDouble(const std::string& name, double value) const = 0;
    virtual bool BeginTransaction() = 0;
    virtual bool CommitTransaction() = 0;
    virtual bool RollbackTransaction() = 0;
    // A layer without a key/value store refuses these.
    virtual int CreateKeyValueTable(const std::string& table);
    virtual Expected<void> PutValue(const std::string& table, const std::string& key, CMessage& message);
    virtual Expected<void> GetValue(const std::string& table, const std::string& key, CMessage& message);
    virtual Expected<void> DeleteValue(const std::string& table, const std::string& key);
    virtual bool IndexExists(const std::string& table, const std::string& index) = 0;

    // The statement of a label, its parameters put in; the empty text (reported) when one is
    // missing, and on success the set is emptied. A text that is not a label comes back as it is
    // (reported when it begins with "sql").
    std::string GetSQL(const std::string& label, CParameters& parameters);
    // true when every placeholder of text has a value; outside checkOnly they are replaced, a
    // missing one by "->name<-".
    bool SubstituteParameters(std::string& text, CParameters& parameters, bool checkOnly) const;
    // In hex form when the value holds a byte 0.
    void AppendEscaped(const std::string& value, std::string& output, bool quoted) const;
    // One step of the statement timer (only while profiling): with a label, the time since the
    // last restart is logged under "dblayerprofile".
    void ProfileMark(const char* label, uint8_t level, bool restart);

    // Adds the entries of a dictionary document (UTF-8); false when it is none.
    bool LoadDictionary(const std::string& document);
    void SetProfiling(bool on) { m_profiling = on; }
    bool IsProfiling() const { return m_profiling; }

protected:
    CTTLogWriter* GetLog() const { return m_log; }
    // As message text, never as a format.
    void Log(const char* key, uint8_t level, const std::string& text) const;

private:
    CTTLogWriter* m_log;
    bool m_profiling = false;
    std::map<std::string, std::string> m_dictionary;
    std::set<std::string> m_substituted;
};

// The SDK's embedded dictionary document "common".
const char* CommonDictionaryDocument();

}  // namespace quelto
