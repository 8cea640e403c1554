#pragma once
// The narrow side of the result-manager client, for code that needs only the
// client's data copy, its log and its settings (the unit conversion, the
// transponder usage mode).
//
// Thread: the thread of the module that owns the client.

#include <cstdint>
#include <string>

namespace ravelo {

class CData;

class CRMCommInterface {
public:
    virtual ~CRMCommInterface() = default;

    // The client's data copy.
    virtual CData* GetData() = 0;
    // To the owner module's log (value1 is the priority, value2 the user
    // field); nothing without an owner module.
    virtual void WriteLog(const std::string& key, const std::string& text, uint32_t value1, uint32_t value2) = 0;
    // 0x7FFFFFFFFFFFFFFF when absent or not a number.
    virtual int64_t GetInt64Parameter(const std::string& name) = 0;
    // Sent to the result manager when the text differs from the held one;
    // the data copy changes when the answer comes back.
    virtual void SetParameter(const std::string& name, const std::string& text) = 0;
    // Has no effect.
    virtual void SetDoubleParameter(const std::string& name, double value) = 0;
    // As decimal text through SetParameter; the narrower forms are extended
    // (a signed value with its sign, the unsigned ones with zeros).
    virtual void SetInt64Parameter(const std::string& name, int64_t value) = 0;
    virtual void SetIntParameter(const std::string& name, int32_t value) = 0;
    virtual void SetUnsignedParameter(const std::string& name, uint32_t value) = 0;
    virtual void SetShortParameter(const std::string& name, uint16_t value) = 0;
};

}  // namespace ravelo
