/*
 * Keeps one pointer for the whole process; Get returns null until Install has set an opener.
 */
#include "Libraries/DecoderPage/widgets/DecoderDialogOpener.h"

namespace ravelo {

namespace {
CDecoderDialogOpener* g_opener = nullptr;
}

void CDecoderDialogOpener::Install(CDecoderDialogOpener* opener) { g_opener = opener; }
CDecoderDialogOpener* CDecoderDialogOpener::Get() { return g_opener; }

}  // namespace ravelo
