/*
 * Exercises CLanguages from the listing of language files to translation, formatting and
 * serialization. Init takes the built-in English texts and lists the files of a folder;
 * SelectLanguage then reads the chosen file, and translations use its texts before the English
 * ones. Most tests write files into the fixture's folder first, because a file must exist when
 * Init runs to be listed. Damaged input is given both as files and as buffers: a bad file leaves
 * English in use, while a bad buffer leaves the object empty.
 */
#include "framework/kernel/Languages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "tests/support/LanguageFiles.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kGerman = 7;
constexpr uint32_t kFrench = 12;

// clang-format off
const LanguageText kTable[] = {
    {"lgButton_Abort", "Abort"},
    {"lgLabel_Lap", "Lap"},
    {"lgLabel_Laps", "Laps"},
    {"lgLabel_Car", "Car"},
    {"lgLabel_CarBike", "Car/Bike"},
    {"lgMsg_Port", "Port %d is in use"},
    {"lgMsg_Name", "Hello %s"},
    {"lgMsg_Count", "%d of %d rows"},
    {"lgLabel_Percent", "100%% done"},
    {"lgLabel_Empty", ""},
    {"lgLabel_Twice", "first"},
    {"lgLabel_Twice", "second"},
};
// clang-format on

const std::vector<LanguageEntry> kGermanEntries = {
    {"lgButton_Abort", "Abbrechen"},     {"lgLabel_Lap", ""},         // empty: English stays
    {"lgLabel_Laps", "Runde"},           {"lgLabel_Laps", "Runden"},  // a later entry wins
    {"lgOnly_German", "Nur Deutsch"},    {"lgMsg_Port", "Port %d belegt"},
    {"lgMsg_Name", "Hallo %d"},  // reads another argument than English
    {"lgMsg_Count", "%d von %d Zeilen"},
};

// Each test gets a fresh fixture, and with it its own folder and its own CLanguages still without
// texts.
class LanguagesTest : public ::testing::Test {
protected:
    // A file starts with the code, the id and the name. The code 0x0407 is therefore what Listed()
    // shows as 1031, while kGerman is the id used for selection.
    void WriteGerman(const std::string& name = "german.lang") const
    {
        folder.Write(name, MakeLanguageFile(0x0407, kGerman, "Deutsch", kGermanEntries));
    }

    // Passes its own table, so these tests do not depend on which tables the program has
    // registered.
    void Init() { languages.Init(kTable, static_cast<int>(std::size(kTable)), folder.Path()); }

    // The position of the walk is kept inside the CLanguages object: GetFirstLanguage starts it
    // over, so two walks over one object cannot be nested.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> list;
        for (CLanguage* l = languages.GetFirstLanguage(); l != nullptr; l = languages.GetNextLanguage())
            list.push_back(std::to_string(l->GetId()) + " " + l->GetName() + " " + std::to_string(l->GetCode()) + " " +
                           std::filesystem::path(l->GetPath()).filename().string());
        return list;
    }

    ProgramFolder folder;
    CLanguages languages;
};

TEST_F(LanguagesTest, InitListsEnglishAndTheFirstReadableFileOfEachId)
{
    WriteGerman("a_german.lang");
    folder.Write("b_german_again.lang", MakeLanguageFile(2, kGerman, "Deutsch 2", {{"lgButton_Abort", "X"}}));
    folder.Write("c_english.lang", MakeLanguageFile(3, CLanguages::kEnglishId, "Fake", {{"lgButton_Abort", "Y"}}));
    folder.Write("d_empty.lang", "");
    // Six bytes hold the 4-byte code and only half of the id.
    folder.Write("e_cut_head.lang", MakeLanguageFile(4, 1049, "Russkij", {}).substr(0, 6));
    // Fourteen bytes hold code, id and the length of the name, but only two of its seven letters.
    folder.Write("f_cut_name.lang", MakeLanguageFile(5, 1041, "Nihongo", {}).substr(0, 14));
    folder.Write("g_french.LANG", MakeLanguageFile(6, kFrench, "Français", {}));
    folder.Write("h_other.txt", MakeLanguageFile(7, 1031, "Other", {}));
    std::filesystem::create_directory(folder.FilePath("i_folder.lang"));

    Init();
    // English comes first with code 0 and no path, hence the trailing space. The files follow in
    // name order: b repeats id 7, c has English's id, d to f cannot be read, h has another
    // extension and i is a folder. The extension matches in upper case too.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"9 English 0 ", "7 Deutsch 1031 a_german.lang",
                                                  "12 Français 6 g_french.LANG"}));
    EXPECT_EQ(languages.GetLanguageId(), CLanguages::kEnglishId);

    // A file with English's id never replaces the built-in texts.
    EXPECT_FALSE(languages.SelectLanguage(CLanguages::kEnglishId));
    EXPECT_EQ(languages.Translate("lgButton_Abort"), "Abort");
    ASSERT_TRUE(languages.SelectLanguage(kGerman));
    EXPECT_EQ(languages.Translate("lgButton_Abort"), "Abbrechen");  // from the first file
}

