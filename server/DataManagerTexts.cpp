#include "server/DataManagerTexts.h"

#include <string_view>

#include "framework/kernel/TextConversion.h"
#include "framework/views/ViewLanguageTexts.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kDataManagerTexts[] = {
    // Failure boxes of the data files: the path, then the list's display name.
    {"lgMsgWarning_Failed_to_Write_File",
     "Failed to write [ %s ] datafile.\r\nCause: You do not have write permissions in this directory.\r\n\r\n"
     "%s data is saved to backup directory."},
    {"lgMsgWarning_Failed_to_Open_File",
     "Failed to open [ %s ] datafile.\r\nCause: You do not have write permissions in this directory.\r\n\r\n"
     "%s data will not be saved."},
    // The product name.
    {"lgTitle_Server_Warning", "%s Server Warning"},
    {"lgMsgWarning_FAT_Not_Recommend",
     "Ravelo detected the file system is of type FAT.\r\nQuelto does not recommend to run Ravelo on this file "
     "system."},
    {"lgTitle_Filesystem_Warning", "File System Warning"},

    // The server's notices and questions.
    {"lgHint_Name_Version_Server", "%s Server %s"},
    {"lgLabel_Server_Version_Has_Started", "%s server %s successfully started on %s"},
    {"lgLabel_Connected_to_Kernel", "%s successfully connected to %s server"},
    {"lgLabel_Disconnected_From_Kernel", "%s disconnected from %s server"},
    {"lgMsgGeneral_Close_Server_Program",
     "Close %s server?\r\n\r\nNote: This will stop decoder communication\r\nand all timing functionality"},
    {"lgMsgGeneral_Close_Server_Program_Remote_Connections",
     "There is/are %d remote computer(s) connected.\r\n\r\nClose %s server?\r\n\r\nNote: This will stop decoder "
     "communication\r\nand all timing functionality"},
    {"lgMenu_Start_Console", "&Start %s Console"},
    {"lgMenu_Exit_Server", "&Exit %s Server"},
    {"lgMsgGeral_Standby_Program_Message",
     "Please close %s first when you want to put the computer into hibernate or standby mode."},
    {"lgMsgGeral_Restart_Program_Timezone",
     "You need to restart %s to apply the new timezone settings.\r\n\r\nPlease close %s and the %s server."},
    {"lgTitle_Restart_Program", "Restart %s"},

    // Captions of the default competitor fields.
    {"lgHeader_NatState", "Nat/State"},
    {"lgHeader_Sponsor", "Sponsor"},
    {"lgHeader_Make", "Make"},
    {"lgHeader_Hometown", "Hometown"},
    {"lgHeader_Club", "Club"},
    {"lgHeader_ModelEngine", "Model/Engine"},
    {"lgHeader_Tires", "Tires"},
    {"lgHeader_Email", "E-mail"},
    // "lgHeader_Starting_Grid_Comment" is a view column's caption too: the views' table has it.
    {"lgHeader_Caused_Accident", "Caused Accident"},
    // Captions of the default event fields.
    {"lgHeader_Chief", "Chief"},
    {"lgHeader_Race_Director", "Race Director"},
    {"lgHeader_Other", "Other"},
    // "lgHeader_Sport": the views' table.
};
// clang-format on

const char* FindText(const LanguageTable& table, const char* key)
{
    for (size_t i = 0; i < table.count; ++i) {
        if (std::string_view(table.texts[i].key) == key)
            return table.texts[i].text;
    }
    return nullptr;
}

// Some field captions are the views' column captions, kept in the views' table.
const char* EnglishText(const char* key)
{
    const char* text = FindText(DataManagerLanguageTable(), key);
    return text != nullptr ? text : FindText(ViewLanguageTable(), key);
}

}  // namespace

LanguageTable DataManagerLanguageTable() { return MakeLanguageTable("datamanager", kDataManagerTexts); }

std::string TranslateDataManagerText(const char* key)
{
    if (g_pLanguages != nullptr)
        return g_pLanguages->Translate(key);
    const char* text = EnglishText(key);
    return text != nullptr ? text : key;
}

std::string FormatDataManagerTextArgs(const char* key, std::span<const FormatArg> args)
{
    const char* text = EnglishText(key);
    if (text == nullptr)
        return key;
    return WideStringToUtf8(FormatWide(Utf8StringToWide(text), args, CLanguages::kMaxTextLength));
}

}  // namespace ravelo
