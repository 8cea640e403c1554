/*
 * Reads competitor lists into rows of text fields and turns the chosen rows into competitors of a
 * target event or run. Rows come from a delimited file, from an owner's or the database's
 * competitors, or from lines of an appliance; a column map tells which field holds which column
 * name. SetContext comes first, with the target owner already set, as it attaches to the target.
 * Owner lists are loaded when their subject reports through Update, which then calls the stored
 * notify. CreateCompetitors matches rows against the target, fills new or changed competitors and
 * ends with one commit.
 */
#include "Libraries/Wizards/ImportCompetitor.h"

#include <algorithm>
#include <cerrno>
#include <random>

#include "Libraries/SetupPage/BackupRules.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/R5Parser.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// The mark for no delimiter found; a blank is not among the characters DetectDelimiter tries, so
// it cannot be a real answer.
constexpr char kNoDelimiter = ' ';

// Seeded once per process, so that registrations drawn by two console starts differ.
std::mt19937& RegistrationGenerator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void TrimBlanks(std::string& text)
{
    TrimRight(text);
    TrimLeft(text);
}

// Strips line ends as well as blanks: SplitDelimitedText lets the carriage return of a CR LF pair
// run into the last field, and it is removed here.
void TrimLineEnd(std::string& text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    TrimLeft(text);
}

bool IsValidUtf8(const std::string& text) { return text.empty() || !Utf8StringToWide(text).empty(); }

// UTF-16LE bytes as UTF-8; false for an odd count or unpaired surrogates.
bool Utf16LeToUtf8(std::string_view bytes, std::string& text)
{
    if (bytes.size() % 2 != 0)
        return false;
    std::u16string wide(bytes.size() / 2, u'\0');
    // The low byte comes first: 41 00 gives 0x0041, "A". The casts to unsigned char keep a byte
    // such as 0xE9 from being sign-extended into the upper half.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    text = WideStringToUtf8(wide);
    return wide.empty() || !text.empty();
}

// Text holds no control characters but tab and the line ends.
bool IsPlainText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F;
    });
}

bool HasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number made of the field's digits alone; 0 without digits.
uint64_t DigitsKey(const std::string& text)
{
    uint64_t value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

std::string TransponderText(uint32_t number)
{
    char buffer[32];
    return FormatTransponderNumber(buffer, sizeof buffer, number);
}

CCompetitorsSubject* SubjectOf(CRMComm* comm, uint32_t owner)
{
    if (comm == nullptr)
        return nullptr;
    if ((owner & CImportCompetitor::kEventBit) != 0)
        return comm->GetEvent(owner);
    if ((owner & CImportCompetitor::kRunBit) != 0)
        return comm->GetRun(owner);
    return nullptr;
}

}  // namespace

// An index outside the row gives an empty text. This covers both short rows and the -1 that
// GetColumn returns for a column not mapped.
std::string ImportRow::GetField(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < fields.size() ? fields[static_cast<size_t>(index)]
                                                                    : std::string();
}

// Walks the text once, character by character, and gathers fields and rows through the two
// lambdas. Delimiters and line ends between quotes belong to the field. Rows whose fields are all
// empty are dropped. More than maxFields fields in a row or more than maxRows rows end the walk
// with false; the rows finished so far stay in the output.
bool SplitDelimitedText(std::string_view text, char delimiter, char quote, size_t maxFields, size_t maxRows,
                        std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> fields;
    std::string field;
    std::string tail;       // what follows a field's closing quote
    bool quoted = false;    // the field began with the quote
    bool inQuotes = false;  // between its quotes
    bool overflow = false;
    // An unquoted field is trimmed whole, a quoted one keeps the blanks inside its quotes: "Smith
    // " Jr becomes Smith Jr.
    auto endField = [&] {
        // What follows the closing quote up to the delimiter is kept, less its blanks.
        TrimLineEnd(quoted ? tail : field);
        if (quoted)
            field += tail;
        fields.push_back(std::move(field));
        field.clear();
        tail.clear();
        quoted = false;
        if (fields.size() > maxFields)
            overflow = true;
    };
    // The row is added before the count is tested, so on too many rows the output holds maxRows +
    // 1; ReadCompetitorText tells the two limits apart by that.
    auto endRow = [&] {
        endField();
        const bool empty = std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
        if (!empty && !overflow)
            rows.push_back(std::move(fields));
        fields.clear();
        if (rows.size() > maxRows)
            overflow = true;
    };
    for (size_t i = 0; i < text.size() && !overflow; ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c != quote) {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == quote) {
                field += quote;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (quote != 0 && c == quote && !quoted && field.find_first_not_of(' ') == std::string::npos) {
            // A quote opens a field only when nothing but blanks came before it, so 5" tall keeps
            // its quote as text. The blanks are dropped.
            field.clear();
            quoted = true;
            inQuotes = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            // A carriage return alone ends a row too: files of older Macs.
            endRow();
        } else {
            (quoted ? tail : field) += c;
        }
    }
    if (!overflow && (!field.empty() || !tail.empty() || !fields.empty() || quoted))
        endRow();
    return !overflow;
}

