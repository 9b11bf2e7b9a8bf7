/*
 * Draws the character panel and turns clicks on it into stat point messages. CharPanelReadInput
 * takes a snapshot of the player, from an installed source or the live client, and the value,
 * resistance and hover functions work from that snapshot without drawing; CharPanelDraw puts their
 * results on screen. A mouse press only arms a button, and the release acts if it lands on the
 * same one. The static sCp holds the art, the armed buttons and the replaceable hooks, and
 * CharPanelInstall connects it all to the panel manager.
 */
#include "gameui/char_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/core/senders.h"
#include "client/game/select.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "client/act/roster.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/panel_manager.h"
#include "gameui/skills/char_skills.h"
#include "gameui/skills/skill_player.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "lang/text_format.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "tables/composit.h"
#include "platform/keyboard.h"
#include "platform/vid_driver.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monsters.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
// One figure on the panel: it is centred between x1 and x2, both relative to the panel's origin
// from sOx and sOy.
struct ValueRow
{
    int x1, x2, y;
    std::int32_t stat;
    const char* field;
};
// The row order is shared: CharPanelComputeValues fills entry i from row i, and CharPanelDraw
// places entry i with the same row. Both must walk the table alike.
constexpr ValueRow kValues[CHARPANEL_VALUE_ROWS] = {
    {13, 53, 59, 12, "level"},     {67, 180, 59, 13, "experience"},   {195, 308, 59, 30, "next"},
    {77, 112, 99, 0, "strength"},  {77, 112, 161, 2, "dexterity"},    {273, 307, 209, 31, "defence"},
    {77, 112, 247, 3, "vitality"}, {232, 267, 246, 11, "maxstamina"}, {273, 308, 246, 10, "stamina"},
    {232, 267, 270, 7, "maxlife"}, {273, 308, 270, 6, "life"},        {77, 112, 308, 1, "energy"},
    {232, 267, 308, 9, "maxmana"}, {273, 308, 308, 8, "mana"},        {273, 307, 348, 39, "fire"},
    {273, 307, 372, 43, "cold"},   {273, 307, 396, 41, "lightning"},  {273, 307, 420, 45, "poison"},
};
struct LabelRow
{
    int x1, x2, y;
    std::uint16_t id;
};
constexpr LabelRow kLabels[] = {
    {11, 52, 44, 4057},    {65, 180, 44, 4058},   {193, 308, 44, 4059},  {10, 73, 97, 4060},
    {10, 73, 160, 4062},   {174, 268, 207, 4064}, {10, 73, 245, 4066},   {174, 228, 245, 4067},
    {174, 228, 269, 4068}, {10, 73, 307, 4069},   {174, 228, 307, 4070}, {190, 268, 346, 4071},
    {190, 268, 370, 4072}, {190, 268, 395, 4073}, {190, 268, 419, 4074},
};
// x and y give the lower left of the click area, which sButtonAt extends 40 to the right and 22
// upwards.
struct StatButton
{
    int x, y;
    std::int32_t stat;
};
// Ordered from top to bottom on the panel, not by stat number. The index is also the one used in
// sCp.pressed.
constexpr StatButton kButtons[4] = {{117, 105, 0}, {117, 167, 2}, {117, 253, 3}, {117, 315, 1}};

// A null hook means the built-in behaviour: the live player as source, MsgSendIdWord as sender
// and, for the hover, the last monsters selected.
struct State
{
    bool (*source)(CharPanelInput*) = nullptr;
    std::int32_t (*attackClass)() = nullptr;
    std::int32_t (*defenceClass)() = nullptr;
    void (*send)(std::uint8_t, std::uint16_t) = nullptr;
    bool pressed[4] = {};
    bool closePressed = false;
    CelFile* banner = nullptr;
    CelFile* button = nullptr;
    CelFile* socket = nullptr;
    CelFile* panel = nullptr;
};
State sCp;

// Maps a resistance stat to its slot in resistBlue and resistRed. The slots follow the rows on the
// panel, so 43 comes before 41; 45 takes the default.
int sResistIndex(std::int32_t stat)
{
    switch (stat)
    {
    case 39:
        return 0;
    case 43:
        return 1;
    case 41:
        return 2;
    default:
        return 3;
    }
}

