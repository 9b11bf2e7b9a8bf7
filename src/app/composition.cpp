// The program's composition root. A lower library that needs a service of a higher one
// declares a hook; the program installs each here, in this order, so a reader finds every
// installed hook in one file. Hooks a library installs inside itself while it runs (the
// graphics front's error box, gamma and frame sources, the log thread's transport sink) are
// listed in docs/architecture.md beside this one.
#include "app/composition.h"

#include "app/media_hosts.h"
#include "lang/language.h"
#include "util/error_manager.h"

void AppInstallHooks()
{
    // 1. Crash reports name the game's language; the error manager sits below the strings.
    ErrorManagerSetLanguageSource(LanguageGetId);
    // 2. Movies and banners: the sound library's players draw through the renderer.
    AppInstallMediaHosts();
}
