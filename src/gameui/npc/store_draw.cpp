#include "gameui/npc/store_draw.h"

#include "client/draw/draw_request.h"
#include "client/game/game_act.h"
#include "client/units/unit_store.h"
#include "gameui/color_codes.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/store_grid.h"
#include "gameui/ui_frame.h"
#include "gfx/gfx_front.h"
#include "model/items/item_prices.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
constexpr std::uint16_t kStrRepairAll = 10095;
CelFile* sBackground = nullptr;
bool sBackgroundTried = false; // a missing picture is asked for once, not every frame

void sCel(CelFile* cel, std::uint32_t frame, int x, int y)
{
    if (!cel || frame >= cel->framesPerDirection || !VrGfxHasRenderer())
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}
} // namespace

int StoreButtonLeft(int count, int index)
{
    static constexpr int kLefts[4][4] = {{273}, {169, 273}, {169, 221, 273}, {116, 169, 221, 273}};
    if (count < 1 || count > 4 || index < 0 || index >= count)
        return -1;
    return kLefts[count - 1][index];
}

int StoreButtonFrame(int index)
{
    int count = 0;
    const StoreButton* b = StoreGetButtons(&count);
    if (index < 0 || index >= count)
        return -1;
    return b[index].artFrame + (b[index].pressed ? 1 : 0);
}

bool StoreButtonCaption(int x, int y, UChar* out, int capacity)
{
    const int index = StoreButtonAt(x, y);
    int count = 0;
    const StoreButton* b = StoreGetButtons(&count);
    if (!out || capacity <= 0 || index < 0 || index >= count || !b[index].enabled)
        return false;
    if (b[index].stringId != kStrRepairAll)
    {
        UnicodeCopy(out, UiString(b[index].stringId), static_cast<std::size_t>(capacity));
        return true;
    }
    // What repairing everything costs at this NPC, as the server will ask for it.
    std::int32_t cost = 0;
    CUnit* player = GetPlayerUnit();
    if (player && player->model)
        cost =
            ItemsGetTotalRepairCost(nullptr, player->model, static_cast<std::int32_t>(NpcGetActiveClass()),
                                    static_cast<std::int32_t>(GetGameDifficulty()), NpcGetQuestFlags(), nullptr);
    UnicodeWordWrap(static_cast<std::size_t>(capacity), out, UiString(kStrRepairAll), cost);
    return true;
}

void StoreDrawPanel(CUnit* npc, int mouseX, int mouseY)
{
    if (!sBackgroundTried)
        sBackground = UiArtPath("panel\\buysell"), sBackgroundTried = true;
    InvDrawLeftPanel(sBackground);
    if (npc)
        StoreGridDraw(npc, StoreGetTab());
    int count = 0;
    StoreGetButtons(&count);
    const int ox = UiGetOffsetX(), oy = UiGetOffsetY(), h = UiGetScreenHeight();
    CelFile* buttons = UiGetBuySellButtonCel();
    for (int i = 0; i < count; ++i)
        sCel(buttons, static_cast<std::uint32_t>(StoreButtonFrame(i)), StoreButtonLeft(count, i) + ox - 1,
             h + oy - 63);
    UChar caption[256] = {};
    if (VrGfxHasRenderer() && StoreButtonCaption(mouseX, mouseY, caption, 256))
    {
        const int font = VrWinFontSetCurrent(FONT_6);
        VrWinFontDrawText(caption, ox + StoreButtonLeft(count, StoreButtonAt(mouseX, mouseY)), h + oy - 100, 0, 0);
        VrWinFontSetCurrent(font);
    }
}

void StoreDrawFree()
{
    if (sBackground)
        VrWinArchiveFreeCel(sBackground);
    sBackground = nullptr;
    sBackgroundTried = false;
}
