/*
 * Drives one announcer screen. SetRun or SetMerge releases what was shown before, then opens the
 * list view chosen by the template and feeds the information boxes. SetTemplate and SetPrecision
 * only store a value, and Refresh reopens the current run or merge with it. Font, start row,
 * template and precision go through one settings file, read in OnInitDialog and written by
 * SaveSettings. Leaving full screen is a request posted to the page, and ExitFullScreen then puts
 * the screen back among the tabs.
 */
#include "Libraries/ResultMonitor/announcer/AnnouncerDialog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FontConversion.h"
#include "console/controls/LogFont.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLPng.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMResultInfoBox.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

// The order counts: entry i fills m_pictures[i] and the same slot of the array given to both
// boxes. There have to be as many ids as m_pictures has places.
constexpr unsigned kPictureIds[] = {14567, 14554, 14570, 14561, 14551};
constexpr int kHotKeys[] = {CAnnouncerListCtrl::kKeyRight, CAnnouncerListCtrl::kKeyLeft, CAnnouncerListCtrl::kKeyReturn,
                            CAnnouncerDialog::kKeyEscape};
// Room for the boxes' one item each (the upper one compact) without a scroll bar.
constexpr int kUpperHeight = 84;
constexpr int kLowerHeight = 104;
constexpr int kMargin = 6;
// The face name a LOGFONT holds.
constexpr size_t kFaceNameLength = 31;

// Exactly one of the two member pointers is set, since a LOGFONT mixes 32-bit and 8-bit fields.
// Loading and saving both walk this table, so a field added here is read and written under the
// same name.
struct SFontField {
    const char* name;
    int32_t LOGFONTW::*wide;
    uint8_t LOGFONTW::*narrow;
};
// In the order the file lists them.
constexpr SFontField kFontFields[] = {
    {"lfCharSet", nullptr, &LOGFONTW::lfCharSet},
    {"lfClipPrecision", nullptr, &LOGFONTW::lfClipPrecision},
    {"lfEscapement", &LOGFONTW::lfEscapement, nullptr},
    {"lfHeight", &LOGFONTW::lfHeight, nullptr},
    {"lfItalic", nullptr, &LOGFONTW::lfItalic},
    {"lfOrientation", &LOGFONTW::lfOrientation, nullptr},
    {"lfOutPrecision", nullptr, &LOGFONTW::lfOutPrecision},
    {"lfPitchAndFamily", nullptr, &LOGFONTW::lfPitchAndFamily},
    {"lfQuality", nullptr, &LOGFONTW::lfQuality},
    {"lfStrikeOut", nullptr, &LOGFONTW::lfStrikeOut},
    {"lfUnderline", nullptr, &LOGFONTW::lfUnderline},
    {"lfWeight", &LOGFONTW::lfWeight, nullptr},
    {"lfWidth", &LOGFONTW::lfWidth, nullptr},
};

QFont DefaultListFont()
{
    LOGFONTW font;
    // In a LOGFONT a positive height is that of the whole character cell, where a negative one
    // would measure the characters alone. Weight 700 is bold.
    font.lfHeight = 16;
    font.lfWeight = 700;
    font.lfFaceName = u"MS Shell Dlg 2";
    return FontFromLogFont(font);
}

// Only creates the controls under their ids. Layout gives them their places.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(800, 500);
    DialogControl<CRMResultInfoBox>(d, CAnnouncerDialog::kUpperInfo);
    DialogControl<CAnnouncerListCtrl>(d, CAnnouncerDialog::kList);
    DialogControl<CRMResultInfoBox>(d, CAnnouncerDialog::kLowerInfo);
}

}  // namespace

CAnnouncerDialog::CAnnouncerDialog(CBaseModule* module, CRMComm* comm, CMonitorInfo* monitor, QWidget* page)
    : CZTLDialog(kTemplateId, page),
      m_pModule(module),
      m_pComm(comm),
      m_pMonitor(monitor),
      m_pPage(page),
      m_listFont(DefaultListFont())
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildTemplate);
        return true;
    }();
    (void)registered;
}

