/*
 * Each request is a bare message code with no further fields, created and sent by the same data
 * store, whose send result goes back to the caller.
 */
#include "Libraries/SetupPage/ResultManagerRequests.h"

#include <cstdint>

#include "framework/data/Data.h"
#include "framework/kernel/Message.h"

namespace ravelo {

namespace {

constexpr uint16_t kRecalculateAllTables = 0x8028;
constexpr uint16_t kDeleteAllViews = 0x8029;

}  // namespace

bool SendRecalculateAllTables(CData& data) { return data.SendMessage(data.CreateMessage(kRecalculateAllTables)); }

bool SendDeleteAllViews(CData& data) { return data.SendMessage(data.CreateMessage(kDeleteAllViews)); }

}  // namespace ravelo
