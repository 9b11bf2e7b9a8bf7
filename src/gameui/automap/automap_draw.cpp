/*
 * Draws the automap: revealed cells first, then unit markers with their names, then lines of text
 * at the right edge. Cells, markers and the kept picture are placed by subtracting one shared
 * origin, computed from the player's place, so it must be set before they are. The full map goes
 * through an offscreen picture, redrawn when its inputs change; the mini map, or a picture that
 * fails, walks the cell trees directly. Markers are gathered by callbacks over the unit lists,
 * which recompute the origin, so they can be collected without a draw. Art must be loaded and
 * colours matched beforehand, or cells are skipped and outlines use palette index 0.
 */
#include "gameui/automap/automap_draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/core/client_main.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/game/select.h"
#include "client/missiles/client_missile.h"
#include "client/units/client_items.h"
#include "client/units/state_looks.h"
#include "client/units/unit_store.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_files.h"
#include "gameui/automap/automap_settings.h"
#include "gameui/text/color_codes.h"
#include "gameui/ui_frame.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "gfx/gfx_layers.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "tables/monsters/monsters.h"
#include "tables/states.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"
#include "util/folders.h"
#include "util/transport/safesock.h"

namespace
{
// Indexed by art kind, then by size: 0 for the full map, 1 for the mini map.
constexpr const char* kArt[AUTOMAP_ART_KINDS][2] = {
    {"MaxiMap", "MaxiMapS"}, {"Act2Map", "Act2MapS"}, {"Act4Map", "Act4MapS"}, {"ExTnMap", "ExTnMapS"}};
constexpr int kRgb[AUTOMAP_COLOURS][3] = {{0, 0, 255},     {255, 0, 0},    {255, 0, 255},
                                          {0, 255, 0},     {68, 112, 116}, {72, 160, 52},
                                          {244, 244, 244}, {244, 244, 0},  {0, 0, 0}};
// A closed loop: the last point repeats the first, so 13 points give 12 segments. sDrawOutline
// doubles them, which makes the shape 16 pixels wide and 8 high around the marker.
constexpr int kOutline[13][2] = {{0, -1}, {2, -2}, {4, -1}, {2, 0},   {4, 1},   {2, 2}, {0, 1},
                                 {-2, 2}, {-4, 1}, {-2, 0}, {-4, -1}, {-2, -2}, {0, -1}};
// Counted in UTF-16 units, after the difficulty name has been put into the format.
constexpr std::size_t kDifficultyMax = 296;

// State shared by the cell, marker and picture code; sOrigin rewrites ox, oy and shift, and
// sRedrawPicture moves ox and oy for a moment.
struct DrawState
{
    CelFile* art[AUTOMAP_ART_KINDS] = {};
    int palette[AUTOMAP_COLOURS] = {};
    int ox = 0, oy = 0;
    // Pixels the map's centre moves sideways for an open panel; the fade centre and the kept
    // picture depend on it too.
    int shift = 0;
    int drawn = 0;
} sDraw;

// How one group of trees is drawn: its art, the inclusive range of cel positions worth drawing,
// and the fade inputs.
struct CellParams
{
    CelFile* cel;
    int xMin, xMax, yMin, yMax;
    // Distance from a cel's drawing position to the point whose distance from the centre decides
    // the fade.
    int halfW, halfH;
    bool standard;
    GfxCropRect crop;
    int act;
    bool batch;         // the crop is the screen: cels go out in runs, one per draw mode
    int fadeDx, fadeDy; // where the screen's corner sits in the picture drawn into
};

// The full map's cells as a picture kept in an offscreen layer, larger than the screen by a
// margin: while the cells, art, fade and panel stay as they were, a frame shows it moved by
// the origin's change, and only a move past the margin draws the cells again.
constexpr int kLayerMargin = 48;

struct MapPicture
{
    std::uint32_t handle = 0;
    int width = 0, height = 0;
    // True only while the fields below describe the pixels in the layer; the layer itself can
    // outlive a false value and be drawn into again.
    bool valid = false;
    // What the picture shows.
    const AutomapLayer* layer = nullptr;
    std::uint32_t revision = 0, artKind = 0, fade = 0;
    const CelFile* art[2] = {};
    int act = 0, shift = 0, viewW = 0, viewH = 0;
    int ox = 0, oy = 0; // the origin it was drawn for
    int drawn = 0;
    bool enabled = true;
} sPicture;

// Runs of cels by draw mode (0, 1, 2 and 5), kept between frames to spare allocations.
std::vector<GfxGlyph> sRuns[6];

// Draws the gathered runs in mode order and empties them, keeping their memory. A run holds only
// frame numbers, so it must be flushed with the cel file it was gathered for, before cells of
// other art are added.
void sFlush(CelFile* cel)
{
    for (int mode = 0; mode < 6; ++mode)
    {
        if (!sRuns[mode].empty())
            VrGfxDrawGlyphRun(cel, sRuns[mode].data(), static_cast<int>(sRuns[mode].size()), mode);
        sRuns[mode].clear();
    }
}

// World pixels per map pixel: a unit 3200 pixels across is at 320 on the full map and at 160 on
// the mini map, before the origin is taken off.
int sScale() { return AutomapIsMini() ? 20 : 10; }
int sViewW() { return UiGetScreenWidth(); }
int sViewH() { return UiGetScreenHeight() - 40; }
// Isometric projection of the unit's position: x 100, y 60 gives screen 640, 1280.
std::int32_t sScreenX(const CUnit* u) { return (u->x - u->y) * 16; }
std::int32_t sScreenY(const CUnit* u) { return (u->x + u->y) * 8; }

// Walks the tree in order and prunes by y, which works because y is the first sort key. A node
// above the range has nothing useful on its left, one below it nothing on its right. Cells with
// equal y can lie on both sides, so the bounds themselves still descend.
void sDrawCells(const AutomapCellNode* n, const CellParams& p)
{
    if (!n)
        return;
    const int s = sScale();
    // Cells are stored at a tenth of screen pixels: a stored 100 becomes 100 on the full map and
    // 50 on the mini map.
    const int x = n->x * 10 / s - sDraw.ox, y = n->y * 10 / s - sDraw.oy;
    if (y >= p.yMin)
        sDrawCells(n->left, p);
    // Without art, or with a frame number past the file's end, the cell is skipped but its
    // subtrees are still walked.
    if (x >= p.xMin && x <= p.xMax && y >= p.yMin && y <= p.yMax && p.cel && n->cel >= 0 &&
        static_cast<DWORD>(n->cel) < CelCmpGetFramesPerDirection(p.cel))
    {
        // The picture's margin is taken off again, so the fade is measured in screen coordinates
        // even when drawing offscreen.
        const int mode = AutomapFadeMode(p.standard, x + p.halfW - p.fadeDx, y + p.halfH - p.fadeDy, p.act);
        if (p.batch)
            sRuns[mode].push_back({static_cast<std::uint32_t>(n->cel), x, y, 0, 0xFFFFFFFFu});
        else
        {
            DrawRequest req{};
            req.celFile = p.cel;
            req.frame = static_cast<DWORD>(n->cel);
            VrGfxDrawImageCropped(&req, x, y, &p.crop, mode);
        }
        ++sDraw.drawn;
    }
    if (y <= p.yMax)
        sDrawCells(n->right, p);
}

// Inclusive bounds as left, right, top, bottom. The mini map's window is 280 by 226 pixels in each
// of its three places.
GfxCropRect sCrop()
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    if (!AutomapIsMini())
        return {0, w - 1, 0, h - 1};
    if (!AutomapGetLeft())
        return {w - 281, w - 2, 57, 282};
    int mx = 0, my = 0;
    AutomapGetCorner(&mx, &my);
    return my > 0 ? GfxCropRect{0, 279, 75, 300} : GfxCropRect{0, 279, -21, 204};
}

