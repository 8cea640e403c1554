#include "Libraries/RegistrationPage/RegistrationDialogs.h"

#include "Libraries/RegistrationPage/CarDriverDialog.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/LanguageTable.h"

namespace ravelo {

namespace {

CCarDriverDialog& Editor(CDialogLib& library)
{
    auto* editor = static_cast<CCarDriverDialog*>(library.GetKeptDialog(EDialogKind::kCarDriver));
    if (editor == nullptr)
        editor = static_cast<CCarDriverDialog*>(
            library.KeepDialog(EDialogKind::kCarDriver, std::make_unique<CCarDriverDialog>()));
    editor->SetComm(library.GetRMComm());
    return *editor;
}

SDialogResult RunCarDriver(CDialogLib& library, const SDialogRequest& request)
{
    CCarDriverDialog& editor = Editor(library);
    for (const SCarDriverRequest& entry : request.carDriverQueue) {
        switch (entry.kind) {
        case 0:
            editor.QueueMergeRow(entry.value1, entry.value2);
            break;
        case 1:
            editor.QueueEventCompetitor(entry.value1, entry.value2);
            break;
        case 2:
            editor.QueueRunCompetitor(entry.value1, entry.value2);
            break;
        case 4:
            editor.QueueNewEventCompetitor(entry.value1, entry.text);
            break;
        case 5:
            editor.QueueNewRunCompetitor(entry.value1, entry.text);
            break;
        default:
            break;
        }
    }
    SDialogResult result;
    result.code = editor.DoModal();
    return result;
}

}  // namespace

void RegisterRegistrationDialogs()
{
    static const bool texts = RegisterLanguageTable(RegistrationLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kCarDriver, RunCarDriver);
}

}  // namespace ravelo
