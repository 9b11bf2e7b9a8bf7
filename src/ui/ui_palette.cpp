// Palette pairs from the archives. The pl2 image is kept as one contiguous copy so that
// every table slot points into it: the renderer reads 768 bytes at the one-colour slot,
// more than that slot's own section holds.
#include "ui/ui_palette.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/gfx_front.h"
#include "gfx/gl/gl_state.h"
#include "gfx/render_options.h"
#include "model/items/item_palettes.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "ui/ui_archive.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Keeps one palette image for the whole process and serves the renderer and other callers from it.
// The act and file loaders go through VrWinPaletteLoad to VrWinPaletteLoadImage, which checks and
// copies the image, derives two more tables and fills the slots; a refused image leaves sPalette
// as it was. The renderer gets numeric handles, which sResolve turns back into table bytes. The
// fade blends nothing: VrWinPaletteSetFade arms a countdown, and repeated calls of
// VrWinPaletteStepFade send the same palette again.
struct PaletteState
{
    // Slots 0 to 69 point into this buffer, so they must be set again whenever it is refilled.
    std::vector<std::uint8_t> pl2; // the whole file as loaded
    std::uint8_t palette[PL2_PALETTE_SIZE];
    std::uint8_t bright[256];
    std::uint8_t red[256];
    const std::uint8_t* slots[PALETTE_TABLE_SLOTS];
    bool loaded;
    int act;
    bool fadeFinished;
    bool fadeActive;
    DWORD fadeLastStep;
    int fadeStepsLeft;
    void (*textColourHook)();
};
PaletteState sPalette{};

// Handles are slot + 1, so that 0 stays "no table".
const std::uint8_t* sResolve(std::uint32_t handle)
{
    // Handle 1 gives slot 0 and 72 gives slot 71; 0 and 73 give null.
    return handle >= 1 && handle <= PALETTE_TABLE_SLOTS ? sPalette.slots[handle - 1] : nullptr;
}

