#pragma once
// A run's settings on tab pages: a new run in a group, an existing run, the template run, or an
// outside change entry (the group wizard's) that is edited in place and not committed. On OK every
// page writes its fields into one run change entry, in page order, and the change set is
// committed. Made per use, modal. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseEvent;
class CBaseRun;
class CBaseTrack;
class CModifyRun;
class CRMComm;
class RunPage;

// The translation of a key of the run dialog and its pages.
std::string RunPageText(const char* key);

// What the pages see of their dialog.
class IRunDialog {
public:
    virtual ~IRunDialog() = default;
    virtual bool IsNewRun() const = 0;
    virtual uint32_t GetRunId() const = 0;
    virtual uint32_t GetGroupId() const = 0;
    virtual uint32_t GetTrackId() const = 0;
    virtual CBaseRun* GetRun() const = 0;
    virtual CBaseEvent* GetGroup() const = 0;
    virtual CBaseTrack* GetTrack() const = 0;
    virtual void OnRunTypeChanged(int type) = 0;
    // False while the dialog edits an entry in place that someone else sends.
    virtual bool SendsRun() const = 0;
};

class RunPage : public CZTLDialog {
public:
    RunPage(IRunDialog& dialog, unsigned templateId, std::string title);
    ~RunPage() override;

    virtual void Load() = 0;
    virtual void Save(CModifyRun& entry) = 0;
    virtual void OnRunTypeChanged(int type) { (void)type; }
    // The control whose value a save would refuse, or null.
    virtual QWidget* FindInvalid() { return nullptr; }
    const std::string& GetTitle() const { return m_title; }
    // Enter and Escape inside a page act as the dialog's OK and Cancel.
    void OnOK() override;
    void OnCancel() override;

protected:
    IRunDialog& m_dialog;

private:
    std::string m_title;
};

class CRunDialog : public CZTLDialog, public IRunDialog {
public:
    static constexpr unsigned kTemplateId = 11146;
    static constexpr int kPictureId = 11292;
    static constexpr int kHeaderId = 11291;
    static constexpr int kApplyCreateOther = 11285;
    static constexpr int kTabsId = 12084;
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    enum EPage { kGeneral = 0, kTiming = 1, kAutoFinish = 2, kQualification = 3, kTimelines = 4 };

    static std::unique_ptr<CRunDialog> Create(CRMComm* comm, QWidget* parent = nullptr);
    CRunDialog& SetGroupId(uint32_t id);
    CRunDialog& SetTrackId(uint32_t id);
    CRunDialog& SetRunId(uint32_t id);
    CRunDialog& SetModifyRun(CModifyRun* entry);
    ~CRunDialog() override;

    bool IsNewRun() const override;
    uint32_t GetRunId() const override { return m_runId; }
    uint32_t GetGroupId() const override { return m_groupId; }
    uint32_t GetTrackId() const override { return m_trackId; }
    CBaseRun* GetRun() const override { return m_pRun; }
    CBaseEvent* GetGroup() const override;
    CBaseTrack* GetTrack() const override;
    void OnRunTypeChanged(int type) override;
    bool SendsRun() const override { return m_pOutside == nullptr; }

    CRMComm* GetComm() const { return m_pRMComm; }
    RunPage* GetPage(int number) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    void ShowPage(int number);
    int GetShownPage() const { return m_shownPage; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnApplyCreateOther();
    // Validates and writes the pages into the change entry; false keeps the dialog open.
    bool SaveRun();

private:
    explicit CRunDialog(CRMComm* comm, QWidget* parent);

    CRMComm* m_pRMComm;
    CBaseRun* m_pRun = nullptr;
    CModifyRun* m_pOutside = nullptr;
    uint32_t m_runId = kNone;
    uint32_t m_groupId = kNone;
    uint32_t m_trackId = kNone;
    std::map<int, std::unique_ptr<RunPage>> m_pages;
    int m_shownPage = 0;
    bool m_closeAsCancel = false;
    bool m_connected = false;
};

}  // namespace ravelo
