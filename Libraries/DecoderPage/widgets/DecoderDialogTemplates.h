#pragma once
// The templates of the decoder dialogs and their pages, registered by template id.

namespace ravelo {

void RegisterDecoderDialogTemplates();

}  // namespace ravelo
