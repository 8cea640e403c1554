/*
 * Keeps one map from page kind to factory, which registration fills and MakePage reads.
 */
#include "console/shell/PageFactories.h"

#include <map>

namespace ravelo {

namespace {

std::map<EPageKind, PageFactory>& Factories()
{
    // Built on first use, so a registration during another file's static initialization finds it
    // ready.
    static std::map<EPageKind, PageFactory> factories;
    return factories;
}

}  // namespace

void RegisterPageFactory(EPageKind kind, PageFactory factory)
{
    if (factory)
        Factories()[kind] = std::move(factory);
    else
        Factories().erase(kind);
}

bool HasPageFactory(EPageKind kind) { return Factories().count(kind) != 0; }

std::unique_ptr<CFrameLibraryPage> MakePage(EPageKind kind, const SPageServices& services)
{
    const auto found = Factories().find(kind);
    // The factory itself may also return null.
    return found != Factories().end() ? found->second(services) : nullptr;
}

}  // namespace ravelo