// A stat number outside the snapshot's arrays reads as 0, so callers such as CharPanelResistance
// can ask for stat + 1 without a check of their own.
std::int32_t sStat(const CharPanelInput& in, std::int32_t stat)
{
    return stat >= 0 && stat < CHARPANEL_STATS ? in.value[stat] : 0;
}
std::int32_t sBase(const CharPanelInput& in, std::int32_t stat)
{
    return stat >= 0 && stat < CHARPANEL_STATS ? in.base[stat] : 0;
}
// Gives the text colour: 3 above the base, 1 below it, 0 when equal. The live client fills value
// and base alike, so there this is 0.
int sRaised(const CharPanelInput& in, std::int32_t stat)
{
    const std::int32_t v = sStat(in, stat), b = sBase(in, stat);
    return v > b ? 3 : v < b ? 1 : 0;
}

void sNumber(UChar* out, std::size_t size, std::int64_t value)
{
    // Room for any 64-bit number: the longest takes 20 characters with its sign, plus the
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    UnicodeFromAscii(out, text, size);
}

// Shared by both chances: negative values move to the other side.
std::int64_t sRatio(std::int64_t a, std::int64_t d)
{
    // A negative d is added to the attack side and a negative a to the defence side, so neither
    // term of the division is below zero. With a 50 and d -50 the sides become 100 and 0, which
    // gives 200; with a -20 and d 80 they become 0 and 100, which gives 0.
    const std::int64_t d1 = std::max<std::int64_t>(d, 0);
    const std::int64_t a1 = a - std::min<std::int64_t>(d, 0);
    const std::int64_t a2 = std::max<std::int64_t>(a1, 0);
    const std::int64_t d2 = d1 - std::min<std::int64_t>(a1, 0);
    // Both sides empty would divide by zero; this counts as a full ratio.
    if (a2 == 0 && d2 == 0)
        return 200;
    // The scale runs to 200 because callers multiply by one level over the sum of two, which is a
    // half at equal levels. The division truncates before doubling: 1 against 2 gives 33, then 66.
    return 2 * (100 * a2 / (a2 + d2));
}

void sSend(std::uint8_t id, std::uint16_t word)
{
    if (sCp.send)
        sCp.send(id, word);
    else
        MsgSendIdWord(id, word);
}

// Falls back to an empty string when the record or its text is missing, so the hover's formatter
// is not handed a null name.
const UChar* sMonsterName(std::int32_t monClass)
{
    static const UChar kNone[] = {0};
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(monClass);
    const UChar* name = m ? UiString(m->wNameStr) : nullptr;
    return name ? name : kNone;
}

// The best stat-348 value that applies to the player's off-hand item or weapon.
std::int32_t sLayerBlock(Unit* unit)
{
    if (!unit)
        return 0;
    StatEntry layers[32];
    // The reported count is held to the buffer's 32 entries, so the loop cannot read past it.
    const std::int32_t n = std::clamp(StatsGetUnitStatLayers(unit, 348, layers, 32), 0, 32);
    Unit* offHand = unit->inventory ? InventoryGetItemAtBodyLoc(unit->inventory, 5) : nullptr;
    Unit* weapon = unit->inventory ? InventoryGetItemAtBodyLoc(unit->inventory, 4) : nullptr;
    std::int32_t best = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The low 16 bits of the key name the item type the value is tied to; type 0 applies
        // without looking at an item.
        const std::int32_t type = static_cast<std::int32_t>(layers[i].key & 0xFFFF);
        const std::int32_t value = layers[i].value;
        if (type == 0)
            best = value;
        else if (offHand && ItemsCheckItemType(offHand, type))
            best = std::max(best, value);
        else if (weapon && ItemsCheckItemType(weapon, type))
            best = std::max(best, value);
    }
    return best;
}

// Takes the pointer by reference and clears it, so a second call does nothing and CharPanelDraw
// sees that the panel art has to be loaded again.
void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}
void sCel(CelFile* cel, std::uint32_t frame, int x, int y)
{
    // Art that did not load, or a frame beyond its count, is left undrawn.
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

void sCursor(int* x, int* y) { UiCursorPosition(x, y); }

int sOx() { return UiGetOffsetX(); }
// The panel is laid out for a height of 480 and sits against the bottom: on a 600 high screen with
// no offset its origin is at y 120.
int sOy() { return UiGetScreenHeight() - 480 + UiGetOffsetY(); }

// Marks the click as dealt with and ends the handler chain, so handlers further along do not act
// on it too.
void sConsume(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

// The panel claims the left half of the screen, not just its art. At 800 by 600 without offsets,
// inside is x 0 to 399 and y 0 to 551.
bool sOutside(int x, int y)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return x < UiGetOffsetX() || x > w / 2 - 1 || y < UiGetOffsetY() || y > UiGetOffsetY() + h - 49;
}
bool sOnClose(int x, int y)
{
    const int ox = sOx(), oy = sOy();
    return x >= ox + 128 && x <= ox + 160 && y >= oy + 388 && y <= oy + 420;
}
// The edges are exclusive: the first button answers to x 118 to 156 and y 84 to 104 from the
// origin. Returns -1 when no button is hit.
int sButtonAt(int x, int y)
{
    const int ox = sOx(), oy = sOy();
    for (int i = 0; i < 4; ++i)
        if (x > ox + kButtons[i].x && x < ox + kButtons[i].x + 40 && y > oy + kButtons[i].y - 22 &&
            y < oy + kButtons[i].y)
            return i;
    return -1;
}

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}