CImportCompetitor::CImportCompetitor() = default;

CImportCompetitor::~CImportCompetitor()
{
    CCompetitorsObserver::DetachAllSubjects(this);
    if (m_pDMComm != nullptr)
        DetachComm(m_pDMComm);
}

const std::vector<std::string>& CImportCompetitor::ColumnNames()
{
    // LoadFromCompetitors fills its rows by position in this order, and DetectHeader compares a
    // file's first row with these names, so an entry moved here must move there too.
    static const std::vector<std::string> names = {"No",           "Class",           "FirstName",
                                                   "LastName",     "CarRegistration", "DriverRegistration",
                                                   "Transponder1", "Transponder2",    "Transponder3",
                                                   "Transponder4", "Transponder5",    "Transponder6",
                                                   "Additional1",  "Additional2",     "Additional3",
                                                   "Additional4",  "Additional5",     "Additional6",
                                                   "Additional7",  "Additional8",     "Driver1",
                                                   "Driver2",      "Driver3",         "Driver4",
                                                   "Driver5",      "Driver6",         "SelectedMainTransponder"};
    return names;
}

const std::vector<std::string>& CImportCompetitor::ShortColumnNames()
{
    static const std::vector<std::string> names = {"No",
                                                   "Class",
                                                   "FirstName",
                                                   "LastName",
                                                   "CarRegistration",
                                                   "DriverRegistration",
                                                   "Transponder1",
                                                   "Transponder2",
                                                   "Additional1",
                                                   "Additional2",
                                                   "Additional3",
                                                   "Additional4",
                                                   "Additional5",
                                                   "Additional6",
                                                   "Additional7",
                                                   "Additional8",
                                                   "SelectedMainTransponder"};
    return names;
}

// m_targetOwner is read here, so the target must be chosen first. The attaching may call Update
// before it returns; with no notify stored this merely records that the target has reported.
void CImportCompetitor::SetContext(CRMComm* comm, CDMComm* decoderComm)
{
    m_pComm = comm;
    m_pDMComm = decoderComm;
    if (decoderComm != nullptr)
        AttachComm(decoderComm);
    // Rows are matched against the target's competitors, so the client must hold them.
    if (CCompetitorsSubject* target = SubjectOf(comm, m_targetOwner))
        CCompetitorsObserver::AttachSubject(target);
}

int CImportCompetitor::GetColumn(const std::string& name) const
{
    auto found = m_columnMap.find(name);
    return found != m_columnMap.end() ? found->second : -1;
}

void CImportCompetitor::ShowError(const std::string& key) const
{
    platform::ShowMessageBox(m_pMessageOwner, TranslateKey(key), TranslateKey("lgTitle_Import_Competitors"),
                             MB_OK | MB_ICONERROR);
}

// --- Reading files ---------------------------------------------------------------------------

