#pragma once
// The progress of a competitor through the current lap: a background picture, a ball that moves
// from left to right with the share of the lap done, and a short text in the ball (no text, no
// ball). A picture wider than the window is right-aligned.
//
// Thread: the GUI thread only.
#include <string>

#include <QImage>
#include <QWidget>

namespace ravelo {

class CRMLapProgressBar : public QWidget {
public:
    static constexpr const char* kClassName = "LapProgressBar";
    static constexpr int kBallWidth = 32;
    static constexpr unsigned kBallColor = 0x1FA6E0;  // COLORREF: orange

    explicit CRMLapProgressBar(QWidget* parent = nullptr);

    // The bitmap resource of the background; false when it is missing.
    bool SetBitmap(unsigned id);
    void SetProgress(double percent);
    void SetText(std::string text);

    // Where the picture starts and where the ball ends in the window's current size.
    int GetPictureX() const;
    int GetBallEndX() const;
    int GetPictureWidth() const { return m_picture.width(); }
    int GetPictureHeight() const { return m_picture.height(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    double m_progress = 0.0;
    std::string m_text;
};

}  // namespace ravelo