bool sClientInput(CharPanelInput* in)
{
    // Without a player unit the function fails before writing to the input. Otherwise the input is
    // zeroed first, so the colour flags the client does not supply stay off, and a short name ends
    // in a zero that the copy itself does not write.
    const CUnit* p = GetPlayerUnit();
    if (!p || p->type != CUNIT_PLAYER)
        return false;
    *in = CharPanelInput{};
    // The client keeps one value a stat: the server's with its bonuses.
    for (std::int32_t s = 0; s < CHARPANEL_STATS; ++s)
        in->value[s] = in->base[s] = CStatsGetUnitStat(p, s);
    // A host's name need not end inside its field.
    std::memcpy(in->name, p->name, strnlen(p->name, sizeof p->name));
    in->playerClass = static_cast<std::int32_t>(p->classId);
    in->difficulty = GetGameDifficulty();
    in->expansion = ClientIsExpansionGame();
    // Carried along so that CharPanelComputeValues can tell a dead player's life of 0 from a
    // fraction of a point.
    in->dead = p->mode == 17;
    return true;
}
} // namespace

// Applies the difficulty's penalty, then limits the result to the range from -100 up to the cap.
// For example, a resistance of 140 outside the expansion at difficulty 2 becomes 90; with 5 in
// stat + 1 the cap is 80, so 80 is shown in colour 4. A null colour pointer is allowed.
std::int32_t CharPanelResistance(const CharPanelInput& in, std::int32_t stat, int* colour)
{
    const int i = sResistIndex(stat);
    std::int64_t penalty = 0;
    if (in.expansion)
    {
        // A difficulty without a record leaves the penalty at 0.
        if (const DifficultyLevelsRecord* d =
                DataTblsGetDifficultyLevelRecord(static_cast<std::int32_t>(in.difficulty)))
            penalty = d->nResistPenalty;
    }
    else
        penalty = in.difficulty == 1 ? -20 : in.difficulty == 2 ? -50 : 0;
    const std::int64_t r = std::max<std::int64_t>(std::int64_t{sStat(in, stat)} + penalty, -100);
    // The stat after each resistance raises its cap from 75, but never past 95.
    const std::int64_t cap = std::min<std::int64_t>(75 + std::int64_t{sStat(in, stat + 1)}, 95);
    const std::int64_t shown = std::min(r, cap);
    // Later tests override earlier ones: red beats blue, reaching the cap beats red unless the
    // blue flag is set, and a negative result is always colour 1.
    int c = 0;
    if (in.resistBlue[i])
        c = 3;
    if (in.resistRed[i])
        c = 1;
    if (r >= cap && !in.resistBlue[i])
        c = 4;
    if (shown < 0)
        c = 1;
    if (colour)
        *colour = c;
    return static_cast<std::int32_t>(shown);
}

