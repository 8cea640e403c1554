#pragma once
// The competitor file writer: one header line of column names, then one line per competitor, in
// the layout the competitor import reads back (a comma and the UTF-8 mark, or a tab for a name
// holding ".txt"). Texts are quoted, a quote inside one doubled. Qt-free. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace ravelo {

class CBaseCompetitor;
class CRMComm;

class CExportCompetitor {
public:
    static constexpr uint32_t kDatabaseOwner = 0x80000000;

    // The competitors' lines, the header first, as the file holds them.
    static std::string CompetitorFileText(const std::vector<const CBaseCompetitor*>& competitors, bool driverMode,
                                          char delimiter);

    // Writes the file, replacing one of the name: the database's competitors, or the list's rows
    // (all, or only the selected ones) as competitors of the owner; hidden competitors and the
    // database's class entries are left out. The file is replaced whole: a failed write leaves
    // what was there before, and tells why.
    [[nodiscard]] Expected<void> WriteCompetitorFile(bool allRows, bool wholeDatabase);

    CRMComm* m_pComm = nullptr;  // not owned
    std::string m_fileName;
    uint32_t m_owner = 0;
    // The list's row keys in list order and the keys of its selected rows, as the wizard read them.
    std::vector<uint32_t> m_rowKeys;
    std::vector<uint32_t> m_selectedKeys;

private:
    std::vector<const CBaseCompetitor*> Collect(bool allRows, bool wholeDatabase) const;
};

}  // namespace ravelo
