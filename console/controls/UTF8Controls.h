#pragma once
// The console's controls with UTF-8 forms of their text operations. Console text is UTF-8
// everywhere; it becomes Qt's UTF-16 only here. A text that cannot be converted becomes the
// empty text. GUI thread only.

#include <cstdint>
#include <string>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace ravelo {

// The error value of the list and combo boxes.
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

QString Utf8ToQString(const char* text);
QString Utf8ToQString(const std::string& text);
std::string QStringToUtf8(const QString& text);

class CUTF8Dialog : public QDialog {
public:
    using QDialog::QDialog;
    virtual void SetWindowTextUTF8(const char* text) { setWindowTitle(Utf8ToQString(text)); }
    virtual void GetWindowText(QString& text) const { text = windowTitle(); }
    virtual void GetWindowTextUTF8(std::string& text) const { text = QStringToUtf8(windowTitle()); }
    // Through platform::ShowMessageBox; the id of the button pressed.
    virtual int MessageBoxUTF8(const char* text, const char* caption, uint32_t type);
};

class CUTF8Static : public QLabel {
public:
    using QLabel::QLabel;
    virtual void SetWindowText(const QString& text) { setText(text); }
    virtual void SetWindowTextUTF8(const char* text) { setText(Utf8ToQString(text)); }
    virtual void GetWindowText(QString& text) const { text = this->text(); }
    virtual void GetWindowTextUTF8(std::string& text) const { text = QStringToUtf8(this->text()); }
};

class CUTF8Button : public QPushButton {
public:
    using QPushButton::QPushButton;
    virtual void SetWindowTextUTF8(const char* text) { setText(Utf8ToQString(text)); }
    virtual void GetWindowText(QString& text) const { text = this->text(); }
};

class CUTF8Edit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    virtual void SetWindowText(const QString& text) { setText(text); }
    // Decimal digits, no sign, no separators.
    virtual void SetUInt64(uint64_t value);
    virtual void SetWindowTextUTF8(const char* text) { setText(Utf8ToQString(text)); }
    virtual void GetWindowText(QString& text) const { text = this->text(); }
    virtual std::string GetWindowTextUTF8() const { return QStringToUtf8(text()); }
    // Leading white space and a sign allowed, parsing stops at the first other character, no
    // digits give 0, values beyond the range are clamped.
    virtual bool GetInt64(int64_t& value) const;
    virtual void GetWindowTextUTF8(std::string& text) const { text = GetWindowTextUTF8(); }
    virtual int64_t GetInt64() const;
    virtual void SetCueBanner(const QString& text, bool showWhenFocused) { setPlaceholderText(text); }
    virtual void SetCueBannerUTF8(const char* text, bool showWhenFocused)
    {
        SetCueBanner(Utf8ToQString(text), showWhenFocused);
    }
};

class CUTF8ComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    virtual void SetWindowText(const QString& text);
    virtual void SetWindowTextUTF8(const char* text) { SetWindowText(Utf8ToQString(text)); }
    virtual void GetWindowText(QString& text) const { text = currentText(); }
    virtual void GetWindowTextUTF8(std::string& text) const { text = QStringToUtf8(currentText()); }
    // The new index.
    virtual int AddString(const QString& text);
    virtual int AddStringUTF8(const char* text) { return AddString(Utf8ToQString(text)); }
    // index -1: at the end.
    virtual int InsertString(int index, const QString& text);
    virtual int InsertStringUTF8(int index, const char* text) { return InsertString(index, Utf8ToQString(text)); }
    virtual int SetItemTextUTF8(int index, const std::string& text) { return SetItemTextUTF8(index, text.c_str()); }
    // Replaces the item's text and keeps its data and, for the selected item, the selection.
    virtual int SetItemTextUTF8(int index, const char* text);
    // From the item after start (-1: from the top), case-insensitive; CB_ERR when none.
    virtual int FindString(int start, const QString& text) const;
    virtual int FindStringUTF8(int start, const char* text) const { return FindString(start, Utf8ToQString(text)); }
    virtual int FindStringExact(int start, const QString& text) const;
    virtual int FindStringExactUTF8(int start, const char* text) const
    {
        return FindStringExact(start, Utf8ToQString(text));
    }
    virtual int GetLBTextUTF8(int index, std::string& text) const;
    virtual int SelectStringUTF8(int start, const char* text);

    int GetCurSel() const { return currentIndex(); }
    int SetCurSel(int index);
    int64_t GetItemData(int index) const;
    int SetItemData(int index, int64_t data);
    int GetCount() const { return count(); }
    int DeleteString(int index);

private:
    int Search(int start, const QString& text, bool exact) const;
};

class CUTF8ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;
    virtual int AddString(const QString& text);
    virtual int AddStringUTF8(const char* text) { return AddString(Utf8ToQString(text)); }
    virtual int MessageBoxUTF8(const char* text, const char* caption, uint32_t type);
};

// A plain window whose text is UTF-8.
class CUTF8Link : public QWidget {
public:
    using QWidget::QWidget;
    virtual void SetWindowTextUTF8(const char* text) { setWindowTitle(Utf8ToQString(text)); }
    virtual void GetWindowText(QString& text) const { text = windowTitle(); }
};

}  // namespace ravelo
