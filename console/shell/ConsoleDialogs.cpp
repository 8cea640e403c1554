/*
 * Fills and runs three dialogs from templates: language choice, remote password and splash. In the
 * first two, OnInitDialog sets up the controls and OnOK reads them back, hands the result to the
 * kernel thread and lets the base class close the dialog. The splash takes no input: it cuts its
 * window to the shape of a bitmap, places its texts and closes itself by timer. Texts, fonts and
 * product data come from global objects that are tested for null before use.
 */
#include "console/shell/ConsoleDialogs.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

// Falls back to the key when there is no language object.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Lets the picture behind the label show through and colours the text. A null label is accepted,
// so callers may pass a GetDlgItem result directly.
void SetTransparentText(CZTLStatic* label, COLORREF color)
{
    if (label == nullptr)
        return;
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(palette);
}

}  // namespace

// --- Language ---------------------------------------------------------------------------------

CLanguageDialog::CLanguageDialog(QWidget* parent, CKernelThread* kernel)
    : CZTLDialog(kLanguageTemplate, parent), m_kernel(kernel)
{
}

bool CLanguageDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (auto* picture = GetDlgItem<CZTLStatic>(229))
        picture->SetPng(231);
    SetWindowTextUTF8(Translate("lgTitle_Select_Language").c_str());
    if (auto* prompt = GetDlgItem<CZTLStatic>(202))
        prompt->SetWindowTextUTF8(Translate("lgLabel_Select_Language").c_str());
    if (auto* title = GetDlgItem<CZTLStatic>(201)) {
        title->SetWindowTextUTF8(Translate("lgTitle_Select_Language").c_str());
        if (g_pUITheme != nullptr)
            title->setFont(g_pUITheme->m_pFontBold);
    }
    auto* list = GetDlgItem<CUTF8ComboBox>(200);
    if (list == nullptr || g_pLanguages == nullptr)
        return true;
    for (CLanguage* language = g_pLanguages->GetFirstLanguage(); language != nullptr;
         language = g_pLanguages->GetNextLanguage()) {
        // A name already listed is skipped, so of two languages with the same name only the first
        // can be chosen.
        if (list->FindStringExactUTF8(-1, language->GetName().c_str()) != CB_ERR)
            continue;
        const int index = list->AddStringUTF8(language->GetName().c_str());
        // The row carries the language id, which OnOK reads back; the name is only for display.
        list->SetItemData(index, language->GetId());
        if (language->GetId() == g_pLanguages->GetLanguageId())
            list->SetCurSel(index);
    }
    return true;
}

// The kernel is called only for a real change. With no selection, or with the current language
// selected, the dialog just closes.
void CLanguageDialog::OnOK()
{
    auto* list = GetDlgItem<CUTF8ComboBox>(200);
    if (list != nullptr && list->GetCurSel() >= 0 && g_pLanguages != nullptr && m_kernel != nullptr) {
        const auto id = static_cast<uint32_t>(list->GetItemData(list->GetCurSel()));
        if (id != g_pLanguages->GetLanguageId())
            m_kernel->ModifyLanguage(id);
    }
    CZTLDialog::OnOK();
}

// --- Password ---------------------------------------------------------------------------------

CSetPasswordDialog::CSetPasswordDialog(QWidget* parent, CKernelThread* kernel)
    : CZTLDialog(kSetPasswordTemplate, parent), m_kernel(kernel)
{
}

bool CSetPasswordDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string();
    // The product name fills the placeholder: for a product called "Demo" the English text reads
    // "Enable password protection for Demo Remote". Without languages the name stands alone.
    const std::string label = g_pLanguages != nullptr ? g_pLanguages->TranslateFormat(
                                                            std::string_view("lgLabel_Set_Remote_Password"), product)
                                                      : product;
    if (auto* check = GetDlgItem<QCheckBox>(238)) {
        check->setText(QString::fromStdString(label));
        // The dialog opens with protection off whatever was set before, and the two edits below
        // are disabled to match. OnCheck keeps them in step from then on.
        check->setChecked(false);
        connect(check, &QCheckBox::toggled, this, [this] { OnCheck(); });
    }
    if (auto* title = GetDlgItem<CZTLStatic>(241)) {
        title->SetWindowTextUTF8(label.c_str());
        if (g_pUITheme != nullptr)
            title->setFont(g_pUITheme->m_pFontBold);
    }
    if (auto* note = GetDlgItem<CZTLStatic>(242))
        note->SetWindowTextUTF8("");
    if (auto* picture = GetDlgItem<CZTLStatic>(162))
        picture->SetPng(245);
    for (int id : {236, 237})
        if (auto* edit = GetDlgItem<CUTF8Edit>(id)) {
            edit->clear();
            edit->setEnabled(false);
        }
    return true;
}

