/*
 * Holds an image that is loaded, created blank or saved as BMP, JPG or PNG, and provides the file
 * and folder dialogs around it. The FORMATS table supplies the filters, the default extensions and
 * the Qt format names, and its order decides the filter index that ShowFileDialog converts to and
 * from a format id. Saving goes through Save, which hands JPG to libjpeg and the rest to Qt.
 * Browse runs a Qt folder dialog whose choices are checked against a root and the picker's own
 * IsFolderValid.
 */
#include "console/controls/ZTLImage.h"

#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "console/controls/FileDialog.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

struct SFormat {
    uint32_t id;
    bool open;
    bool save;
    const char* name;
    const char* pattern;
    const char* qtFormat;
};

// The order matters: filter positions are counted from 1 over the entries usable for the
// direction, so with this table PNG is 3.
constexpr SFormat FORMATS[] = {
    {CXIMAGE_FORMAT_BMP, true, true, "BMP files", "*.bmp", "BMP"},
    {CXIMAGE_FORMAT_JPG, true, true, "JPG files", "*.jpg;*.jpeg", "JPG"},
    {CXIMAGE_FORMAT_PNG, true, true, "PNG files", "*.png", "PNG"},
};

const SFormat* FindFormat(uint32_t id)
{
    for (const SFormat& format : FORMATS)
        if (format.id == id)
            return &format;
    return nullptr;
}

std::string Translated(const char* key)
{
    return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : std::string(key);
}

// A non-native folder dialog that refuses OK on a folder its picker rejects.
class CFolderDialog : public QFileDialog {
public:
    CFolderDialog(QWidget* owner, CZTLDirDialog& picker) : QFileDialog(owner), m_picker(picker) {}
    void SetStatus(QLabel* status) { m_status = status; }
    // The tree ends at the root: nothing above it is shown or chosen.
    void SetRoot(const QString& root)
    {
        m_root = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
        setSidebarUrls({QUrl::fromLocalFile(m_root)});
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& path) {
            if (!InsideRoot(path))
                setDirectory(m_root);
        });
    }
    bool InsideRoot(const QString& path) const
    {
        if (m_root.isEmpty())
            return true;
        const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        // The added slash keeps siblings out: for the root "/data/img", "/data/img/a" is inside
        // and "/data/img2" is not. The root "/" is taken as it is, since "//" would match nothing.
        return clean == m_root || clean.startsWith(m_root == QLatin1String("/") ? m_root : m_root + '/');
    }
    bool Check(const QString& path)
    {
        QString text;
        // The picker is asked last, so it sees only existing folders inside the root; for others
        // the text stays empty and the status line is cleared.
        const bool valid = !path.isEmpty() && QFileInfo(path).isDir() && InsideRoot(path) &&
                           m_picker.IsFolderValid(QStringToUtf8(path).c_str(), text);
        if (m_status != nullptr)
            m_status->setText(text);
        if (auto* buttons = findChild<QDialogButtonBox*>())
            for (QAbstractButton* button : buttons->buttons())
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    button->setEnabled(valid);
        return valid;
    }
    void accept() override
    {
        // value(0) gives an empty path when nothing is selected, which Check refuses; the dialog
        // then stays open.
        const QStringList files = selectedFiles();
        if (Check(files.value(0)))
            QFileDialog::accept();
    }

private:
    CZTLDirDialog& m_picker;
    QLabel* m_status = nullptr;  // a child, when the picker shows a status line
    QString m_root;              // absolute; empty: the whole file system
};

}  // namespace

CZTLImage::CZTLImage(uint32_t formatId) : m_format(formatId) {}

// A depth of 32 keeps an alpha channel; others, such as 8 or 24, become RGB32. The fill is needed
// because a new QImage's pixels are uninitialised.
CZTLImage::CZTLImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t formatId)
    : m_image(static_cast<int>(width), static_cast<int>(height),
              bitsPerPixel == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32),
      m_format(formatId)
{
    m_image.fill(Qt::white);
}

CZTLImage::CZTLImage(const uint8_t* buffer, uint32_t size, uint32_t formatId) : m_format(formatId)
{
    // An unknown id passes a null format, which lets Qt tell the format from the data. Data that
    // cannot be read leaves the image null, and Save then returns false.
    const SFormat* format = FindFormat(formatId);
    m_image.loadFromData(buffer, static_cast<int>(size), format != nullptr ? format->qtFormat : nullptr);
}

// Negative ids are stopped before the cast to unsigned; they, 0 and unknown ids give an empty
// string.
QString CZTLImage::GetPattern(int formatId)
{
    const SFormat* format = formatId > 0 ? FindFormat(static_cast<uint32_t>(formatId)) : nullptr;
    return format != nullptr ? QString::fromLatin1(format->pattern) : QString();
}

// Each entry is name|pattern| and one more bar ends the list: "BMP files|*.bmp|JPG
// files|*.jpg;*.jpeg|PNG files|*.png||".
QString CZTLImage::BuildFilter(bool open)
{
    QString filter;
    for (const SFormat& format : FORMATS)
        if (open ? format.open : format.save)
            filter += QString::fromLatin1(format.name) + '|' + QString::fromLatin1(format.pattern) + '|';
    return filter + '|';
}

