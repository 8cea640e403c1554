/*
 * Holds the pictures of a slide show, decodes them from the theme's pictures folder and paints the
 * current one. AddPicture and Serialize fill the list, choosing the PNG class or the general Qt
 * one for each entry. ShowNext is the one place that moves on to a picture and sets the deadline
 * for the next change, and OnTick calls it once that deadline has passed. Draw reads only the
 * current index, so after the list changes nothing new appears until ShowNext or Restart has put
 * the index in range.
 */
#include "Libraries/ResultMonitor/ResultPicture.h"

#include <cstdlib>

#include <QPainter>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/DC.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// Copies from onto to as a whole (old or new content), replacing a file there.
int CopyReplacing(const std::string& from, const std::string& to)
{
    // The callback fills a temporary file that then takes the place of the destination, so a
    // failed copy does not leave half a picture under the real name. Any leftover at the temporary
    // name is removed first, and it does not matter if there was none.
    return ReplaceFileAtomically(to, 0644, [&](const std::string& temporary) {
        (void)DeleteFileUtf8(temporary);
        return CopyFileToNew(from, temporary);
    });
}

}  // namespace

// The search is case-sensitive for two spellings only, so "logo.Png" is not matched and AddPicture
// makes a CWindowsImage for it.
bool IsPngName(const std::string& name)
{
    return name.find(".png") != std::string::npos || name.find(".PNG") != std::string::npos;
}

void CBaseImage::Serialize(CXmlDocument& document, bool load)
{
    if (load) {
        m_fileName = document.GetAttributeText("filename");
        // A missing or non-numeric timeout reads as 0, which keeps the picture on show. This
        // matches the save branch, which leaves the attribute out for 0.
        m_nDisplayTime = std::atoi(document.GetAttributeText("timeout").c_str());
        Load();
        return;
    }
    // The element has to be added first, because the attributes set afterwards belong to it.
    document.AddElementUtf8(ElementName(), "");
    document.SetAttributeText("filename", m_fileName);
    if (m_nDisplayTime != 0)
        document.SetAttributeInt("timeout", m_nDisplayTime);
}

void CPNGImage::Load()
{
    // The old picture is dropped before the file is opened, so each early return leaves a null
    // pointer, which Draw takes as nothing to paint. The new one is stored only after a complete
    // read.
    m_pPng.reset();
    FILE* file = std::fopen(m_pTheme->GetPicturePath(m_fileName).c_str(), "rb");
    if (file == nullptr)
        return;
    auto png = std::make_unique<CZTLPng>();
    const bool read = png->ReadPng(file);
    std::fclose(file);
    if (!read)
        return;
    m_nWidth = png->m_nWidth;
    m_nHeight = png->m_nHeight;
    m_pPng = std::move(png);
}

void CPNGImage::Draw(CDC* dc, const QRect& rect, bool naturalSize)
{
    if (!m_pPng)
        return;
    // A width and height of -1 ask for the picture's own size; otherwise it is stretched to the
    // rectangle.
    if (naturalSize)
        m_pPng->Draw(dc, rect.left(), rect.top(), -1, -1);
    else
        m_pPng->Draw(dc, rect.left(), rect.top(), rect.width(), rect.height());
}

void CWindowsImage::Load()
{
    m_bitmap = QImage(QString::fromStdString(m_pTheme->GetPicturePath(m_fileName)));
    m_nWidth = m_bitmap.width();
    m_nHeight = m_bitmap.height();
}

void CWindowsImage::Draw(CDC* dc, const QRect& rect, bool naturalSize)
{
    if (m_bitmap.isNull())
        return;
    QPainter* painter = dc->GetPainter();
    if (naturalSize)
        painter->drawImage(rect.topLeft(), m_bitmap);
    else
        painter->drawImage(rect, m_bitmap);
}

CResultPicture::CResultPicture(CResultTheme* theme, CRMComm* comm, QObject* window)
    : CResultControl(window, theme, comm, kPictureIcon)
{
}

CResultPicture::~CResultPicture() = default;

void CResultPicture::AddPropertyPages(std::vector<EResultPage>& pages) { pages.push_back(EResultPage::kPicture); }

// The simple page is offered for an empty control or a single picture; a slide show of two or more
// gets none.
void CResultPicture::AddSimplePropertyPages(std::vector<EResultPage>& pages)
{
    if (m_images.size() < 2)
        pages.push_back(EResultPage::kSimplePicture);
}

