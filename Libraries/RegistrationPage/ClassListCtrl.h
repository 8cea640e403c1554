#pragma once
// The registration view's class list: the classes of the selected run or group
// ("lgView_CompetitorClass"), each as "<class> (<count>)" with its picture, with new, modify,
// delete (the class's competitors, after a question that counts them) and select all.
//
// Thread: the GUI thread, with the client whose view it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CImageList;
class CZTLMenu;

// The eight class pictures (the last eight of bitmap 10088), by class image index 0-7: the class
// image list of the registration lists.
bool LoadClassImages(CImageList& images);

class CClassListCtrl : public CRMListCtrl {
public:
    static constexpr uint32_t kNoOwner = 0xFFFFFFFF;
    static constexpr uint32_t kDatabaseOwner = 0x80000000;
    static constexpr int kColumnWidth = 180;
    static constexpr unsigned kMenuBitmap = 10087;
    enum ECommand : unsigned { kNew = 33404, kModify = 33405, kDelete = 33406, kSelectAll = 33407 };

    explicit CClassListCtrl(QWidget* parent = nullptr);
    ~CClassListCtrl() override;

    void Init(CRMComm* comm, const CImageList* classImages);
    void SetOwner(uint32_t owner);
    uint32_t GetOwner() const { return m_owner; }
    void CloseView() override;
    // The row's class text; empty beyond the rows.
    std::string GetClassAt(int row) const;
    virtual void OnCommand(unsigned command);
    virtual void BuildContextMenu(CZTLMenu& menu) const;

    int GetDispInfo(LVITEMW* item) const override;

    // Deletes every competitor of the owner whose class is one of the texts, after the operator's
    // yes to a question that says how many real competitors go (class placeholders not counted).
    // False when nothing was deleted.
    static bool DeleteClasses(CRMComm& comm, uint32_t owner, const std::vector<std::string>& classes, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override;

    std::vector<std::string> SelectedClasses() const;

private:
    const CImageList* m_pClassImages = nullptr;  // not owned
    uint32_t m_owner = kNoOwner;
};

// The database window's class list: the database's classes, several selectable; database
// competitors dropped on a class row take that class in one commit.
class CDBClassListCtrl : public CClassListCtrl {
public:
    explicit CDBClassListCtrl(QWidget* parent = nullptr);
    ~CDBClassListCtrl() override;

    // The database competitor list is the one drag source it takes.
    void Init(CRMComm* comm, const CImageList* classImages, CRMListCtrl* competitorList);
    void OnCommand(unsigned command) override;
    void BuildContextMenu(CZTLMenu& menu) const override;
    int GetDispInfo(LVITEMW* item) const override;
    int OnDragOver(QWidget* source, int x, int y) override;
    void OnDrop(QWidget* source) override;
    // The drop's work: the database competitors of those ids take the row's class.
    void SetClassOf(const std::vector<uint32_t>& competitors, int row);

private:
    CRMListCtrl* m_pCompetitorList = nullptr;  // not owned
};

}  // namespace ravelo
