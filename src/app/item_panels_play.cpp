// The play tool's view of the item panels: what the open inventory panels draw, and the pop-up
// of the item under a point.
#include "app/item_panels_play.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gameui/inventory/inv_grid.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/trade_panel.h"
#include "gameui/items/ground_labels.h"
#include "gameui/items/item_popup.h"
#include "gameui/panel_manager.h"
#include "lang/unicode_text.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "platform/win32/win32_user.h"
#include "shell/play/play.h"

namespace
{
// Builds the item's code as text from a 32-bit value that holds the first character in its lowest
// byte. Zero bytes and spaces are dropped, so 0x20706163 is read as c, a, p, space and comes out
// as "cap".
std::string sCode(Unit* item)
{
    std::string code;
    const std::uint32_t c = ItemsGetCode(item);
    for (int i = 0; i < 4; ++i)
        if (const char ch = static_cast<char>((c >> (8 * i)) & 0xFF); ch && ch != ' ')
            code.push_back(ch);
    return code;
}

// Only the number of words is checked here, not the name. A page that matches nothing still
// passes, and the pump then prints just "shown 0".
bool sShownParse(PlayStep* step, std::string* reason)
{
    if (step->words.size() > 1)
    {
        *reason = "shown takes at most a page name";
        return false;
    }
    return true;
}

// shown [PAGE]: the grids of the open inventory panels, then every item they draw.
PlayStepResult sShownPump(PlayStep* step, std::string*)
{
    const std::string only = step->words.empty() ? "" : step->words[0];
    // The layouts are loaded first because InvGetGrid is read for each listed page further down.
    InvLoadLayouts();
    struct Grid
    {
        const char* name;
        std::int32_t page;
    };
    InvShownRow rows[160];
    // The minimum keeps the loops below inside the array even if the returned count is larger than
    // the 160 rows it has room for.
    const int n = std::min(InvListShown(rows, 160), 160);
    for (const Grid g : {Grid{"inv", INV_PAGE_MAIN}, Grid{"stash", INV_PAGE_STASH}, Grid{"cube", INV_PAGE_CUBE},
                         Grid{"trade-other", INV_PAGE_OTHER_OFFER}, Grid{"trade-mine", INV_PAGE_OWN_OFFER}})
    {
        // A page's grid is listed while its panel is open, with items or without.
        const std::uint32_t mode = InvGetPanelMode();
        // For the stash, the cube and the two trade offers, the inventory's mode and the panel's
        // own state must agree before the page counts as open. The main page has no test here
        // because the skip below exempts it.
        bool open = (g.page == INV_PAGE_STASH && mode == INV_MODE_STASH && GetPanelStateFast(PANEL_STASH)) ||
                    (g.page == INV_PAGE_CUBE && mode == INV_MODE_CUBE && GetPanelStateFast(PANEL_CUBE)) ||
                    ((g.page == INV_PAGE_OTHER_OFFER || g.page == INV_PAGE_OWN_OFFER) && mode == INV_MODE_TRADE &&
                     GetPanelStateFast(PANEL_TRADE));
        // A drawn item also proves its page open, whatever the mode and panel state say.
        for (int i = 0; i < n; ++i)
            open |= std::string(rows[i].page) == g.name;
        // The main grid is listed even when no panel test passed. A page name then narrows the
        // list to that one grid, so "shown stash" never prints the "inv" grid.
        if ((!open && g.page != INV_PAGE_MAIN) || (!only.empty() && only != g.name))
            continue;
        const InvGridLayout& l = InvGetGrid(g.page);
        PlayPrint(("grid " + std::string(g.name) + " " + std::to_string(l.columns) + " " + std::to_string(l.rows) +
                   " " + std::to_string(l.left) + " " + std::to_string(l.top) + " " + std::to_string(l.cellWidth) +
                   " " + std::to_string(l.cellHeight))
                      .c_str());
    }
    // Counts the lines really printed, which is less than n when a page name filters some out.
    int printed = 0;
    for (int i = 0; i < n; ++i)
    {
        const InvShownRow& r = rows[i];
        if (!only.empty() && only != r.page)
            continue;
        // Body rows leave out the row number, so their lines have one field fewer than those of
        // the grid pages. A reader of the output has to look at the page name before it counts
        // fields.
        const bool body = std::string(r.page) == "body";
        std::string line = "shown " + std::string(r.page) + " " + std::to_string(r.column) +
                           (body ? "" : " " + std::to_string(r.row)) + " " + sCode(r.item) + " " +
                           std::to_string(r.item->unitId) + " " + std::to_string(r.x) + " " + std::to_string(r.y) +
                           " " + std::to_string(r.w) + " " + std::to_string(r.h) + " " + std::to_string(r.tint);
        PlayPrint(line.c_str());
        ++printed;
    }
    PlayPrint(("shown " + std::to_string(printed)).c_str());
    return PLAY_STEP_DONE;
}

// Checks both coordinates and leaves X in value[0] and Y in value[1] for the pump.
bool sTooltipParse(PlayStep* step, std::string* reason)
{
    char* end = nullptr;
    if (step->words.size() != 2)
    {
        *reason = "tooltip takes X and Y";
        return false;
    }
    for (int i = 0; i < 2; ++i)
    {
        const long long v = std::strtoll(step->words[static_cast<std::size_t>(i)].c_str(), &end, 10);
        // A character left after the digits fails the word, so "12a" is refused. The upper limit
        // of 4096 also means each coordinate fits the 16 bits it gets in the mouse message.
        if (*end || v < 0 || v > 4096)
        {
            *reason = "X and Y are screen pixels";
            return false;
        }
        step->value[i] = v;
    }
    return true;
}

// tooltip X Y: the mouse moves there and the hovered item's pop-up is printed line by line.
PlayStepResult sTooltipPump(PlayStep* step, std::string*)
{
    ZMsgParams move{};
    move.message = WM_MOUSEMOVE;
    // A mouse message carries Y in the high 16 bits and X in the low 16. X 300 and Y 200 give 200
    // * 65536 + 300 = 13107500.
    move.lParam = static_cast<LPARAM>((static_cast<std::uint32_t>(step->value[1]) << 16) |
                                      (static_cast<std::uint32_t>(step->value[0]) & 0xFFFF));
    // The handler is called directly, not through a message queue, so the hover can be read on the
    // very next line. The hover stays at this point after the step is done.
    InvOnMouseMove(&move);
    Unit* item = InvGetHover().item;
    if (!item)
    {
        PlayPrint("tooltip none");
        return PLAY_STEP_DONE;
    }
    // The array is static and is reused by every tooltip step, so only the first n entries belong
    // to the current item.
    static ItemPopupLine lines[ITEM_POPUP_LINES];
    const int n = ItemPopupBuildLines(item, InvPlayerRecord(), lines, ITEM_POPUP_LINES);
    for (int i = 0; i < n; ++i)
    {
        char utf8[768] = {};
        UnicodeToUtf8(utf8, lines[i].text, sizeof utf8);
        PlayPrint(("line " + std::to_string(lines[i].colour) + " " + utf8).c_str());
    }
    PlayPrint(("lines " + std::to_string(n)).c_str());
    return PLAY_STEP_DONE;
}

bool sLabelsParse(PlayStep* step, std::string* reason)
{
    if (!step->words.empty())
    {
        *reason = "labels takes no words";
        return false;
    }
    return true;
}

// labels: the item-label key held for one frame, then every label that frame drew.
PlayStepResult sLabelsPump(PlayStep* step, std::string*)
{
    // The step takes two calls. The first marks value[0], opens the label panel and asks to be run
    // again, so that a frame can be drawn in between; the second reads what that frame left. It
    // relies on value[0] being zero at the start, since the parser does not set it.
    if (!step->value[0])
    {
        step->value[0] = 1;
        SetPanelState(PANEL_ITEM_LABELS, PANEL_OPEN, 1);
        return PLAY_STEP_AGAIN;
    }
    int n = 0;
    const GroundLabel* labels = GroundLabelsGet(&n);
    for (int i = 0; i < n; ++i)
    {
        const GroundLabel& l = labels[i];
        // The shown text without its colour codes (a lead character and two more).
        UChar plain[GROUND_LABEL_TEXT] = {};
        std::size_t k = 0;
        // Stopping one short of the array's size leaves the last element zero, so the copied text
        // is always terminated.
        for (std::size_t j = 0; l.text[j] && k + 1 < GROUND_LABEL_TEXT; ++j)
        {
            if (l.text[j] == 0xFF)
            {
                // Together with the loop's own step this passes over three characters: 0xFF, 'c',
                // '1', 'A', 'x' leaves "Ax". If the text ends inside a colour code, the jump is
                // shortened so that j lands on the terminator and not beyond it.
                j += l.text[j + 1] ? (l.text[j + 2] ? 2 : 1) : 0;
                continue;
            }
            plain[k++] = l.text[j];
        }
        char utf8[GROUND_LABEL_TEXT * 3] = {};
        UnicodeToUtf8(utf8, plain, sizeof utf8);
        PlayPrint(("label " + std::to_string(l.left) + " " + std::to_string(l.top) + " " +
                   std::to_string(l.right) + " " + std::to_string(l.bottom) + " " + std::to_string(l.textColour) +
                   " " + utf8)
                      .c_str());
    }
    PlayPrint(("labels " + std::to_string(n)).c_str());
    // Closes the panel that the first call opened, so the labels do not stay up for the steps that
    // follow.
    SetPanelState(PANEL_ITEM_LABELS, PANEL_CLOSE, 1);
    return PLAY_STEP_DONE;
}

// trade open|closed|offered [FRAMES]: waits until the trade screen trades (its grids take
// items), is gone, or shows an item in the other player's offer, at most FRAMES frames (default
// 750). A player who accepts before the other's offer is in takes back nothing.
enum TradeWait : std::int64_t
{
    // These values index the words in sTradePump's array, so the order here and there must stay
    // the same.
    TRADE_WAIT_CLOSED,
    TRADE_WAIT_OPEN,
    TRADE_WAIT_OFFERED,
};

// Stores the awaited state in value[0] and the frame limit in value[1]. The empty test comes first
// because the later ones read w[0].
bool sTradeParse(PlayStep* step, std::string* reason)
{
    const std::vector<std::string>& w = step->words;
    if (w.empty() || w.size() > 2 || (w[0] != "open" && w[0] != "closed" && w[0] != "offered"))
        return *reason = "trade takes open, closed or offered, then FRAMES", false;
    step->value[0] = w[0] == "open" ? TRADE_WAIT_OPEN : w[0] == "offered" ? TRADE_WAIT_OFFERED : TRADE_WAIT_CLOSED;
    step->value[1] = 750;
    if (w.size() == 2)
    {
        char* end = nullptr;
        const long long n = std::strtoll(w[1].c_str(), &end, 10);
        if (*end || n < 1 || n > 100000)
            return *reason = "FRAMES is a number from 1 to 100000", false;
        step->value[1] = n;
    }
    return true;
}

PlayStepResult sTradePump(PlayStep* step, std::string* reason)
{
    // Runs on every call, before the panel's state and mode are read.
    TradePanelSync();
    // Trading needs both the panel and the trade mode, while gone looks at the panel alone. A
    // panel that is up without the mode is therefore neither, and both the "open" and the "closed"
    // wait go on.
    const bool trading = GetPanelStateFast(PANEL_TRADE) && InvGetPanelMode() == INV_MODE_TRADE;
    const bool gone = !GetPanelStateFast(PANEL_TRADE);
    bool offered = false;
    // The item rows are gathered only for the "offered" wait. One row on the "trade-other" page is
    // enough to meet it.
    if (trading && step->value[0] == TRADE_WAIT_OFFERED)
    {
        InvShownRow rows[160];
        const int n = std::min(InvListShown(rows, 160), 160);
        for (int i = 0; i < n; ++i)
            offered |= std::string(rows[i].page) == "trade-other";
    }
    const char* what[] = {"closed", "open", "offered"};
    const bool met = step->value[0] == TRADE_WAIT_OPEN     ? trading
                     : step->value[0] == TRADE_WAIT_CLOSED ? gone
                                                           : offered;
    if (met)
    {
        PlayPrint((std::string("trade ") + what[step->value[0]]).c_str());
        return PLAY_STEP_DONE;
    }
    // The limit is tested after the condition, so a state reached on the last permitted frame
    // still succeeds. With FRAMES 3 the step fails when it is unmet at frame 2.
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = std::string("the trade screen did not ") + (step->value[0] == TRADE_WAIT_OPEN ? "open"
                                                                     : step->value[0] == TRADE_WAIT_CLOSED
                                                                         ? "close"
                                                                         : "show the other's offer"),
               PLAY_STEP_FAILED;
    return PLAY_STEP_AGAIN;
}

// These objects have static storage, so the addresses handed to PlayRegisterVerb stay valid for
// the whole run.
const PlayVerb kShown{"shown", "shown [PAGE]", sShownParse, sShownPump};
const PlayVerb kLabels{"labels", "labels", sLabelsParse, sLabelsPump};
const PlayVerb kTooltip{"tooltip", "tooltip X Y", sTooltipParse, sTooltipPump};
const PlayVerb kTrade{"trade", "trade open|closed|offered [FRAMES]", sTradeParse, sTradePump};
} // namespace

void AppRegisterItemPanelVerbs()
{
    PlayRegisterVerb(&kShown);
    PlayRegisterVerb(&kTooltip);
    PlayRegisterVerb(&kLabels);
    PlayRegisterVerb(&kTrade);
}