CAnnouncerDialog::~CAnnouncerDialog()
{
    // The list is missing when the dialog was never initialised, and there is then nothing to save
    // or close. Saving comes before Release because the column settings are saved only while the
    // list still has a run or merge.
    if (GetList() != nullptr) {
        SaveSettings();
        Release();
    }
}

CAnnouncerListCtrl* CAnnouncerDialog::GetList() const { return GetDlgItem<CAnnouncerListCtrl>(kList); }
CRMResultInfoBox* CAnnouncerDialog::GetUpperInfo() const { return GetDlgItem<CRMResultInfoBox>(kUpperInfo); }
CRMResultInfoBox* CAnnouncerDialog::GetLowerInfo() const { return GetDlgItem<CRMResultInfoBox>(kLowerInfo); }

void CAnnouncerDialog::SetMonitorIndex(int index)
{
    if (GetList() != nullptr)
        GetList()->SetMonitorIndex(index);
}

bool CAnnouncerDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Without this, a child widget does not paint the black window colour set below.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // The boxes are given plain pointers, while m_pictures keeps ownership.
    CZTLPng* pictures[5] = {};
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        m_pictures[i] = std::make_unique<CZTLPng>();
        m_pictures[i]->LoadFromResource(kPictureIds[i]);
        pictures[i] = m_pictures[i].get();
    }
    CAnnouncerListCtrl* list = GetList();
    list->SetComm(nullptr, m_pComm);
    list->SetBkColor(RGB(0, 0, 0));
    m_rowImages.Create(LoadResourceImage(EResourceKind::kBitmap, kRowImagesBitmap), 32, RGB(255, 0, 255));
    list->SetImageList(&m_rowImages, LVSIL_SMALL);
    // Releases over the rows and the boxes reach the screen as well as the controls.
    for (QWidget* w : {static_cast<QWidget*>(list->viewport()), static_cast<QWidget*>(GetUpperInfo()),
                       static_cast<QWidget*>(GetLowerInfo())})
        w->installEventFilter(this);
    GetUpperInfo()->Init(m_pComm, pictures, true);
    GetLowerInfo()->Init(m_pComm, pictures, false);
    // Comes before LoadSettings, which may return without touching the font. The list then still
    // has the default one.
    ApplyFont(m_listFont);
    LoadSettings();
    if (m_pModule != nullptr)
        for (int key : kHotKeys)
            m_pModule->RegisterHotKey(static_cast<uint32_t>(key), true);
    // Resizes that came before the list existed were ignored by Layout, so the controls are placed
    // here.
    Layout();
    return true;
}

// Needs the list to exist. The font is kept in m_listFont as well, which is what SaveSettings
// writes.
void CAnnouncerDialog::ApplyFont(const QFont& font)
{
    m_listFont = font;
    GetList()->setFont(font);
}

// Monitor number 2 gives "Config/Announcer2.xml" in the shared data folder. Without a monitor the
// number is 0.
std::string CAnnouncerDialog::GetSettingsPath() const
{
    return g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config/Announcer" +
           std::to_string(m_pMonitor != nullptr ? m_pMonitor->m_nNumber : 0) + ".xml";
}

