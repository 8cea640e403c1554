/*
 * Hands the data, decoder and view tables to the kernel's registration in one call, so a program
 * need not name them itself.
 */
#include "framework/views/FrameworkLanguageTables.h"

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/DecoderLanguageTexts.h"
#include "framework/views/ViewLanguageTexts.h"

namespace ravelo {

void RegisterFrameworkLanguageTables()
{
    RegisterLanguageTable(DataLanguageTable());
    RegisterLanguageTable(DecoderLanguageTable());
    RegisterLanguageTable(ViewLanguageTable());
}

}  // namespace ravelo