// Chooses text, colour and font for each row but draws nothing, so the result depends only on the
// snapshot and the data tables.
void CharPanelComputeValues(const CharPanelInput& in, CharPanelValue out[CHARPANEL_VALUE_ROWS])
{
    for (int i = 0; i < CHARPANEL_VALUE_ROWS; ++i)
    {
        const ValueRow& row = kValues[i];
        CharPanelValue& v = out[i];
        v = CharPanelValue{};
        v.field = row.field;
        v.stat = row.stat;
        v.font = FONT_16;
        v.colour = 0;
        const std::int32_t value = sStat(in, row.stat);
        switch (row.stat)
        {
        // Read as unsigned, so experience above 2147483647 does not turn negative.
        case 13:
            UnicodeFormatV(v.text, static_cast<std::uint32_t>(value), 40);
            break;
        case 30:
        {
            // Below the class's top level the figure comes from the experience table at the base
            // level; from the top level on, stat 30 itself is shown.
            const std::int32_t level = sBase(in, 12);
            const bool atMax = level >= static_cast<std::int32_t>(DataTblsGetMaxLevel(in.playerClass));
            UnicodeFormatV(
                v.text,
                atMax ? static_cast<std::uint32_t>(value) : DataTblsGetLevelExperience(in.playerClass, level), 40);
            break;
        }
        case 6:
        case 8:
        case 10:
        {
            // Life, mana and stamina carry 8 fractional bits: 12800 is 50 points. A living player
            // with a life of 128, half a point, would read 0, so 1 is shown instead.
            std::int32_t shown = value >> 8;
            if (row.stat == 6 && shown == 0 && !in.dead)
                shown = 1;
            sNumber(v.text, 40, shown);
            v.font = shown >= 1000 ? FONT_8 : FONT_16;
            break;
        }
        case 7:
        case 9:
        case 11:
            sNumber(v.text, 40, value >> 8);
            // Compares the unshifted values, so a bonus of less than a whole point still colours
            // the figure: 12900 over a base of 12800 shows 50 in colour 3.
            v.colour = sRaised(in, row.stat);
            // Four digits switch to FONT_8, because these cells are only about 36 pixels wide.
            v.font = (value >> 8) >= 1000 ? FONT_8 : FONT_16;
            break;
        case 31:
            sNumber(v.text, 40, value);
            // The red flag wins when both are set.
            v.colour = in.armRed ? 1 : in.armBlue ? 3 : 0;
            v.font = value >= 1000 ? FONT_8 : FONT_16;
            break;
        case 39:
        case 41:
        case 43:
        case 45:
            sNumber(v.text, 40, CharPanelResistance(in, row.stat, &v.colour));
            break;
        default:
            sNumber(v.text, 40, value);
            v.colour = sRaised(in, row.stat);
            break;
        }
    }
}

// Weighs the attack rating against the monster's armour class, then scales by the player's share
// of the two levels. A total rating of 300 against 100 gives 150 from sRatio, and at equal levels
// 75 percent. Real results lie between 5 and 95, which leaves 0 free to mean that there is nothing
// to show.
std::int32_t CharPanelChanceToHitFor(std::int64_t ar, std::int32_t monClass, std::uint32_t difficulty,
                                     bool expansion, std::int32_t playerLevel, std::int32_t playerClass)
{
    // The class and the difficulty come from the server: outside the tables there is no chance.
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(monClass);
    // Has to come before nLevel is read, as the difficulty is its index. A rating of 0 also stops
    // here, so the class factor added below cannot make a chance by itself.
    if (ar == 0 || difficulty > 2 || !m || monClass < 0 || monClass >= DataTblsGetMonStatsCount())
        return 0;
    const std::int64_t level = m->nLevel[difficulty];
    // The level sum is the divisor further down.
    if (level + playerLevel == 0)
        return 0;
    std::int32_t stats[MONSTER_STATS_VALUES] = {};
    DataTblsComputeMonsterStats(monClass, static_cast<int>(GetGameLadderFlag()),
                                static_cast<std::int32_t>(difficulty), static_cast<std::int32_t>(level),
                                MONSTER_STATS_AC, stats);
    std::int64_t d = stats[MONSTER_STAT_AC];
    // Outside the expansion the two harder difficulties lower the armour class by about a sixth,
    // truncating at each step: 100 becomes 166, then 83. Monsters with nAlign 1 keep theirs.
    if (!expansion && (difficulty == 1 || difficulty == 2) && m->nAlign != 1)
        d = (d * 10 / 6) / 2;
    const CharStatsRecord* c = DataTblsGetCharStatsRecord(playerClass);
    const std::int64_t a = ar + (c ? c->nToHitFactor : 0);
    const std::int64_t chance = sRatio(a, d) * playerLevel / (level + playerLevel);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(chance, 5, 95));
}

