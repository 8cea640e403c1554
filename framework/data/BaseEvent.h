#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/CompetitorContainerCallback.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/TTObject.h"

namespace ravelo {

class CBaseCompetitorContainer;
class CParameters;
class CTTBuffer;
class CXmlDocument;

// Sport codes held in text line 3 of an event.
struct SportCode {
    int code;
    const char* languageKey;
};
// The thirteen codes in the order the event pages offer them.
const SportCode* GetSportCodes(int& count);
// The language key of a code, or null for a code that names no sport.
const char* GetSportLanguageKey(int code);

// One event: a named meeting on a track with dates, footer texts and the
// sport. Events form a tree through their parent id. The event is the
// subject through which its competitors are announced.
class CBaseEvent : public CTTObject, public CCompetitorContainerCallback, public CCompetitorsSubject {
public:
    static constexpr uint8_t kFlagDeleted = 0x01;
    static constexpr uint8_t kFlagActive = 0x02;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr uint32_t kEventIdBit = 0x80000000;
    static constexpr int kDefaultSport = 3;
    // An event of this name is a template, passed over by searches.
    static constexpr const char* kTemplateName = "Def@ult Event Properties";

    // Text line indexes.
    static constexpr int kLineFooter1 = 0;
    static constexpr int kLineFooter2 = 1;
    static constexpr int kLineFooter3 = 2;
    static constexpr int kLineSport = 3;
    static constexpr int kLineFooter4 = 4;

    // Row mask bits.
    static constexpr uint32_t kRowId = 0x01;
    static constexpr uint32_t kRowName = 0x02;
    static constexpr uint32_t kRowDescription = 0x04;
    static constexpr uint32_t kRowShortName = 0x08;
    static constexpr uint32_t kRowStartDate = 0x10;
    static constexpr uint32_t kRowEndDate = 0x20;
    static constexpr uint32_t kRowTrackId = 0x40;
    static constexpr uint32_t kRowParentId = 0x80;

    // Both dates are the current time (seconds since 1970 UTC).
    CBaseEvent();
    // Detaches the observers; deletes a competitor container still held.
    ~CBaseEvent() override;
    // Copies the event's data: id, flags, texts, dates, track, parent and
    // text lines. Observers and the competitor container stay with the
    // original; the copy holds none.
    CBaseEvent(const CBaseEvent& other);
    CBaseEvent& operator=(const CBaseEvent& other);

    std::string GetName() const { return m_name; }
    std::string GetTextLine(int index) const;
    void SetTextLine(int index, const std::string& text);
    // Text line 3 as a decimal number; 3 when there is no such line or it is empty.
    int GetSport() const;
    bool IsDeleted() const { return (m_flags & kFlagDeleted) != 0; }
    bool IsActive() const { return (m_flags & kFlagActive) != 0; }
    bool IsTemplate() const { return m_name == kTemplateName; }

    // The competitor container is owned: Set deletes the one held before,
    // Delete deletes the held one and forgets it.
    CBaseCompetitorContainer* GetCompetitorContainer() const { return m_competitors; }
    void SetCompetitorContainer(CBaseCompetitorContainer* container);
    void DeleteCompetitorContainer();

    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Attributes "name" and "description" of the current element.
    virtual void SerializeXml(CXmlDocument& document, bool read);

    uint32_t m_id = 0;
    uint8_t m_flags = 0;  // other bits carried unchanged
    std::string m_name;
    std::string m_shortName;
    std::string m_description;
    uint32_t m_startDate = 0;
    uint32_t m_endDate = 0;
    uint32_t m_trackId = kNone;
    uint32_t m_parentId = kNone;  // kNone = a root event
    std::vector<std::string> m_textLines;

protected:
    CBaseCompetitorContainer* m_competitors = nullptr;
};

}  // namespace ravelo