Expected<std::string> ReadImportFile(const std::string& path, int64_t maxBytes)
{
    int handle = kInvalidFile;
    if (const int error = OpenFileForRead(handle, path); error != 0)
        return Unexpected(error, "Unable to open " + path);
    int64_t length = 0;
    // The length is checked before memory is taken for it, and a read that returns fewer bytes
    // counts as EIO. From here on each path passes CloseFile.
    int error = GetFileLength(handle, length);
    if (error == 0 && length > maxBytes)
        error = EFBIG;
    std::string bytes;
    if (error == 0) {
        bytes.resize(static_cast<size_t>(length));
        if (ReadFromFile(handle, bytes.data(), bytes.size()) != length)
            error = EIO;
    }
    CloseFile(handle);
    if (error != 0)
        return Unexpected(error, "Unable to read " + path);
    return bytes;
}

// Old rows go first, so a file that cannot be opened leaves none behind. EIO returns false without
// a message, the other errors show one.
bool CImportCompetitor::ReadCompetitorFile(const std::string& path)
{
    ClearRows();
    m_hasHeader = 0;
    m_columnsAssigned = 0;
    Expected<std::string> bytes = ReadImportFile(path, kMaxFileBytes);
    if (!bytes) {
        if (bytes.error().code == EFBIG)
            ShowError("lgMsgGeneral_Import_File_Too_Large");
        else if (bytes.error().code != EIO)
            ShowError("lgMsgGenaral_Unable_to_Open_File");
        return false;
    }
    return ReadCompetitorText(*bytes);
}

// Chooses the encoding by the source kind and by what the bytes look like. The key is preset to
// the not-a-text message, so a plain false return reports that; a source of another kind clears
// it, and the caller then shows nothing.
bool CImportCompetitor::DecodeFile(const std::string& bytes, std::string& text, std::string& errorKey) const
{
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    constexpr std::string_view kUtf16Mark = "\xFF\xFE";
    const std::string_view all(bytes);
    errorKey = "lgMsgGeneral_Import_Not_Text";
    if (m_source == kSourceAnsiFile) {
        // A file that marks itself as UTF-8 (the export's CSV files do) is read as UTF-8.
        if (HasPrefix(all, kUtf8Mark)) {
            text = bytes.substr(kUtf8Mark.size());
            return IsValidUtf8(text) && IsPlainText(text);
        }
        // A zero byte is refused here too, and that matters below, where the bytes are passed to
        // the conversion as a C string.
        if (!IsPlainText(all))
            return false;
        // The export's text files are UTF-8 without the mark; text in a code page with letters
        // beyond ASCII is as a rule no valid UTF-8.
        const bool ascii = std::all_of(all.begin(), all.end(), [](char c) { return (c & 0x80) == 0; });
        // The word Zürich in Windows-1252 has the single byte FC, which is not valid in UTF-8, so
        // it takes the code page; the same word in UTF-8 holds C3 BC and is kept as it stands.
        if (!ascii && IsValidUtf8(bytes)) {
            text = bytes;
            return true;
        }
        text = CodePageToUtf8(m_codePage != 0 ? m_codePage : SystemAnsiCodePage(), bytes.c_str());
        return true;
    }
    if (m_source != kSourceUnicodeFile) {
        errorKey.clear();
        return false;
    }
    if (HasPrefix(all, kUtf16Mark))
        return Utf16LeToUtf8(all.substr(kUtf16Mark.size()), text) && IsPlainText(text);
    const bool utf8Mark = HasPrefix(all, kUtf8Mark);
    std::string utf8 = utf8Mark ? bytes.substr(kUtf8Mark.size()) : bytes;
    // ASCII text in UTF-16LE has a zero byte in every character, which fails IsPlainText and leads
    // on to the UTF-16 attempt.
    const bool utf8Valid = IsValidUtf8(utf8) && IsPlainText(utf8);
    if (utf8Valid && DetectDelimiter(utf8) != kNoDelimiter) {
        text = std::move(utf8);
        return true;
    }
    // Without a delimiter as UTF-8 the bytes may be UTF-16LE without its mark.
    std::string wide;
    if (!utf8Mark && Utf16LeToUtf8(all, wide) && IsPlainText(wide) && DetectDelimiter(wide) != kNoDelimiter) {
        text = std::move(wide);
        return true;
    }
    text = std::move(utf8);
    if (!utf8Valid)
        return false;
    // Text, but not delimited: told as a wrong format by the caller.
    return true;
}