void sDrawOutline(int x, int y, int colour)
{
    for (int i = 0; i < 12; ++i)
        VrGfxDrawLine(x + kOutline[i][0] * 2, y + kOutline[i][1] * 2, x + kOutline[i + 1][0] * 2,
                      y + kOutline[i + 1][1] * 2, colour, 255);
}

std::u16string sText(const UChar* t)
{
    std::u16string out;
    for (; t && *t; ++t)
        out.push_back(static_cast<char16_t>(*t));
    return out;
}

// Asks for max units plus a terminator, never more than the 64 the buffer holds; a null pointer
// gives an empty string.
std::u16string sUtf8(const char* utf8, std::size_t max)
{
    UChar buffer[64] = {};
    UnicodeFromUtf8(buffer, utf8 ? utf8 : "", max + 1 < 64 ? max + 1 : 64);
    return sText(buffer);
}

std::u16string sString(std::uint16_t id) { return sText(StringTableGet(id)); }

// Tests the marker's own point with all four edges included, so an outline near the edge can reach
// past it.
bool sInClip(int x, int y)
{
    const AutomapRect r = AutomapGetClipRect();
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Names from the server are bounded copies; nothing here trusts a terminator.
std::string sName(const char* name, std::size_t size) { return std::string(name, strnlen(name, size)); }

// Context handed to the unit callbacks through a void pointer; it lives on AutomapCollectMarkers'
// stack for the length of the walks.
struct MarkerWalk
{
    std::vector<AutomapMarker>* out;
    CUnit* player;
    std::uint16_t party;
    DungeonRoom** near;
    std::uint32_t nearCount;
    std::int32_t levelId;
};

// A unit without a room is near nothing, so it gets no marker.
bool sInNear(const MarkerWalk& w, const DungeonRoom* room)
{
    for (std::uint32_t i = 0; room && i < w.nearCount; ++i)
        if (w.near[i] == room)
            return true;
    return false;
}

std::uint16_t sPartyOf(std::uint32_t unitId) { return RosterGetPartyId(RosterFindEntry(unitId)); }

// Needs sOrigin to have run. The 8 pixel offsets are applied after scaling, so they are the same
// size on both maps.
void sPlace(const CUnit* u, int* x, int* y)
{
    const int s = sScale();
    *x = sScreenX(u) / s + 8 - sDraw.ox;
    *y = sScreenY(u) / s - 8 - sDraw.oy;
}

// Picks the colour by the first rule that fits: corpse, self, party, then everyone else. The
// corpse test comes first, so a unit in mode 17 is never shown in the self or party colour.
void sMarkPlayer(CUnit* u, void* context)
{
    auto& w = *static_cast<MarkerWalk*>(context);
    if (!sInNear(w, u->room))
        return;
    // An inactive unit is still marked when bit 7 of its first state word is set.
    if (IsUnitInactive(u) && !(u->states[0] & (1u << 7)))
        return;
    int colour;
    if (u->mode == 17)
    {
        // A corpse is marked only if it has an inventory whose owner id is its own id.
        const Inventory* inv = CItemsInventory(u, false);
        if (!inv || InventoryGetOwnerId(inv) != u->id)
            return;
        colour = AUTOMAP_COLOUR_CORPSE;
    }
    else if (u == w.player)
        colour = AUTOMAP_COLOUR_SELF;
    else if (w.party != ROSTER_NO_PARTY && sPartyOf(u->id) == w.party)
        colour = AUTOMAP_COLOUR_PARTY;
    else
        colour = AUTOMAP_COLOUR_HOSTILE;
    int x, y;
    sPlace(u, &x, &y);
    // The party setting hides party members here, but not players in the hostile or corpse
    // colours.
    if (!sInClip(x, y) || (!AutomapGetParty() && colour == AUTOMAP_COLOUR_PARTY))
        return;
    AutomapMarker m{x, y, colour, true, false, {}, 0};
    // Names need both settings on, and the player's own marker never gets one.
    if (AutomapGetPartyNames() && AutomapGetParty() && u != w.player)
    {
        m.name = sName(u->name, sizeof u->name);
        m.nameColour = colour == AUTOMAP_COLOUR_PARTY ? 2 : 1;
    }
    w.out->push_back(m);
}

// A monster drawn as a player, holding a boss-inventory state and linked to a unit: that unit.
CUnit* sPlayerShapedLink(CUnit* u)
{
    if (CUnitGetStateLooks(u, nullptr) != CUNIT_LOOKS_PLAYER || !CUnitHasFlagState(u, STATES_FLAG_BOSSINV))
        return nullptr;
    return FindLinkedUnit(u);
}

// Tries three kinds in turn: monsters with the interact flag, those shown as players, then pets.
// The first that fits decides, and a monster that fits none is left out, so ordinary enemies do
// not appear.
void sMarkMonster(CUnit* u, void* context)
{
    auto& w = *static_cast<MarkerWalk*>(context);
    if (!sInNear(w, u->room) || u->mode == 12 || (u->flags1 & 0x200000))
        return;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    int colour = -1;
    if (row && (row->dwFlags & MONSTATS_FLAG_INTERACT))
    {
        // These three classes get no marker even though they carry the interact flag.
        if (u->classId >= 537 && u->classId <= 539)
            return;
        colour = AUTOMAP_COLOUR_NPC;
    }
    else if (CUnit* link = sPlayerShapedLink(u))
    {
        // Shown as a player: marked as one, with the player's name when it stands for one.
        int x, y;
        sPlace(u, &x, &y);
        if (!sInClip(x, y))
            return;
        AutomapMarker m{x, y, AUTOMAP_COLOUR_HOSTILE, true, false, {}, 0};
        // Unlike an NPC's name, this one also needs the party setting, as the names of other
        // players do.
        if (AutomapGetPartyNames() && AutomapGetParty() && link->type == CUNIT_PLAYER)
        {
            m.name = sName(link->name, sizeof link->name);
            m.nameColour = 1;
        }
        w.out->push_back(m);
        return;
    }
    else
    {
        // 1 is the player's own pet and is always eligible; 2 is a party pet and follows the party
        // setting; other values give no marker.
        const int relation = RosterPetsGetAutomapKind(u->id);
        if (relation == 1)
            colour = AUTOMAP_COLOUR_OWN_PET;
        else if (relation == 2 && AutomapGetParty())
            colour = AUTOMAP_COLOUR_PARTY_PET;
        else
            return;
    }
    int x, y;
    sPlace(u, &x, &y);
    if (!sInClip(x, y))
        return;
    AutomapMarker m{x, y, colour, true, false, {}, 0};
    if (colour == AUTOMAP_COLOUR_NPC && AutomapGetPartyNames())
    {
        m.name = sName(u->name, sizeof u->name);
        m.nameColour = 4;
    }
    w.out->push_back(m);
}

// Marks only classes 59, 60 and 267; class 60 is left out in the levels listed below.
void sMarkObject(CUnit* u, void* context)
{
    auto& w = *static_cast<MarkerWalk*>(context);
    if (!sInNear(w, u->room))
        return;
    int colour;
    if (u->classId == 59)
        colour = AUTOMAP_COLOUR_PORTAL;
    else if (u->classId == 60)
    {
        const std::int32_t level = u->levelId;
        if (level == 111 || level == 112 || level == 117 || level == 125 || level == 126 || level == 127)
            return;
        colour = AUTOMAP_COLOUR_PORTAL;
    }
    else if (u->classId == 267)
        colour = AUTOMAP_COLOUR_ZERO;
    else
        return;
    int x, y;
    sPlace(u, &x, &y);
    if (!sInClip(x, y))
        return;
    AutomapMarker m{x, y, colour, true, false, {}, 0};
    if (u->classId == 267 && AutomapGetPartyNames())
    {
        // With names on, the text stands in for the outline; with names off, the outline is drawn
        // in palette index 0.
        m.outline = false;
        char utf8[96] = {};
        UnicodeToUtf8(utf8, StringTableGet(3315), sizeof utf8);
        m.name = utf8;
        m.nameColour = 0;
    }
    w.out->push_back(m);
}

// The map's origin from the player's place, the offsets and the panel split.
void sOrigin(const CUnit* player)
{
    const int split = SelectGetPanelMode();
    AutomapApplyPanelSplit(split);
    const int w = UiGetScreenWidth();
    // On an 800 pixel wide screen, split 2 shifts the map by 200, split 1 by -200; the mini map
    // never shifts.
    sDraw.shift = AutomapIsMini() ? 0 : split == 2 ? w / 4 : split == 1 ? -(w / 4) : 0;
    const int s = sScale();
    int dx = 0, dy = 0;
    AutomapGetOffsets(&dx, &dy);
    // With zero offsets the player's marker lands at half the width plus shift minus 32: sPlace
    // adds 8 and the 40 here takes it back off. At width 800 and shift 200 that is 568.
    sDraw.ox = 40 - sDraw.shift + sScreenX(player) / s - sViewW() / 2 + dx;
    sDraw.oy = sScreenY(player) / s - sViewH() / 2 + 15 + dy;
}

// Centres the text on x and restores the font that was current. Colours of 13 and up fall back to
// 0, and the buffer limits the text to 24 units.
void sDrawName(const std::string& name, int x, int y, int colour)
{
    if (name.empty())
        return;
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(6);
    UChar text[24] = {};
    UnicodeFromUtf8(text, name.c_str(), 24);
    const int width = VrWinFontGetTextWidth(text);
    VrWinFontDrawText(text, x - width / 2, y - 10, colour >= 13 ? 0 : colour, 0);
    VrWinFontSetCurrent(previous);
}

// The order decides what covers what: the town tree is drawn last, over the tiles and units.
// Flushing after each tree keeps this order, since one shared flush would sort the cels of all
// trees by mode instead.
void sDrawTrees(AutomapLayer* layer, const CellParams& p, const CellParams& t)
{
    for (int tree : {AUTOMAP_TREE_TILES_A, AUTOMAP_TREE_TILES_B, AUTOMAP_TREE_UNITS})
    {
        sDrawCells(layer->trees[tree], p);
        sFlush(p.cel);
    }
    sDrawCells(layer->trees[AUTOMAP_TREE_TOWN], t);
    sFlush(t.cel);
}

// The ranges, crops and art of the standard trees (p) and the town tree (t) this frame.
void sCellParams(const AutomapLayer* layer, const CUnit* player, CellParams* pp, CellParams* tp)
{
    const int vw = sViewW(), vh = sViewH();
    const bool mini = AutomapIsMini();
    int mx0 = 0, my0 = 0;
    AutomapGetCorner(&mx0, &my0);
    CellParams& p = *pp;
    p = CellParams{};
    p.cel = sDraw.art[0];
    p.standard = true;
    p.crop = sCrop();
    p.batch = !mini;
    p.act = player->act;
    if (!mini)
        p.xMin = -16, p.xMax = vw + 16, p.yMin = -32, p.yMax = vh + 32, p.halfW = 8, p.halfH = 16;
    else
        p.xMin = mx0 - 8, p.xMax = mx0 + vw / 3 + 8, p.yMin = my0 - 16, p.yMax = my0 + vh / 3 + 16, p.halfW = 4,
        p.halfH = 8;
    // Per art kind: x margin, y margin, half width, half height. Each margin is twice the half
    // size, so a large town cel that starts off screen but reaches into it is still drawn. Row 0
    // is not read.
    static constexpr int kMargins[4][4] = {
        {0, 0, 0, 0}, {160, 100, 80, 50}, {136, 90, 68, 45}, {180, 170, 90, 85}};
    // An unknown art kind is treated as standard, which also keeps the index inside kMargins and
    // the art array.
    const std::uint32_t kind = layer->artKind < std::uint32_t(AUTOMAP_ART_KINDS) ? layer->artKind : 0u;
    CellParams& t = *tp;
    // With standard art the town tree keeps this copy, so it is drawn just like the others.
    t = p;
    if (kind)
    {
        const int l = mini ? mx0 : 0, r = mini ? mx0 + vw / 3 : vw, top = mini ? my0 : 0,
                  bottom = mini ? my0 + vh / 3 : vh;
        t.cel = sDraw.art[kind];
        t.standard = false;
        t.xMin = l - kMargins[kind][0], t.xMax = r + kMargins[kind][0];
        t.yMin = top - kMargins[kind][1], t.yMax = bottom + kMargins[kind][1];
        t.halfW = kMargins[kind][2], t.halfH = kMargins[kind][3];
    }
}

// Compares each input that shapes the pixels, then checks how far the origin has moved. The mini
// map does not use the picture, so scale is not among the inputs. A new input to cell drawing has
// to be added here and stored in sRedrawPicture, or a stale picture stays on screen.
bool sPictureHolds(const AutomapLayer* layer, const CellParams& p, const CellParams& t)
{
    const MapPicture& c = sPicture;
    if (!c.valid || !VrGfxLayerIsCurrent(c.handle) || c.layer != layer || c.revision != AutomapCellsRevision() ||
        c.artKind != layer->artKind || c.art[0] != p.cel || c.art[1] != t.cel || c.fade != AutomapGetFade() ||
        c.act != p.act || c.shift != sDraw.shift || c.viewW != sViewW() || c.viewH != sViewH())
        return false;
    const int dx = sDraw.ox - c.ox, dy = sDraw.oy - c.oy;
    // Fade 1 goes by each cel's distance from the centre: only the same origin keeps it.
    if (c.fade == 1)
        return dx == 0 && dy == 0;
    return dx >= -kLayerMargin && dx <= kLayerMargin && dy >= -kLayerMargin && dy <= kLayerMargin;
}

// The cells drawn into the picture around the origin of this frame.
bool sRedrawPicture(AutomapLayer* layer, CellParams p, CellParams t)
{
    MapPicture& c = sPicture;
    const int w = UiGetScreenWidth() + 2 * kLayerMargin, h = UiGetScreenHeight() + 2 * kLayerMargin;
    // Cleared first, so a failure on the way out cannot leave an old picture marked as usable.
    c.valid = false;
    if (c.handle && (c.width != w || c.height != h))
    {
        VrGfxLayerFree(c.handle);
        c.handle = 0;
    }
    // A layer that cannot be begun is replaced once; if the new one fails as well, the caller
    // draws without a picture.
    if (!c.handle || !VrGfxLayerBegin(c.handle))
    {
        VrGfxLayerFree(c.handle);
        c.handle = VrGfxLayerCreate(w, h);
        c.width = w, c.height = h;
        if (!c.handle || !VrGfxLayerBegin(c.handle))
            return false;
    }
    // Every origin within the margin must find its cels: the ranges grow by the margin twice.
    for (CellParams* q : {&p, &t})
    {
        // The origin moves back by 48, so the lower bounds already cover the left and top margins.
        // Only the upper ones grow: at width 800, xMax goes from 816 to 912 for a picture 896
        // wide.
        q->xMax += 2 * kLayerMargin;
        q->yMax += 2 * kLayerMargin;
        q->fadeDx = q->fadeDy = kLayerMargin;
    }
    const int ox = sDraw.ox, oy = sDraw.oy;
    sDraw.ox -= kLayerMargin;
    sDraw.oy -= kLayerMargin;
    sDrawTrees(layer, p, t);
    // Restored before the picture is placed, because sDrawPicture subtracts this frame's origin
    // from the one stored here.
    sDraw.ox = ox, sDraw.oy = oy;
    VrGfxLayerEnd();
    c.valid = true;
    c.layer = layer;
    c.revision = AutomapCellsRevision();
    c.artKind = layer->artKind;
    c.art[0] = p.cel, c.art[1] = t.cel;
    c.fade = AutomapGetFade();
    c.act = p.act;
    c.shift = sDraw.shift;
    c.viewW = sViewW(), c.viewH = sViewH();
    c.ox = ox, c.oy = oy;
    c.drawn = sDraw.drawn;
    return true;
}

// False when no picture can be kept: the caller draws the cells as they are.
bool sDrawPicture(AutomapLayer* layer, const CellParams& p, const CellParams& t)
{
    if (!sPicture.enabled)
        return false;
    if (!sPictureHolds(layer, p, t) && !sRedrawPicture(layer, p, t))
        return false;
    // A reused picture walks no cells, so the count from when it was drawn is reported.
    sDraw.drawn = sPicture.drawn;
    // If it was drawn at origin 1000 and the origin is now 1010, the picture goes to 1000 - 1010 -
    // 48 = -58: its margin off screen and its cells 10 pixels further left.
    return VrGfxLayerDraw(sPicture.handle, sPicture.ox - sDraw.ox - kLayerMargin,
                          sPicture.oy - sDraw.oy - kLayerMargin) != 0;
}
} // namespace

