#pragma once
// Message boxes on a system without a desktop: the text goes to the standard
// error stream and the box answers with its default button at once. A handler
// can take over the answer (tests, or a program with a user interface of its own).

#include <cstdint>
#include <functional>
#include <string>

namespace ravelo {

// Box types: the button set in the low four bits, the icon in the next four,
// the default button in bits 8-9.
constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_OKCANCEL = 0x00000001;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x00000002;
constexpr uint32_t MB_YESNOCANCEL = 0x00000003;
constexpr uint32_t MB_YESNO = 0x00000004;
constexpr uint32_t MB_RETRYCANCEL = 0x00000005;
constexpr uint32_t MB_CANCELTRYCONTINUE = 0x00000006;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr uint32_t MB_ICONQUESTION = 0x00000020;
constexpr uint32_t MB_ICONWARNING = 0x00000030;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr uint32_t MB_DEFBUTTON1 = 0x00000000;
constexpr uint32_t MB_DEFBUTTON2 = 0x00000100;
constexpr uint32_t MB_DEFBUTTON3 = 0x00000200;

// Buttons a box returns.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

}  // namespace ravelo

namespace ravelo::platform {

// The button a box of this type has as its default.
int DefaultMessageBoxButton(uint32_t type);

// Shows the box (UTF-8 texts) and returns the button pressed. Without a
// handler: writes "caption: text" to stderr and returns the default button.
int ShowMessageBox(void* owner, const std::string& text, const std::string& caption, uint32_t type);

// Replaces the stderr box; an empty function restores it. Thread-safe; the
// handler runs on the caller's thread outside the box's lock, so a handler
// that runs a window's loop may be called again meanwhile.
using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, uint32_t type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace ravelo::platform
