#pragma once
// The file dialogs of the console: Qt's own dialog rather than the desktop's, so that it looks
// alike on every desktop and a test can answer it like an operator. Filters in the form
// "name (*.csv)|*.csv|name (*.txt)|*.txt||"; filter indices count from 1 (0 means the first).
// GUI thread only.

#include <string>
#include <vector>

class QWidget;

namespace ravelo {

constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
constexpr unsigned OFN_CREATEPROMPT = 0x2000;
constexpr unsigned OFN_EXPLORER = 0x80000;

class CFileDialog {
public:
    CFileDialog(bool open, std::string fileName, unsigned flags, std::string filter, QWidget* parent);

    // IDOK or IDCANCEL.
    int DoModal();
    std::string GetPathName() const { return m_path; }
    int GetFilterIndex() const { return m_nFilterIndex; }

    std::string m_strTitle;
    int m_nFilterIndex = 1;
    // A save dialog adds the chosen filter's extension to a name typed without one, before it
    // asks whether to replace an existing file.
    bool m_bFilterExtension = false;

private:
    bool m_open;
    std::string m_fileName;
    unsigned m_flags;
    std::vector<std::string> m_filters;  // the names, with their patterns
    QWidget* m_parent;
    std::string m_path;
};

}  // namespace ravelo
