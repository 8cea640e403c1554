#pragma once
// The font chooser of the print preview: the font of every printed object. Only faces with a
// regular upright weight are offered (a face that exists only bold or italic could not print its
// texts as templates ask); the sample follows the face, size and script 50 ms after the last
// change, so quick typing redraws it once.
//
// Threads: the window thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QFont>

#include "console/controls/LogFont.h"
#include "console/controls/UTF8Controls.h"

class QComboBox;
class QLabel;
class QTimer;

namespace ravelo {

class COwnFontDialog : public CUTF8Dialog {
public:
    static constexpr int kFaceList = 1136;
    static constexpr int kSizeList = 1138;
    static constexpr int kScriptList = 1140;
    static constexpr int kSampleGroup = 2000;
    static constexpr int kSample = 2001;
    static constexpr int kSampleDelayMs = 50;

    // flags and the printer are kept for the callers' sake; the faces are the screen's.
    COwnFontDialog(const LOGFONTW* font, uint32_t flags, void* printerDc, QWidget* parent);

    // Fills the lists, selects the first face, shows the sample, then runs modally.
    int DoModal();
    // The same without the modal loop (tests and callers that show it themselves).
    void Initialise();
    void GetCurrentFont(LOGFONTW* font) const;
    // Sizes in points the dialog offers and accepts (before Initialise); 0 for no limit. OK
    // with a size outside them, or no size at all, says so and keeps the dialog open.
    void SetSizeLimits(int minimum, int maximum);
    void accept() override;

    // The character set of a script name, regardless of case; 1 (default) when unknown.
    static uint8_t CharsetOfScript(const std::string& script);
    // Whether the face has an upright style of at most medium weight.
    static bool HasRegularFace(const QString& family);

    const LOGFONTW& GetSampleFont() const { return m_sampleFont; }
    int GetSampleUpdates() const { return m_sampleUpdates; }

    std::string m_faceName;
    std::string m_title = "Font";
    std::string m_sampleText = "AaBbYyZz 0123456789";

private:
    void UpdateSample();
    LOGFONTW CurrentFont() const;

    LOGFONTW m_initial;
    QComboBox* m_faces;
    QComboBox* m_sizes;
    QComboBox* m_scripts;
    QLabel* m_sample;
    QTimer* m_timer;
    LOGFONTW m_sampleFont;
    int m_sampleUpdates = 0;
    bool m_initialised = false;
    int m_sizeMin = 0;
    int m_sizeMax = 0;
};

}  // namespace ravelo