// Loads the art for the current map size, so it has to run again when the map changes between full
// and mini. The old art is freed first, which leaves a skipped or missing kind null with 0 frames.
void AutomapLoadArt()
{
    AutomapFreeArt();
    const int mini = AutomapIsMini() ? 1 : 0;
    for (int kind = 0; kind < AUTOMAP_ART_KINDS; ++kind)
    {
        // The full-size picture of the expansion's town comes only with the expansion.
        if (kind == AUTOMAP_ART_ACT5_TOWN && !mini && !IsExpansionInstalled())
            continue;
        char path[96];
        std::snprintf(path, sizeof path, "AutoMap\\%s", kArt[kind][mini]);
        sDraw.art[kind] = UiArtPath(path);
        AutomapSetArtFrames(kind, sDraw.art[kind] ? CelCmpGetFramesPerDirection(sDraw.art[kind]) : 0);
    }
}

void AutomapFreeArt()
{
    // Art made later may sit where this was: the picture drawn from it goes too.
    AutomapFreePicture();
    for (int kind = 0; kind < AUTOMAP_ART_KINDS; ++kind)
    {
        if (sDraw.art[kind])
            VrWinArchiveFreeCel(sDraw.art[kind]);
        sDraw.art[kind] = nullptr;
        AutomapSetArtFrames(kind, 0);
    }
}