// The order of lookup is a non-empty text of the current language, then the English text even if
// that is empty, then the key itself.
TEST_F(LanguagesTest, TranslationFallsBackFromCurrentToEnglishToTheKey)
{
    WriteGerman();
    Init();
    ASSERT_TRUE(languages.SelectLanguage(kGerman));
    EXPECT_EQ(languages.GetLanguageId(), kGerman);
    struct Case {
        const char* key;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"lgButton_Abort", "Abbrechen"},
        {"lgLabel_Lap", "Lap"},  // empty translation
        {"lgLabel_Laps", "Runden"},
        {"lgOnly_German", "Nur Deutsch"},
        {"lgLabel_Empty", ""},  // English has the key, with an empty text
        {"lgLabel_Twice", "second"},
        {"lgLabel_Percent", "100% done"},  // used as a format even without arguments
        {"lgUnknown_%d%s%%", "lgUnknown_%d%s%%"},  // unknown: unchanged, not formatted
        {"", ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(languages.Translate(c.key), c.text) << c.key;
}

TEST_F(LanguagesTest, SelectionNeedsAListedOtherLanguage)
{
    WriteGerman();
    Init();
    EXPECT_FALSE(languages.SelectLanguage(1049));  // not listed
    EXPECT_EQ(languages.GetLanguageId(), CLanguages::kEnglishId);
    ASSERT_TRUE(languages.SelectLanguage(kGerman));

    // Selecting the current language again does not read the file again.
    folder.Write("german.lang", MakeLanguageFile(1, kGerman, "Deutsch", {{"lgButton_Abort", "Neu"}}));
    EXPECT_FALSE(languages.SelectLanguage(kGerman));
    EXPECT_EQ(languages.Translate("lgButton_Abort"), "Abbrechen");

    // Leaving German drops its texts, so selecting it again below reads the rewritten file and
    // shows "Neu".
    ASSERT_TRUE(languages.SelectLanguage(CLanguages::kEnglishId));
    EXPECT_EQ(languages.Translate("lgButton_Abort"), "Abort");
    EXPECT_EQ(languages.Translate("lgOnly_German"), "lgOnly_German");
    ASSERT_TRUE(languages.SelectLanguage(kGerman));
    EXPECT_EQ(languages.Translate("lgButton_Abort"), "Neu");

    // A file gone since the listing: its id is taken, English is shown.
    folder.Write("french.lang", MakeLanguageFile(1, kFrench, "Français", {{"lgButton_Abort", "Annuler"}}));
    // A second object is needed because the first one made its listing before french.lang existed.
    CLanguages other;
    other.Init(kTable, static_cast<int>(std::size(kTable)), folder.Path());
    std::filesystem::remove(folder.FilePath("french.lang"));
    EXPECT_TRUE(other.SelectLanguage(kFrench));
    EXPECT_EQ(other.GetLanguageId(), kFrench);
    EXPECT_EQ(other.Translate("lgButton_Abort"), "Abort");
}

TEST_F(LanguagesTest, DamagedFileIsRejectedWholeAndEnglishKept)
{
    const std::string good = MakeLanguageFile(1, kGerman, "Deutsch", kGermanEntries);
    // A complete head without count or entries. It keeps the damaged files listed, so that the
    // damage is met only when the language is selected.
    const std::string head = LanguageFileBytes().U32(1).U32(kGerman).Text("Deutsch").Bytes();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"cut inside the last entry", good.substr(0, good.size() - 3)},
        {"cut after the count", head + LanguageFileBytes().U32(3).Bytes()},
        {"count far beyond the file", MakeLanguageFile(1, kGerman, "Deutsch", kGermanEntries, 0xFFFFFFFFu)},
        {"count one beyond the entries",
         MakeLanguageFile(1, kGerman, "Deutsch", kGermanEntries, static_cast<uint32_t>(kGermanEntries.size() + 1))},
        {"text length beyond the file",
         head + LanguageFileBytes().U32(1).Text("lgButton_Abort").U32(0x7FFFFFFFu).Bytes() + "Abbrechen"},
        {"no count", head},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same file name, and a new CLanguages makes sure that the bytes are
        // really read for it.
        folder.Write("german.lang", c.bytes);
        CLanguages fresh;
        fresh.Init(kTable, static_cast<int>(std::size(kTable)), folder.Path());
        // Selection succeeds and the id changes even though no text could be loaded.
        EXPECT_TRUE(fresh.SelectLanguage(kGerman));
        EXPECT_EQ(fresh.GetLanguageId(), kGerman);
        // In the first case this entry is intact and only the last one is cut, so the English text
        // here proves that entries read before the damage are discarded too.
        EXPECT_EQ(fresh.Translate("lgButton_Abort"), "Abort");
        EXPECT_EQ(fresh.Translate("lgOnly_German"), "lgOnly_German");
    }
}