void CAnnouncerDialog::LoadSettings()
{
    CXmlDocument document;
    if (!LoadResultMonitorFile(document, GetSettingsPath()))
        return;
    // Without a ResultFont element nothing is taken from the file, not even the parts that follow
    // it. A missing Info or Sections element only leaves its own values as they are.
    if (!document.FindElement(u"Settings") || !document.EnterElement() || !document.FindElement(u"ResultFont"))
        return;
    LOGFONTW font;
    for (const SFontField& field : kFontFields) {
        // The 8-bit fields keep the low byte of the number, so 257 would be read as 1.
        const int value = std::atoi(document.GetAttributeText(field.name).c_str());
        if (field.wide != nullptr)
            font.*field.wide = value;
        else
            font.*field.narrow = static_cast<uint8_t>(value);
    }
    // What a LOGFONT holds of a longer name.
    std::u16string face = Utf8StringToWide(document.GetAttributeText("lfFaceName"));
    if (face.size() > kFaceNameLength)
        face.resize(kFaceNameLength);
    font.lfFaceName = face;
    ApplyFont(FontFromLogFont(font));
    if (document.FindElement(u"Info")) {
        m_nStartRow = std::atoi(document.GetAttributeText("StartRow").c_str());
        // The empty check tells a missing attribute from a stored 0. The 0 is kNoTemplate, a real
        // choice, while a missing one keeps the current template.
        const std::string templ = document.GetAttributeText("ResultTemplate");
        if (!templ.empty())
            m_nTemplate = static_cast<uint8_t>(std::atoi(templ.c_str()));
    }
    if (document.FindElement(u"Sections")) {
        std::string precision = document.GetAttributeText("DisplayPrecision");
        // Makes the comparison independent of case. The lambda takes unsigned char because toupper
        // is undefined for negative values other than EOF. Any other word keeps the current
        // precision.
        std::transform(precision.begin(), precision.end(), precision.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (precision == "HIGH")
            m_nPrecision = 1;
        else if (precision == "LOW")
            m_nPrecision = 0;
    }
}

// The elements are written in the order LoadSettings looks for them: ResultFont, Info, Sections.
int CAnnouncerDialog::SaveSettings()
{
    CXmlDocument document;
    document.AddElementUtf8("Settings", "");
    document.EnterElement();
    document.AddElementUtf8("ResultFont", "");
    const LOGFONTW font = LogFontFromFont(m_listFont);
    for (const SFontField& field : kFontFields)
        document.SetAttributeInt(field.name, field.wide != nullptr ? font.*field.wide : font.*field.narrow);
    document.SetAttributeText("lfFaceName", WideStringToUtf8(font.lfFaceName.substr(0, kFaceNameLength)));
    document.AddElementUtf8("Info", "");
    document.SetAttributeInt("StartRow", m_nStartRow);
    document.SetAttributeInt("ResultTemplate", m_nTemplate);
    document.AddElementUtf8("Sections", "");
    document.SetAttributeText("DisplayPrecision", m_nPrecision == 1 ? "HIGH" : "LOW");
    document.LeaveElement();
    (void)platform::CreateFolder((g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Config").c_str());
    const int error = SaveDocumentWhole(document, GetSettingsPath(), m_pComm, "Announcer settings");
    CAnnouncerListCtrl* list = GetList();
    // Columns are saved apart from the file, whether or not writing it succeeded. In full screen
    // they are skipped, and so is the save in EnterFullScreen, where the flag is already set.
    if (!m_bFullScreen && (list->GetRun() != nullptr || list->GetMerge() != nullptr))
        list->SaveColumnSettings(list->GetListName());
    return error;
}

void CAnnouncerDialog::SetRun(CBaseRun* run)
{
    // Null is ignored and does not clear the screen; that takes Release. The same run is shown
    // again only if its type has changed since, which is why the type is remembered separately.
    if (run == nullptr || (run == m_pRun && run->GetType() == m_nRunType))
        return;
    if (m_pRun != nullptr || m_pMerge != nullptr)
        Release();
    m_pRun = run;
    m_nRunType = run->GetType();
    // The run is kept even though nothing is shown, so that Refresh can open it once a template
    // has been set.
    if (m_nTemplate == kNoTemplate)
        return;
    CParameters parameters;
    // High precision gives four decimals for sections and speeds, low precision one for sections
    // and none for speeds.
    parameters.SetInt("SectionDecimals", m_nPrecision == 1 ? 4 : 1);
    parameters.SetInt("SpeedDecimals", m_nPrecision == 1 ? 4 : 0);
    CAnnouncerListCtrl* list = GetList();
    if (m_nTemplate == kResults)
        list->ShowResults(run, "announcers", parameters);
    else if (m_nTemplate == kAtTheLine)
        list->ShowAtTheLine(run, "announcers", parameters);
    else if (m_nTemplate == kAnnouncements)
        list->ShowAnnouncements(run, "announcers", parameters);
    GetUpperInfo()->SetRun(run);
    GetLowerInfo()->SetRun(run);
}

void CAnnouncerDialog::SetMerge(CBaseMerge* merge)
{
    // A merge has no type to compare, so the same merge is simply ignored. Refresh gets past this
    // by releasing first.
    if (merge == nullptr || merge == m_pMerge)
        return;
    if (m_pRun != nullptr || m_pMerge != nullptr)
        Release();
    m_pMerge = merge;
    if (m_nTemplate == kNoTemplate)
        return;
    // A merge has no live sections: the coarse figures whatever the precision.
    CParameters parameters;
    parameters.SetInt("SectionDecimals", 1);
    parameters.SetInt("SpeedDecimals", 0);
    GetList()->ShowMergeResults(merge, "announcers", parameters);
    // The lower box is given nothing for a merge, and Release has closed it if a run was shown
    // before.
    GetUpperInfo()->SetMerge(merge);
}

void CAnnouncerDialog::Release()
{
    // Makes repeated calls harmless. The template is not consulted, so a view opened under an
    // earlier template is closed too.
    if (m_pRun == nullptr && m_pMerge == nullptr)
        return;
    GetList()->CloseView();
    GetUpperInfo()->Close();
    GetLowerInfo()->Close();
    m_pRun = nullptr;
    m_pMerge = nullptr;
}

void CAnnouncerDialog::Refresh()
{
    // The pointer is copied first because Release sets the member to null. The release is needed,
    // since SetRun ignores a run that is already shown.
    if (CBaseRun* run = m_pRun) {
        Release();
        SetRun(run);
    } else if (CBaseMerge* merge = m_pMerge) {
        Release();
        SetMerge(merge);
    }
}

// Nothing on the screen changes here. The result tells the caller whether a Refresh is worthwhile.
bool CAnnouncerDialog::SetTemplate(uint8_t value)
{
    const bool changed = value != m_nTemplate;
    m_nTemplate = value;
    return changed;
}

bool CAnnouncerDialog::SetPrecision(int32_t value)
{
    const bool changed = value != m_nPrecision;
    m_nPrecision = value;
    return changed;
}

void CAnnouncerDialog::OnKey(int key)
{
    // The list gets the key first, Escape included, before the request to leave full screen goes
    // out.
    GetList()->OnKey(key);
    if (key == kKeyEscape)
        OnOK();
}

void CAnnouncerDialog::OnChangeFont()
{
    bool chosen = false;
    // On cancel getFont returns the font it was given, so only the flag tells whether one was
    // chosen.
    const QFont font = QFontDialog::getFont(&chosen, m_listFont, this, QString(), QFontDialog::ScalableFonts);
    if (chosen)
        SetListFont(font);
}

void CAnnouncerDialog::SetListFont(const QFont& font)
{
    ApplyFont(font);
    if (m_nTemplate != kNoTemplate)
        GetList()->UpdateItemCount();
    // Comes after ApplyFont because the file is written from m_listFont.
    SaveSettings();
}

// Posts an event instead of leaving directly, so the window is not given a new parent in the
// middle of its own mouse or key handling. Qt deletes the posted event. The base OnOK is not
// called, and when windowed nothing happens at all.
void CAnnouncerDialog::OnOK()
{
    if (m_bFullScreen && m_pPage != nullptr)
        QCoreApplication::postEvent(m_pPage, new QEvent(kAnnouncerLeaveFullScreenEvent));
}

void CAnnouncerDialog::OnCancel() { OnOK(); }

void CAnnouncerDialog::EnterFullScreen()
{
    // Set before the template check: a screen with no template counts as full screen although it
    // stays where it is, so ExitFullScreen handles it like the others.
    m_bFullScreen = true;
    if (m_nTemplate == kNoTemplate)
        return;
    SaveSettings();
    // Becoming a top-level window hides the widget, hence the show() below. The geometry is set
    // after this, when it is taken as desktop coordinates instead of a position inside the tabs.
    setParent(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (m_pMonitor != nullptr && m_pMonitor->m_pScreen != nullptr)
        setScreen(m_pMonitor->m_pScreen);
    if (m_pMonitor != nullptr)
        setGeometry(m_pMonitor->m_rect);
    show();
    CAnnouncerListCtrl* list = GetList();
    // The list's header row and its header control are switched in opposite directions.
    // ExitFullScreen reverses both.
    list->SetHeaderRow(true);
    list->GetHeaderCtrl()->hide();
    list->UpdateItemCount();
    list->RestartPaging();
}

void CAnnouncerDialog::ExitFullScreen(QWidget* tabs)
{
    if (!m_bFullScreen)
        return;
    setParent(tabs, Qt::Widget);
    // An explicitly hidden widget does not reappear together with its parent, so the screen stays
    // hidden until something shows it.
    hide();
    m_bFullScreen = false;
    CAnnouncerListCtrl* list = GetList();
    list->SetHeaderRow(false);
    list->GetHeaderCtrl()->show();
    list->UpdateItemCount();
    list->RestartPaging();
}

void CAnnouncerDialog::OnMouseRelease(Qt::MouseButton button, bool inList)
{
    CZTLMenu menu;
    if (m_bFullScreen) {
        // The left button leaves at once, wherever it is released. The right one asks through a
        // menu, and closing that menu without a choice changes nothing.
        if (button == Qt::LeftButton) {
            OnOK();
            return;
        }
        if (button != Qt::RightButton)
            return;
        menu.AppendItem(MF_STRING, kExitFullScreenCommand, TranslateKey("lgMenu_Exit_Fullscreen").c_str());
        if (CDialogLib::PopupMenuHandler()(menu) == kExitFullScreenCommand)
            OnCancel();
        return;
    }
    if (button != Qt::RightButton || !inList)
        return;
    // Loaded once and kept, because the menu items are given its address.
    static const QImage images = LoadResourceImage(EResourceKind::kBitmap, kMenuBitmap);
    menu.AppendImageItem(MF_STRING, kChangeFontCommand, TranslateKey("lgCombo_Change_Font").c_str(), &images, 23);
    menu.AppendImageItem(MF_STRING, kColumnSettingsCommand, TranslateKey("lgMenu_Change_Column_Settings").c_str(),
                         &images, 10);
    // A dismissed menu matches neither command, so nothing is done.
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    if (command == kChangeFontCommand)
        OnChangeFont();
    else if (command == kColumnSettingsCommand)
        GetList()->ShowColumnMenu(QCursor::pos());
}

void CAnnouncerDialog::mouseReleaseEvent(QMouseEvent* e)
{
    CZTLDialog::mouseReleaseEvent(e);
    // These releases land outside the list's rows, so in a window the right button offers no menu
    // here.
    OnMouseRelease(e->button(), false);
}

bool CAnnouncerDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Everything but a button release takes the normal path. The type test also makes the cast to
    // QMouseEvent below valid.
    if (e->type() != QEvent::MouseButtonRelease || GetList() == nullptr)
        return CZTLDialog::eventFilter(watched, e);
    const bool inList = watched == GetList()->viewport();
    // Runs before the list handles the release itself, so a menu opened here is already closed by
    // then.
    OnMouseRelease(static_cast<QMouseEvent*>(e)->button(), inList);
    // The list keeps its own handling; a box's release would reach the screen a second time.
    return !inList;
}

void CAnnouncerDialog::resizeEvent(QResizeEvent* e)
{
    CZTLDialog::resizeEvent(e);
    Layout();
}

void CAnnouncerDialog::Layout()
{
    // A resize can arrive before the controls have been built.
    if (GetList() == nullptr)
        return;
    const int w = std::max(0, width() - 2 * kMargin);
    GetUpperInfo()->setGeometry(kMargin, kMargin, w, kUpperHeight);
    GetLowerInfo()->setGeometry(kMargin, std::max(0, height() - kMargin - kLowerHeight), w, kLowerHeight);
    // The four margins are those at the top and bottom and the two gaps. At 800 by 500 the upper
    // box covers 6 to 90, the list starts at 96 with height 500 - 24 - 84 - 104 = 288 and ends at
    // 384, and the lower box starts at 390. In a window too low for that, the height stops at 0
    // instead of going negative.
    GetList()->setGeometry(kMargin, kMargin * 2 + kUpperHeight, w,
                           std::max(0, height() - 4 * kMargin - kUpperHeight - kLowerHeight));
}

}  // namespace ravelo