CelFile* AutomapGetArt(int kind) { return kind >= 0 && kind < AUTOMAP_ART_KINDS ? sDraw.art[kind] : nullptr; }

// Turns the RGB table into palette indices, which are good only for the palette they were matched
// against. AUTOMAP_COLOUR_ZERO is fixed at index 0 without a search.
void AutomapInitColours()
{
    for (int i = 0; i < AUTOMAP_COLOURS; ++i)
        sDraw.palette[i] =
            i == AUTOMAP_COLOUR_ZERO ? 0 : VrWinPaletteFindNearest(kRgb[i][0], kRgb[i][1], kRgb[i][2]);
}

// Gives the draw mode for a cel whose middle is at cx, cy. Fades 2 and 3 ignore the position; fade
// 1 goes by distance from the centre, and only for standard art on the full map.
int AutomapFadeMode(bool standardArt, int cx, int cy, int act)
{
    const std::uint32_t fade = AutomapGetFade();
    if (fade == 2)
        return 1;
    if (fade == 3)
        return act == 0 || act == 2 ? (AutomapIsMini() ? 1 : 2) : 5;
    if (fade != 1 || AutomapIsMini() || !standardArt)
        return 5;
    const int centreX = sViewW() / 2 + sDraw.shift, centreY = sViewH() / 2 - 10;
    const int dx = cx - centreX, dy = cy - centreY;
    if (dx < -140 || dx > 140 || dy < -150 || dy > 130)
        return 5;
    const int ax = std::abs(dx), ay = std::abs(dy);
    // A cheap distance that counts the longer axis twice: 30, 20 gives 80 and mode 0; 60, 40 gives
    // 160 and mode 1; 100, 50 gives 250 and mode 2.
    const int d = ax > ay ? 2 * ax + ay : 2 * ay + ax;
    return d < 100 ? 0 : d < 200 ? 1 : d < 300 ? 2 : 5;
}

