/*
 * Keeps the automap's preferences and layout in one static state, sSet. The preference setters
 * write to the registry and to sSet, while the getters read sSet alone. Mode, side and hireling
 * icon decide the corner and clip rectangle in AutomapComputeRect, and from these
 * AutomapUpdateLayout derives the drawing offsets; the two call each other when a mini map's
 * surroundings change. Arrow keys then shift the offsets until the next layout sets them afresh.
 */
#include "gameui/automap/automap_settings.h"

#include "base/registry.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_draw.h"
#include "gameui/control/hireables.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"

namespace
{
constexpr const char* kApp = "Morvex II";

struct SettingsState
{
    std::uint32_t fade = 0, savedFade = 0;
    std::uint32_t centers = 1, party = 1, partyNames = 1;
    // left is the side in force and leftBack the one AutomapApplyPanelSplit returns to; nonzero
    // means the left side.
    std::uint32_t leftPref = 1, left = 1, leftBack = 1;
    std::uint32_t mode = 0;
    int dx = 0, dy = 0;
    int mx0 = 0, my0 = 0;
    AutomapRect clip{-16, 640, -16, 480};
    // Together with leftSeen, what the last layout was made for.
    bool hirelingSeen = false;
    std::uint32_t leftSeen = 1;
} sSet;

void sSave(const char* name, std::uint32_t v) { ZRegSaveValue(kApp, name, 0, v); }

std::uint32_t sLoad(const char* name, std::uint32_t fallback)
{
    DWORD v = 0;
    return ZRegLoadValue(kApp, name, 0, &v) ? static_cast<std::uint32_t>(v) : fallback;
}

// The hireling's portrait pushes the mini map on the left down.
bool sHirelingIconShown()
{
    const GameUiParts& p = GameUiGetParts();
    return p.hasHireling && p.hasHireling() && HireablesGetMode() != PORTRAITS_HIDDEN;
}

// Fade 1 is not used on the mini map: it becomes 2 if the fade last set was 0, and 0 otherwise.
// Stepping on from a set fade of 0 therefore lands on 2 instead of sticking at 0.
std::uint32_t sSettleFade(std::uint32_t v) { return v == 1 && AutomapIsMini() ? (sSet.savedFade ? 0 : 2) : v; }
} // namespace

std::uint32_t AutomapGetFade()
{
    // Settled again on reading, because the mode may have changed since the value was set.
    sSet.fade = sSettleFade(sSet.fade);
    return sSet.fade;
}

void AutomapSetFade(std::uint32_t v)
{
    v = sSettleFade(v);
    sSave(AUTOMAP_PREF_FADE, v);
    sSet.savedFade = sSet.fade = v;
}

std::uint32_t AutomapGetCenters() { return sSet.centers; }
void AutomapSetCenters(std::uint32_t v)
{
    sSave(AUTOMAP_PREF_CENTERS, v);
    sSet.centers = v;
}
std::uint32_t AutomapGetLeft() { return sSet.left; }
void AutomapSetLeft(std::uint32_t v)
{
    sSave(AUTOMAP_PREF_LEFT, v);
    sSet.leftPref = sSet.left = sSet.leftBack = v;
}
std::uint32_t AutomapGetParty() { return sSet.party; }
void AutomapSetParty(std::uint32_t v)
{
    sSave(AUTOMAP_PREF_PARTY, v);
    sSet.party = v;
}
std::uint32_t AutomapGetPartyNames() { return sSet.partyNames; }
void AutomapSetPartyNames(std::uint32_t v)
{
    sSave(AUTOMAP_PREF_PARTY_NAMES, v);
    sSet.partyNames = v;
}
std::uint32_t AutomapGetMode() { return sSet.mode; }
bool AutomapIsMini() { return sSet.mode == 1; }

void AutomapSetMode(std::uint32_t mode)
{
    if (mode == sSet.mode)
        return;
    // The mode goes first, since the layout below depends on it through AutomapIsMini.
    sSet.mode = mode;
    AutomapLoadArt();
    AutomapUpdateLayout(1);
}