// The reverse of CharPanelChanceToHitFor: the monster's level is the one on top of the fraction. A
// to-hit of 100 against defence 300, at monster level 20 and player level 30, gives 50 * 20 / 50,
// or 20. The result is not clamped, so the caller can still recognise 0.
std::int32_t CharPanelMonsterChanceFor(std::int32_t monClass, std::uint32_t difficulty, bool expansion,
                                       std::int32_t playerLevel, std::int64_t defence)
{
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(monClass);
    if (difficulty > 2 || !m || monClass < 0 || monClass >= DataTblsGetMonStatsCount())
        return 0;
    const std::int64_t level = m->nLevel[difficulty];
    if (level + playerLevel == 0)
        return 0;
    std::int32_t stats[MONSTER_STATS_VALUES] = {};
    std::int64_t a = 0;
    // Tries the three attacks in this order and keeps the first that has a to-hit value.
    for (std::uint32_t option : {MONSTER_STATS_A1, MONSTER_STATS_A2, MONSTER_STATS_S1})
    {
        // Cleared on each round, so a value from the previous option cannot be taken for this
        // one's.
        stats[MONSTER_STAT_TO_HIT] = 0;
        DataTblsComputeMonsterStats(monClass, static_cast<int>(GetGameLadderFlag()),
                                    static_cast<std::int32_t>(difficulty), static_cast<std::int32_t>(level),
                                    option, stats);
        a = stats[MONSTER_STAT_TO_HIT];
        if (a)
            break;
    }
    // Two thirds of the to-hit remain here, so 150 becomes 100.
    if (!expansion && (difficulty == 1 || difficulty == 2) && m->nAlign != 1)
        a = a * 10 / 15;
    return static_cast<std::int32_t>(sRatio(a, defence) * level / (playerLevel + level));
}

std::int32_t CharPanelChanceToHit(std::int64_t ar)
{
    CharPanelInput in{};
    // With no player to read or no attack target source installed, the answer is 0.
    if (!CharPanelReadInput(&in) || !sCp.attackClass)
        return 0;
    return CharPanelChanceToHitFor(ar, sCp.attackClass(), in.difficulty, in.expansion, in.value[12],
                                   in.playerClass);
}

// dx and dy count from the panel's origin. The text is emptied first, so a result of
// CHARPANEL_HOVER_NONE comes with an empty string.
int CharPanelHoverAt(const CharPanelInput& in, const CharPanelHoverFigures& f, int dx, int dy,
                     UChar text[CHARPANEL_HOVER_TEXT])
{
    text[0] = 0;
    const std::int32_t level = in.value[12];
    if (dx >= 162 && dx <= 320 && ((dy >= 146 && dy <= 165) || (dy >= 172 && dy <= 191)))
    {
        // The upper line, 146 to 165, is side 0 and the lower, 172 to 191, is side 1; the same
        // number picks the attack rating.
        const int side = dy >= 172 ? 1 : 0;
        const std::int32_t chance = CharPanelChanceToHitFor(f.attackRating[side], f.attackClass, in.difficulty,
                                                            in.expansion, level, in.playerClass);
        if (chance == 0)
            return CHARPANEL_HOVER_NONE;
        UnicodeFormatTyped(text, CHARPANEL_HOVER_TEXT, UiString(10103), {sMonsterName(f.attackClass), chance});
        return side ? CHARPANEL_HOVER_LEFT : CHARPANEL_HOVER_RIGHT;
    }
    if (dx >= 173 && dx <= 311 && dy >= 194 && dy <= 213)
    {
        // Added in 64 bits, so two large stats cannot overflow.
        const std::int64_t defence = std::int64_t{in.value[31]} + in.value[33];
        const std::int32_t raw =
            CharPanelMonsterChanceFor(f.defenceClass, in.difficulty, in.expansion, level, defence);
        // No monster to name (a class of no table, a zero level sum): nothing to show.
        if (raw == 0)
            return CHARPANEL_HOVER_NONE;
        // Clamped only after the test for 0; the other way round, a missing monster would show as
        // 5 percent.
        const int chance = std::clamp<std::int32_t>(raw, 5, 95);
        const UChar* name = sMonsterName(f.defenceClass);
        if (f.block != 0)
            UnicodeFormatTyped(text, CHARPANEL_HOVER_TEXT, UiString(10105), {f.block, chance, name, chance});
        else
            UnicodeFormatTyped(text, CHARPANEL_HOVER_TEXT, UiString(10104), {name, chance});
        return CHARPANEL_HOVER_DEFENCE;
    }
    return CHARPANEL_HOVER_NONE;
}

void CharPanelReadHoverFigures(CharPanelHoverFigures* out)
{
    *out = CharPanelHoverFigures{};
    Unit* unit = SkillFigPlayerUnit();
    out->attackRating[0] = CharPanelGetSkillAttack(unit, 0);
    out->attackRating[1] = CharPanelGetSkillAttack(unit, 1);
    // An installed target source takes precedence; otherwise the client's selection supplies the
    // monster class.
    out->attackClass = sCp.attackClass ? sCp.attackClass() : SelectGetLastMonsterClass();
    out->defenceClass = sCp.defenceClass ? sCp.defenceClass() : SelectGetLastActiveMonsterClass();
    if (!unit)
        return;
    out->block = UnitsGetBlockChance(unit, ClientIsExpansionGame() ? 1 : 0);
    // Only when the ordinary block chance is 0 and the weapon class number is 13 does stat 348
    // supply the figure. Without a player unit the block stays 0.
    if (out->block == 0)
    {
        std::int32_t number = 0;
        CompositGetWeaponClass(unit, unit->inventory, &number, -1, false);
        if (number == 13)
            out->block = sLayerBlock(unit);
    }
}

