/*
 * Pairs the camera viewer's language keys with built-in English texts and hands the pairs out as
 * one language table under the name "camera".
 */
#include "Libraries/TimingPage/camera/CameraLanguageTexts.h"

namespace ravelo {

namespace {

// The viewer asks for texts by these exact keys, so a key renamed here has to be renamed at its
// call too, while the English text may change freely. The text of lgLabel_Confirm_New_Time names
// the C key, which CFrameViewerCtrl::keyReleaseEvent tests as Qt::Key_C, so those two have to
// change together.
constexpr LanguageText kCameraTexts[] = {
    {"lgLabel_Camera", "Camera"},
    {"lgLabel_Finish", "Finish"},
    {"lgLabel_Camera_Trigger", "Camera trigger"},
    {"lgLabel_Begin_Camera_Trigger", "Begin camera trigger"},
    {"lgLabel_End_Camera_Trigger", "End camera trigger"},
    {"lgLabel_Photocell", "Photocell"},
    {"lgLabel_Manual", "Manual"},
    {"lgLabel_Transponder", "Transponder"},
    {"lgLabel_No_Photo_Available", "No photo available"},
    {"lgLabel_Passing_Info", "Passing"},
    {"lgLabel_Date", "Date"},
    {"lgLabel_Time", "Time"},
    {"lgLabel_Picture_Info", "Picture"},
    {"lgLabel_Line_Rate", "Line rate"},
    {"lgLabel_Frame_Rate", "Frame rate"},
    {"lgLabel_Gain", "Gain"},
    {"lgLabel_ExposureTime", "Exposure"},
    {"lgLabel_Zoom", "Zoom"},
    {"lgLabel_Inputs", "Inputs"},
    {"lgLabel_Info", "Info"},
    {"lgLabel_Select_New_Time", "Select the new time"},
    {"lgLabel_Confirm_New_Time", "Press C to confirm the new time"},
    {"lgMenu_Show", "Show"},
    {"lgMenu_Debug_Information", "Debug information"},
    {"lgButton_Transponders", "Transponders"},
    {"lgButton_Photocells", "Photocells"},
    {"lgButton_Camera_Triggers", "Camera triggers"},
    {"lgButton_Legend", "Legend"},
    {"lgButton_Show_Since_Start", "Times since the start"},
    {"lgMenu_Zoom_In", "Zoom in"},
    {"lgMenu_Zoom_Out", "Zoom out"},
    {"lgMenu_Zoom_Full", "Actual size"},
    {"lgMenu_Zoom_To_Fit", "Zoom to fit"},
    {"lgMenu_Zoom_To_Window", "Zoom to window"},
    {"lgMenu_Export", "Export..."},
    {"lgMenu_Print", "Print..."},
};

}  // namespace

LanguageTable CameraLanguageTable() { return MakeLanguageTable("camera", kCameraTexts); }

}  // namespace ravelo