// Returns nothing without a player and room. The order is players, monsters, objects, then far
// party members, and AutomapDraw draws in that order, so later markers cover earlier ones.
std::vector<AutomapMarker> AutomapCollectMarkers()
{
    std::vector<AutomapMarker> out;
    CUnit* player = GetPlayerUnit();
    DungeonRoom* room = GetPlayerRoom();
    if (!player || !room)
        return out;
    AutomapComputeRect();
    sOrigin(player);
    MarkerWalk w{&out, player, sPartyOf(player->id), nullptr, 0, DungeonGetLevelIdOfRoom(room)};
    DungeonGetNearRooms(room, &w.near, &w.nearCount);
    CUnitForEachMain(CUNIT_PLAYER, sMarkPlayer, &w);
    CUnitForEachMain(CUNIT_MONSTER, sMarkMonster, &w);
    CUnitForEachLocal(CUNIT_MONSTER, sMarkMonster, &w);
    CUnitForEachMain(CUNIT_OBJECT, sMarkObject, &w);
    CUnitForEachLocal(CUNIT_OBJECT, sMarkObject, &w);
    // Party members far away: the roster's last known place, within the act.
    RosterEntry* self = RosterFindEntry(player->id);
    const std::uint16_t party = RosterGetPartyId(self);
    if (!self || party == ROSTER_NO_PARTY || !AutomapGetParty())
        return out;
    const std::int32_t act = DrlgGetActFromLevelId(w.levelId);
    const int s = sScale();
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
    {
        // A member whose unit is in the client's store is left to sMarkPlayer, so nobody is marked
        // twice.
        if (e == self || FindUnit(e->unitId, CUNIT_PLAYER) || RosterGetPartyId(e) != party)
            continue;
        // The level id is bounded before it is cast and looked up; 0 is skipped.
        if (e->levelId == 0 || e->levelId > 0x7FFF ||
            DrlgGetActFromLevelId(static_cast<std::int32_t>(e->levelId)) != act)
            continue;
        // Subtile positions from the server: kept in range before they are turned.
        std::int32_t sx = static_cast<std::int32_t>(e->x & 0xFFFFF),
                     sy = static_cast<std::int32_t>(e->y & 0xFFFFF);
        DungeonSubtileToScreen(&sx, &sy);
        // Same offsets as sPlace, so a member's marker keeps its alignment when the roster takes
        // over from the unit.
        const int x = sx / s + 8 - sDraw.ox, y = sy / s - 8 - sDraw.oy;
        if (!sInClip(x, y))
            continue;
        AutomapMarker m{x, y, AUTOMAP_COLOUR_PARTY, true, true, {}, 2};
        if (AutomapGetPartyNames())
            m.name = sName(e->displayName, sizeof e->displayName);
        out.push_back(m);
    }
    return out;
}

