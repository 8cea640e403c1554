#pragma once
// The announcements of one run or merge (the owner id with its kind bit; -1 none) from the server
// view, with the menu that adds, modifies and deletes them, and the editor of one announcement: its
// kind (bit 0 "on printout and online", bit 1 "for race control and the announcer" of the flags
// byte; the other six bits kept) and its text of at most 100 characters. A new announcement leaves
// with id and timestamp 0; the owner's data manager gives both. Made per use, modal. GUI thread
// only.

#include <cstdint>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseModule;
class CRMComm;
class CRMListCtrl;
class CZTLMenu;

class CAnnouncementDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11127;
    static constexpr int kPictureId = 11006;
    static constexpr int kTitleId = 11004;
    static constexpr int kKindId = 11002;
    static constexpr int kTextId = 11000;
    static constexpr int kMaxText = 100;
    static constexpr uint32_t kNewAnnouncement = 0xFFFFFFFF;

    CAnnouncementDialog(CRMComm* comm, uint32_t announcementId, uint32_t ownerId, QWidget* parent = nullptr);
    ~CAnnouncementDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void LimitText();

    CRMComm* m_pRMComm;
    uint32_t m_id;
    uint32_t m_ownerId;
    bool m_found = false;
};

class CAnnouncementsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11128;
    static constexpr int kPictureId = 11006;
    static constexpr int kTitleId = 11004;
    static constexpr int kListId = 11005;
    static constexpr int kTextLineId = 11003;
    static constexpr unsigned kAdd = 34000;
    static constexpr unsigned kModify = 34001;
    static constexpr unsigned kDelete = 34002;
    static constexpr uint32_t kNoOwner = 0xFFFFFFFF;

    CAnnouncementsDialog(CBaseModule* module, CRMComm* comm, uint32_t ownerId, QWidget* parent = nullptr);
    ~CAnnouncementsDialog() override;

    bool OnInitDialog() override;
    void BuildContextMenu(CZTLMenu& menu) const;
    void OnCommand(unsigned command);
    CRMListCtrl* GetList() const;
    uint32_t GetOwnerId() const { return m_ownerId; }

protected:
    void done(int result) override;

private:
    // The first selected row's announcement id; false when none is selected.
    bool SelectedId(uint32_t& id) const;

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    uint32_t m_ownerId;
};

}  // namespace ravelo
