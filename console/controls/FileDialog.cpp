#include "console/controls/FileDialog.h"

#include <algorithm>

#include <QFileDialog>
#include <QRegularExpression>

#include "console/controls/UTF8Controls.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Qt separates a filter's patterns by blanks, the pattern list here by ";": a blank inside a
// pattern ("YRD Messages Received*.txt") stands as "?", which matches it.
std::string QtPatterns(const std::string& patterns)
{
    std::string qt;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        pattern.erase(0, pattern.find_first_not_of(' '));
        pattern.erase(pattern.find_last_not_of(' ') + 1);
        std::replace(pattern.begin(), pattern.end(), ' ', '?');
        if (!pattern.empty())
            qt += (qt.empty() ? "" : " ") + pattern;
        start = end + 1;
    }
    return qt;
}

// Takes the chosen filter's extension as the default suffix at the moment of acceptance, which
// Qt adds to a name without one before its question whether to replace the file.
class CExtensionFileDialog : public QFileDialog {
public:
    CExtensionFileDialog(QWidget* parent, const QString& caption, bool filterExtension)
        : QFileDialog(parent, caption), m_filterExtension(filterExtension)
    {
    }

    void accept() override
    {
        if (m_filterExtension) {
            // "name (*.csv)" gives "csv"; a filter of other patterns gives none.
            const QString filter = selectedNameFilter();
            const auto open = filter.lastIndexOf("(*.");
            const auto close = filter.lastIndexOf(')');
            const QString extension = open >= 0 && close > open ? filter.mid(open + 3, close - open - 3) : QString();
            setDefaultSuffix(extension.contains(QRegularExpression("[^A-Za-z0-9]")) ? QString() : extension);
        }
        QFileDialog::accept();
    }

private:
    bool m_filterExtension;
};

}  // namespace

CFileDialog::CFileDialog(bool open, std::string fileName, unsigned flags, std::string filter, QWidget* parent)
    : m_open(open), m_fileName(std::move(fileName)), m_flags(flags), m_parent(parent)
{
    // Pairs of name and pattern; the name is what the dialog lists.
    size_t start = 0;
    bool name = true;
    while (start < filter.size()) {
        const size_t bar = filter.find('|', start);
        const std::string piece = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (piece.empty())
            break;
        if (name)
            m_filters.push_back(piece);
        else if (m_filters.back().find('(') == std::string::npos)
            m_filters.back() += " (" + QtPatterns(piece) + ")";
        name = !name;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
}

int CFileDialog::DoModal()
{
    CExtensionFileDialog dialog(m_parent, Utf8ToQString(m_strTitle), m_bFilterExtension && !m_open);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open && (m_flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (m_flags & OFN_OVERWRITEPROMPT) == 0);
    QStringList filters;
    for (const std::string& filter : m_filters)
        filters << Utf8ToQString(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = std::max(m_nFilterIndex, 1) - 1;
        if (index < filters.size())
            dialog.selectNameFilter(filters[index]);
    }
    // A folder (ending in "/") is where the dialog opens, not a name to take.
    if (!m_fileName.empty() && m_fileName.back() == '/')
        dialog.setDirectory(Utf8ToQString(m_fileName));
    else if (!m_fileName.empty())
        dialog.selectFile(Utf8ToQString(m_fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_path = QStringToUtf8(dialog.selectedFiles().front());
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    m_nFilterIndex = chosen >= 0 ? chosen + 1 : 1;
    return IDOK;
}

}  // namespace ravelo