TEST_F(LanguagesTest, OverlongAndMalformedTextsAreHandledPerEntry)
{
    std::string longText;
    while (longText.size() < 3000)
        longText += "\xc3\xa9";  // é: 2047 bytes would cut one in half
    folder.Write("german.lang", MakeLanguageFile(1, kGerman, "Deutsch",
                                                 {{"lgButton_Abort", longText},
                                                  {"lgLabel_Laps", "Runden \xff\xfe"},  // not UTF-8
                                                  {"lgLabel_Lap", "Runde"}}));
    Init();
    ASSERT_TRUE(languages.SelectLanguage(kGerman));
    const std::string abort = languages.Translate("lgButton_Abort");
    // The limit of 2047 bytes falls inside the 1024th two-byte character, so 1023 whole ones
    // remain: 1023 * 2 = 2046.
    EXPECT_EQ(abort.size(), 2046u);
    EXPECT_EQ(abort, longText.substr(0, 2046));
    // Only the malformed entry is dropped and falls back to English; the entry after it is still
    // loaded.
    EXPECT_EQ(languages.Translate("lgLabel_Laps"), "Laps");
    EXPECT_EQ(languages.Translate("lgLabel_Lap"), "Runde");
}

// Builds the va_list that TranslateFormatV expects. The key is a plain pointer because va_start
// must not be given a reference as the last named parameter.
std::string TranslateListed(const CLanguages& languages, const char16_t* key, ...)
{
    va_list args;
    va_start(args, key);
    std::string text = languages.TranslateFormatV(key, args);
    va_end(args);
    return text;
}

TEST_F(LanguagesTest, FormattingFillsInTheArguments)
{
    WriteGerman();
    Init();
    EXPECT_EQ(languages.TranslateFormat(u"lgMsg_Port", 51738), "Port 51738 is in use");
    EXPECT_EQ(languages.TranslateFormat("lgMsg_Count", 3, 10), "3 of 10 rows");
    // UTF-16 arguments are converted, and the result is UTF-8 like that of the narrow form below.
    EXPECT_EQ(languages.TranslateFormat(u"lgMsg_Name", u"Zoë"), "Hello Zoë");
    EXPECT_EQ(languages.TranslateWithText("lgMsg_Name", "Zoë"), "Hello Zoë");
    EXPECT_EQ(languages.TranslateFormat(u"lgUnknown_%d", 5), "lgUnknown_%d");
    EXPECT_EQ(TranslateListed(languages, u"lgMsg_Count", 3, 10), "3 of 10 rows");
    // At most 2047 characters come out.
    const std::u16string big(3000, u'x');
    // "Hello " takes 6 of the 2047 characters, which leaves 2041 for the argument.
    EXPECT_EQ(languages.TranslateFormat(u"lgMsg_Name", big), "Hello " + std::string(2041, 'x'));

    ASSERT_TRUE(languages.SelectLanguage(kGerman));
    EXPECT_EQ(languages.TranslateFormat(u"lgMsg_Port", 51738), "Port 51738 belegt");
    EXPECT_EQ(TranslateListed(languages, u"lgMsg_Count", 3, 10), "3 von 10 Zeilen");
    // The translation wants a number where the caller gives a text: shown as
    // written when the arguments are typed, the English text for a C list.
    EXPECT_EQ(languages.TranslateWithText("lgMsg_Name", "Zoë"), "Hallo %d");
    // A va_list carries no types, so the arguments cannot reveal the mismatch; it shows in the
    // texts, where German has %d and English %s.
    EXPECT_EQ(TranslateListed(languages, u"lgMsg_Name", u"Zoë"), "Hello Zoë");
    EXPECT_EQ(TranslateListed(languages, u"lgUnknown_%s", u"x"), "lgUnknown_%s");
}

TEST_F(LanguagesTest, CopyDefaultTextTakesTheSourceText)
{
    Init();
    languages.CopyDefaultText("lgLabel_Car", "lgLabel_CarBike");
    EXPECT_EQ(languages.Translate("lgLabel_Car"), "Car/Bike");
    EXPECT_EQ(languages.Translate("lgLabel_CarBike"), "Car/Bike");
    // A missing source counts as empty and is created; so is a missing target.
    languages.CopyDefaultText("lgLabel_New", "lgLabel_Missing");
    // An unknown key would come back as itself, so the empty results prove that both entries now
    // exist.
    EXPECT_EQ(languages.Translate("lgLabel_New"), "");
    EXPECT_EQ(languages.Translate("lgLabel_Missing"), "");
}

