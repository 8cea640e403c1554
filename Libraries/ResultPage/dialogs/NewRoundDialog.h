#pragma once
// Adds one round to a championship: picked up from a run or merge through the export-points
// wizard, from a points file written by that wizard, or an empty round filled in by hand later; a round of more than one class then keeps the classes the
// operator ticks. The wizard builds the round as its own: the championship may be read anew or
// deleted while the wizard and its nested dialogs are open, so the caller finds it again by id
// afterwards, adds the round taken from the wizard and stores it.
//
// Threads: the window thread only.

#include <memory>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;

namespace Championship {
class CRound;
}  // namespace Championship

class CNewRoundDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10104;
    static constexpr int kTitle = 10155;
    static constexpr int kSubtitle = 10150;
    static constexpr int kPicture = 10156;
    static constexpr int kPickUp = 10154;
    static constexpr int kPickUpNote = 10161;
    static constexpr int kFromFile = 10153;
    static constexpr int kFromFileNote = 10151;
    static constexpr int kEmpty = 10157;
    static constexpr int kPageLabel = 10162;
    static constexpr int kEvents = 10148;
    static constexpr int kTree = 10149;
    static constexpr int kPath = 10152;
    static constexpr int kBrowse = 10146;
    static constexpr int kRoundName = 10158;
    static constexpr int kClasses = 10147;
    static constexpr int kBack = 10160;
    static constexpr int kNext = 10159;

    enum EPage { kSourcePage = 1, kRoundPage = 2, kClassPage = 3 };

    explicit CNewRoundDialog(QWidget* parent = nullptr);
    ~CNewRoundDialog() override;

    void SetContext(CRMComm* comm, int32_t eventId);
    // The round built, or none (also after Back from the class page and Cancel).
    const Championship::CRound* GetRound() const { return m_round.get(); }
    std::unique_ptr<Championship::CRound> TakeRound() { return std::move(m_round); }
    int GetPage() const { return m_page; }

    bool OnInitDialog() override;
    void OnNext();
    void OnBack();
    void OnBrowse();
    // A year row does nothing; an event row shows that event's runs and merges.
    void OnEventSelected(int index);
    void OnCancel() override;

private:
    void ShowPage(int page);
    void FillEvents();
    int CheckedSource() const;
    // False when the source gave no text (nothing happens then).
    bool BuildRound();
    void FillClasses();
    void DropRound();

    CRMComm* m_pComm = nullptr;
    int32_t m_eventId = -1;
    std::unique_ptr<Championship::CRound> m_round;
    int m_page = kSourcePage;
};

}  // namespace ravelo
