#pragma once
// The pickers over the catalogue: the sequence a monitor shows, chosen among the screen sizes
// found in the sequences (with a monitor, its own size first and selected; without one, only the
// "all" row of the sequences that stretch to the screen), and the theme of a new sequence. Both
// return the entry chosen, or null; they change nothing themselves. New starts the sequence
// editor on a new sequence; the lists stay as they are until the dialog opens again.
//
// The catalogue, the client and the monitor are borrowed. Thread: the GUI thread.

#include <cstdint>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListBox.h"

class QListWidget;

namespace ravelo {

class CAvailableSequence;
class CAvailableTheme;
class CMonitorInfo;
class CRMComm;
class CResultMonitorCatalog;

class CSequenceListItem : public CZTLListBoxItem {
public:
    CSequenceListItem(CAvailableSequence* sequence, int64_t key) : m_pSequence(sequence), m_nKey(key) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override;
    int64_t GetSortKey() override { return m_nKey; }
    int GetHeight() override { return 55; }
    CAvailableSequence* GetSequence() const { return m_pSequence; }

private:
    CAvailableSequence* m_pSequence;
    int64_t m_nKey;  // the catalogue's order
};

class CThemeListItem : public CZTLListBoxItem {
public:
    CThemeListItem(CAvailableTheme* theme, int64_t key) : m_pTheme(theme), m_nKey(key) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override;
    int64_t GetSortKey() override { return m_nKey; }
    int GetHeight() override { return 40; }
    CAvailableTheme* GetTheme() const { return m_pTheme; }

private:
    CAvailableTheme* m_pTheme;
    int64_t m_nKey;
};

class CSelectSequenceDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19500;
    static constexpr int kTitle = 19559;
    static constexpr int kSubtitle = 19561;
    static constexpr int kResolutions = 19603;
    static constexpr int kSequences = 19502;
    static constexpr int kNew = 19612;

    CSelectSequenceDialog(CResultMonitorCatalog* catalog, CRMComm* comm, CMonitorInfo* monitor, int32_t selection,
                          QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnNew();
    // Rebuilds the sequence list for the selected resolution row.
    void FillSequences();
    // The chosen entry after OK; null before.
    const CAvailableSequence* GetResult() const { return m_pResult; }

    template <typename T>
    T* Item(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

private:
    void AddResolutionRows();

    CResultMonitorCatalog* m_pCatalog;
    CRMComm* m_pComm;
    CMonitorInfo* m_pMonitor;
    int32_t m_nSelection;
    const CAvailableSequence* m_pResult = nullptr;
};

class CSelectThemeDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19525;
    static constexpr int kTitle = 19559;
    static constexpr int kSubtitle = 19561;
    static constexpr int kThemes = 19572;

    CSelectThemeDialog(CResultMonitorCatalog* catalog, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    const CAvailableTheme* GetResult() const { return m_pResult; }

    template <typename T>
    T* Item(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

private:
    CResultMonitorCatalog* m_pCatalog;
    const CAvailableTheme* m_pResult = nullptr;
};

// The key of a resolution row: width in the upper 16 bits, height in the lower; 0 for "all".
constexpr uint32_t ResolutionKey(int32_t width, int32_t height)
{
    return (static_cast<uint32_t>(width) << 16) | (static_cast<uint32_t>(height) & 0xFFFFu);
}

// Modal; the entry chosen, null on Cancel.
const CAvailableSequence* SelectSequence(CResultMonitorCatalog* catalog, CRMComm* comm, CMonitorInfo* monitor,
                                         int32_t selection, QWidget* parent = nullptr);
const CAvailableTheme* SelectTheme(CResultMonitorCatalog* catalog, QWidget* parent);

}  // namespace ravelo
