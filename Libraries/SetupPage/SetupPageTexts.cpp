/*
 * Supplies the setup pages with display texts by key. One table of English texts is used in two
 * ways: SetupPageLanguageTable hands it out as the language table "setuppage", and SetupPageText
 * falls back on it when the translation lookup has nothing to offer. A lookup therefore passes
 * through up to three stages: the translation, the English text of this table, and finally the key
 * itself. The second overload adds a value to the text found that way. Nothing here changes after
 * start-up, as the table is constant.
 */
#include "Libraries/SetupPage/SetupPageTexts.h"

#include <string_view>

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/LanguageTable.h"

namespace ravelo {

namespace {

// Each row holds a key and its English text. Keys are matched exactly, including case and
// underscores, so renaming one here means changing its callers too. Several keys share a text,
// such as lgCombo_PitIn_Timeline and lgMenu_Pit_In with "PitIn", which lets a menu and a combo box
// be translated differently. Rows with %s, such as lgMsgGeneral_Delete_Timeline, expect a value
// and belong with the two-argument SetupPageText; the one-argument form returns the %s as it
// stands. Long texts are split into adjacent literals that the compiler joins, so the space
// between the words has to be inside one of them.
constexpr LanguageText kTexts[] = {
    {"lgobsLabel_ReorderStatus_Unknown", "Cannot reorder timelines"},
    {"lgobsLabel_ReorderStatus_TrackLapCountersCount", "Incorrect number of track lap counters"},
    {"lgobsLabel_ReorderStatus_NoFirstAfterPitOut", "Timeline with property FirstAfterPitOut is missing."},
    {"lgobsLabel_ReorderStatus_FirstAfterPitOutCount", "Too many timelines with property FirstAfterPitOut."},
    {"lgobsLabel_ReorderStatus_NoLastBeforePitIn", "Timeline with property LastBeforePitIn is missing."},
    {"lgobsLabel_ReorderStatus_LastBeforePitInCount", "Too many timelines with property LastBeforePitIn."},
    {"lgobsLabel_ReorderStatus_DoubleAllocation",
     "Timeline cannot have both the property LastBeforePitIn and FirstAfterPitOut"},
    {"lgobsLabel_ReorderStatus_PitsLapCountersCount", "Incorrect number of pit lap counters"},
    {"lgobsLabel_ReorderStatus_PitsPitInCount", "Incorrect number of PitIns"},
    {"lgobsLabel_ReorderStatus_PitsFirst", "The first timeline in the pits must be PitIn or PitLapCounter"},
    {"lgobsLabel_ReorderStatus_PitsPitOutCount", "Incorrect number of PitOuts"},
    {"lgobsLabel_ReorderStatus_PitsLast", "The last timeline in the pits must be PitOut or PitLapCounter"},
    {"lgobsLabel_ReorderStatus_PitsOrder", "Incorrect pit timelines order"},
    {"lgTitle_Timeline_Settings", "Timeline Settings"},
    {"lgTitle_Section_Settings", "Section Settings"},
    {"lgLabel_Distance_From_SF", "Distance from S/F"},
    {"lgLabel_Inches", "inches"},
    {"lgLabel_Centimeters", "centimeters"},
    {"lgCombo_FirstAfterPitout", "First after PitOut"},
    {"lgobsLabel_LastBeforePitIn", "Last before PitIn"},
    {"lgLabel_Send_to_Feed", "Send to feed"},
    {"lgobsLabel_PitCounter", "Pit counter"},
    {"lgCombo_Normal_Timeline", "Normal timeline"},
    {"lgCombo_Lapcounter_Timeline", "Lap counter"},
    {"lgCombo_PitIn_Timeline", "PitIn"},
    {"lgCombo_PitOut_Timeline", "PitOut"},
    {"lgLabel_Description", "Description"},
    {"lgLabel_Short_Description", "Short description"},
    {"lgLabel_Entry_Timeline", "Entry timeline"},
    {"lgLabel_Exit_Timeline", "Exit timeline"},
    {"lgLabel_Show", "Show"},
    {"lgLabel_Length", "Length"},
    {"lgLabel_Timeout", "Time-out"},
    {"lgLabel_Seconds", "seconds"},
    {"lgLabel_Best_Lap_Section", "Best lap section"},
    {"lgLabel_Pit_In_Out_Section", "Pit in/out section"},
    {"lgCombo_Time", "Time"},
    {"lgCombo_Speed", "Speed"},
    {"lgCombo_TimeSpeed", "Time and speed"},
    {"lgMsgGeneral_Entry_Timeline_Error", "You must select an entry timeline from the entry timeline box."},
    {"lgMsgGeneral_Exit_Timeline_Error", "You must select an exit timeline from the exit timeline box."},
    {"lgTitle_Timeline_Error", "Timeline Error"},
    {"lgLabel_Short", "Short"},
    {"lgLabel_Entry", "Entry"},
    {"lgLabel_Exit", "Exit"},
    {"lgLabel_Speedtrap", "Speed trap"},
    {"lgLabel_Order", "Order"},
    {"lgCombo_BestSection", "Best lap"},
    {"lgCombo_PitSection", "Pit in/out"},
    {"lgMenu_Add_Section", "Add section"},
    {"lgMenu_Edit_Section", "Edit section"},
    {"lgMenu_Delete_Section", "Delete section"},
    {"lgMenu_Print_Sections", "Print sections"},
    {"lgLabel_Track_Timeline_Sequence", "Track timeline sequence"},
    {"lgLabel_Pit_Timeline_Sequence", "Pit timeline sequence"},
    {"lgButton_Apply_Changes", "Apply Changes"},
    {"lgLabel_Distance", "Distance"},
    {"lgobsLabel_OverallOrder", "Overall order"},
    {"lgMenu_Add_Timeline", "Add timeline"},
    {"lgMenu_Edit_Timeline", "Edit timeline"},
    {"lgMenu_Delete_Timeline", "Delete timeline"},
    {"lgMenu_Lapcounter_Timeline", "Lap counter"},
    {"lgMenu_First_After_Pit_out", "First after PitOut"},
    {"lgobsMenu_Last_Before_Pit_in", "Last before PitIn"},
    {"lgMenu_Pit_In", "PitIn"},
    {"lgMenu_Pit_Out", "PitOut"},
    {"lgMenu_Print_Timelines", "Print timelines"},
    {"lgMenu_Add_Track_Timeline", "Add track timeline"},
    {"lgMenu_Add_Pit_Timeline", "Add pit timeline"},
    {"lgMsgGeneral_Delete_Timeline", "Are you sure you want to delete %s?"},
    {"lgTitle_Delete_Timeline", "Delete Timeline"},
    {"lgMsgGeneral_Delete_Section",
     "A timeline was deleted that is used in a section. Select yes to to delete the section or no to edit the "
     "section."},
    {"lgTitle_Delete_Section", "Delete Section"},
    {"lgobsLabel_Timeline_LapCounter_Warning", "The first timeline on the track is not a Start/Finish timeline."},
    {"lgMsgGeneral_Section_Ids_Used", "All 255 section ids are in use. Delete a section before adding one."},
    {"lgTitle_Open_Track_Configuration", "Open Track Configuration"},
    {"lgLabel_Track_Configuration_Files", "Track Configuration Files"},
    {"lgMsgGeneral_Track_File_Not_Loaded",
     "The track configuration file could not be loaded, nothing was changed:\n%s"},
    {"lgMsgGeneral_Track_File_No_Layout", "it is not a track layout file"},
    {"lgMsgGeneral_Track_File_Not_A_File", "it is not a file"},
    {"lgMsgGeneral_Track_File_Too_Large", "it is too large for a track layout file"},
    {"lgTitle_Edit_Track_Settings", "Edit Track Settings"},
    {"lgTitle_System_Setup_Wizard", "Track Wizard"},
    {"lgLabel_Track_Edit_General", "Track Details"},
    {"lgLabel_Track_General_Special", "Enter the name, venue and length of the track and how photocells are used."},
    {"lgLabel_TrackConfiguration_General", "Track Layout"},
    {"lgLabel_TrackConfiguration_General_Special", "Select the layout of timelines and sections for this track."},
    {"lgLabel_TrackConfiguration_Section", "Sections"},
    {"lgLabel_TrackConfiguration_Section_Special", "Enter the names, lengths and roles of the sections."},
    {"lgLabel_TrackConfiguration_Finish", "Apply the Configuration"},
    {"lgLabel_TrackConfiguration_Finish_Special", "These timelines and sections will be set up on the track."},
    {"lgLabel_Track_Name", "Name:"},
    {"lgLabel_Venue", "Venue:"},
    {"lgLabel_Photocell_Timeout", "Photocell time-out (ms):"},
    {"lgLabel_Photocell_Separation", "Photocell separation (ms):"},
    {"lgCombo_Km", "Kilometers"},
    {"lgCombo_Miles", "Miles"},
    {"lgLabel_RequiredForDisplayingTheSpeed", "The length is required for displaying the speed."},
    {"lgButton_Direction_Clock_Wise", "Clockwise"},
    {"lgButton_UsePhotoCells", "Use photocells"},
    {"lgButton_Default", "Default"},
    {"lgLabel_New_Track", "New Track"},
    {"lgLabel_Select_TrackLayout", "Select a track layout"},
    {"lgButton_ShowClockwiseTracks", "Show Clockwise Tracks"},
    {"lgButton_ShowCounterClockwiseTracks", "Show Counterclockwise Tracks"},
    {"lgLabel_Timeline", "Timeline"},
    {"lgLabel_Timelines", "Timelines"},
    {"lgLabel_Name", "Name"},
    {"lgLabel_Short_Name", "Short Name"},
    {"lgLabel_Type", "Type"},
    {"lgCombo_None", "None"},
    {"lgTitle_Change_Track_Configuration", "Change Track Configuration"},
    {"lgMsgGeneral_Change_Track_Configuration_Error",
     "The track configuration cannot be changed while a run is active on this track."},
    {"lgMsgGeneral_Change_Track_Configuration",
     "This layout removes timelines or sections used by runs with results. Do you want to change the track "
     "configuration?"},
    {"lgTitle_Length_Required", "Length Required"},
    {"lgMsgGeneral_Specify_Section_Length", "Specify the length of section %s to display its speed."},
    {"lgTitle_System_Setup", "Track Setup"},
    {"lgLabel_Track_overview", "Track Overview"},
    {"lgLabel_Track_overview_comment", "Drag a timeline marker to place it on the picture."},
    {"lgLabel_Sections_Setup", "Sections"},
    {"lgLabel_Track_Tasks", "Track Tasks"},
    {"lgLabel_Track_Timeline_Tasks", "Track Timeline Tasks"},
    {"lgLabel_Pit_Timeline_Tasks", "Pit Timeline Tasks"},
    {"lgLabel_Section_Tasks", "Section Tasks"},
    {"lgButton_Edit_Track_Settings", "Edit track settings"},
    {"lgButton_Load_Track_Picture", "Load track picture"},
    {"lgButton_Load_Standard_Track", "Load standard track"},
    {"lgButton_Load_Track_XML", "Load track from file"},
    {"lgButton_Save_Track_XML", "Save track to file"},
    {"lgButton_Add_New_Timeline", "Add new timeline"},
    {"lgButton_Edit_Timeline", "Edit timeline"},
    {"lgButton_Delete_Timeline", "Delete timeline"},
    {"lgButton_Add_New_Section", "Add new section"},
    {"lgButton_Edit_Section", "Edit section"},
    {"lgButton_Delete_Section", "Delete section"},
    {"lgLabel_Advanced_Setup_For", "Advanced setup for"},
    {"lgLabel_Picture_Files", "Picture Files"},
    {"lgTitle_Open_Picture", "Open Picture"},
    {"lgTitle_Apply_Layout", "Apply Layout"},
    {"lgMsgGeneral_Apply_New_Layout", "Do you want to apply the new layout to this track?"},
    {"lgTitle_Save_Track_Configuration", "Save Track Configuration"},
    {"lgMsgGeneral_Track_File_Not_Saved", "The track configuration file could not be written:\n%s"},
};

}  // namespace

// Built from the same array that SetupPageText searches, so a row added above is part of both the
// language table and the English fallback without a second list to maintain. The size of the array
// is not written down anywhere, so no count needs adjusting either.
LanguageTable SetupPageLanguageTable() { return MakeLanguageTable("setuppage", kTexts); }

// The key must be a valid zero-terminated string, because it is compared as text below. The result
// is a string of its own, which the caller can keep or change without touching the table. With
// lgLabel_Venue and no translation the result is "Venue:"; with a translation it is the translated
// text.
std::string SetupPageText(const char* key)
{
    // The translation is asked first so that the user's language takes precedence over the English
    // text in this file.
    std::string text = TranslateDataText(key);
    // Getting the key back counts as no translation. The comparison is by content, since one side
    // is a std::string. It follows that a translation spelled exactly like its key would be taken
    // for a missing one and the search would go on in the table.
    if (text != key)
        return text;
    // A linear search from the top: if a key stood in the table twice, the first row would win and
    // the second would never be reached. Wrapping the key in a string_view compares characters;
    // two plain char pointers would be compared by address and could differ for equal texts. The
    // loop runs only for keys without a translation.
    for (const LanguageText& pair : kTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    // At this point the text still equals the key, so a key unknown to both sources shows up on
    // screen under its own name instead of as an empty label. Keys used by the views but not
    // listed above, such as lgLabel_Passings, depend entirely on the translation lookup and end
    // here without one.
    return text;
}

// For texts that name something, such as the timeline in lgMsgGeneral_Delete_Timeline or the
// section in lgMsgGeneral_Specify_Section_Length. The value is passed as it is and is not looked
// up as a key, so a caller who wants it translated has to do that beforehand.
std::string SetupPageText(const char* key, const std::string& value)
{
    // The text is looked up first and the value filled in afterwards, so the placeholder is
    // searched for in the translated sentence. This lets each language put the value where its
    // word order needs it, provided the translation keeps the placeholder. An unknown key takes
    // the same path, with the key itself as the text.
    return FillPlaceholder(SetupPageText(key), value);
}

}  // namespace ravelo
