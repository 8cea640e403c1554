#pragma once
// The competitor import: candidate competitors as rows of text fields, gathered from a delimited
// text file (in the ANSI code page, UTF-8 or UTF-16LE), from the competitors of a group, run or
// the competitor database, or from the N6 server's list; the map of field positions to the named
// competitor columns; and the creation of the ticked rows as new or changed competitors in one
// commit. Qt-free. GUI thread only (the result-manager and decoder-manager clients' thread).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/views/DMCommObserver.h"
#include "platform/Expected.h"

namespace ravelo {

class CDMComm;
class CRMComm;

// One candidate competitor: its fields in file or list order.
struct ImportRow {
    std::vector<std::string> fields;
    int import = 1;            // ticked for import
    std::string registration;  // the car registration the creation used

    // A copy of the field; empty for an index outside the fields.
    std::string GetField(int index) const;
};

// A file's text cut into rows of fields. quote 0 reads without quote handling; otherwise a field
// that begins with the quote runs to its closing quote, a doubled quote inside stands for one,
// and delimiters and line ends inside it belong to the field. Leading and trailing blanks of each
// field go; a row whose fields are all empty is left out. False when a row has more than
// maxFields fields or there are more than maxRows rows (rows holds what came before).
bool SplitDelimitedText(std::string_view text, char delimiter, char quote, size_t maxFields, size_t maxRows,
                        std::vector<std::vector<std::string>>& rows);

// The whole file; an error for one that cannot be opened or read, or is larger than maxBytes
// (code EFBIG).
Expected<std::string> ReadImportFile(const std::string& path, int64_t maxBytes);

class CImportCompetitor : public CCompetitorsObserver, public CDMCommObserver {
public:
    static constexpr uint32_t kDatabaseOwner = 0x80000000;
    static constexpr uint32_t kRunBit = 0x40000000;
    static constexpr uint32_t kEventBit = 0x80000000;
    // What the reader takes: larger files, more rows or more fields in a row are refused whole.
    static constexpr int64_t kMaxFileBytes = 32 * 1024 * 1024;
    static constexpr size_t kMaxRows = 100000;
    static constexpr size_t kMaxFields = 512;

    enum ESource : uint8_t {
        kSourceAnsiFile = 0,
        kSourceDatabase = 1,
        kSourceGroupRun = 2,
        kSourceN6Server = 3,
        kSourceUnicodeFile = 4,
    };

    CImportCompetitor();
    ~CImportCompetitor() override;
    CImportCompetitor(const CImportCompetitor&) = delete;
    CImportCompetitor& operator=(const CImportCompetitor&) = delete;

    // The 27 column names in field order of rows built from competitors, and the 17 of the N6
    // list and of exported files without drivers.
    static const std::vector<std::string>& ColumnNames();
    static const std::vector<std::string>& ShortColumnNames();

    // Registers as an observer of the decoder-manager client when one is given.
    void SetContext(CRMComm* comm, CDMComm* decoderComm);
    CRMComm* GetComm() const { return m_pComm; }

    // Reads the file by m_source (0 or 4); true when a delimiter was found and the lines were
    // read. A file that cannot be opened, is not text, is too large or holds no delimiter is told
    // in a message box and gives false; an empty file gives false without one.
    bool ReadCompetitorFile(const std::string& path);
    // The same over bytes already read: the encoding by m_source, then the rows and the header.
    bool ReadCompetitorText(const std::string& bytes);
    void LoadFromCompetitors();
    bool LoadFromDatabase(std::function<void()> notify);
    // Copies the competitors of a run (bit 30) or group (bit 31) once the client holds them;
    // notify runs once when they are in. A list the client already holds is taken at once.
    bool SetOwnerSource(uint32_t owner, std::function<void()> notify);
    // Asks the N6 server for its list; the rows follow with its answer. Always false.
    bool RequestFromN6Server();
    void SortRows(const std::string& column, bool ascending);
    uint32_t ParseTransponderText(const std::string& text) const;
    void ClearRows() { m_rows.clear(); }
    // Creates or changes a competitor of the target owner per ticked row, in one commit. False,
    // doing nothing, when the column map is empty.
    bool CreateCompetitors();
    // The target's competitors are in the client (rows are matched against them).
    bool IsTargetHeld() const;

    int GetColumn(const std::string& name) const;
    void SetColumn(const std::string& name, int index) { m_columnMap[name] = index; }
    const std::map<std::string, int>& GetColumnMap() const { return m_columnMap; }

    std::vector<std::unique_ptr<ImportRow>>& Rows() { return m_rows; }
    const std::vector<std::unique_ptr<ImportRow>>& Rows() const { return m_rows; }

    uint32_t m_targetOwner = 0;
    uint32_t m_sourceOwner = 0;
    uint8_t m_source = kSourceAnsiFile;
    int m_hasHeader = 0;
    int m_columnsAssigned = 0;
    int m_createdCount = 0;
    int m_updatedCount = 0;
    int* m_pReadyFlag = nullptr;      // set to 1 when the N6 list is in; the source page's
    uint32_t m_codePage = 0;          // of files of source 0; 0 is the system's ANSI code page
    void* m_pMessageOwner = nullptr;  // the window the message boxes belong to

    // The delimiter of the first line (tab, ',', '/', ';' or '\\', the most frequent, ties to the
    // lower code); ' ' when there is none.
    static char DetectDelimiter(std::string_view text);
    // The quote of the first line when it outnumbers the other quote and the delimiters; ' '
    // otherwise.
    static char DetectQuoteChar(std::string_view text, char delimiter);

    // CCompetitorsObserver: the awaited owner's competitors have arrived.
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void SubjectGone(CCompetitorsSubject* subject) override;
    // CDMCommObserver: the N6 server's list.
    void OnApplianceCompetitors(std::vector<std::string> lines) override;

private:
    void DetectHeader();
    void ShowError(const std::string& key) const;
    // The decoded text of a file's bytes, or the key of the message that tells why not.
    bool DecodeFile(const std::string& bytes, std::string& text, std::string& errorKey) const;
    std::string TextOf(const ImportRow& row, const std::string& column) const;
    // A registration made from the number and class and a random part, held by no competitor of
    // the target owner and not given out in this run.
    std::string GenerateRegistration(const std::string& number, const std::string& className, const uint16_t* crcTable);

    CRMComm* m_pComm = nullptr;    // not owned
    CDMComm* m_pDMComm = nullptr;  // not owned
    std::function<void()> m_notify;
    CCompetitorsSubject* m_pAwaited = nullptr;  // the owner whose competitors are awaited
    std::vector<std::unique_ptr<ImportRow>> m_rows;
    std::map<std::string, int> m_columnMap;
    std::set<std::string> m_givenRegistrations;  // generated in this creation run
    std::set<CCompetitorsSubject*> m_reported;   // lists that have reported since attached
};

}  // namespace ravelo
