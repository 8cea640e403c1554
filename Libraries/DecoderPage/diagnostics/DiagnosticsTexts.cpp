#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"

#include <iterator>
#include <string_view>

#include "framework/views/DecoderLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kTexts[] = {
    {"lgHeader_Timeline", "Timeline"},
    {"lgHeader_TxNo", "Tran. No."},
    {"lgHeader_TimeOfDay", "Time of Day"},
    {"lgHeader_Hits", "Hits"},
    {"lgHeader_Strength", "Str."},
    {"lgHeader_Noise", "Noise"},
    {"lgLabel_RTCTime", "RTC Time"},
    {"lgHeader_UTCTime", "UTC Time"},
    {"lgHeader_RTC_Offset", "RTC Offset"},
    {"lgHeader_UTC_Offset", "UTC Offset"},
    {"lgHeader_Date", "Date"},
    {"lgLabel_MAC", "MAC"},
    {"lgLabel_DriverID", "Driver ID"},
    {"lgHeader_UniqueID", "Unique ID"},
    {"lgHeader_Number", "Number"},
    {"lgHeader_Name", "Name"},
    {"lgHeader_Class", "Class"},
    {"lgHeader_Registration", "Registration"},
    {"lgLabel_Warmup_Flag", "Warm-up flag"},
    {"lgLabel_Green_Flag", "Green flag"},
    {"lgLabel_Yellow_Flag", "Yellow flag"},
    {"lgLabel_YellowNC_Flag", "Yellow flag (no change)"},
    {"lgLabel_Red_Flag", "Red flag"},
    {"lglabel_White_Flag", "White flag"},
    {"lgLabel_Finish_Flag", "Finish flag"},
    {"lgLabel_Extra_Flag", "Extra flag"},
    {"lgMenu_Delete_Passings", "Delete passings"},
    {"lgMenu_Undelete_Passings", "Undelete passings"},
    {"lgMenu_Invalidate_Passings", "Invalidate passings"},
    {"lgMenu_Validate_Passings", "Validate passings"},
    {"lgTitle_Competitor_Details", "Competitor details"},
    {"lgLabel_Competitor_Details", "Competitor details"},
    {"lgHeader_CarBike_RegNumber:", "Registration:"},
    {"lgLabel_Number:", "Number:"},
    {"lgLabel_First_Name:", "First name:"},
    {"lgLabel_Last_Name:", "Last name:"},
    {"lgLabel_Class:", "Class:"},
    {"lgLabel_Points:", "Points:"},
    {"lgHeader_Hidden:", "Hidden:"},
    {"lgLabel_Transponders:", "Transponders:"},
    {"lgCombo_No", "No"},
    {"lgCombo_Yes", "Yes"},
    {"lgButton_OK", "OK"},
    {"lgButton_Cancel", "Cancel"},
    {"lgMsgDiagnostics_EventId_Not_Hex", "The event ID must be a hexadecimal number."},
    {"lgMsgDiagnostics_No_Such_Event", "There is no event with this event ID."},
};

}  // namespace

LanguageTable DiagnosticsLanguageTable() { return {"diagnostics", kTexts, std::size(kTexts)}; }

std::string DiagnosticsText(const char* key)
{
    std::string text = TranslateDecoderText(key);
    if (text != key)
        return text;
    for (const LanguageText& pair : kTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    return text;
}

}  // namespace ravelo