bool CZTLImage::ShowFileDialog(std::string& path, unsigned extraFlags, bool open, int* formatId, QWidget* parent)
{
    const uint32_t wanted = formatId != nullptr ? static_cast<uint32_t>(*formatId) : CXIMAGE_FORMAT_BMP;
    // Stays 1, the first filter, when the wanted id is not in the table.
    int position = 1;
    int counted = 0;
    for (const SFormat& format : FORMATS) {
        if (!(open ? format.open : format.save))
            continue;
        ++counted;
        if (format.id == wanted)
            position = counted;
    }
    CFileDialog dialog(open, path, OFN_OVERWRITEPROMPT | extraFlags, QStringToUtf8(BuildFilter(open)), parent);
    dialog.m_strTitle = Translated(open ? "lgTitle_Open_Image_File" : "lgTitle_Save_Image_File");
    dialog.m_nFilterIndex = position;
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    // The way back from filter index to format id; -1 when the index matches no entry.
    int chosen = -1;
    counted = 0;
    for (const SFormat& format : FORMATS) {
        if (!(open ? format.open : format.save))
            continue;
        if (++counted == dialog.GetFilterIndex())
            chosen = static_cast<int>(format.id);
    }
    // The default extension: the pattern's first three letters after "*.".
    if (!open && chosen > 0 && QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
        path += "." + std::string(FindFormat(static_cast<uint32_t>(chosen))->pattern).substr(2, 3);
    if (formatId != nullptr)
        *formatId = chosen;
    return true;
}

void CZTLImage::SaveWithDialog(std::string path, QWidget* parent)
{
    int format = AppProfile().GetProfileInt("General", "LastImageType", CXIMAGE_FORMAT_BMP);
    if (!ShowFileDialog(path, 0, false, &format, parent))
        return;
    (void)Save(path, static_cast<uint32_t>(format));
    AppProfile().WriteProfileInt("General", "LastImageType", format);
}

bool CZTLImage::Load(const std::string& path) { return m_image.load(QString::fromStdString(path)); }

bool CZTLImage::Save(const std::string& path, uint32_t formatId) const
{
    const SFormat* format = FindFormat(formatId);
    if (format == nullptr || m_image.isNull())
        return false;
    if (formatId == CXIMAGE_FORMAT_JPG)
        return SaveJpeg(path);
    return m_image.save(QString::fromStdString(path), format->qtFormat);
}

bool CZTLImage::SaveJpeg(const std::string& path) const
{
    // Qt's writer cannot choose the sampling: libjpeg, every component at 1x1.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    const QImage rgb = m_image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space set already, and itself sets the sampling factors, so the loop below
    // must come after it and before jpeg_start_compress.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, m_jpegQuality, TRUE);
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are fetched one by one because QImage pads them to four bytes: 5 pixels are 15
        // bytes of colour but take 16 in memory. The cast only suits libjpeg's parameter type.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::ferror(file.get()) == 0;
}

bool CZTLDirDialog::IsFolderValid(const char*, QString& statusText)
{
    statusText.clear();
    return true;
}

bool CZTLDirDialog::Browse(QWidget* owner)
{
    QString initial = m_strInitialFolder;
    // Spaces go first, as they would hide a separator in front of them: "/data/ " becomes "/data".
    while (initial.endsWith(' '))
        initial.chop(1);
    if (initial.endsWith('\\') || initial.endsWith('/'))
        initial.chop(1);
    if (!m_strRoot.isEmpty() && !QFileInfo(m_strRoot).isDir())
        return false;
    CFolderDialog dialog(owner, *this);
    // Has to come before layout() is used: only Qt's own dialog has widgets, which the status line
    // and the button search in Check depend on.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (m_bStatusText != 0) {
        auto* status = new QLabel(&dialog);
        status->setObjectName(QStringLiteral("status"));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(status, grid->rowCount(), 0, 1, -1);
        dialog.SetStatus(status);
    }
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setLabelText(QFileDialog::LookIn, m_strPrompt.isEmpty() ? QStringLiteral("Open") : m_strPrompt);
    if (!m_strWindowTitle.isEmpty())
        dialog.setWindowTitle(m_strWindowTitle);
    if (!m_strRoot.isEmpty())
        dialog.SetRoot(m_strRoot);
    // SetRoot must have run by now, since InsideRoot reads the root. An initial folder outside it
    // is replaced by the root; with neither, the dialog keeps its own start.
    const QString start = !initial.isEmpty() && dialog.InsideRoot(initial) ? initial : m_strRoot;
    if (!start.isEmpty())
        dialog.setDirectory(start);
    // currentChanged reports a highlighted entry and directoryEntered a folder opened; both update
    // the status line and the OK button.
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [&dialog](const QString& path) { dialog.Check(path); });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                     [&dialog](const QString& path) { dialog.Check(path); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Written only on acceptance, so a cancelled call leaves the earlier path.
    m_strPath = QDir::cleanPath(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
    m_nImage = 0;
    return !m_strPath.isEmpty();
}

}  // namespace ravelo
