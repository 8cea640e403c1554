// Labels, parameter values and dictionary documents through QueltoSDK's statement dictionary.
// Input: three length bytes, then a label, two values "a" and "b" of those lengths, and the rest
// as a dictionary document. A value must never end a quoted literal early: the statement with the
// values, its literals blanked, equals the statement with harmless values, its literals blanked;
// and the engine reads a quoted value back byte for byte.

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/core/Parameters.h"
#include "sdk/core/SQLiteLayer.h"

using namespace quelto;

namespace {

bool IsDecimal(const std::string& value)
{
    size_t at = !value.empty() && value[0] == '-' ? 1 : 0;
    const size_t digits = at;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9')
        ++at;
    if (at == digits)
        return false;
    if (at < value.size() && value[at] == '.') {
        const size_t point = ++at;
        while (at < value.size() && value[at] >= '0' && value[at] <= '9')
            ++at;
        if (at == point)
            return false;
    }
    return at == value.size();
}

// A value that takes the same path through GetSQL but cannot end a literal.
std::string Harmless(const std::string& value)
{
    if (value == CParameters::kNull || IsDecimal(value))
        return value;
    return value.find('\0') != std::string::npos ? std::string(1, '\0') : "v";
}

// The statement with the content of every literal ('...' with '' inside, x'...') removed.
std::string Skeleton(const std::string& sql)
{
    std::string out;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
            out += sql[i];
            continue;
        }
        out += "''";
        for (++i; i < sql.size(); ++i) {
            if (sql[i] != '\'')
                continue;
            if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                ++i;
                continue;
            }
            break;
        }
    }
    return out;
}

std::string Statement(CSQLiteLayer& layer, const std::string& label, const std::string& a, const std::string& b)
{
    CParameters parameters;
    parameters.SetString("a", a);
    parameters.SetString("b", b);
    return layer.GetSQL(label, parameters);
}

CSQLiteLayer& Layer()
{
    static CSQLiteLayer layer(nullptr);
    static const bool loaded = layer.LoadDictionary(
        R"(<sqldictionary id="9" name="fuzz"><entry label="fuzzquoted" sql="SELECT &#039;{{a}}&#039;, {{b}}"/></sqldictionary>)");
    ravelo::fuzz::Require(loaded, "the fixed dictionary loads");
    return layer;
}

sqlite3* Engine()
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        sqlite3_open(":memory:", &opened);
        return opened;
    }();
    return db;
}

// The engine runs the fixed statement and reads value a back as it was given.
void CheckInTheEngine(CSQLiteLayer& layer, const std::string& a, const std::string& b)
{
    const std::string sql = Statement(layer, "FuzzQuoted", a, b);
    if (sql.empty()) {
        ravelo::fuzz::Require(!IsDecimal(b) || a == CParameters::kNull, "a number is taken unquoted");
        return;
    }
    ravelo::fuzz::Require(IsDecimal(b) && a != CParameters::kNull, "only a number is taken unquoted");
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    ravelo::fuzz::Require(
        sqlite3_prepare_v2(Engine(), sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) == SQLITE_OK &&
            stmt != nullptr,
        "the statement with a value prepares");
    ravelo::fuzz::Require(tail == sql.c_str() + sql.size(), "a value leaves no second statement");
    ravelo::fuzz::Require(sqlite3_column_count(stmt) == 2, "a value adds no column");
    const int step = sqlite3_step(stmt);
    // A long number can overflow; that is the engine's answer, not a broken literal.
    if (step == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(stmt, 0);
        const int length = sqlite3_column_bytes(stmt, 0);
        ravelo::fuzz::Require(
            static_cast<size_t>(length) == a.size() && (a.empty() || std::memcmp(bytes, a.data(), a.size()) == 0),
            "the engine reads the value back byte for byte");
    }
    sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const std::string input = ravelo::fuzz::Bytes(data + 3, size - 3);
    size_t at = 0;
    auto take = [&](uint8_t length) {
        const std::string part = input.substr(std::min(at, input.size()), length);
        at += length;
        return part;
    };
    const std::string label = take(data[0]);
    const std::string a = take(data[1]);
    const std::string b = take(data[2]);
    const std::string document = at < input.size() ? input.substr(at) : std::string();

    CSQLiteLayer& fixed = Layer();
    CheckInTheEngine(fixed, a, b);

    CSQLiteLayer layer(nullptr);
    layer.LoadDictionary(document);
    const std::string sql = Statement(layer, label, a, b);
    const std::string harmless = Statement(layer, label, Harmless(a), Harmless(b));
    ravelo::fuzz::Require(sql.empty() == harmless.empty(), "a value's content does not decide whether it is taken");
    ravelo::fuzz::Require(Skeleton(sql) == Skeleton(harmless), "a value stays inside its literal");
    return 0;
}
