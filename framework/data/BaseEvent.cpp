#include "framework/data/BaseEvent.h"

#include <chrono>

#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SportCode kSports[] = {
    {2, "lgCombo_Motocross"},
    {3, "lgCombo_CarRacing"},
    {4, "lgCombo_MotorcycleRacing"},
    {6, "lgCombo_BicycleRacing"},
    {7, "lgCombo_Skating"},
    {8, "lgCombo_Running"},
    {10, "lgCombo_InlineSkating"},
    {11, "lgCombo_StockCar"},
    {12, "lgCombo_Swimming_Segmentation"},
    {996, "lgCombo_Competition_Karting"},
    {997, "lgCombo_Rental_Karting"},
    {998, "lgCombo_OtherOnRoad_Segmentation"},
    {999, "lgCombo_OtherOffRoad_Segmentation"},
};
// clang-format on

uint32_t NowSeconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace

const SportCode* GetSportCodes(int& count)
{
    count = static_cast<int>(sizeof(kSports) / sizeof(kSports[0]));
    return kSports;
}

const char* GetSportLanguageKey(int code)
{
    for (const SportCode& sport : kSports) {
        if (sport.code == code)
            return sport.languageKey;
    }
    return nullptr;
}

CBaseEvent::CBaseEvent() : CTTObject("event")
{
    m_startDate = NowSeconds();
    m_endDate = m_startDate;
}

CBaseEvent::~CBaseEvent() { DeleteCompetitorContainer(); }

CBaseEvent::CBaseEvent(const CBaseEvent& other)
    : CTTObject("event"),
      CCompetitorContainerCallback(),
      CCompetitorsSubject(),
      m_id(other.m_id),
      m_flags(other.m_flags),
      m_name(other.m_name),
      m_shortName(other.m_shortName),
      m_description(other.m_description),
      m_startDate(other.m_startDate),
      m_endDate(other.m_endDate),
      m_trackId(other.m_trackId),
      m_parentId(other.m_parentId),
      m_textLines(other.m_textLines)
{
}

CBaseEvent& CBaseEvent::operator=(const CBaseEvent& other)
{
    if (this == &other)
        return *this;
    m_id = other.m_id;
    m_flags = other.m_flags;
    m_name = other.m_name;
    m_shortName = other.m_shortName;
    m_description = other.m_description;
    m_startDate = other.m_startDate;
    m_endDate = other.m_endDate;
    m_trackId = other.m_trackId;
    m_parentId = other.m_parentId;
    m_textLines = other.m_textLines;
    return *this;
}

std::string CBaseEvent::GetTextLine(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_textLines.size())
        return std::string();
    return m_textLines[static_cast<size_t>(index)];
}

void CBaseEvent::SetTextLine(int index, const std::string& text)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= m_textLines.size())
        m_textLines.resize(static_cast<size_t>(index) + 1);
    m_textLines[static_cast<size_t>(index)] = text;
}

int CBaseEvent::GetSport() const
{
    if (m_textLines.size() <= static_cast<size_t>(kLineSport) || m_textLines[kLineSport].empty())
        return kDefaultSport;
    return ParseWholeNumber(m_textLines[kLineSport]);
}

void CBaseEvent::SetCompetitorContainer(CBaseCompetitorContainer* container)
{
    if (container == m_competitors)
        return;
    delete m_competitors;
    m_competitors = container;
}

void CBaseEvent::DeleteCompetitorContainer()
{
    CBaseCompetitorContainer* container = m_competitors;
    m_competitors = nullptr;
    delete container;
}

void CBaseEvent::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "name", m_name);
        fieldio::ReadRow(row, "description", m_description);
        fieldio::ReadRow(row, "shortname", m_shortName);
        fieldio::ReadRow(row, "startdate", m_startDate);
        fieldio::ReadRow(row, "enddate", m_endDate);
        fieldio::ReadRow(row, "trackid", m_trackId);
        fieldio::ReadRow(row, "parentid", m_parentId);
        return;
    }
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowName)
        row.SetString("name", m_name);
    if (mask & kRowDescription)
        row.SetString("description", m_description);
    if (mask & kRowShortName)
        row.SetString("shortname", m_shortName);
    if (mask & kRowStartDate)
        row.SetUInt("startdate", m_startDate);
    if (mask & kRowEndDate)
        row.SetUInt("enddate", m_endDate);
    if (mask & kRowTrackId)
        row.SetUInt("trackid", m_trackId);
    if (mask & kRowParentId)
        row.SetUInt("parentid", m_parentId);
}

void CBaseEvent::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_flags)
            .Read(m_trackId)
            .Read(m_parentId)
            .ReadText(m_name)
            .ReadText(m_shortName)
            .ReadText(m_description)
            .Read(m_startDate)
            .Read(m_endDate);
        listio::ReadTexts(buffer, m_textLines);
        return;
    }
    buffer.Write(m_id)
        .Write(m_flags)
        .Write(m_trackId)
        .Write(m_parentId)
        .WriteText(m_name)
        .WriteText(m_shortName)
        .WriteText(m_description)
        .Write(m_startDate)
        .Write(m_endDate);
    listio::WriteTexts(buffer, m_textLines);
}

void CBaseEvent::SerializeXml(CXmlDocument& document, bool read)
{
    if (read) {
        m_name = document.GetAttributeText("name");
        if (document.HasAttribute(u"description"))
            m_description = document.GetAttributeText("description");
        return;
    }
    document.SetAttributeText("name", m_name);
    if (!m_description.empty())
        document.SetAttributeText("description", m_description);
}

}  // namespace ravelo