// A plain click spends one point without looking at the totals, so the caller must first check
// that points are left. With shift it spends the smaller total, held between 0 and the click
// limit. Returns the number of messages sent, not of points.
std::uint32_t CharPanelSpendPoints(std::int32_t stat, bool shift, std::int64_t unspent, std::int64_t unspentBase)
{
    std::int64_t n = shift ? std::min<std::int64_t>(unspent, unspentBase) : 1;
    n = std::clamp<std::int64_t>(n, 0, CHARPANEL_MAX_POINTS_A_CLICK);
    std::uint32_t sent = 0;
    while (n > 0)
    {
        // Each message carries at most 32 points: the stat is in the low byte and the count less
        // one in the high byte. If the limit allows 70 points, they go out as 32, 32 and 6, which
        // for stat 2 makes the words 0x1F02, 0x1F02 and 0x0502.
        const std::int64_t chunk = std::min<std::int64_t>(n, 32);
        sSend(CHARPANEL_SPEND_MESSAGE,
              static_cast<std::uint16_t>((stat & 0xFF) | (static_cast<std::uint16_t>(chunk - 1) << 8)));
        n -= chunk;
        ++sent;
    }
    return sent;
}

// Measures with the current font, so the caller has to set that first. Both ends count: from 13 to
// 53 there are 41 pixels, and text 21 wide starts at 23. Text too wide for the span starts at x1
// and runs past x2.
void DrawCenteredText(int x1, int y, int x2, const UChar* text, int colour)
{
    if (!text)
        return;
    const int width = VrWinFontGetTextWidth(text);
    const int x = width < x2 - x1 + 1 ? x1 + (x2 - x1 + 1 - width) / 2 : x1;
    VrWinFontDrawText(text, x, y, colour, 0);
}

// Cuts the caller's buffer in place at the first line feed and points rest just behind it. Further
// line feeds stay in rest, which may also be empty.
bool SplitAtLineFeed(UChar* text, UChar** rest)
{
    *rest = nullptr;
    if (!text)
        return false;
    for (UChar* c = text; *c; ++c)
        if (*c == 10)
        {
            *c = 0;
            *rest = c + 1;
            return true;
        }
    return false;
}

namespace
{
void sDrawHover(const CharPanelInput& in, int dx, int dy, int ox, int oy)
{
    // Leaves FONT_8 selected; CharPanelDraw picks its own font again afterwards.
    VrWinFontSetCurrent(FONT_8);
    CharPanelHoverFigures f;
    CharPanelReadHoverFigures(&f);
    UChar text[CHARPANEL_HOVER_TEXT];
    const int kind = CharPanelHoverAt(in, f, dx, dy, text);
    if (kind == CHARPANEL_HOVER_RIGHT || kind == CHARPANEL_HOVER_LEFT)
    {
        // The box for the lower attack line sits 15 pixels further down.
        const int down = kind == CHARPANEL_HOVER_LEFT ? 15 : 0;
        VrGfxFillRect(ox + 154, oy + 115 + down, ox + 154 + 155, oy + 115 + down + 30, 0, 2);
        if (const UChar* title = UiString(4159))
            VrWinFontDrawText(title, ox + 159, oy + 128 + down, 0, 0);
        VrWinFontDrawText(text, ox + 159, oy + 140 + down, 0, 0);
    }
    else if (kind == CHARPANEL_HOVER_DEFENCE)
        VrWinFontDrawTextWithBackground(text, ox + 139, oy + 165, 0, 2, 0);
}
} // namespace