// Runs decoding, delimiter and quote detection and splitting in that order, since each needs the
// result before it. m_rows is filled only after the whole split succeeded, so a failure leaves no
// rows. Empty input fails without a message.
bool CImportCompetitor::ReadCompetitorText(const std::string& bytes)
{
    ClearRows();
    m_hasHeader = 0;
    m_columnsAssigned = 0;
    if (bytes.empty())
        return false;
    std::string text;
    std::string errorKey;
    if (!DecodeFile(bytes, text, errorKey)) {
        if (!errorKey.empty())
            ShowError(errorKey);
        return false;
    }
    const char delimiter = DetectDelimiter(text);
    if (delimiter == kNoDelimiter) {
        ShowError("lgMsgGenaral_Invalid_File_Format");
        return false;
    }
    const char detected = DetectQuoteChar(text, delimiter);
    // A field that begins with a double quote is quoted even when the first line quotes nothing.
    const char quote = detected != ' ' ? detected : '"';
    std::vector<std::vector<std::string>> rows;
    if (!SplitDelimitedText(text, delimiter, quote, kMaxFields, kMaxRows, rows)) {
        ShowError(rows.size() > kMaxRows ? "lgMsgGeneral_Import_Too_Many_Rows"
                                         : "lgMsgGeneral_Import_Too_Many_Columns");
        return false;
    }
    for (auto& fields : rows) {
        auto row = std::make_unique<ImportRow>();
        row->fields = std::move(fields);
        m_rows.push_back(std::move(row));
    }
    DetectHeader();
    return true;
}

