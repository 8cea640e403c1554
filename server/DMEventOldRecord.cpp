// The event records of data versions below 0x03030000.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMEventList.h"
#include "server/DMFieldList.h"
#include "server/DMTextConversion.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

// From it on the track and parent ids follow the flags, and the competitors are in the record.
constexpr uint32_t kFirstCompetitorsInRecordVersion = 0x02000000;
// Event ids of the versions below it count from 0 and track ids from 0; from it on they are kept.
constexpr uint32_t kFirstKeptIdVersion = 0x03000000;
// Records of the oldest layout hold a parent id only from it on.
constexpr uint32_t kFirstOldParentVersion = 0x01050000;
// Person records above it store their number as a double, else as a u32.
constexpr uint32_t kLastWholePersonNumberVersion = 0x02010190;

// A person of the competitor database of 2.0 and 2.1: a driver that competitors name by key.
struct SOldPerson {
    std::string first;
    std::string second;
    double number = 0.0;
    std::vector<std::string> texts;
};

// u32 count and the person records, by key (a later one replaces an earlier one).
bool ReadOldPersons(CTTBuffer& buffer, uint32_t version, std::map<std::string, SOldPerson>& persons)
{
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string key;
        uint32_t type = 0;
        SOldPerson person;
        buffer.ReadText(key).Read(type).ReadText(person.first).ReadText(person.second);
        if (version > kLastWholePersonNumberVersion) {
            fieldio::ReadDouble(buffer, person.number);
        } else {
            uint32_t number = 0;
            buffer.Read(number);
            person.number = number;
        }
        listio::SkipValues(buffer);
        listio::ReadTexts(buffer, person.texts);
        if (buffer.IsReadFailed())
            return false;
        if (person.second == "Gate$") {
            person.first.clear();
            person.second = "ClassCompetitor";
        }
        persons[key] = std::move(person);
    }
    return !buffer.IsReadFailed();
}

}  // namespace

bool CDMEventList::ReadOldCompetitorDatabase(CTTBuffer& buffer, uint32_t version)
{
    CDMEvent* database = GetDatabase();
    // The competitors move to the object store with the next save, before the list file is
    // written and the older file goes.
    database->TakeOverChildren();
    CDMCompetitorContainer& container = *database->GetCompetitors();
    std::map<std::string, SOldPerson> persons;
    const bool withPersons = version >= kFirstCompetitorsInRecordVersion;
    if (withPersons && !ReadOldPersons(buffer, version, persons))
        return false;
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto competitor = std::make_unique<CDMCompetitor>();
        std::vector<std::string> keys;
        if (!(withPersons ? competitor->ReadPersonDatabaseEntry(buffer, keys)
                          : competitor->ReadOldDatabaseEntry(buffer)))
            return false;
        for (const std::string& key : keys) {
            const auto person = persons.find(key);
            if (person == persons.end())
                continue;
            competitor->m_driverRegistration = key;
            competitor->m_firstName = person->second.first;
            competitor->m_lastName = person->second.second;
            competitor->m_points = person->second.number;
            for (const std::string& text : person->second.texts)
                competitor->AppendAdditional(text);
        }
        competitor->AfterOldRecord(version, true, &m_manager.GetGeneralFields());
        competitor->m_id = container.GetNextId();
        container.Insert(competitor.release());
    }
    return !buffer.IsReadFailed();
}

bool CDMEvent::ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* eventFields)
{
    uint32_t skipped = 0;
    const bool withCompetitors = version >= kFirstCompetitorsInRecordVersion;
    const bool keptIds = version >= kFirstKeptIdVersion;
    bool parentRead = true;
    buffer.Read(m_id).Read(skipped).Read(m_flags);
    if (withCompetitors) {
        buffer.Read(m_trackId).Read(m_parentId).ReadText(m_name).ReadText(m_shortName);
        if (keptIds)
            buffer.ReadText(m_description);
        buffer.Read(m_startDate);
        if (keptIds)
            buffer.Read(m_endDate);
        else
            m_endDate = m_startDate;
        buffer.Read(skipped);
    } else {
        m_flags &= kFlagDeleted;
        buffer.ReadText(m_name).ReadText(m_shortName).Read(m_startDate);
        m_endDate = m_startDate;
        buffer.Read(skipped).Read(m_trackId);
        parentRead = version >= kFirstOldParentVersion;
        if (parentRead)
            buffer.Read(m_parentId);
    }
    listio::ReadTexts(buffer, m_textLines);
    if (buffer.IsReadFailed())
        return false;

    // The oldest events name their track where a root event names no parent.
    if (!withCompetitors && parentRead && m_parentId == kNone)
        m_parentId = m_trackId;
    if (keptIds) {
        SetId(m_id);
        if (m_parentId != kNone)
            m_parentId |= kEventIdBit;
    } else {
        SetId(m_id + 1);
        if (m_parentId != kNone)
            m_parentId = (m_parentId | kEventIdBit) + 1;
    }
    if (eventFields != nullptr)
        eventFields->FitValues(m_textLines);

    if (withCompetitors) {
        // The competitors move to the object store with the next save, before the list file is
        // written and the older file goes.
        TakeOverChildren();
        if (!GetCompetitors()->Load(buffer, version))
            return false;
    }
    if (!keptIds)
        ++m_trackId;
    // Every older record is below 5.0.0.
    ConvertToUtf8(version);
    return true;
}

}  // namespace ravelo