// Works in layers: background, unspent points, labels, attack lines and hover, then the close
// button and the figures. Without a snapshot the background, labels and close button are still
// drawn.
void CharPanelDraw()
{
    CharPanelInput in{};
    const bool have = CharPanelReadInput(&in);
    const int ox = sOx(), oy = sOy();
    int cx = 0, cy = 0;
    sCursor(&cx, &cy);
    // Loaded on the first draw, when the kind of game decides which art is used. sStop clears the
    // pointer, so a later start chooses again.
    if (!sCp.panel)
        sCp.panel = UiArtPath(ClientIsExpansionGame() ? "Panel\\InvChar6" : "Panel\\InvChar");
    const int frames[4][2] = {{0, 256}, {256, 256}, {0, 432}, {256, 432}};
    for (std::uint32_t f = 0; f < 4; ++f)
        sCel(sCp.panel, f, ox + frames[f][0], oy + frames[f][1]);
    // Kept so that the font changes below do not reach whatever is drawn after the panel.
    const int previous = VrWinFontGetCurrent();
    if (sOnClose(cx, cy))
        VrWinFontSetHoverText(UiString(4144), ox + 143, oy + 385, 0, 1);
    // The same test as in the mouse handlers, so the buttons are visible exactly when they can be
    // pressed.
    if (have && in.base[4] != 0)
    {
        sCel(sCp.banner, 0, ox + 3, oy + 364);
        VrWinFontSetCurrent(FONT_6);
        DrawCenteredText(ox + 11, oy + 355, ox + 88, UiString(4075), 1);
        DrawCenteredText(ox + 11, oy + 363, ox + 88, UiString(4076), 1);
        VrWinFontSetCurrent(FONT_16);
        UChar points[24];
        sNumber(points, 24, in.value[4]);
        DrawCenteredText(ox + 92, oy + 360, ox + 127, points, 0);
        for (int i = 0; i < 4; ++i)
        {
            sCel(sCp.socket, 0, ox + kButtons[i].x + 5, oy + kButtons[i].y + 5);
            sCel(sCp.button, sCp.pressed[i] ? 1 : 0, ox + kButtons[i].x + 8, oy + kButtons[i].y + 1);
        }
    }
    VrWinFontSetCurrent(FONT_6);
    for (const LabelRow& l : kLabels)
    {
        const UChar* s = UiString(l.id);
        if (!s)
            continue;
        // A copy is needed because SplitAtLineFeed writes into the text. A label of two lines goes
        // 4 pixels above and below its row.
        UChar text[100];
        UnicodeCopy(text, s, 100);
        UChar* rest = nullptr;
        if (SplitAtLineFeed(text, &rest))
        {
            DrawCenteredText(ox + l.x1, oy + l.y - 4, ox + l.x2, text, 0);
            DrawCenteredText(ox + l.x1, oy + l.y + 4, ox + l.x2, rest, 0);
        }
        else
            DrawCenteredText(ox + l.x1, oy + l.y, ox + l.x2, text, 0);
    }
    if (have)
    {
        // The attack lines first: the hover's box goes over them.
        CharPanelDrawActiveSkills(SkillFigPlayerUnit());
        sDrawHover(in, cx - ox, cy - oy, ox, oy);
    }
    VrWinFontSetCurrent(FONT_16);
    sCel(UiGetBuySellButtonCel(), 10 + (sCp.closePressed ? 1 : 0), ox + 128, oy + 420);
    if (have)
    {
        if (const CharStatsRecord* c = DataTblsGetCharStatsRecord(in.playerClass))
        {
            VrWinFontSetCurrent(FONT_16);
            DrawCenteredText(ox + 193, oy + 25, ox + 310, c->szName, 0);
        }
        UChar name[17];
        UnicodeFromUtf8(name, in.name, 17);
        const std::size_t length = UnicodeLength(name);
        // Longer names get another font to fit the field: up to 10 characters FONT_16, 11 or 12
        // FONT_8, beyond that FONT_6.
        VrWinFontSetCurrent(length <= 10 ? FONT_16 : length <= 12 ? FONT_8 : FONT_6);
        DrawCenteredText(ox + 13, oy + 25, ox + 160, name, 0);
        CharPanelValue values[CHARPANEL_VALUE_ROWS];
        CharPanelComputeValues(in, values);
        for (int i = 0; i < CHARPANEL_VALUE_ROWS; ++i)
        {
            VrWinFontSetCurrent(values[i].font);
            DrawCenteredText(ox + kValues[i].x1, oy + kValues[i].y, ox + kValues[i].x2, values[i].text,
                             values[i].colour);
        }
    }
    VrWinFontSetCurrent(previous);
}

