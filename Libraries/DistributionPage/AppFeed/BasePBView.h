#pragma once
// The base of the app feed's message builders: one builder turns one source (a view of the
// result-manager client, or entities) into the bytes of one serialised RaveloViews::View. View
// builders bind to their view with Connect and read its rows by column key through a column map
// built once per Connect; a key the view lacks is reported once per read ("Error: GetValue from
// unknown column ...") and read as the field's default. Every text a builder puts into the
// message is made valid UTF-8 first (a proto3 reader refuses the whole message otherwise); the
// first repair of a connection is logged ("protobuffeed", priority 50).
//
// A builder sends nothing: Build gives the bytes (empty when there is nothing to send).
//
// Thread: the thread of the client and its views (the console's user-interface thread); no locks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RaveloBaseMessages.pb.h"
#include "RaveloViews.pb.h"

namespace ravelo {

class CRMComm;
class CRun;
class CTTView;
class CTTViewCell;
class CTTViewRow;

class BasePBView {
public:
    // The log items of the app feed.
    static constexpr const char* kLogCategory = "protobuffeed";
    static constexpr uint32_t kLogPriorityError = 50;
    // Cell attributes the result manager sets.
    static constexpr uint32_t kAttributePersonalBest = 3;
    static constexpr uint32_t kAttributeOverallBest = 4;
    static constexpr uint32_t kAttributeBetter = 5;
    static constexpr uint32_t kAttributeWorse = 6;
    static constexpr int kDriverEntries = 6;
    // The custom competitor fields' columns: this prefix and the field's index.
    static constexpr const char* kAdditionalFieldKey = "lgHeader_CarAdditional%d";

    // Not connected; changed rows only. The client may be null (the notification builders).
    BasePBView(CRMComm* client, std::string name);
    virtual ~BasePBView();
    BasePBView(const BasePBView&) = delete;
    BasePBView& operator=(const BasePBView&) = delete;

    // The bytes of the connected view's message; the base has none.
    virtual std::vector<uint8_t> Build();
    // The bytes of a delete notice; the base has none.
    virtual std::vector<uint8_t> BuildDelete();
    virtual bool IsConnected() const;

    // Binds to the view (null unbinds) and the run whose data the view holds; the column map
    // starts over from the view's columns.
    void Connect(CTTView* view, CRun* run);
    // False: all rows in display order (a new client's snapshot); true: the rows of the view's
    // latest change.
    void SetChangedRowsOnly(bool changedOnly) { m_changedRowsOnly = changedOnly; }
    bool IsChangedRowsOnly() const { return m_changedRowsOnly; }

    const std::string& GetName() const { return m_name; }
    CTTView* GetView() const { return m_view; }
    CRun* GetRun() const { return m_run; }

    // The rows of the selected list one after the other; null at the end.
    const CTTViewRow* GetFirstRow();
    const CTTViewRow* GetNextRow();

    // Typed reads of a row's cell in the column with the key (see the .cpp for what each cell
    // kind answers). An unknown key is reported and gives the default; so does a row without
    // the cell, silently.
    uint32_t GetValueUInt(const CTTViewRow& row, std::string_view key);
    int32_t GetValueInt(const CTTViewRow& row, std::string_view key);
    double GetValueDouble(const CTTViewRow& row, std::string_view key);
    int64_t GetValueInt64(const CTTViewRow& row, std::string_view key);
    // The cell's display text as the view holds it; null by default.
    const char* GetValueText(const CTTViewRow& row, std::string_view key);
    // A copy of the display text, made valid UTF-8; null by default.
    std::unique_ptr<std::string> GetValueString(const CTTViewRow& row, std::string_view key);
    uint32_t GetValueAttribute(const CTTViewRow& row, std::string_view key);

    // Laps (top 16 bits, signed) and time (low 48 bits, not negative) of a difference or gap value.
    static std::pair<int32_t, int64_t> SplitLapsAndTime(int64_t value);

    static std::vector<uint8_t> Serialize(const RaveloViews::View& envelope);
    // The messages serialised in this process so far, by every builder: a feed that is off
    // serialises none.
    static uint64_t SerialisedMessages();

    // The competitor block of the row; with extra also its extra information.
    void FillCompetitorInformation(const CTTViewRow& row, RaveloBaseMessages::CompetitorInformation* info, bool extra);

    // The parts of a result row (the results builder's): best times, pit information, the six
    // driver entries, and the times or speeds of the run track's sections and best sections.
    void FillBestTimes(const CTTViewRow& row, RaveloViewResults::ResultViewRow* out);
    void FillPitInfo(const CTTViewRow& row, RaveloViewResults::ResultViewRow* out);
    void FillDriverInfo(const CTTViewRow& row, RaveloViewResults::ResultViewRow* out);
    void FillSections(const CTTViewRow& row, RaveloViewResults::ResultViewRow* out);
    void FillBestSections(const CTTViewRow& row, RaveloViewResults::ResultViewRow* out);

    // 3 personal best, 4 overall best, 5 better; no indicator for any other attribute.
    static RaveloBaseEnums::TimeIndicator TimeIndicatorOf(uint32_t attribute);

protected:
    // The texts of the custom fields of the type (1 events, 2 runs), in definition order; a
    // field without column or text adds nothing.
    void FillAdditionalFields(const CTTViewRow& row, uint32_t type,
                              google::protobuf::RepeatedPtrField<std::string>* out);
    // The ids of the rows the view's latest change removed, in that order.
    std::vector<uint32_t> RemovedRowIds() const;

    // The text made valid UTF-8; the first repair of a connection is reported with where the
    // text came from.
    std::string ValidText(std::string text, std::string_view source);
    CRMComm* GetClient() const { return m_client; }

private:
    void BuildColumnMap();
    void FillSectionList(const CTTViewRow& row, const char* prefix,
                         google::protobuf::RepeatedPtrField<RaveloBaseMessages::Section>* list);
    // The row's cell in the column with the key; null (reported when the key is unknown).
    const CTTViewCell* FindCell(const CTTViewRow& row, std::string_view key);

    CRMComm* m_client;  // not owned
    CTTView* m_view = nullptr;
    CRun* m_run = nullptr;
    std::map<std::string, int32_t, std::less<>> m_columns;  // transparent: lookups by view
    bool m_changedRowsOnly = true;
    std::string m_name;
    bool m_repairReported = false;
    size_t m_walk = 0;  // position of the row walk in the selected list
};

}  // namespace ravelo
