// The game menu's entries read any preferences file: every value lands in its entry's range
// and nothing crashes or leaks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/registry.h"
#include "gameui/menus/game_menu.h"
#include "gameui/menus/game_menu_entries.h"
#include "gfx/gfx_front_state.h"
#include "gfx/null_renderer.h"
#include "sound/sound_options.h"
#include "support/temp_dir.h"

namespace
{
// Each input is written byte for byte to both preference files under one temporary config folder,
// and the menu entries are then reset and initialised with those files in place. The first byte
// serves twice, as file content and as the expansion switch. Every page is walked afterwards.
void sWrite(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (std::FILE* f = std::fopen(path.c_str(), "wb"))
    {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    // Runs once per process and before any file path is asked for, so the files land in the
    // temporary folder.
    static const bool once = [] { return setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1) == 0; }();
    (void)once;
    gGfxFront.renderer = NullRendererGetFunctionTable();
    ZRegFreeAll();
    sWrite(ZRegGetFilePath(MENU_PREFS_KEY, 0), data, size);
    sWrite(ZRegGetFilePath(MENU_MAC_PREFS_KEY, 0), data, size);
    VrSoundReadOptions();
    GameMenuForceExpansion(size && (data[0] & 1));
    GameMenuResetEntries();
    GameMenuInit();
    for (std::uint32_t page = 0; page < MENU_PAGE_COUNT; ++page)
    {
        GameMenuPage* p = GameMenuGetPage(page);
        for (std::uint32_t i = 0; i < p->count; ++i)
        {
            const GameMenuEntry& e = p->entries[i];
            // With a count of 3 the values 0 to 2 pass and 3 aborts; entries of other kinds are
            // not checked.
            if ((e.kind == MENU_CHOICE || e.kind == MENU_SLIDER) && e.value >= e.count)
                std::abort();
        }
    }
    GameMenuResetEntries();
    ZRegFreeAll();
    gGfxFront.renderer = nullptr;
    return 0;
}
