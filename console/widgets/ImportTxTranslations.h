#pragma once
// Transponder translations read from a file onto the result-manager client's translation change
// set, for the caller to commit. A translation's short number and its transponder each belong to
// one translation only: an entry is checked against the store and against the entries this import
// took before it, which the store does not hold until the commit. GUI thread only, like the client.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ravelo {

class CRMComm;

class CTxTranslationImport {
public:
    enum class EOutcome {
        kAdded,
        kSkipped,   // the store already holds the short number or the transponder
        kRejected,  // empty, too long or "0", a transponder below 16384, or taken by an earlier entry
    };
    static constexpr uint32_t kLowestTransponder = 0x4000;
    // A transponder number has 29 bits; "-1" read as a number is no transponder.
    static constexpr uint32_t kHighestTransponder = 0x1FFFFFFF;

    explicit CTxTranslationImport(CRMComm& comm) : m_comm(comm) {}

    // The short number may have 1 to maxBytes bytes.
    EOutcome Add(const std::string& name, uint32_t transponder, size_t maxBytes);
    // One line of the text form: the short number, a tab, the transponder text, optionally a CR. A
    // line without tab is all short number (less its first CR) with transponder 0. An empty line
    // and one holding only a CR (the blank line of a CR LF file) are skipped.
    EOutcome AddLine(std::string_view line);

private:
    CRMComm& m_comm;
    std::unordered_set<std::string> m_names;
    std::unordered_set<uint32_t> m_transponders;
};

// Every line of the UTF-8 text (lines end at LF, a last one without LF included) through
// CTxTranslationImport::AddLine; true when at least one line was rejected. Nothing is committed.
bool ImportTxTranslations(const std::string& text, CRMComm& comm);

}  // namespace ravelo
