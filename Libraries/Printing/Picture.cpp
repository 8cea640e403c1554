#include "Libraries/Printing/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/FileDialog.h"
#include "console/controls/FontConversion.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kHeaderPicture = "Pheader.jpg";
constexpr const char* kFooterPicture = "footer.jpg";
constexpr int kHimetricPerInch = 2540;

// The file's dots per inch, 96 when it names none.
int FileDpi(int dotsPerMeter)
{
    return dotsPerMeter > 0 ? static_cast<int>(std::lround(dotsPerMeter * 0.0254)) : CPicture::kDefaultDpi;
}

}  // namespace

CPicture::CPicture(CWFComm* fileComm, CRMComm* rmComm, CMainWnd* window, uint32_t origin)
    : CDrawObject(rmComm, window, kPicture, origin), m_fileComm(fileComm)
{
}

std::string CPicture::PlainFileName(const std::string& name)
{
    const size_t cut = name.find_last_of("\\/");
    std::string plain = cut == std::string::npos ? name : name.substr(cut + 1);
    std::vector<char> buffer(plain.begin(), plain.end());
    buffer.push_back('\0');
    MakeValidFileName(buffer.data(), buffer.size() - 1);
    plain = buffer.data();
    if (plain.find_first_not_of(". ") == std::string::npos)
        return {};
    return plain;
}

bool CPicture::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (!CDrawObject::Serialize(buffer, version, storing))
        return false;
    if (storing) {
        buffer.WriteShortString(m_fileName).Write(m_naturalSize).Write(m_keepAspect).Write(m_reserved);
        buffer.Write(static_cast<uint32_t>(m_data.size()));
        if (!m_data.empty())
            buffer.WriteRaw(m_data.data(), static_cast<uint32_t>(m_data.size()));
        return !buffer.IsWriteFailed();
    }
    std::string name;
    uint32_t n = 0;
    buffer.ReadShortString(name).Read(m_naturalSize).Read(m_keepAspect).Read(m_reserved).Read(n);
    if (buffer.IsReadFailed() || n > buffer.GetRemaining())
        return false;
    std::vector<char> data(n);
    if (n > 0)
        buffer.ReadRaw(data.data(), n);
    if (buffer.IsReadFailed())
        return false;
    m_fileName = PlainFileName(name);
    if (m_fileName != name)
        DebugPrint("Print template: the picture \"%s\" is read as \"%s\"\n", name.c_str(), m_fileName.c_str());
    m_path = m_folder + "Pictures/" + m_fileName;
    m_data = std::move(data);
    m_image = QImage();
    if (!m_data.empty())
        LoadFromMemory(m_data.data(), m_data.size());
    return true;
}

