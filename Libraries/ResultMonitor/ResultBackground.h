#pragma once
// The background of a pane: a colour layer that follows the theme's "bgcolor" or holds a colour
// of its own, and an optional picture layer, drawn once over white into a cached bitmap that is
// copied to the screen until something changes. The pane gives it its full size and writes its
// element; the background fills it with a "color" child and perhaps a "picture" child.
//
// Thread: the GUI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "Libraries/ResultMonitor/ResultColor.h"
#include "Libraries/ResultMonitor/ResultPicture.h"

namespace ravelo {

class CResultBackground : public CResultControl {
public:
    CResultBackground(CResultTheme* theme, CRMComm* comm, QObject* window);
    ~CResultBackground() override;

    // Reads and writes only the children; a background read without a "color" child follows
    // the theme.
    void Serialize(CXmlDocument& document, bool load) override;
    std::string GetElementName() const override { return "background"; }
    void OnHide() override { m_cache.reset(); }
    void OnThemeChanged(CResultTheme* theme) override;
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return true; }
    virtual void SetBackgroundGeometry(int32_t x, int32_t y, int32_t width, int32_t height, int flags);

    void SetColor(const std::string& color, bool followTheme);
    std::string GetColor() const { return m_pColor->m_beginColor; }
    bool FollowsTheme() const { return m_bFollowTheme; }
    void SetPicture(const std::string& fileName);
    std::string GetPictureFile() const;
    void SetPictureOriginalSize(bool natural);
    bool GetPictureOriginalSize() const { return !m_pPicture || m_pPicture->m_bNaturalSize; }
    CResultPicture* GetPictureLayer() const { return m_pPicture.get(); }
    bool HasCache() const { return m_cache.has_value(); }

private:
    void FitLayer(CResultControl& layer) const;
    CResultPicture& PictureLayer();

    std::unique_ptr<CResultColor> m_pColor;
    std::unique_ptr<CResultPicture> m_pPicture;
    // Until read or given a colour, the background follows the theme.
    bool m_bFollowTheme = true;
    std::optional<QImage> m_cache;
};

}  // namespace ravelo