std::uint8_t sNearest(int r, int g, int b)
{
    return ItemPalettesFindNearestColor(sPalette.palette, 256, static_cast<std::uint8_t>(r),
                                        static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

// Scales by 1.7 and caps at 255, so the later byte cast cannot wrap: 100 gives 170, 150 gives 255,
// and 151 reaches 25670 and takes the cap.
int sBrighten(int c) { return c * 170 >= 25600 ? 255 : c * 170 / 100; }

void sHandToRenderer()
{
    std::uint8_t table[PALETTE_TABLE_SLOTS * 4];
    for (int i = 0; i < PALETTE_TABLE_SLOTS; ++i)
        WriteLe32(table + i * 4, static_cast<std::uint32_t>(i + 1));
    OpenGLSetPaletteHandleResolver(sResolve);
    // Before a renderer is open the palette is only kept; the next load or fade hands it over.
    if (!VrGfxGetRenderer())
        return;
    VrGfxSetPaletteTable(table);
    VrGfxSetPalette(sPalette.palette);
}

void sApply()
{
    if (sPalette.loaded && VrGfxGetRenderer())
        VrGfxSetPalette(sPalette.palette);
}
} // namespace

const char* VrWinPaletteCheckPl2(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return "the file is empty";
    // The fixed offsets used later all lie within this minimum; a longer file is accepted.
    if (size < PL2_FILE_SIZE)
        return "the file is shorter than 443175 bytes";
    return nullptr;
}

int VrWinPaletteLoadImage(const std::uint8_t* pl2, std::size_t size, const char* name)
{
    if (const char* why = VrWinPaletteCheckPl2(pl2, size))
    {
        LogMessage("Palette %s refused: %s", name ? name : "(memory)", why);
        return 0;
    }
    sPalette.pl2.assign(pl2, pl2 + size);
    const std::uint8_t* base = sPalette.pl2.data();
    std::memcpy(sPalette.palette, base + PL2_PALETTE_OFFSET, PL2_PALETTE_SIZE);
    for (int i = 0; i < 256; ++i)
        sPalette.palette[i * 4 + 3] = PALETTE_ENTRY_FLAGS;
    // Needs the finished palette, because both tables hold indices found in it. An entry 100, 50,
    // 200 is looked up as 170, 85, 255 for bright and as 100, 0, 0 for red.
    for (int i = 0; i < 256; ++i)
    {
        const std::uint8_t* e = sPalette.palette + i * 4;
        sPalette.bright[i] = sNearest(sBrighten(e[0]), sBrighten(e[1]), sBrighten(e[2]));
        sPalette.red[i] = sNearest(e[0], 0, 0);
    }
    // Slots 0 to 2 are the big tables, 3 to 51 the shift tables, 52 to 64 the small ones; the rest
    // are set singly.
    for (int i = 0; i < 3; ++i)
        sPalette.slots[i] = base + PL2_BIG_TABLES_OFFSET + i * PL2_BIG_TABLE;
    for (std::size_t i = 0; i < PL2_SHIFT_TABLES; ++i)
        sPalette.slots[3 + i] = base + PL2_SHIFT_BLOCK_OFFSET + i * PL2_TABLE;
    for (std::size_t i = 0; i < PL2_SMALL_TABLES; ++i)
        sPalette.slots[52 + i] = base + PL2_SMALL_TABLES_OFFSET + i * PL2_TABLE;
    sPalette.slots[65] = base + PL2_TABLE65_OFFSET;
    sPalette.slots[66] = base + PL2_TABLE66_OFFSET;
    sPalette.slots[67] = base + PL2_TABLE67_OFFSET;
    sPalette.slots[68] = base + PL2_TABLE68_OFFSET;
    sPalette.slots[69] = base + PL2_TABLE69_OFFSET;
    sPalette.slots[PALETTE_SLOT_BRIGHT] = sPalette.bright;
    sPalette.slots[PALETTE_SLOT_RED] = sPalette.red;
    sPalette.loaded = true;
    sHandToRenderer();
    return 1;
}

int VrWinPaletteLoad(const char* datPath, const char* pl2Path)
{
    // The dat file of the pair plays no part; a missing one does not stop the load.
    if (datPath)
        if (void* dat = VrHellLoadFileChecked(nullptr, datPath, nullptr))
            MEM_FREE(dat);
    DWORD size = 0;
    auto* pl2 = static_cast<std::uint8_t*>(VrHellLoadFileChecked(nullptr, pl2Path, &size));
    if (!pl2)
    {
        LogMessage("Palette %s refused: the file cannot be read", pl2Path ? pl2Path : "(null)");
        return 0;
    }
    const int ok = VrWinPaletteLoadImage(pl2, size, pl2Path);
    MEM_FREE(pl2);
    return ok;
}

int VrWinPaletteLoadAct(int act)
{
    // The argument counts from 0, the folders from 1: 4 gives act5, while -1 or 5 falls back to
    // act1.
    const int folder = act >= 0 && act < PALETTE_ACT_COUNT ? act + 1 : 1;
    char dat[ARCHIVE_PATH_SIZE], pl2[ARCHIVE_PATH_SIZE];
    std::snprintf(dat, sizeof dat, "%s\\palette\\act%d\\%s", "DATA\\GLOBAL", folder, "pal.dat");
    std::snprintf(pl2, sizeof pl2, "%s\\palette\\act%d\\%s", "DATA\\GLOBAL", folder, "pal.pl2");
    // A refused load keeps the earlier act number, and the result is still 1.
    if (VrWinPaletteLoad(dat, pl2))
        sPalette.act = folder;
    sApply();
    return 1;
}

int VrWinPaletteLoadFiles(const char* datPath, const char* pl2Path)
{
    char dat[ARCHIVE_PATH_SIZE], pl2[ARCHIVE_PATH_SIZE];
    // A null datPath selects the act1 pair and replaces pl2Path too.
    if (!datPath)
    {
        std::snprintf(dat, sizeof dat, "%s\\%s", "DATA\\GLOBAL", "palette\\act1\\pal.dat");
        std::snprintf(pl2, sizeof pl2, "%s\\%s", "DATA\\GLOBAL", "palette\\act1\\pal.pl2");
        datPath = dat;
        pl2Path = pl2;
    }
    VrWinPaletteLoad(datPath, pl2Path);
    if (sPalette.textColourHook)
        sPalette.textColourHook();
    return 1;
}

int VrWinPaletteFindNearest(int r, int g, int b) { return sNearest(r, g, b); }

const std::uint8_t* VrWinPaletteGetShiftRow(int n)
{
    if (!sPalette.loaded || n < 0 || n >= static_cast<int>(PL2_SHIFT_ROWS))
        return nullptr;
    // Row 127 starts at 341248 + 32512 = 373760 and ends where table 67 begins. The pointer holds
    // only until the next load or reset.
    return sPalette.pl2.data() + PL2_SHIFT_ROWS_OFFSET + static_cast<std::size_t>(n) * PL2_TABLE;
}

void VrWinPaletteCopyShiftTable(std::uint8_t* destination)
{
    // The destination needs room for 12544 bytes; before a load it is left untouched.
    if (sPalette.loaded && destination)
        std::memcpy(destination, sPalette.pl2.data() + PL2_SHIFT_BLOCK_OFFSET, PL2_SHIFT_BLOCK_SIZE);
}

const std::uint8_t* VrWinPaletteGet() { return sPalette.loaded ? sPalette.palette : nullptr; }

const std::uint8_t* VrWinPaletteGetSlot(int slot)
{
    return sPalette.loaded && slot >= 0 && slot < PALETTE_TABLE_SLOTS ? sPalette.slots[slot] : nullptr;
}

int VrWinPaletteGetLoadedAct() { return sPalette.act; }

void VrWinPaletteSetFade(int on)
{
    sPalette.fadeActive = on != 0;
    if (on)
    {
        sPalette.fadeStepsLeft = PALETTE_FADE_STEPS;
        sPalette.fadeLastStep = GetTickCount();
    }
    sPalette.fadeFinished = !on;
    sApply();
}

void VrWinPaletteStepFade()
{
    // In the zeroed state neither flag is set, so the first call takes the else branch and
    // finishes after one send.
    if (sPalette.fadeFinished)
        return;
    if (sPalette.fadeActive)
    {
        const DWORD now = GetTickCount();
        // A difference, so that a clock past its wrap neither freezes nor skips the steps.
        if (now - sPalette.fadeLastStep <= PALETTE_FADE_STEP_MS)
            return;
        sPalette.fadeLastStep = now;
        // From 2 steps, the first pass leaves 1 and the second, over 2000 ms later, leaves 0 and
        // ends the fade; both send the palette.
        if (--sPalette.fadeStepsLeft < 1)
        {
            sPalette.fadeFinished = true;
            sPalette.fadeActive = false;
        }
    }
    else
        sPalette.fadeFinished = true;
    sApply();
}

void VrWinPaletteSetTextColourHook(void (*hook)()) { sPalette.textColourHook = hook; }

void VrWinPaletteReset()
{
    // Removed before the slots are cleared, so that no handle is resolved against the emptied
    // state.
    OpenGLSetPaletteHandleResolver(nullptr);
    void (*hook)() = sPalette.textColourHook;
    sPalette = PaletteState{};
    sPalette.textColourHook = hook;
}