// Both password boxes follow the tick; a missing check box counts as clear.
void CSetPasswordDialog::OnCheck()
{
    const auto* check = GetDlgItem<QCheckBox>(238);
    const bool ticked = check != nullptr && check->isChecked();
    for (int id : {236, 237})
        if (auto* edit = GetDlgItem<CUTF8Edit>(id))
            edit->setEnabled(ticked);
}

void CSetPasswordDialog::OnOK()
{
    const auto* check = GetDlgItem<QCheckBox>(238);
    // Stays empty when the box is clear, and that empty text is what switches the password off.
    std::string password;
    if (check != nullptr && check->isChecked()) {
        const auto* first = GetDlgItem<CUTF8Edit>(236);
        const auto* second = GetDlgItem<CUTF8Edit>(237);
        const std::string a = first != nullptr ? first->GetWindowTextUTF8() : std::string();
        const std::string b = second != nullptr ? second->GetWindowTextUTF8() : std::string();
        if (a != b) {
            MessageBoxUTF8(Translate("lgMsgGeneral_Password_Mismatch").c_str(), Translate("lgLabel_Password").c_str(),
                           MB_OK | MB_ICONWARNING);
            // Leaves before the kernel and the base OnOK are reached, so nothing is changed and
            // the user can correct the texts.
            return;
        }
        password = a;
    }
    if (m_kernel != nullptr)
        m_kernel->ModifyPassword(password);
    CZTLDialog::OnOK();
}

// --- Splash -----------------------------------------------------------------------------------

CSplashDlg::CSplashDlg(QWidget* parent) : CZTLDialog(kSplashTemplate, parent)
{
    // A splash window without a frame, so that the mask set in OnInitDialog gives the whole
    // outline.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
}

// Collects, row by row, the runs of pixels whose colour lies outside the key range, as rectangles
// one pixel high. A pixel is cut away only if red, green and blue are all in range. In a row of
// five pixels where 0 and 3 match the key, the runs are x 1 to 2 and x 4. An image without pixels
// gives an empty region.
QRegion CSplashDlg::CreateRegionFromBitmap(const QImage& bitmap, unsigned key, unsigned tolerance)
{
    // In this format each pixel is one 32-bit QRgb, which the cast of the scan line below relies
    // on.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    auto low = [key](int shift) { return static_cast<int>((key >> shift) & 0xFF); };
    // The upper bound is capped at 255 per channel. A key of 0x20 with tolerance 0x10 covers 32 to
    // 48, both included; a key of 0xFF covers only 255, whatever the tolerance.
    auto high = [key, tolerance](int shift) {
        return std::min(255, static_cast<int>(((key >> shift) & 0xFF) + ((tolerance >> shift) & 0xFF)));
    };
    // COLORREF order: red in the low byte.
    const int rLow = low(0), gLow = low(8), bLow = low(16);
    const int rHigh = high(0), gHigh = high(8), bHigh = high(16);
    QRegion region;
    std::vector<QRect> block;
    // Adds the collected rectangles to the region in one go and empties the block.
    // QRegion::setRects needs them sorted by row, then by x, without overlap or touching
    // neighbours in a row; the scan order delivers them that way.
    auto flush = [&] {
        if (block.empty())
            return;
        QRegion part;
        part.setRects(block.data(), static_cast<int>(block.size()));
        region += part;
        block.clear();
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = -1;
        // Runs one step past the last pixel. There inside stays false, which closes a run that
        // reaches the right edge.
        for (int x = 0; x <= image.width(); ++x) {
            bool inside = false;
            if (x < image.width()) {
                const QRgb p = row[x];
                const bool key = qRed(p) >= rLow && qRed(p) <= rHigh && qGreen(p) >= gLow && qGreen(p) <= gHigh &&
                                 qBlue(p) >= bLow && qBlue(p) <= bHigh;
                inside = !key;
            }
            if (inside && start < 0)
                start = x;
            if (!inside && start >= 0) {
                block.emplace_back(start, y, x - start, 1);
                start = -1;
                // Merging in blocks saves a region union for each run.
                if (block.size() >= 2000)
                    flush();
            }
        }
    }
    flush();
    return region;
}