// Lines in the order they are drawn, top to bottom; those that do not apply are left out, so the
// rest move up.
std::vector<std::u16string> AutomapInfoLines()
{
    std::vector<std::u16string> lines;
    const char* game = GetStartGameName();
    const char* server = GetStartServerAddress();
    if ((game && game[0]) || (server && server[0]))
    {
        if (game && game[0])
            lines.push_back(sString(4181) + sUtf8(game, 25));
        const char* second = GetStartRecordString581();
        if (second && second[0])
            lines.push_back(sString(4182) + sUtf8(second, 25));
    }
    if (DungeonRoom* room = GetPlayerRoom())
        lines.push_back(sText(UiGetLevelName(DungeonGetLevelIdOfRoom(room))));
    lines.push_back(u"v 3.2b");
    const std::uint32_t difficulty = GetGameDifficulty();
    if (difficulty == 1 || difficulty == 2)
    {
        // The format and the name come from the string tables: the line is cut to fit.
        std::u16string format = sString(4183);
        const std::u16string name = sString(difficulty == 1 ? 5155 : 5154);
        // The placeholder is replaced by hand, so no other format sign in the table's text is
        // interpreted. Without a "%s" the text is shown as it stands.
        const std::size_t at = format.find(u"%s");
        if (at != std::u16string::npos)
            format.replace(at, 2, name);
        if (format.size() > kDifficultyMax)
            format.resize(kDifficultyMax);
        lines.push_back(format);
    }
    // A host shows where others can reach it.
    if (GetGameType() == 6 || GetGameType() == 8)
        lines.push_back(sUtf8(SafesockGetLocalIp(), 25));
    if (ClientIsExpansionGame())
        lines.push_back(sString(22730));
    return lines;
}

