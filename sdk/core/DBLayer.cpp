#include "sdk/core/DBLayer.h"

#include <cctype>

#include "framework/kernel/XmlDocument.h"
#include "sdk/core/Parameters.h"
#include "sdk/core/TTLogWriter.h"

namespace quelto {

namespace {

const char kCommonDictionary[] =
    R"xml(<?xml version="1.0" encoding="UTF-8"?>
<sqldictionary id="1" name="common" version="1" module="17" protocol="65536">
  <entry label="sqlDataBlock_Create" sql="CREATE TABLE IF NOT EXISTS `datablock` ( `id` INTEGER PRIMARY KEY AUTOINCREMENT, `utctime` BIGINT DEFAULT &#039;0&#039;, `md5sum` CHAR(32) DEFAULT &#039;0&#039;, `name` CHAR(32) DEFAULT &#039;0&#039;, `data` LONGBLOB )"/>
  <entry label="sqlDataBlock_Create_MD5SumIndex" sql="CREATE INDEX `datablock_md5sumindex` ON `datablock` (`md5sum`)"/>
  <entry label="sqlDataBlock_Insert" sql="INSERT INTO `datablock` (`utctime`) VALUES (&#039;0&#039;)"><type/></entry>
  <entry label="sqlDataBlock_Select" sql="SELECT * FROM `datablock` WHERE `md5sum` = &#039;{{md5sum}}&#039;"><utctime/></entry>
  <entry label="sqlDataBlock_Select_Verify" sql="SELECT `id`,`md5sum` FROM `datablock` WHERE `md5sum` = &#039;{{md5sum}}&#039;"><id/></entry>
  <entry label="sqlDataBlock_Update" sql="UPDATE `datablock` SET `id`=&#039;{{id}}&#039; [,`utctime`=&#039;{{utctime}}&#039; ] [,`md5sum`=&#039;{{md5sum}}&#039; ] [,`name`=&#039;{{name}}&#039; ] [,`data`=&#039;{{data}}&#039; ] WHERE `id`=&#039;{{id}}&#039;"><id/></entry>
</sqldictionary>
)xml";

std::string LowerCase(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// An optional minus sign, digits, at most one decimal point with digits.
bool IsDecimalNumber(const std::string& value)
{
    size_t at = value.size() > 0 && value[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])))
        ++at, ++digits;
    if (digits == 0)
        return false;
    if (at < value.size() && value[at] == '.') {
        ++at;
        size_t fraction = 0;
        while (at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])))
            ++at, ++fraction;
        if (fraction == 0)
            return false;
    }
    return at == value.size();
}

// One placeholder: where it begins and ends (its quotes included when it is quoted) and its name.
struct SPlaceholder {
    size_t start = 0;
    size_t end = 0;
    bool quoted = false;
    std::string name;
};

// Where a scan of a statement stands: the position, and whether that lies inside one of the
// text's own literals (which began at literalStart).
struct SScan {
    size_t position = 0;
    bool inLiteral = false;
    size_t literalStart = 0;
};

// The next placeholder from the scan's position. The scan follows the text's literals ('' inside
// one is a quote), so a placeholder is quoted only when its opening quote really opens a literal
// and the quote after it closes it: a quote that closes an earlier literal, or the closing quote
// of a value put in before, would leave the value's own text outside.
bool FindPlaceholder(const std::string& text, SScan& scan, SPlaceholder& found)
{
    for (size_t i = scan.position; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (!scan.inLiteral) {
                scan.inLiteral = true;
                scan.literalStart = i;
            } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
            } else {
                scan.inLiteral = false;
            }
            continue;
        }
        if (text.compare(i, 2, "{{") != 0)
            continue;
        const size_t close = text.find("}}", i + 2);
        if (close == std::string::npos)
            return false;
        found.name = text.substr(i + 2, close - i - 2);
        found.quoted =
            scan.inLiteral && scan.literalStart + 1 == i && close + 2 < text.size() && text[close + 2] == '\'';
        found.start = found.quoted ? i - 1 : i;
        found.end = found.quoted ? close + 3 : close + 2;
        if (found.quoted)
            scan.inLiteral = false;
        return true;
    }
    return false;
}

}  // namespace

const char* CommonDictionaryDocument() { return kCommonDictionary; }

CDBLayer::CDBLayer(CTTLogWriter* log) : m_log(log) { LoadDictionary(kCommonDictionary); }