bool CResultPicture::AddPicture(const std::string& path, int32_t displayTime)
{
    std::string name = path;
    const size_t slash = path.find_last_of("/\\");
    // A bare name is taken to be in the pictures folder already, so it is neither copied nor
    // checked for length.
    if (slash != std::string::npos) {
        name = path.substr(slash + 1);
        const std::string destination = m_pTheme->GetPicturesFolder() + name;
        // The limit counts bytes of the full destination: 254 still passes, 255 is refused before
        // anything is copied or added.
        if (destination.size() > kMaxPicturePath) {
            if (m_pComm != nullptr)
                m_pComm->WriteLog("resultmonitor", "Picture path too long: " + destination, 50, 0);
            return false;
        }
        // A file that cannot be copied is still added: it draws nothing.
        if (destination != path)
            (void)CopyReplacing(path, destination);
    }
    std::unique_ptr<CBaseImage> image;
    if (IsPngName(name))
        image = std::make_unique<CPNGImage>(m_pTheme, name, displayTime);
    else
        image = std::make_unique<CWindowsImage>(m_pTheme, name, displayTime);
    if (!name.empty())
        image->Load();
    m_images.push_back(std::move(image));
    return true;
}

void CResultPicture::ClearPictures()
{
    m_images.clear();
    m_nNextChange = 0;
}

void CResultPicture::Restart()
{
    // ShowNext increments first, so starting from -1 lands on picture 0.
    m_nCurrent = -1;
    ShowNext();
}

void CResultPicture::ShowNext()
{
    if (m_images.empty())
        return;
    ++m_nCurrent;
    // Wraps at the end: with three pictures, index 2 becomes 3 and then 0. It also brings back an
    // index left over from a longer list.
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int32_t>(m_images.size()))
        m_nCurrent = 0;
    const int32_t seconds = m_images[m_nCurrent]->m_nDisplayTime;
    // The factor is widened to 64 bits because 3000 seconds is already 3,000,000,000 microseconds,
    // too much for 32 bits. A deadline of 0 means no change is due, so a picture with display time
    // 0 halts the show there.
    m_nNextChange = seconds != 0 ? GetCurrentTimeMicros() + int64_t{seconds} * kMicrosPerSecond : 0;
    Invalidate();
}

void CResultPicture::OnTick()
{
    // A late tick moves on by one picture only, and ShowNext counts the new deadline from the
    // present time, so missed changes are not caught up.
    if (m_nNextChange != 0 && GetCurrentTimeMicros() > m_nNextChange)
        ShowNext();
}

void CResultPicture::Draw(CDC* dc, const QRect& rect)
{
    if (m_images.empty()) {
        DrawPlaceholder(rect, dc);
        return;
    }
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int32_t>(m_images.size()))
        return;
    CBaseImage& image = *m_images[m_nCurrent];
    image.Draw(dc, rect, m_bNaturalSize);
    if (m_bNaturalSize)
        SetGeometry(0, 0, image.m_nWidth, image.m_nHeight, kKeepPosition);
}

void CResultPicture::Serialize(CXmlDocument& document, bool load)
{
    CResultControl::Serialize(document, load);
    if (!load) {
        document.SetAttributeInt("useoriginalsize", m_bNaturalSize ? 1 : 0);
        document.EnterElement();
        for (const auto& image : m_images)
            image->Serialize(document, false);
        document.LeaveElement();
        return;
    }
    const std::string natural = document.GetAttributeText("useoriginalsize");
    // Natural size is the default when the attribute is absent; when present, only the value 1
    // turns it on.
    m_bNaturalSize = natural.empty() || std::atoi(natural.c_str()) == 1;
    document.EnterElement();
    m_images.clear();
    while (document.FindElement(nullptr)) {
        std::unique_ptr<CBaseImage> image;
        // The class follows the element name written on saving, not the file extension. An element
        // with any name but "png" becomes a CWindowsImage.
        if (document.GetNodeName() == u"png")
            image = std::make_unique<CPNGImage>(m_pTheme, "", 0);
        else
            image = std::make_unique<CWindowsImage>(m_pTheme, "", 0);
        image->Serialize(document, true);
        m_images.push_back(std::move(image));
    }
    document.LeaveElement();
    ShowNext();
}

}  // namespace ravelo