// The origin as last computed by a draw or by collecting markers; it is not refreshed here.
void AutomapGetOrigin(int* ox, int* oy)
{
    *ox = sDraw.ox;
    *oy = sDraw.oy;
}

int AutomapLastDrawCount() { return sDraw.drawn; }

void AutomapSetPictureKept(bool kept)
{
    // Dropping the picture makes the first draw after switching back on start afresh.
    if (!kept)
        sPicture.valid = false;
    sPicture.enabled = kept;
}

void AutomapFreePicture()
{
    VrGfxLayerFree(sPicture.handle);
    sPicture = MapPicture{};
}

// Without a current layer the cells are skipped, but markers and text are still drawn.
void AutomapDraw()
{
    sDraw.drawn = 0;
    CUnit* player = GetPlayerUnit();
    if (!ClientGetAct() || !player || !GetPlayerRoom())
        return;
    AutomapComputeRect();
    AutomapLayer* layer = AutomapGetCurrentLayer();
    const int vw = sViewW();
    if (layer)
    {
        sOrigin(player);
        CellParams p{}, t{};
        sCellParams(layer, player, &p, &t);
        if (AutomapIsMini() || !sDrawPicture(layer, p, t))
            sDrawTrees(layer, p, t);
    }
    for (const AutomapMarker& m : AutomapCollectMarkers())
    {
        // On the mini map, outlines move 1 left and 5 down, except those of far party members.
        if (m.outline)
            sDrawOutline(m.x + (AutomapIsMini() && !m.partyMarker ? -1 : 0),
                         m.y + (AutomapIsMini() && !m.partyMarker ? 5 : 0), sDraw.palette[m.colour]);
        sDrawName(m.name, m.x, m.y, m.nameColour);
    }
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(1);
    int y = 24;
    for (const std::u16string& line : AutomapInfoLines())
    {
        // The font calls take zero-terminated UChar text, so the line is copied and a terminator
        // added.
        std::vector<UChar> text(line.begin(), line.end());
        text.push_back(0);
        VrWinFontDrawText(text.data(), vw - 16 - VrWinFontGetTextWidth(text.data()), y, 4, 0);
        y += 16;
    }
    VrWinFontSetCurrent(previous);
}