CDBLayer::~CDBLayer() = default;

int CDBLayer::CreateKeyValueTable(const std::string&) { return -1; }

Expected<void> CDBLayer::PutValue(const std::string&, const std::string&, CMessage&)
{
    return ravelo::Unexpected(std::string("no key/value store"));
}

Expected<void> CDBLayer::GetValue(const std::string&, const std::string&, CMessage&)
{
    return ravelo::Unexpected(std::string("no key/value store"));
}

Expected<void> CDBLayer::DeleteValue(const std::string&, const std::string&)
{
    return ravelo::Unexpected(std::string("no key/value store"));
}

void CDBLayer::Log(const char* key, uint8_t level, const std::string& text) const
{
    if (m_log != nullptr)
        m_log->WriteLog(key, level, 0, "%s", text.c_str());
}

bool CDBLayer::LoadDictionary(const std::string& document)
{
    ravelo::CXmlDocument xml;
    if (!xml.SetDocumentUtf8(document) || !xml.IsValid() || !xml.FindElement(u"sqldictionary"))
        return false;
    if (!xml.EnterElement())
        return true;
    while (xml.FindElement(u"entry")) {
        const std::string label = LowerCase(xml.GetAttributeText("label"));
        if (label.empty())
            continue;
        const std::string sql = xml.GetAttributeText("sql");
        m_dictionary[label] = sql;
        if (sql.find("{{") != std::string::npos || sql.find('[') != std::string::npos)
            m_substituted.insert(label);
        else
            m_substituted.erase(label);
    }
    return true;
}

std::string CDBLayer::GetSQL(const std::string& label, CParameters& parameters)
{
    const std::string key = LowerCase(label);
    const auto entry = m_dictionary.find(key);
    if (entry == m_dictionary.end()) {
        if (key.rfind("sql", 0) == 0)
            Log("DBLayerLabelNotFound", 0, "Label [" + key + "] not found.");
        // Plain SQL passed as a label keeps its case: lower-casing it would change its literals.
        return label;
    }
    if (m_substituted.count(key) == 0)
        return entry->second;
    std::string text = entry->second;
    for (;;) {
        const size_t open = text.find('[');
        if (open == std::string::npos)
            break;
        const size_t close = text.find(']', open + 1);
        if (close == std::string::npos)
            break;
        std::string part = text.substr(open + 1, close - open - 1);
        if (SubstituteParameters(part, parameters, true)) {
            text[open] = ' ';
            text[close] = ' ';
        } else {
            text.erase(open, close - open + 1);
        }
    }
    if (SubstituteParameters(text, parameters, false)) {
        parameters.Reset("", CParameters::kAllFields);
        return text;
    }
    const std::string report = "\"" + key + "\"->SQL: " + text;
    Log("DBLayerParamMissing", 0, Escape(report.data(), report.size(), false, false));
    return {};
}

bool CDBLayer::SubstituteParameters(std::string& text, CParameters& parameters, bool checkOnly) const
{
    bool complete = true;
    SScan scan;
    SPlaceholder placeholder;
    while (FindPlaceholder(text, scan, placeholder)) {
        if (checkOnly) {
            complete = complete && parameters.HasValue(placeholder.name);
            scan.position = placeholder.end;
            continue;
        }
        std::string value;
        std::string replacement;
        if (parameters.HasValue(placeholder.name) && parameters.GetString(placeholder.name, value) &&
            (placeholder.quoted || IsDecimalNumber(value))) {
            AppendEscaped(value, replacement, placeholder.quoted);
        } else {
            replacement = "->" + placeholder.name + "<-";
            complete = false;
        }
        text.replace(placeholder.start, placeholder.end - placeholder.start, replacement);
        // Text inside a value is never taken for a placeholder or a quote of the statement.
        scan.position = placeholder.start + replacement.size();
    }
    return complete;
}

void CDBLayer::AppendEscaped(const std::string& value, std::string& output, bool quoted) const
{
    const bool hex = value.find('\0') != std::string::npos;
    output += Escape(value.data(), value.size(), quoted, hex);
}

void CDBLayer::ProfileMark(const char* label, uint8_t level, bool restart)
{
    if (!m_profiling || m_log == nullptr)
        return;
    const std::string text = m_log->Profile(label, restart);
    if (label != nullptr)
        Log("dblayerprofile", level, Escape(text.data(), text.size(), false, false));
}

}  // namespace quelto
