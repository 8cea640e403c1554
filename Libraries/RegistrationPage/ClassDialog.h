#pragma once
// Creates a class in the competitor database (as its placeholder competitor, which also keeps the
// class's picture) or renames a class of any owner, with one of the eight class pictures chosen.
// Made per use, modal, one commit on OK. GUI thread only.

#include <cstdint>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CImageList;
class CRMComm;

// The client holds the run (an id without the event bit) or the event, group or database.
bool IsClassOwnerHeld(CRMComm& comm, uint32_t owner);

class CClassDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11130;
    static constexpr int kImageListId = 11065;
    static constexpr int kPictureId = 11066;
    static constexpr int kTitleId = 11067;
    static constexpr int kNameId = 11068;
    static constexpr uint32_t kDatabaseOwner = 0x80000000;
    static constexpr unsigned kNewPicture = 11172;
    static constexpr unsigned kModifyPicture = 11166;
    static constexpr int kImageColumnWidth = 80;
    // The last name of the database competitor that stands for a class.
    static constexpr const char* kPlaceholderName = "ClassCompetitor";

    // A new class (isNew) or the class text renamed in the owner; the images are not owned.
    CClassDialog(CRMComm* comm, std::string className, bool isNew, uint32_t owner, const CImageList* classImages,
                 QWidget* parent = nullptr);
    ~CClassDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // The database's placeholder of the class with the picture (image + 1 stored; 0: none
    // chosen); nothing for another owner.
    void CreateClass(const std::string& name, int image);
    // Every competitor of the owner with exactly the old class takes the new one; with a picture
    // chosen the class's placeholder takes it (or the new name's, when it has one), or one is made
    // for the new name in the database.
    void RenameClass(const std::string& oldName, const std::string& newName, int image);

private:
    int SelectedImage() const;

    CRMComm* m_pRMComm;                          // not owned
    const CImageList* m_pClassImages = nullptr;  // not owned
    std::string m_strClass;
    bool m_bNew;
    uint32_t m_owner;
};

}  // namespace ravelo
