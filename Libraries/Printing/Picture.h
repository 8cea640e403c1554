#pragma once
// The picture object of a print template (type code 2): a BMP, GIF, JPEG or icon file whose
// bytes travel inside the record, drawn into its box (keeping its aspect when asked) or at its
// natural size. "Pheader.jpg" is drawn only under a black header and "footer.jpg" is not edited
// in the header or footer.
//
// A name from a record is cut to a plain file name, so that the picture can only ever name a
// file of the data folder's "pictures"; the bytes go to the server only when the template is
// saved from the designer, never over a picture already there, and only when they decode.
//
// Threads: the window thread only.

#include <string>
#include <vector>

#include <QImage>
#include <QSize>

#include "Libraries/Printing/DrawObject.h"
#include "framework/kernel/WFComm.h"

namespace ravelo {

class CPicture : public CDrawObject, public CFileObserver {
public:
    static constexpr int kLoadCommand = 10017;
    static constexpr uint32_t kDataFolder = 1;
    // The dots per inch of a file that names none.
    static constexpr int kDefaultDpi = 96;

    CPicture(CWFComm* fileComm, CRMComm* rmComm, CMainWnd* window, uint32_t origin);
    ~CPicture() override = default;

    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing) override;
    void Draw(CDC* dc, bool dragging, int page) override;
    void ResizeByHandle(QPoint point, CDC* dc, int handle) override;
    void ExecuteCommand(int commandId) override;
    void CreateControls() override;
    void RemoveFromDesigner() override;
    std::unique_ptr<CDrawObject> Clone() const override;
    void SetDefaultPicture(const std::string& name) override;
    bool EditableInHeaderFooter() const override;
    QPoint GetButtonPosition(int commandId) override;

    // False when the file cannot be read; true with its bytes kept, also when they do not decode.
    bool LoadFromFile(const std::string& path);
    // The image decoded from the bytes (none when they do not decode).
    void LoadFromMemory(const char* bytes, size_t n);
    // Sends the bytes to the server's "pictures" folder without overwriting a file there; false
    // when there is nothing that can be sent (no name, no bytes, bytes that do not decode).
    bool SendToServer(CWFComm* fileClient);
    // The image's natural size at the given dots per inch of the device.
    QSize NaturalSize(int deviceDpiX, int deviceDpiY) const;
    // Takes the natural size on a dc of the designer window: in printout editing within the
    // header or footer band nearer to the picture, at its top-left corner.
    void SetNaturalSize();
    bool HasImage() const { return !m_image.isNull(); }
    const QImage& GetImage() const { return m_image; }
    void SetFolder(const std::string& folder) { m_folder = folder; }

    // The name of a record as a plain file name: its last part, made valid, never "." or "..";
    // empty when nothing is left.
    static std::string PlainFileName(const std::string& name);

    std::string m_path;
    std::string m_fileName;
    int32_t m_naturalSize = 0;
    int32_t m_keepAspect = 0;
    int32_t m_reserved = 1;
    std::vector<char> m_data;

private:
    QRect TargetRect(const QSize& natural) const;

    CWFComm* m_fileComm;
    std::string m_folder;
    QImage m_image;
};

}  // namespace ravelo
