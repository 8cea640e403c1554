#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

class CBaseChampionship;
class CTTBuffer;

// The data of a store: the entities keyed by id, the custom-field lists, the
// settings and the active run. The store owns every object it holds; it
// empties and fills itself only through the followed module's messages
// (CData).
//
// Used only on the thread of the module that owns the store.
class CBaseDataComm : public CBaseDataCommInterface {
public:
    static constexpr unsigned kFieldTypes = 4;

    CBaseDataComm();
    // Destroys every object still held.
    ~CBaseDataComm() override;

    CBaseTrack* GetFirstTrack() override { return m_tracks.GetFirst(); }
    CBaseTrack* GetNextTrack() override { return m_tracks.GetNext(); }
    CBaseTrack* GetTrack(unsigned id) override { return m_tracks.Lookup(id); }
    CBaseEvent* GetFirstEvent() override { return m_events.GetFirst(); }
    CBaseEvent* GetNextEvent() override { return m_events.GetNext(); }
    CBaseEvent* GetEvent(unsigned id) override { return m_events.Lookup(id); }
    CBaseEvent* GetRootEvent(CBaseEvent* event) override;
    CBaseRun* GetFirstRun() override { return m_runs.GetFirst(); }
    CBaseRun* GetNextRun() override { return m_runs.GetNext(); }
    CBaseRun* GetRun(unsigned id) override { return m_runs.Lookup(id); }
    CBaseMerge* GetFirstMerge() override { return m_merges.GetFirst(); }
    CBaseMerge* GetNextMerge() override { return m_merges.GetNext(); }
    CBaseMerge* GetMerge(unsigned id) override { return m_merges.Lookup(id); }
    int GetFieldCount(unsigned type) override;
    // Places the list's cursor on the field; an index past the end leaves it.
    CBaseField* GetField(unsigned type, unsigned index) override;
    CBaseTxTranslation* GetFirstTxTranslation() override { return m_translations.GetFirst(); }
    CBaseTxTranslation* GetNextTxTranslation() override { return m_translations.GetNext(); }
    CBaseTxTranslation* GetTxTranslation(unsigned id) override { return m_translations.Lookup(id); }
    CBaseNotification* GetFirstNotification() override { return m_notifications.GetFirst(); }
    CBaseNotification* GetNextNotification() override { return m_notifications.GetNext(); }
    CBaseNotification* GetNotification(unsigned id) override { return m_notifications.Lookup(id); }
    int64_t GetParameterInt64(const std::string& name) override { return m_parameters.GetInt64OrMax(name); }

    // The first translation in id order whose text is exactly the text; moves
    // the translation cursor.
    CBaseTxTranslation* FindTxTranslation(const std::string& text);
    // The list of field type 0 to 3; null for any other type.
    CObjectVector<CBaseField>* GetFieldList(unsigned type);
    CBaseChampionship* GetChampionship(unsigned id) const { return m_championships.Lookup(id); }
    const CObjectMap<uint32_t, CBaseChampionship>& GetChampionships() const { return m_championships; }

    CBaseRun* GetActiveRun() const { return m_activeRun; }
    int GetTrackCount() const { return m_tracks.GetCount(); }
    int GetEventCount() const { return m_events.GetCount(); }
    int GetRunCount() const { return m_runs.GetCount(); }
    int GetMergeCount() const { return m_merges.GetCount(); }
    // Walk in id order with the map's own cursor.
    CBaseChampionship* GetFirstChampionship() { return m_championships.GetFirst(); }
    CBaseChampionship* GetNextChampionship() { return m_championships.GetNext(); }
    const std::string& GetServerHostName() const { return m_serverHostName; }
    const CParameters& GetParameterSet() const { return m_parameters; }

    // For each field type 0 to 3: u32 count, then each field in its buffer form.
    void WriteFields(CTTBuffer& buffer);
    // A copy of the store's settings.
    void GetParameters(CParameters& out) const { out = m_parameters; }

protected:
    std::string m_serverHostName;
    CObjectMap<uint32_t, CBaseTrack> m_tracks;                    // owning
    CObjectMap<uint32_t, CBaseEvent> m_events;                    // owning; ids carry bit 31
    CObjectMap<uint32_t, CBaseRun> m_runs;                        // owning; ids carry bit 30
    CObjectMap<uint32_t, CBaseMerge> m_merges;                    // owning; ids carry bit 29
    CObjectMap<uint32_t, CBaseTxTranslation> m_translations;      // owning
    CObjectMap<uint32_t, CBaseChampionship> m_championships;      // owning
    CObjectMap<uint32_t, CBaseNotification> m_notifications;      // owning
    std::array<CObjectVector<CBaseField>, kFieldTypes> m_fields;  // owning, in the order sent
    CParameters m_parameters;
    CBaseRun* m_activeRun = nullptr;  // held in m_runs
};

}  // namespace ravelo
