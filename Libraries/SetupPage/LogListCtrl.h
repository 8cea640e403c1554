#pragma once
// The setup frame's system-messages pane: the decoder manager's log items and every error of the
// console's log, newest at the end, the latest kMaxItems kept. The list follows new rows only
// while its end is in view. Its columns are defined while the decoder-manager client is
// registered and removed (their settings saved) when it is not. GUI thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/kernel/LogItem.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CDMComm;

// The level icon of a log priority: 2 errors below 50, 1 up to 99, 0 information.
int GetLogIcon(uint8_t priority);
// The decoder's hardware address of a decoder message; empty for "syncat" and without a decoder.
std::string GetLogMacText(const CLogItem& item);
// Decoder manager items and errors of any module.
bool IsShownLogItem(const CLogItem& item);

class CLogListCtrl : public CZTLListCtrl {
public:
    static constexpr size_t kMaxItems = 10000;
    static constexpr const char* kListName = "DecoderLogList";

    explicit CLogListCtrl(QWidget* parent = nullptr);
    ~CLogListCtrl() override;

    void DefineColumns();
    // Saves the column settings, drops every item and every column.
    void Clear();
    void AddItem(const CLogItem& item);
    size_t GetLogCount() const { return m_items.size(); }
    const CLogItem* GetLogItem(int row) const;
    int GetDispInfo(LVITEMW* item) const override;

private:
    std::deque<std::unique_ptr<CLogItem>> m_items;
    CImageList m_images;
    bool m_defined = false;
};

class CSystemMessageDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 13651;
    static constexpr int kList = 13662;

    explicit CSystemMessageDialog(CDMComm* comm, QWidget* parent = nullptr);
    ~CSystemMessageDialog() override;

    bool OnInitDialog() override;
    void OnRegistered() override;
    void OnReset() override;
    void AddLogItem(const CLogItem& item);
    CLogListCtrl* GetList() const { return GetDlgItem<CLogListCtrl>(kList); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDMComm* m_comm;
};

}  // namespace ravelo
