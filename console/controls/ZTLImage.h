#pragma once
// Pictures in the three formats the console opens and saves (BMP, JPEG, PNG), with the console's
// saving defaults: JPEG at quality 100 without chroma subsampling. The file dialogs never change
// the process's current folder; paths stay absolute. GUI thread for the dialogs.

#include <cstdint>
#include <string>

#include <QImage>
#include <QString>

class QWidget;

namespace ravelo {

constexpr uint32_t CXIMAGE_FORMAT_BMP = 1;
constexpr uint32_t CXIMAGE_FORMAT_JPG = 3;
constexpr uint32_t CXIMAGE_FORMAT_PNG = 4;

class CZTLImage {
public:
    explicit CZTLImage(uint32_t formatId);
    CZTLImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t formatId);
    // Decodes from memory; an unreadable buffer gives an empty image.
    CZTLImage(const uint8_t* buffer, uint32_t size, uint32_t formatId);
    virtual ~CZTLImage() = default;

    // Empty for an id not in the table.
    static QString GetPattern(int formatId);
    // "name|pattern|" for each format allowed for opening (or saving), then "|".
    static QString BuildFilter(bool open);
    // path in and out; formatId in (null: BMP) and out (-1 when the chosen filter is none of them).
    static bool ShowFileDialog(std::string& path, unsigned extraFlags, bool open, int* formatId,
                               QWidget* parent = nullptr);
    // Asks where and how, starting with the last format used ("General"/"LastImageType"), saves
    // and remembers the format. A failing save is not reported.
    void SaveWithDialog(std::string path, QWidget* parent = nullptr);

    bool Load(const std::string& path);
    bool Save(const std::string& path, uint32_t formatId) const;
    bool IsValid() const { return !m_image.isNull(); }
    QImage& GetImage() { return m_image; }
    uint32_t GetType() const { return m_format; }

private:
    bool SaveJpeg(const std::string& path) const;

    QImage m_image;
    uint32_t m_format;
    int m_jpegQuality = 100;
};

// A folder picker: start folder, root, prompt, an optional status line and a check per selection
// that decides whether OK may be pressed.
class CZTLDirDialog {
public:
    CZTLDirDialog() = default;
    virtual ~CZTLDirDialog() = default;

    // True when a folder was chosen; it is then in m_strPath.
    bool Browse(QWidget* owner);
    // Whether the selection may be confirmed; may fill the status text.
    virtual bool IsFolderValid(const char* pathUtf8, QString& statusText);

    QString m_strWindowTitle;
    QString m_strPath;
    // The top of what can be browsed and chosen; empty: the whole file system.
    QString m_strRoot;
    QString m_strInitialFolder;
    QString m_strPrompt;
    // The system's picture index of the chosen folder: there is none here, so always 0.
    int m_nImage = 0;
    int m_bStatusText = 0;
};

}  // namespace ravelo
