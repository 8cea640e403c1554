/*
 * Converts between UTF-8 and QString and gives Qt's edit, combo and list widgets index-based and
 * numeric operations. In the combo box the UTF-8 forms convert and then call the QString forms, so
 * an override of the latter serves both. Search is the one matching loop behind FindString and
 * FindStringExact, and SetItemTextUTF8 is put together from DeleteString, InsertStringUTF8 and
 * SetItemData.
 */
#include "console/controls/UTF8Controls.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "platform/MessageBox.h"

namespace ravelo {

QString Utf8ToQString(const char* text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

QString Utf8ToQString(const std::string& text)
{
    // The length is passed along, so a zero byte inside the text does not end it.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string QStringToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

int CUTF8Dialog::MessageBoxUTF8(const char* text, const char* caption, uint32_t type)
{
    return platform::ShowMessageBox(this, text != nullptr ? text : "", caption != nullptr ? caption : "", type);
}

void CUTF8Edit::SetUInt64(uint64_t value) { SetWindowTextUTF8(std::to_string(value).c_str()); }

// The result is true for every text, so it does not tell a typed 0 from a text without digits.
bool CUTF8Edit::GetInt64(int64_t& value) const
{
    std::string text;
    GetWindowTextUTF8(text);
    const char* p = text.c_str();
    while (*p != 0 && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Accumulated as a magnitude that stops growing at the range's edge.
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tested before multiplying, so nothing overflows: with the limit 9223372036854775807 and
        // 922337203685477580 read so far, a 7 still fits exactly and an 8 gives the limit. Further
        // digits then stay at the limit.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    // Negated as unsigned, because the magnitude of the lowest value, 2^63, has no positive
    // int64_t form.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

int64_t CUTF8Edit::GetInt64() const
{
    int64_t value = 0;
    GetInt64(value);
    return value;
}

// An editable box takes any text. A fixed list selects the item equal to it, ignoring case, and no
// match clears the selection.
void CUTF8ComboBox::SetWindowText(const QString& text)
{
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text, Qt::MatchFixedString));
}

int CUTF8ComboBox::AddString(const QString& text)
{
    addItem(text);
    return count() - 1;
}

int CUTF8ComboBox::InsertString(int index, const QString& text)
{
    if (index < 0 || index > count())
        index = count();
    insertItem(index, text);
    return index;
}

int CUTF8ComboBox::SetItemTextUTF8(int index, const char* text)
{
    if (index < 0 || index >= count())
        return CB_ERR;
    // Both are read before the item goes: DeleteString takes its data along and, if it is the
    // current item, the selection.
    const int selected = GetCurSel();
    const int64_t data = GetItemData(index);
    DeleteString(index);
    const int inserted = InsertStringUTF8(index, text);
    // This result, 0, is returned when another item or none is selected; for the selected item the
    // caller gets its index instead.
    const int result = SetItemData(inserted, data);
    if (selected == index)
        return SetCurSel(inserted);
    // The other items keep their places: the selection goes back where it was.
    setCurrentIndex(selected);
    return result;
}

int CUTF8ComboBox::Search(int start, const QString& text, bool exact) const
{
    const int n = count();
    if (n == 0)
        return CB_ERR;
    // With 4 items, start 1 tries 2, 3, 0, 1, so the start item comes last. Start 3 wraps round to
    // 0.
    const int first = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const QString item = itemText(i);
        const bool hit =
            exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return CB_ERR;
}

int CUTF8ComboBox::FindString(int start, const QString& text) const { return Search(start, text, false); }

int CUTF8ComboBox::FindStringExact(int start, const QString& text) const { return Search(start, text, true); }

// The result is the length in UTF-8 bytes, not characters; a bad index leaves text untouched.
int CUTF8ComboBox::GetLBTextUTF8(int index, std::string& text) const
{
    if (index < 0 || index >= count())
        return CB_ERR;
    text = QStringToUtf8(itemText(index));
    return static_cast<int>(text.size());
}

// Without a match the selection stays as it was.
int CUTF8ComboBox::SelectStringUTF8(int start, const char* text)
{
    const int found = FindStringUTF8(start, text);
    if (found != CB_ERR)
        setCurrentIndex(found);
    return found;
}

int CUTF8ComboBox::SetCurSel(int index)
{
    // An index out of range clears the selection and gives CB_ERR.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    return index >= 0 && index < count() ? index : CB_ERR;
}

int64_t CUTF8ComboBox::GetItemData(int index) const
{
    if (index < 0 || index >= count())
        return CB_ERR;
    return itemData(index).toLongLong();
}

int CUTF8ComboBox::SetItemData(int index, int64_t data)
{
    if (index < 0 || index >= count())
        return CB_ERR;
    setItemData(index, QVariant::fromValue<qlonglong>(data));
    return 0;
}

int CUTF8ComboBox::DeleteString(int index)
{
    if (index < 0 || index >= count())
        return CB_ERR;
    // Removing the selected item of a list would select its neighbour: the selection is dropped.
    const bool wasSelected = currentIndex() == index;
    removeItem(index);
    if (wasSelected)
        setCurrentIndex(-1);
    return count();
}

int CUTF8ListBox::AddString(const QString& text)
{
    addItem(text);
    return count() - 1;
}

int CUTF8ListBox::MessageBoxUTF8(const char* text, const char* caption, uint32_t type)
{
    return platform::ShowMessageBox(this, text != nullptr ? text : "", caption != nullptr ? caption : "", type);
}

}  // namespace ravelo