bool CPicture::LoadFromFile(const std::string& path)
{
    int handle = kInvalidFile;
    if (path.empty() || OpenFileForRead(handle, ToNativePath(path)) != 0)
        return false;
    int64_t length = 0;
    if (GetFileLength(handle, length) != 0) {
        CloseFile(handle);
        return false;
    }
    std::vector<char> bytes;
    char chunk[65536];
    for (int64_t n; (n = ReadFromFile(handle, chunk, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    CloseFile(handle);
    m_data = std::move(bytes);
    LoadFromMemory(m_data.data(), m_data.size());
    return true;
}

void CPicture::LoadFromMemory(const char* bytes, size_t n)
{
    m_image = QImage();
    if (n > 0 && !m_image.loadFromData(reinterpret_cast<const uchar*>(bytes), static_cast<int>(n)))
        DebugPrint("Print template: the picture \"%s\" does not decode\n", m_fileName.c_str());
}

bool CPicture::SendToServer(CWFComm* fileClient)
{
    if (fileClient == nullptr || m_fileName.empty() || m_data.empty() || m_image.isNull())
        return false;
    // Not overwriting: a picture of that name already there stays as it is.
    return fileClient->SendFile(kDataFolder, "pictures\\" + m_fileName, nullptr, 0, 0, m_data) >= 0;
}

QSize CPicture::NaturalSize(int deviceDpiX, int deviceDpiY) const
{
    if (m_image.isNull())
        return {};
    // Both steps round, as the system's MulDiv does.
    const auto scale = [](long value, long numerator, long denominator) {
        return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
    };
    const int himetricX = scale(m_image.width(), kHimetricPerInch, FileDpi(m_image.dotsPerMeterX()));
    const int himetricY = scale(m_image.height(), kHimetricPerInch, FileDpi(m_image.dotsPerMeterY()));
    return {scale(himetricX, deviceDpiX, kHimetricPerInch), scale(himetricY, deviceDpiY, kHimetricPerInch)};
}

QRect CPicture::TargetRect(const QSize& natural) const
{
    QRect target = GetRect();
    if (m_keepAspect == 0 || natural.width() <= 0 || natural.height() <= 0)
        return target;
    const double nw = natural.width();
    const double nh = natural.height();
    if (m_width / nw > m_height / nh) {
        const int width = static_cast<int>(m_height * nw / nh);
        target = QRect(m_x + m_width / 2 - width / 2, m_y, width, m_height);
    } else {
        const int height = static_cast<int>(m_width * nh / nw);
        target = QRect(m_x, m_y + m_height / 2 - height / 2, m_width, height);
    }
    return target;
}

void CPicture::Draw(CDC* dc, bool dragging, int page)
{
    if (dc == nullptr || dc->GetPainter() == nullptr)
        return;
    const bool blackHeader = m_window != nullptr && m_window->GetWorkspace() != nullptr &&
                             m_window->GetWorkspace()->GetPrintJob().blackHeader != 0;
    if (m_fileName == kHeaderPicture && !blackHeader)
        return;
    const bool printing = IsPrinting(dc);
    if (m_fileName.empty()) {
        if (m_width > 120 && m_height > 20 && !printing) {
            dc->SelectFont(FontFromLogFont(MakeFont(u"Arial", -13, FW_NORMAL)));
            const COLORREF oldColour = dc->SetTextColor(RGB(192, 192, 192));
            const int oldMode = dc->SetBkMode(TRANSPARENT);
            dc->TextOut(m_x + m_width / 2 - 56, m_y + m_height / 2 - 9,
                        QString::fromStdString(TranslateKey("lgHeader_No_Picture_Selected")));
            dc->SetBkMode(oldMode);
            dc->SetTextColor(oldColour);
        }
    } else if (!m_image.isNull()) {
        const QPaintDevice* device = dc->GetPainter()->device();
        const QSize natural = NaturalSize(device->logicalDpiX(), device->logicalDpiY());
        if (m_naturalSize == 0 || printing) {
            const QRect target = TargetRect(natural);
            dc->GetPainter()->drawImage(printing && m_window != nullptr ? m_window->ToPrinterRect(target) : target,
                                        m_image);
        } else {
            dc->GetPainter()->drawImage(QRect(QPoint(m_x, m_y), natural), m_image);
            m_width = natural.width();
            m_height = natural.height();
        }
    }
    CDrawObject::Draw(dc, dragging, page);
}

void CPicture::ResizeByHandle(QPoint point, CDC* dc, int handle)
{
    if (m_naturalSize == 0)
        CDrawObject::ResizeByHandle(point, dc, handle);
}

void CPicture::SetNaturalSize()
{
    if (m_image.isNull())
        return;
    const int dpiX = m_window != nullptr ? m_window->logicalDpiX() : kDefaultDpi;
    const int dpiY = m_window != nullptr ? m_window->logicalDpiY() : kDefaultDpi;
    const QSize natural = NaturalSize(dpiX, dpiY);
    CWorkspace* workspace = m_window != nullptr ? m_window->GetWorkspace() : nullptr;
    CResultScreen* screen = workspace != nullptr ? workspace->GetCurrentScreen() : nullptr;
    if (m_window == nullptr || !m_window->IsPrintoutEditing() || screen == nullptr) {
        m_width = natural.width();
        m_height = natural.height();
    } else {
        const QRect& header = screen->GetHeaderBand();
        const QRect& footer = screen->GetFooterBand();
        const QRect& band = m_y - RectBottom(header) < std::abs(m_y - footer.y()) ? header : footer;
        m_x = band.x();
        m_y = band.y();
        m_width = std::min(natural.width(), band.width());
        m_height = std::min(natural.height(), band.height());
    }
    if (m_window != nullptr)
        m_window->update();
    UpdateBounds();
}

void CPicture::ExecuteCommand(int commandId)
{
    if (commandId == kDeleteCommand) {
        HideControls();
        RemoveFromDesigner();
        return;
    }
    if (commandId != kLoadCommand)
        return;
    HideControls();
    std::string start = m_path;
    if (start.empty())
        start = QCoreApplication::applicationDirPath().toStdString() + "/Pictures";
    CFileDialog dialog(true, start, OFN_FILEMUSTEXIST,
                       "Pictures (*.bmp;*.gif;*.jpg;*.ico)|*.bmp;*.gif;*.jpg;*.ico;|Bitmaps (*.bmp)|*.bmp|"
                       "GIF Files (*.gif)|*.gif|JPEG Files (*.jpg)|*.jpg|Icons (*.ico)|*.ico||",
                       m_window);
    if (dialog.DoModal() == IDOK) {
        m_path = dialog.GetPathName();
        m_fileName = QFileInfo(QString::fromStdString(m_path)).fileName().toStdString();
        if (!LoadFromFile(m_path)) {
            m_path.clear();
            m_fileName.clear();
        }
        // The console's file dialog leaves the current folder alone.
        Invalidate();
    }
    ShowControls();
}

void CPicture::CreateControls()
{
    AddButton(kDeleteBitmap, kDeletePressedBitmap, kDeleteCommand, TranslateKey("lgHint_Delete"));
}

void CPicture::RemoveFromDesigner()
{
    if (m_window != nullptr)
        m_window->DeleteObject(this);
}

std::unique_ptr<CDrawObject> CPicture::Clone() const
{
    auto clone = std::make_unique<CPicture>(nullptr, m_rmComm, m_window, kTemplateOrigin);
    CopyBaseTo(*clone);
    clone->m_path = m_path;
    clone->m_fileName = m_fileName;
    clone->m_naturalSize = m_naturalSize;
    clone->m_keepAspect = m_keepAspect;
    clone->m_reserved = m_reserved;
    clone->m_folder = m_folder;
    clone->LoadFromFile(m_path);
    clone->UpdateBounds();
    clone->CreateControls();
    return clone;
}

void CPicture::SetDefaultPicture(const std::string& name)
{
    if (!m_fileName.empty())
        return;
    m_path = m_fileName = name;
    LoadFromFile(name);
}

bool CPicture::EditableInHeaderFooter() const
{
    std::string lower = m_fileName;
    MakeLower(lower);
    return lower != kFooterPicture;
}

QPoint CPicture::GetButtonPosition(int commandId)
{
    if (commandId != kDeleteCommand)
        return {0, 0};
    return {std::max(m_x + m_width - 16, m_x + 1), std::min(m_y, m_y + m_height - 16)};
}

}  // namespace ravelo
