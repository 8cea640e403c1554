#pragma once
// The "picture" control: one picture or a slide show of pictures from the theme's pictures
// folder, each with its own display time, drawn at its natural size (the control then takes
// that size) or stretched to the control. A background holds one for its picture layer.
//
// Thread: the GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "Libraries/ResultMonitor/ResultControl.h"

namespace ravelo {

// One picture of a picture control: a file name (bare: in the pictures folder) and a display
// time in seconds (0: it stays).
class CBaseImage {
public:
    CBaseImage(CResultTheme* theme, std::string fileName, int32_t displayTime)
        : m_pTheme(theme), m_fileName(std::move(fileName)), m_nDisplayTime(displayTime)
    {
    }
    virtual ~CBaseImage() = default;
    CBaseImage(const CBaseImage&) = delete;
    CBaseImage& operator=(const CBaseImage&) = delete;

    // Load: the current element's "filename" and "timeout", then the picture decoded. Save: a
    // new element with them ("timeout" only when not 0).
    virtual void Serialize(CXmlDocument& document, bool load);
    virtual void Draw(CDC* dc, const QRect& rect, bool naturalSize) = 0;
    virtual bool IsWindowsImage() const = 0;
    std::string GetFileName() const { return m_fileName; }
    // Decodes the file; a file that cannot be read leaves nothing to draw.
    virtual void Load() = 0;

    CResultTheme* m_pTheme;
    std::string m_fileName;
    int32_t m_nDisplayTime;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;

protected:
    virtual const char* ElementName() const = 0;
};

// A PNG picture ("png"), drawn alpha-blended.
class CPNGImage : public CBaseImage {
public:
    using CBaseImage::CBaseImage;
    void Draw(CDC* dc, const QRect& rect, bool naturalSize) override;
    bool IsWindowsImage() const override { return false; }
    void Load() override;

private:
    const char* ElementName() const override { return "png"; }
    std::unique_ptr<CZTLPng> m_pPng;
};

// Any other picture ("image"): JPEG, BMP, GIF and what else Qt reads.
class CWindowsImage : public CBaseImage {
public:
    using CBaseImage::CBaseImage;
    void Draw(CDC* dc, const QRect& rect, bool naturalSize) override;
    bool IsWindowsImage() const override { return true; }
    void Load() override;

private:
    const char* ElementName() const override { return "image"; }
    QImage m_bitmap;
};

class CResultPicture : public CResultControl {
public:
    // The longest destination path a picture may be copied to.
    static constexpr size_t kMaxPicturePath = 254;

    CResultPicture(CResultTheme* theme, CRMComm* comm, QObject* window);
    ~CResultPicture() override;

    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override;
    void AddSimplePropertyPages(std::vector<EResultPage>& pages) override;
    void OnTick() override;
    std::string GetElementName() const override { return "picture"; }
    bool IsResizable() const override { return !m_bNaturalSize; }
    void OnThemeChanged(CResultTheme*) override { Restart(); }
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return !m_images.empty(); }

    // A path in another folder is copied into the pictures folder (replacing a file of that
    // name) and the picture keeps the bare name. False (nothing added, logged) when the
    // destination path would be longer than kMaxPicturePath.
    bool AddPicture(const std::string& path, int32_t displayTime);
    void ClearPictures();
    void Restart();
    void ShowNext();

    const std::vector<std::unique_ptr<CBaseImage>>& GetImages() const { return m_images; }
    int32_t GetCurrentIndex() const { return m_nCurrent; }

    bool m_bNaturalSize = true;

private:
    std::vector<std::unique_ptr<CBaseImage>> m_images;
    int32_t m_nCurrent = -1;
    int64_t m_nNextChange = 0;
};

// True for a name that marks a PNG file (".png" or ".PNG", nothing in between).
bool IsPngName(const std::string& name);

}  // namespace ravelo
