#pragma once
// The console's keyboard hook on Qt: an application-wide event filter that hands every key press
// of this console's windows (auto-repeat included) to the kernel's hot keys as a virtual-key code
// with Ctrl and Alt, and swallows what they swallow (Ctrl+F4). Keys are seen only while a window
// of this console has the focus: there are no global hot keys.
//
// Threads: the window thread.

#include <cstdint>

#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace ravelo {

struct SKeyEvent;

class CHotKeyFilter : public QObject {
public:
    // Installs itself on the application.
    CHotKeyFilter();
    ~CHotKeyFilter() override;

    // The virtual-key code of the event's key (Shift+1 is '1'); 0 for a key without one.
    static uint32_t VirtualKeyOf(const QKeyEvent& event);
    static SKeyEvent KeyEventOf(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One press reaches the filter as the shortcut check of the focus object (also when a
    // shortcut then takes it) and, unless a shortcut took it, as the press sent to the window:
    // the press is taken at the first and its twin passed over.
    struct SPress {
        int key = 0;
        int modifiers = 0;
        uint64_t timestamp = 0;
        bool autoRepeat = false;
        bool swallowed = false;
    };
    bool IsTwin(const QKeyEvent& event) const;

    bool m_pending = false;
    SPress m_last;
    // The shortcut check travels up the focus object's parents: the same event again.
    QPointer<QObject> m_lastReceiver;
    const QEvent* m_lastEvent = nullptr;
};

}  // namespace ravelo