void AutomapApplyPanelSplit(int split)
{
    // Changes neither the registry nor leftBack. On a mini map AutomapComputeRect notices the new
    // side and redoes the layout.
    if (split == 2)
        sSet.left = 0;
    else if (split == 1)
        sSet.left = 1;
    else
        sSet.left = sSet.leftBack;
}

void AutomapComputeRect()
{
    const bool hireling = sHirelingIconShown();
    if (AutomapIsMini() && (hireling != sSet.hirelingSeen || sSet.left != sSet.leftSeen))
    {
        // AutomapUpdateLayout calls back into this function with both values recorded, so the
        // second pass goes on to the calculation and the recursion ends.
        sSet.hirelingSeen = hireling;
        sSet.leftSeen = sSet.left;
        return AutomapUpdateLayout(1);
    }
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    if (!sSet.left)
        sSet.mx0 = w * 2 / 3, sSet.my0 = 78;
    else
        sSet.mx0 = 0, sSet.my0 = hireling ? AUTOMAP_HIRELING_DROP : 0;
    // On a 640 by 480 screen, a mini map on the left without the icon has corner 0, 0 and clip -8
    // to 213 across, 0 to 160 down; on the right the corner is 426, 78. The braces hold left,
    // right, top, bottom.
    if (AutomapIsMini())
        sSet.clip = {sSet.mx0 - 8, sSet.mx0 + w / 3, sSet.my0, sSet.my0 + h / 3};
    else
        sSet.clip = {-16, w, -16, h};
}

void AutomapUpdateLayout(int force)
{
    if (!sSet.centers && !force)
        return;
    // The rectangle with the side and icon as they are now; a change seen here is not a
    // reason to come back.
    sSet.hirelingSeen = sHirelingIconShown();
    sSet.leftSeen = sSet.left;
    AutomapComputeRect();
    if (AutomapIsMini())
    {
        // On that same screen the left side gives offsets 197 and 144, the right side -229 and 66.
        sSet.dx = UiGetScreenWidth() / 3 - 16 - sSet.mx0;
        sSet.dy = UiGetScreenHeight() / 3 - 16 - sSet.my0;
    }
    else
        sSet.dx = sSet.dy = 0;
}

void AutomapGetOffsets(int* dx, int* dy)
{
    *dx = sSet.dx;
    *dy = sSet.dy;
}

void AutomapGetCorner(int* x, int* y)
{
    *x = sSet.mx0;
    *y = sSet.my0;
}

AutomapRect AutomapGetClipRect() { return sSet.clip; }

void AutomapScroll(int row)
{
    switch (row)
    {
    case 0:
        sSet.dy -= AUTOMAP_SCROLL_STEP;
        break;
    case 1:
        sSet.dy += AUTOMAP_SCROLL_STEP;
        break;
    case 2:
        sSet.dx += AUTOMAP_SCROLL_STEP;
        break;
    case 3:
        sSet.dx -= AUTOMAP_SCROLL_STEP;
        break;
    default:
        break; // End: nothing
    }
}

void AutomapKeyCommand(int command)
{
    switch (command)
    {
    case 9:
        AutomapSetFade((AutomapGetFade() + 1) % 4);
        break;
    case 10:
        AutomapSetParty(!AutomapGetParty());
        break;
    case 11:
        AutomapSetPartyNames(!AutomapGetPartyNames());
        break;
    case 45:
        AutomapSetLeft(!AutomapGetLeft());
        break;
    default:
        break;
    }
}

void AutomapInit()
{
    AutomapLoadArt();
    AutomapInitOverlapGroups();
    sSet.fade = sLoad(AUTOMAP_PREF_FADE, 0);
    sSet.centers = sLoad(AUTOMAP_PREF_CENTERS, 1);
    sSet.leftPref = sSet.left = sSet.leftBack = sLoad(AUTOMAP_PREF_LEFT, 1);
    // Marks the loaded side as seen, so the first rectangle does not take it for a change.
    sSet.leftSeen = sSet.left;
    sSet.party = sLoad(AUTOMAP_PREF_PARTY, 1);
    sSet.partyNames = sLoad(AUTOMAP_PREF_PARTY_NAMES, 1);
    AutomapResetReveal();
}

void AutomapShutdown()
{
    AutomapFreeLayers();
    AutomapFreeArt();
}

void AutomapResetSettings() { sSet = SettingsState{}; }
