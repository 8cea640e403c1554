/*
 * Watches the whole application's key presses, turns each into a Windows virtual-key code with its
 * Ctrl and Alt state, and offers it to the kernel's hook procedure, whose answer decides whether
 * Qt goes on delivering it. Qt can announce one press twice, first as a ShortcutOverride and then
 * as a KeyPress, and repeat either along the widget chain. The filter therefore remembers the last
 * override and its answer, so that the hook runs once per press.
 */
#include "console/shell/HotKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "framework/kernel/KernelHooks.h"

namespace ravelo {

namespace {

struct SKeyMap {
    int key;
    uint32_t virtualKey;
};

// Keys whose virtual-key code is no letter or digit. The shifted symbols of a US layout come
// back to their key, as Windows reports them.
constexpr SKeyMap kKeys[] = {
    {Qt::Key_Backspace, 0x08},  {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},     {Qt::Key_Enter, 0x0D},      {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},        {Qt::Key_Pause, 0x13},      {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},      {Qt::Key_PageUp, 0x21},     {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},       {Qt::Key_Left, 0x25},       {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},       {Qt::Key_Print, 0x2C},      {Qt::Key_Insert, 0x2D},     {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},       {Qt::Key_Meta, 0x5B},       {Qt::Key_Menu, 0x5D},       {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Semicolon, 0xBA},  {Qt::Key_Colon, 0xBA},      {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},       {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},       {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},     {Qt::Key_Greater, 0xBE},    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},   {Qt::Key_QuoteLeft, 0xC0},  {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},  {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},        {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},   {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},      {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The number pad's own codes.
constexpr SKeyMap kPadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},    {Qt::Key_Slash, 0x6F}, {Qt::Key_Enter, 0x0D},
};

// Returns 0 when the key is not in the table, which callers take as no match.
uint32_t Lookup(const SKeyMap* begin, const SKeyMap* end, int key)
{
    for (const SKeyMap* k = begin; k != end; ++k)
        if (k->key == key)
            return k->virtualKey;
    return 0;
}

}  // namespace

CHotKeyFilter::CHotKeyFilter() { QApplication::instance()->installEventFilter(this); }

CHotKeyFilter::~CHotKeyFilter()
{
    // The application object may already be gone at shutdown.
    if (QCoreApplication* app = QApplication::instance())
        app->removeEventFilter(this);
}

uint32_t CHotKeyFilter::VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    // The pad comes first because its keys share Qt codes with the main block: plus is 0x6B here
    // but 0xBB there, and pad 5 gives 0x60 + 5 = 0x65. Pad keys not matched here, such as the
    // arrows, fall through to the general rules.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 0x60 + static_cast<uint32_t>(key - Qt::Key_0);
        if (const uint32_t pad = Lookup(std::begin(kPadKeys), std::end(kPadKeys), key))
            return pad;
    }
    // Qt's codes for letters and digits equal the virtual-key codes, so A is 0x41 in both.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<uint32_t>(key);
    // Both ranges run without gaps: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + static_cast<uint32_t>(key - Qt::Key_F1);
    return Lookup(std::begin(kKeys), std::end(kKeys), key);
}

SKeyEvent CHotKeyFilter::KeyEventOf(const QKeyEvent& event)
{
    SKeyEvent key;
    key.virtualKey = VirtualKeyOf(event);
    // A ShortcutOverride counts as down too, since it stands for the press to come.
    key.down = event.type() != QEvent::KeyRelease;
    key.ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    key.alt = event.modifiers().testFlag(Qt::AltModifier);
    return key;
}

bool CHotKeyFilter::IsTwin(const QKeyEvent& event) const
{
    // The timestamp and the repeat flag tell a held key's next repeat from the press already
    // answered.
    return m_pending && m_last.key == event.key() && m_last.modifiers == static_cast<int>(event.modifiers()) &&
           m_last.timestamp == event.timestamp() && m_last.autoRepeat == event.isAutoRepeat();
}

bool CHotKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // The same event arriving at the parent of its last receiver is one override climbing the
        // widgets. The address alone would not do, as a later event can reuse it.
        const bool propagated = event == m_lastEvent && m_lastReceiver != nullptr && watched->isWidgetType() &&
                                static_cast<QWidget*>(m_lastReceiver.data())->parentWidget() == watched;
        m_lastEvent = event;
        // Null for a non-widget, which keeps the cast above valid.
        m_lastReceiver = watched->isWidgetType() ? watched : nullptr;
        if (propagated)
            return m_last.swallowed;
        const bool swallowed = CKernelHooks::HookProcedure(KeyEventOf(*key));
        m_pending = true;
        m_last =
            SPress{key->key(), static_cast<int>(key->modifiers()), key->timestamp(), key->isAutoRepeat(), swallowed};
        if (swallowed)
            key->accept();  // no shortcut takes it; its press then ends here too
        return swallowed;
    }
    // Key presses travel from the window to the focus widget and up its parents: only the
    // window's counts.
    if (!watched->isWindowType())
        return false;
    if (IsTwin(*key)) {
        // An answer serves one press only; the next must ask the hook again.
        m_pending = false;
        return m_last.swallowed;
    }
    // A press without a matching override makes the stored answer stale, so it is dropped and the
    // hook is asked directly.
    m_pending = false;
    return CKernelHooks::HookProcedure(KeyEventOf(*key));
}

}  // namespace ravelo
