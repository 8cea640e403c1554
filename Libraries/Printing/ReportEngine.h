#pragma once
// The report engine's calls that the advanced-printing data provider makes: the engine itself
// exists for no Linux system, so this is the interface the provider and the print manager
// talk to; tests record the calls through it.
//
// Threads: whichever thread drives the engine job (the window thread, or the print thread of
// a designer preview); an engine serves one job per thread.

#include <cstdint>
#include <string>

class QWidget;

namespace ravelo {

// Result codes of the engine's data-provider interface.
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Field and variable types.
constexpr int32_t LL_NUMERIC_INTEGER = 0x08000002;
constexpr int32_t LL_NUMERIC = 0x08000000;
constexpr int32_t LL_TEXT = 0x10000000;

// Engine options and values the print manager uses.
constexpr int32_t LL_OPTION_CALLBACKPARAMETER = 7;
constexpr int32_t LL_OPTION_DESIGNERPREVIEWPARAMETER = 141;
constexpr int32_t LL_OPTION_DESIGNEREXPORTPARAMETER = 143;
constexpr int32_t LL_OPTION_ILLDATAPROVIDER = 253;
constexpr int32_t LL_OPTION_SUPPORT_DELAYEDFIELDDEFINITION = 309;
constexpr int32_t LL_PRNOPT_LASTPAGE = 6;
constexpr int32_t LL_PRNOPT_PAGEINDEX = 18;
constexpr int32_t LL_PRNOPT_PARTIALPREVIEW = 23;
constexpr int32_t LL_WRN_REPEAT_DATA = -998;
constexpr int32_t LL_ERR_USER_ABORTED = -99;
// The answer of a call that an engine does not offer.
constexpr int32_t LL_ERR_NOT_OFFERED = -1;
constexpr int32_t LL_PROJECT_LIST = 2;
constexpr int32_t LL_NTFY_DESIGNERPRINTJOB = 66;

// The notification callback: message, parameter, the user parameter set by option 7.
using LlNotificationCallback = intptr_t (*)(int32_t message, intptr_t parameter, intptr_t user);

class CReportEngine {
public:
    virtual ~CReportEngine() = default;
    // Jobs, options, dialogs and printing. An engine that serves only the data provider's
    // definition calls answers these as not offered.
    virtual int32_t LlJobOpen(int32_t language) { return LL_ERR_NOT_OFFERED; }
    virtual void LlJobClose(int32_t job) {}
    virtual int32_t LlSetOption(int32_t job, int32_t option, intptr_t value) { return LL_ERR_NOT_OFFERED; }
    // path holds the proposed path and receives the chosen one.
    virtual int32_t LlSelectFileDlgTitleExW(int32_t job, QWidget* parent, const std::u16string& title, int32_t type,
                                            std::u16string& path, int32_t bufferUnits, const void* reserved)
    {
        return LL_ERR_NOT_OFFERED;
    }
    virtual int32_t LlDefineVariableStart(int32_t job) { return LL_ERR_NOT_OFFERED; }
    virtual int32_t LlDefineFieldStart(int32_t job) { return LL_ERR_NOT_OFFERED; }
    virtual int32_t LlSetNotificationCallback(int32_t job, LlNotificationCallback callback)
    {
        return LL_ERR_NOT_OFFERED;
    }
    // Runs the designer; returns when it closes.
    virtual int32_t LlDefineLayoutW(int32_t job, QWidget* parent, const std::u16string& title, int32_t type,
                                    const std::u16string& project)
    {
        return LL_ERR_NOT_OFFERED;
    }
    virtual int32_t LlAssociatePreviewControl(int32_t job, QWidget* preview, int32_t flags)
    {
        return LL_ERR_NOT_OFFERED;
    }
    virtual int32_t LlPrintWithBoxStartW(int32_t job, int32_t type, const std::u16string& project, int32_t options,
                                         int32_t boxType, QWidget* parent, const std::u16string& title)
    {
        return LL_ERR_NOT_OFFERED;
    }
    virtual int32_t LlPrint(int32_t job) { return LL_ERR_NOT_OFFERED; }
    virtual int32_t LlPrintGetOption(int32_t job, int32_t index) { return LL_ERR_NOT_OFFERED; }
    virtual int32_t LlPrintSetOption(int32_t job, int32_t index, int32_t value) { return LL_ERR_NOT_OFFERED; }
    virtual int32_t LlPrintAbort(int32_t job) { return LL_ERR_NOT_OFFERED; }
    virtual int32_t LlPrintEnd(int32_t job, int32_t pages) { return LL_ERR_NOT_OFFERED; }

    virtual int32_t LlDbAddTableExW(int32_t job, const std::u16string& table, const std::u16string& displayName,
                                    int32_t options) = 0;
    virtual int32_t LlDefineVariableExtW(int32_t job, const std::u16string& name, const std::u16string& contents,
                                         int32_t type, const void* reserved) = 0;
    virtual int32_t LlDefineFieldExtW(int32_t job, const std::u16string& name, const std::u16string& contents,
                                      int32_t type, const void* reserved) = 0;
};

}  // namespace ravelo
