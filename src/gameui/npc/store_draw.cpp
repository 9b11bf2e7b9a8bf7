/*
 * Draws the store panel from the back to the front and turns pointer positions into buttons and
 * tabs. StoreDrawPanel loads the two pictures on its first call, and StoreDrawFree releases them
 * so that a later draw loads them again. Button lookups go through StoreGetButtons, while a click
 * on a tab ends in StoreSetTab, whose page the next draw shows.
 */
#include "gameui/npc/store_draw.h"

#include "client/looks/draw_request.h"
#include "client/act/game_act.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/inventory/store_tabs.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/store_grid.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front.h"
#include "model/items/item_prices.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
constexpr std::uint16_t kStrRepairAll = 10095;
CelFile* sBackground = nullptr;

void sCel(CelFile* cel, std::uint32_t frame, int x, int y) { UiDrawCelFrame(cel, frame, x, y, 5); }
CelFile* sTabs = nullptr;
bool sBackgroundTried = false; // a missing picture is asked for once, not every frame
constexpr int kSoundTab = 6;
// The middle of each caption from the panel's left edge: one 60 wide on tab 0 starts at 42 - 30 =
// 12.
constexpr int kTabCaptionX[INV_STORE_TABS] = {42, 121, 201, 281};

void sDrawTabs()
{
    const int ox = UiGetOffsetX(), oy = UiGetOffsetY(), h = UiGetScreenHeight();
    const InvStoreTabRecord* tabs = InvGetStoreTabs();
    // The first four frames are the selected tabs and the next four the others: tab 2 takes frame
    // 2 when selected, else frame 6.
    for (int i = 0; i < INV_STORE_TABS; ++i)
        sCel(sTabs, static_cast<std::uint32_t>(tabs[i].selected ? i : i + 4), ox + 80 * i, h + oy - 449);
    // While gambling the tabs keep their pictures but get no captions.
    if (!VrGfxHasRenderer() || NpcStoreIsGambling())
        return;
    const int font = VrWinFontSetCurrent(FONT_16);
    for (int i = 0; i < INV_STORE_TABS; ++i)
        if (tabs[i].enabled)
        {
            const UChar* caption = UiString(tabs[i].caption);
            VrWinFontDrawText(caption, ox + kTabCaptionX[i] - VrWinFontGetTextWidth(caption) / 2, h + oy - 460,
                              tabs[i].selected ? 4 : 0, 0);
        }
    VrWinFontSetCurrent(font);
}

} // namespace

int StoreButtonLeft(int count, int index)
{
    static constexpr int kLefts[4][4] = {{273}, {169, 273}, {169, 221, 273}, {116, 169, 221, 273}};
    // Also keeps out the zero entries that fill the shorter rows of the table.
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
    // The index is tested before it is used, since a point beside the buttons leaves none to read.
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
    // Without a player or its model the caption still comes, with a cost of 0.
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
    {
        sBackground = UiArtPath("panel\\buysell"), sTabs = UiArtPath("panel\\buyselltabs");
        sBackgroundTried = true;
    }
    InvDrawLeftPanel(sBackground);
    // A null NPC leaves out just the goods; the tabs and buttons are still drawn.
    if (npc)
        StoreGridDraw(npc, StoreGetTab());
    sDrawTabs();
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
        // The caption was found for this same point, so StoreButtonAt gives a valid index here.
        VrWinFontDrawText(caption, ox + StoreButtonLeft(count, StoreButtonAt(mouseX, mouseY)), h + oy - 100, 0, 0);
        VrWinFontSetCurrent(font);
    }
}

void StoreDrawFree()
{
    if (sBackground)
        VrWinArchiveFreeCel(sBackground);
    if (sTabs)
        VrWinArchiveFreeCel(sTabs);
    sBackground = sTabs = nullptr;
    sBackgroundTried = false;
}

int StoreTabAt(int x, int y)
{
    const int ox = UiGetOffsetX(), oy = UiGetOffsetY(), h = UiGetScreenHeight();
    // Both edges count as inside: at height 600 with no offset, y from 121 to 151 hits the row.
    // Testing x < ox first matters, as -50 / 80 would round to tab 0.
    if (y < h - 479 + oy || y > h - 449 + oy || x < ox || x > UiGetScreenWidth() / 2 - 1)
        return -1;
    const int tab = (x - ox) / 80;
    return tab < INV_STORE_TABS ? tab : -1;
}

bool StoreClickTab(int x, int y)
{
    const int tab = StoreTabAt(x, y);
    if (tab < 0)
        return false;
    // The click is still used up when the tab is disabled or already shown.
    if (!InvGetStoreTabs()[tab].enabled || tab == StoreGetTab())
        return true;
    if (const auto play = GameUiGetParts().playSound)
        play(kSoundTab);
    StoreUnlockTab();
    const int chosen = InvChooseStoreTab(NpcGetActiveUnit(), tab);
    // A negative answer from InvChooseStoreTab falls back to the clicked tab.
    StoreSetTab(chosen >= 0 ? chosen : tab);
    return true;
}
