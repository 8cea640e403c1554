#pragma once

namespace ravelo {

// What RaveloConsole registers before its application starts: the pages' and the widgets'
// texts, pages and dialogs. The application adds its own tables (CConsoleApp::RegisterLanguageTables).
void RegisterConsoleProgram();

}  // namespace ravelo