bool CSplashDlg::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Started before the images are loaded; timerEvent closes the dialog when it fires.
    m_timer = startTimer(2000);
    const QImage shape = LoadResourceImage(EResourceKind::kBitmap, 234);
    const QRegion region = CreateRegionFromBitmap(shape, 0xFFFFFF, 0x101010);
    if (region.isEmpty()) {
        MessageBoxUTF8("Error in Region", "Hata", MB_OK | MB_ICONERROR);
    } else {
        // The size must be set before the move, which centres by rect(). On a 1920 x 1080 screen
        // at the origin, a 400 x 300 shape goes to 959 - 199 = 760 and 539 - 149 = 390.
        setFixedSize(shape.size());
        setMask(region);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    }
    if (auto* picture = GetDlgItem<CZTLStatic>(217)) {
        const QImage bitmap = LoadResourceImage(EResourceKind::kBitmap, 232);
        picture->setPixmap(QPixmap::fromImage(bitmap));
        picture->setGeometry(0, 0, bitmap.width(), bitmap.height());
        // Puts the picture beneath the other controls, so the labels stay visible on it.
        picture->lower();
    }
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string();
    const std::string version = g_pPackage != nullptr ? g_pPackage->GetVersionText() : std::string();
    const COLORREF grey = 0x7F7F7F;
    // Gives a label its text, font and colour. adjustSize comes last because it measures the new
    // text in the new font, and ArrangeTexts works with the resulting sizes.
    auto set = [&](int id, const QString& text, const QFont* font) {
        auto* label = GetDlgItem<CZTLStatic>(id);
        if (label == nullptr)
            return;
        label->setText(text);
        if (font != nullptr)
            label->setFont(*font);
        SetTransparentText(label, grey);
        label->adjustSize();
    };
    const QFont* bold = g_pUITheme != nullptr ? &g_pUITheme->m_pFontBold : nullptr;
    const QFont* normal = g_pUITheme != nullptr ? &g_pUITheme->m_pFontNormal : nullptr;
    // The template's own text holds a %s for the year, so it is read from the label before being
    // set again.
    if (auto* first = GetDlgItem<CZTLStatic>(214))
        set(214, first->text().replace(QLatin1String("%s"), QLatin1String("2026")), bold);
    set(180, QString::fromStdString(product), bold);
    set(181, QString::fromStdString(version), bold);
    set(233, QStringLiteral("Build %1").arg(0x0D36E844, 0, 16), normal);
    set(215, QString::fromStdString(Translate("lgMsgGeneral_Copyright") + "\r\n\r\n"), normal);
    ArrangeTexts();
    return true;
}

// Keeps the template's layout if the build label lies wholly inside the dialog and below its top
// edge. Otherwise the labels are stacked from the bottom up, and the order matters, as each
// position uses one set before. With height 300 and a notice 40 high, the notice goes to y 250 and
// the product to 190; a product 20 high ends at 209, so the version starts at 210.
void CSplashDlg::ArrangeTexts()
{
    auto* build = GetDlgItem<CZTLStatic>(233);
    auto* notice = GetDlgItem<CZTLStatic>(215);
    auto* first = GetDlgItem<CZTLStatic>(214);
    auto* product = GetDlgItem<CZTLStatic>(180);
    auto* version = GetDlgItem<CZTLStatic>(181);
    if (build == nullptr || notice == nullptr || first == nullptr || product == nullptr || version == nullptr)
        return;
    if (rect().contains(build->geometry()) && build->geometry().top() > 0)
        return;
    notice->move(10, height() - notice->height() - 10);
    first->move(10, notice->y() - first->height());
    product->move(width() - product->width() - 10, notice->y() - 60);
    version->move(width() - version->width() - 10, product->geometry().bottom() + 1);
    build->move(width() - build->width() - 10, version->geometry().bottom() + 1);
}

// Killed first, since a Qt timer repeats and the dialog should be ended once.
void CSplashDlg::timerEvent(QTimerEvent* event)
{
    killTimer(event->timerId());
    EndDialog(IDOK);
}

}  // namespace ravelo