// Takes clicks on the left half that miss the panel itself, and returns whether it did. Screens
// narrower than 800 and clicks on the control panel are left alone. At 800 by 600 it covers x up
// to 400 and y below 553.
bool CharPanelOnClickOutside(ZMsgParams* params)
{
    // The position is packed as two 16-bit halves. The signed cast keeps coordinates left of or
    // above the window negative: 0xFFFF is -1.
    const int x = static_cast<std::int16_t>(params->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    if (UiGetScreenWidth() < 800 || y >= UiGetControlPanelTop())
        return false;
    if (x <= UiGetScreenWidth() / 2 && y < UiGetScreenHeight() - 47)
    {
        sConsume(params);
        // A click here also cancels an item that is waiting for a target.
        if (CursorIsApplying())
            CItemsCancelItemCursor();
        return true;
    }
    return false;
}

// The close button is tested first, then the outside, then the stat buttons. Clicks on bare panel
// are consumed as well, so they do not fall through to what lies behind.
void CharPanelOnMouseDown(ZMsgParams* params)
{
    const int x = static_cast<std::int16_t>(params->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    if (sOnClose(x, y))
    {
        sCp.closePressed = true;
        sSound(4);
        sConsume(params);
        return;
    }
    if (sOutside(x, y))
    {
        // Clearing handled leaves the click to other handlers.
        if (!CharPanelOnClickOutside(params))
            params->handled = 0;
        return;
    }
    CharPanelInput in{};
    if (CharPanelReadInput(&in) && in.base[4] != 0)
        if (const int b = sButtonAt(x, y); b >= 0)
        {
            sCp.pressed[b] = true;
            sSound(5);
        }
    sConsume(params);
}

void CharPanelOnMouseUp(ZMsgParams* params)
{
    const int x = static_cast<std::int16_t>(params->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    // Remembered and cleared before any return, so letting go elsewhere cancels the close.
    const bool wasClose = sCp.closePressed;
    sCp.closePressed = false;
    if (sOnClose(x, y))
    {
        if (wasClose)
            SetPanelState(PANEL_CHARACTER, PANEL_CLOSE, 0);
        sConsume(params);
        return;
    }
    if (sOutside(x, y))
    {
        if (!CharPanelOnClickOutside(params))
            params->handled = 0;
        return;
    }
    CharPanelInput in{};
    if (CharPanelReadInput(&in) && in.base[4] != 0)
    {
        const int under = sButtonAt(x, y);
        for (int i = 0; i < 4; ++i)
        {
            const bool was = sCp.pressed[i];
            sCp.pressed[i] = false;
            // Points are spent only if the press and the release were on the same button.
            if (i == under && was)
            {
                // Key 16 is Shift, and the top bit of its state means it is held down.
                CharPanelSpendPoints(kButtons[i].stat, (GetKeyState(16) & 0x8000) != 0, in.value[4], in.base[4]);
                break;
            }
        }
    }
    GameReleaseMouseButtons();
    sConsume(params);
}

void CharPanelSetInputSource(bool (*source)(CharPanelInput*)) { sCp.source = source; }
void CharPanelSetTargetSource(std::int32_t (*attackClass)(), std::int32_t (*defenceClass)())
{
    sCp.attackClass = attackClass;
    sCp.defenceClass = defenceClass;
}
void CharPanelSetSender(void (*send)(std::uint8_t, std::uint16_t)) { sCp.send = send; }
// The one way to a snapshot for drawing, clicks and hit chance, so an installed source replaces
// the live player for all of them. Setting it back to null restores the client's.
bool CharPanelReadInput(CharPanelInput* in) { return sCp.source ? sCp.source(in) : sClientInput(in); }

namespace
{
void sStart()
{
    // The panel art is not loaded here, because CharPanelDraw does that.
    sCp.banner = UiArtPath("Panel\\skillpoints");
    sCp.button = UiArtPath("Panel\\Level");
    sCp.socket = UiArtPath("Panel\\Levelsocket");
}
void sStop()
{
    for (CelFile** cel : {&sCp.banner, &sCp.button, &sCp.socket, &sCp.panel})
        sFree(*cel);
    // Disarms the buttons so that none appears pressed after the next start. The installed hooks
    // are kept.
    std::fill(std::begin(sCp.pressed), std::end(sCp.pressed), false);
    sCp.closePressed = false;
}
} // namespace

void CharPanelInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, nullptr);
    parts.draw[PANEL_CHARACTER] = CharPanelDraw;
    CharSkillsInstall();
    // The mouse rows are set only while the panel is closed; row 0 takes the press and row 1 the
    // release.
    if (!GetPanelStateFast(PANEL_CHARACTER))
    {
        PanelSetRowHandler(PANEL_CHARACTER, 0, CharPanelOnMouseDown);
        PanelSetRowHandler(PANEL_CHARACTER, 1, CharPanelOnMouseUp);
    }
}