TEST_F(LanguagesTest, BufferFormCarriesListAndBothTextSets)
{
    WriteGerman();
    Init();
    ASSERT_TRUE(languages.SelectLanguage(kGerman));
    CTTBuffer buffer(64);
    // The flag gives the direction: false writes the object into the buffer, true fills the object
    // from it.
    languages.Serialize(buffer, false);

    CLanguages copy;
    // This entry must be gone after reading, which shows that the list is replaced and not
    // extended.
    copy.AddLanguage(1049, "Stale", "", 0);
    // Writing left the position at the end, so reading has to start over from the beginning.
    buffer.Rewind();
    copy.Serialize(buffer, true);
    ASSERT_FALSE(buffer.IsReadFailed());
    EXPECT_EQ(copy.GetLanguageId(), kGerman);
    std::vector<std::string> names;
    for (CLanguage* l = copy.GetFirstLanguage(); l != nullptr; l = copy.GetNextLanguage())
        names.push_back(std::to_string(l->GetId()) + " " + l->GetName() + " " + l->GetPath());
    EXPECT_EQ(names, (std::vector<std::string>{"9 English ", "7 Deutsch " + folder.FilePath("german.lang")}));
    EXPECT_EQ(copy.Translate("lgButton_Abort"), "Abbrechen");
    EXPECT_EQ(copy.Translate("lgLabel_Lap"), "Lap");
    EXPECT_EQ(copy.Translate("lgLabel_Twice"), "second");

    // The pairs come in key order: the first English key follows the list.
    buffer.SetPosition(0);
    uint32_t id = 0;
    uint32_t count = 0;
    // The layout is walked by hand: current id, number of languages, then two numbers and two
    // texts for each language. A change to the serialized form has to be repeated here.
    buffer.Read(id).Read(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t skip = 0;
        std::string text;
        buffer.Read(skip).Read(skip).ReadText(text).ReadText(text);
    }
    std::string firstKey;
    // count is reused and now holds the number of English pairs, which is not checked; the first
    // key comes right after it.
    buffer.Read(count).ReadText(firstKey);
    EXPECT_EQ(firstKey, "lgButton_Abort");

    // Cut short or with a count beyond the bytes: read as empty.
    for (uint32_t cut : {buffer.GetLength() - 1, 6u}) {
        CTTBuffer part(64);
        part.WriteRaw(buffer.GetData(), cut);
        part.Rewind();
        CLanguages broken;
        // The object is filled first, so that the checks below show a failed read clearing it and
        // not merely leaving an empty object empty.
        broken.Init(kTable, static_cast<int>(std::size(kTable)), folder.Path());
        broken.Serialize(part, true);
        EXPECT_TRUE(part.IsReadFailed());
        EXPECT_EQ(broken.GetFirstLanguage(), nullptr);
        // The key itself comes back because the built-in English texts are gone as well.
        EXPECT_EQ(broken.Translate("lgButton_Abort"), "lgButton_Abort");
    }
    CTTBuffer garbage(64);
    // A valid id followed by the largest possible count with no bytes behind it: the count must
    // not be believed.
    garbage.Write(uint32_t{7}).Write(uint32_t{0xFFFFFFFF});
    garbage.Rewind();
    CLanguages broken;
    broken.Serialize(garbage, true);
    EXPECT_EQ(broken.GetFirstLanguage(), nullptr);
}

// Three threads translate while this one switches the language, so each result must come entirely
// from one of the two languages.
TEST_F(LanguagesTest, TranslationsOnOtherThreadsSeeOneWholeLanguage)
{
    WriteGerman();
    Init();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const std::string text = languages.TranslateFormat(u"lgMsg_Port", 1);
                // The bare key would count as wrong too, so a moment with no texts loaded during a
                // switch is also noticed.
                if (text != "Port 1 is in use" && text != "Port 1 belegt")
                    ++wrong;
            }
        });
    }
    // Even steps select German and odd ones English, starting from English. Each call thus changes
    // the language, which matters because selecting the current one returns false.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(languages.SelectLanguage(i % 2 == 0 ? kGerman : CLanguages::kEnglishId));
    // Has to be set before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(LanguagesTest, ProcessPointerIsClearedWithItsObject)
{
    {
        CLanguages process;
        // The pointer is set by hand, and the end of the inner block destroys the object it points
        // to; the destructor must then reset it, or it would dangle.
        g_pLanguages = &process;
    }
    EXPECT_EQ(g_pLanguages, nullptr);
}

}  // namespace
}  // namespace ravelo::test
