#pragma once
// Requests to the result manager that a track change needs, sent through the data store's module.

namespace ravelo {

class CData;

// Every result table is recalculated in full (0x8028).
bool SendRecalculateAllTables(CData& data);
// Every result view is dropped and built again when next asked for (0x8029); its clients reload.
bool SendDeleteAllViews(CData& data);

}  // namespace ravelo