// Judges by the first line alone. The greatest count wins and a tie goes to the earlier candidate
// in the list: a,b;c has one comma and one semicolon and gives the comma.
char CImportCompetitor::DetectDelimiter(std::string_view text)
{
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    char best = kNoDelimiter;
    ptrdiff_t bestCount = 0;
    for (char candidate : {'\t', ',', '/', ';', '\\'}) {
        const ptrdiff_t count = std::count(line.begin(), line.end(), candidate);
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

// A quote character is accepted if it outnumbers both the other one and the delimiters. The line
// "a","b" has four double quotes to one comma and gives the double quote; x,5 o'clock,y has one
// apostrophe to two commas and gives a blank, meaning none.
char CImportCompetitor::DetectQuoteChar(std::string_view text, char delimiter)
{
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    const ptrdiff_t apostrophes = std::count(line.begin(), line.end(), '\'');
    const ptrdiff_t quotes = std::count(line.begin(), line.end(), '"');
    const ptrdiff_t delimiters = std::count(line.begin(), line.end(), delimiter);
    if (quotes < apostrophes && delimiters < apostrophes)
        return '\'';
    if (apostrophes < quotes && delimiters < quotes)
        return '"';
    return ' ';
}

// The first row is a header only if each of its fields is a column name, case aside.
// No,Class,LastName maps 0, 1 and 2 and sets both flags; with No,Class,Town the first two are
// still mapped, but the flags are not set here and the row counts as data.
void CImportCompetitor::DetectHeader()
{
    if (m_rows.empty())
        return;
    m_columnMap.clear();
    m_hasHeader = 0;
    m_columnsAssigned = 0;
    const std::vector<std::string>& first = m_rows.front()->fields;
    size_t matched = 0;
    for (size_t i = 0; i < first.size(); ++i)
        for (const std::string& name : ColumnNames())
            if (CompareNoCase(first[i], name) == 0) {
                SetColumn(name, static_cast<int>(i));
                ++matched;
                break;
            }
    if (matched == first.size()) {
        m_hasHeader = 1;
        m_columnsAssigned = 1;
    }
}

// --- Other sources ---------------------------------------------------------------------------

void CImportCompetitor::LoadFromCompetitors()
{
    ClearRows();
    m_hasHeader = 0;
    if (m_pComm == nullptr)
        return;
    for (CBaseCompetitor* c = m_pComm->GetFirstCompetitor(m_sourceOwner); c != nullptr;
         c = m_pComm->GetNextCompetitor(m_sourceOwner)) {
        if (c->IsHidden() || c->m_lastName == "ClassCompetitor")
            continue;
        auto row = std::make_unique<ImportRow>();
        std::vector<std::string>& f = row->fields;
        f = {c->m_number, c->m_class, c->m_firstName, c->m_lastName, c->m_registration, c->m_driverRegistration};
        // Missing transponders, and drivers below, are pushed as empty texts: positions must stay
        // those of ColumnNames, where Driver1 is index 20 and SelectedMainTransponder 26.
        for (int i = 0; i < 6; ++i)
            f.push_back(i < c->GetTransponderCount() ? TransponderText(c->GetTransponder(i)) : std::string());
        for (int i = 0; i < CBaseCompetitor::kAdditionalFields; ++i)
            f.push_back(c->GetAdditionalField(i));
        for (uint8_t i = 0; i < 6; ++i)
            f.push_back(i < c->m_drivers.size() ? c->m_drivers[i] : std::string());
        f.push_back(TransponderText(GetTransponderNumber(c->GetMainTransponder())));
        m_rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < ColumnNames().size(); ++i)
        SetColumn(ColumnNames()[i], static_cast<int>(i));
    m_columnsAssigned = 1;
}

bool CImportCompetitor::LoadFromDatabase(std::function<void()> notify)
{
    m_sourceOwner = kDatabaseOwner;
    m_notify = std::move(notify);
    LoadFromCompetitors();
    return true;
}

bool CImportCompetitor::SetOwnerSource(uint32_t owner, std::function<void()> notify)
{
    m_sourceOwner = owner;
    m_notify = std::move(notify);
    if (owner == kDatabaseOwner) {
        LoadFromCompetitors();
        return true;
    }
    CCompetitorsSubject* subject = SubjectOf(m_pComm, owner);
    if (subject == nullptr)
        return true;
    // Set before the attaching, because Update may come from within it and compares against this
    // pointer.
    m_pAwaited = subject;
    if (CCompetitorsObserver::IsAttachedTo(subject)) {
        // Followed already (the target itself): once it has reported, no other report comes.
        if (m_reported.count(subject) != 0)
            Update(0, subject, 0, 0);
        return true;
    }
    // A list the client holds already reports at once from within the attaching.
    CCompetitorsObserver::AttachSubject(subject);
    return true;
}

// Each report is remembered, but only the awaited subject's loads rows, and only while a notify is
// stored.
void CImportCompetitor::Update(int, CCompetitorsSubject* subject, int, int)
{
    m_reported.insert(subject);
    if (subject != m_pAwaited || !m_notify)
        return;
    LoadFromCompetitors();
    // The callback is taken out and both members are cleared before it is called. It may therefore
    // ask for another owner through SetOwnerSource without its new request being wiped, and later
    // reports of this subject do not load the rows again.
    std::function<void()> notify = std::move(m_notify);
    m_notify = nullptr;
    m_pAwaited = nullptr;
    notify();
}

// Subjects are known by address alone: a new one placed at the same address would otherwise count
// as having reported.
void CImportCompetitor::SubjectGone(CCompetitorsSubject* subject)
{
    m_reported.erase(subject);
    if (subject == m_pAwaited)
        m_pAwaited = nullptr;
}

bool CImportCompetitor::IsTargetHeld() const
{
    CCompetitorsSubject* target = SubjectOf(m_pComm, m_targetOwner);
    return target == nullptr || m_reported.count(target) != 0;
}

// The false says that no rows are there yet; OnApplianceCompetitors takes the lines when they
// arrive and raises the ready flag.
bool CImportCompetitor::RequestFromN6Server()
{
    if (m_pDMComm != nullptr)
        m_pDMComm->RequestApplianceCompetitors();
    return false;
}

// Every line is a text of its own, split by comma and double quote; the rows are added to those
// already held.
void CImportCompetitor::OnApplianceCompetitors(std::vector<std::string> lines)
{
    for (const std::string& line : lines) {
        std::vector<std::vector<std::string>> rows;
        SplitDelimitedText(line, ',', '"', kMaxFields, 1, rows);
        for (auto& fields : rows) {
            auto row = std::make_unique<ImportRow>();
            row->fields = std::move(fields);
            m_rows.push_back(std::move(row));
        }
    }
    for (size_t i = 0; i < ShortColumnNames().size(); ++i)
        SetColumn(ShortColumnNames()[i], static_cast<int>(i));
    // Raised last, so whoever watches the flag finds rows and columns in place.
    if (m_pReadyFlag != nullptr)
        *m_pReadyFlag = 1;
}

// Sorts the rows in place and leaves them as they are if the column is not mapped. A header row
// stays on top. Equal rows keep their order, so sorting by LastName and then by Class lists each
// class by last name.
void CImportCompetitor::SortRows(const std::string& column, bool ascending)
{
    auto mapped = m_columnMap.find(column);
    if (mapped == m_columnMap.end())
        return;
    const int index = mapped->second;
    auto begin = m_rows.begin();
    if (m_hasHeader != 0 && m_rows.size() >= 2)
        ++begin;
    const bool byNumber = column == "No";
    std::stable_sort(begin, m_rows.end(), [&](const auto& a, const auto& b) {
        const std::string& left = ascending ? a->GetField(index) : b->GetField(index);
        const std::string& right = ascending ? b->GetField(index) : a->GetField(index);
        // By value, so 9 comes before 10; as text 10 would come first.
        if (byNumber)
            return DigitsKey(left) < DigitsKey(right);
        return CompareNoCase(left, right) < 0;
    });
}

// A translation of the text wins over reading it as a number. The parser's 0xFFFFFFFF becomes 0,
// which CreateCompetitors takes as no transponder.
uint32_t CImportCompetitor::ParseTransponderText(const std::string& text) const
{
    std::string upper = text;
    MakeUpper(upper);
    if (upper.empty())
        return 0;
    if (m_pComm != nullptr)
        if (CBaseTxTranslation* translation = m_pComm->FindTxTranslation(upper))
            return translation->m_id;
    const uint32_t number = ParseTransponderNumber(upper.c_str());
    return number == 0xFFFFFFFF ? 0 : number;
}

// --- Creating --------------------------------------------------------------------------------

std::string CImportCompetitor::TextOf(const ImportRow& row, const std::string& column) const
{
    return row.GetField(GetColumn(column));
}

// Joins the hex of a CRC over number and class with a random part. It depends on
// m_givenRegistrations, since the client's search does not know the competitors still waiting for
// the commit.
std::string CImportCompetitor::GenerateRegistration(const std::string& number, const std::string& className,
                                                    const uint16_t* crcTable)
{
    const uint16_t crc = ComputeCrc16String(crcTable, (number + className).c_str());
    // A factor of 0 would make the scaled part 0 on each draw.
    const uint32_t scale = crc != 0 ? crc : 1;
    std::uniform_int_distribution<uint32_t> draw(0, 0xFFFF);
    std::string registration;
    // A small hash leaves few scaled values: after a few taken ones the random part stands alone.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        const uint32_t random = draw(RegistrationGenerator());
        // The product fits in 32 bits: 0xFFFF * 0xFFFF is 4294836225. How many results remain
        // depends on the hash: 0x8000 allows just 0 and 0x8000, while an odd one allows all 65536.
        const uint32_t part = attempt < 32 ? (random * scale) % 65536 : random;
        // No padding: 1a with 2b and 1 with a2b both read 1a2b, hence the whole text is compared,
        // not its parts.
        registration = FormatText("%x%x", static_cast<unsigned>(crc), static_cast<unsigned>(part));
        if (m_givenRegistrations.count(registration) == 0 &&
            m_pComm->FindCompetitorByRegistration(m_targetOwner, registration) == nullptr)
            break;
    }
    m_givenRegistrations.insert(registration);
    return registration;
}

// Goes through the rows marked for import, settles a registration for each, then changes the
// competitor that matches or creates one. True means the rows were worked through, not that each
// gave a competitor.
bool CImportCompetitor::CreateCompetitors()
{
    if (m_columnMap.empty() || m_pComm == nullptr)
        return false;
    uint16_t crcTable[256];
    InitCrc16Table(crcTable);
    m_givenRegistrations.clear();
    size_t first = m_hasHeader != 0 ? 1 : 0;
    static const std::string kTransponders[] = {"Transponder1", "Transponder2", "Transponder3",
                                                "Transponder4", "Transponder5", "Transponder6"};
    static const std::string kDrivers[] = {"Driver1", "Driver2", "Driver3", "Driver4", "Driver5", "Driver6"};
    // The competitors this run adds, by registration: pending until the commit, so the client's
    // search does not see them, and a later row of the same registration is the same competitor.
    std::map<std::string, CModifyCompetitor*> added;
    for (size_t r = first; r < m_rows.size(); ++r) {
        ImportRow& row = *m_rows[r];
        if (row.import == 0)
            continue;
        std::string car = TextOf(row, "CarRegistration");
        std::string driver = TextOf(row, "DriverRegistration");
        TrimBlanks(car);
        TrimBlanks(driver);
        // Keyed by slot, so gaps stay: with just Transponder1 and Transponder3 filled, slots 0 and
        // 2 are set.
        std::map<int, uint32_t> transponders;
        std::map<int, std::string> drivers;
        for (int i = 0; i < 6; ++i) {
            if (const uint32_t number = ParseTransponderText(TextOf(row, kTransponders[i])); number != 0)
                transponders[i] = number;
            if (std::string name = TextOf(row, kDrivers[i]); !name.empty())
                drivers[i] = std::move(name);
        }
        const std::string className = TextOf(row, "Class");
        const std::string number = TextOf(row, "No");
        CBaseCompetitor* found = nullptr;
        // A registration in the row decides alone; class and number are searched only when the row
        // has none, and then both must be given and equal.
        if (!car.empty()) {
            found = m_pComm->FindCompetitorByRegistration(m_targetOwner, car);
        } else {
            if (!className.empty() && !number.empty())
                for (CBaseCompetitor* c = m_pComm->GetFirstCompetitor(m_targetOwner); c != nullptr;
                     c = m_pComm->GetNextCompetitor(m_targetOwner))
                    if (c->m_class == className && c->m_number == number) {
                        found = c;
                        break;
                    }
            // The registration names the competitor in run files, merges and grids: a matched
            // competitor keeps its own.
            car = found != nullptr && !found->m_registration.empty()
                      ? found->m_registration
                      : GenerateRegistration(number, className, crcTable);
        }
        CModifyCompetitor* change = found != nullptr ? m_pComm->ModifyCompetitor(m_targetOwner, found->m_id) : nullptr;
        // Two rows with the new registration A1 give one competitor: the first is counted as
        // created, the second as updated, and its values replace the first's.
        if (found == nullptr)
            if (const auto made = added.find(car); made != added.end())
                change = made->second;
        if (change != nullptr) {
            ++m_updatedCount;
        } else {
            change = m_pComm->NewCompetitor(m_targetOwner);
            if (change == nullptr)
                continue;
            ++m_createdCount;
            added.emplace(car, change);
        }
        // Emptied first, so a slot the row leaves blank does not keep its old entry.
        change->ClearTransponders();
        change->m_drivers.clear();
        if (driver.empty())
            driver = "D" + car;
        change->m_number = number;
        // A column that is not mapped reads as empty text, so the competitor's field becomes empty
        // as well.
        change->m_firstName = TextOf(row, "FirstName");
        change->m_lastName = TextOf(row, "LastName");
        change->m_class = className;
        change->UpdateName();
        for (int i = 0; i < 6; ++i) {
            if (auto t = transponders.find(i); t != transponders.end())
                change->SetTransponder(static_cast<unsigned>(i), t->second);
            if (auto d = drivers.find(i); d != drivers.end())
                change->SetDriverName(static_cast<uint8_t>(i), d->second);
        }
        if (const std::string main = TextOf(row, "SelectedMainTransponder"); !main.empty())
            change->SetMainTransponder(ParseTransponderText(main));
        // Column names count from 1, the fields from 0: Additional1 goes to index 0.
        for (int n = 1; n <= CBaseCompetitor::kAdditionalFields; ++n)
            change->SetAdditional(n - 1, TextOf(row, "Additional" + std::to_string(n)));
        change->m_registration = car;
        change->m_driverRegistration = driver;
        // Hands the registration back, drawn or matched, so that the row tells which competitor it
        // became.
        row.registration = car;
    }
    m_pComm->Commit(0, 0);
    return true;
}

}  // namespace ravelo
