// The labels of the unit under the mouse: the name box with its life bar, the monster's kind
// and immunity lines at the top of the screen, its special line, the queued name box and the
// name of the exit or portal that leads on. What a label needs of the unit comes in a
// `HoverSubject`: the building is plain text work, the drawing hands it to the font's hover
// text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gameui/items/item_label.h"
#include "lang/unicode_text.h"

struct CUnit;

inline constexpr std::size_t HOVER_TEXT_MAX = 512;
inline constexpr std::size_t HOVER_LINE_MAX = 256;
inline constexpr int HOVER_IMMUNITIES = 6;

// The stats of the immunity line, in the line's order.
inline constexpr std::int32_t kHoverImmunityStats[HOVER_IMMUNITIES] = {36, 37, 39, 41, 43, 45};

struct HoverSubject
{
    std::uint32_t type = 0; // 0 player, 1 monster, 2 object, 3 missile, 4 item, 5 exit
    std::uint32_t classId = 0;
    std::int32_t mode = 0;
    std::int32_t x = 0, y = 0;    // the label point on screen
    const UChar* name = nullptr;  // the display name
    bool local = false;           // the player's own unit
    bool hostile = false;         // a hostile player, or a summon's hostile owner
    std::int32_t rosterLife = -1; // the roster's life percent; -1 without one
    std::int32_t life = 0, maxLife = 0;
    bool inactive = false;
    bool attackable = false; // the unit's flag 4
    bool canAttack = false;  // the player may act against it
    std::uint32_t unitFlags = 0, monsterFlags = 0;
    bool inTown = false;
    bool npcActive = false, textScrolls = false;
    int language = 0;
    // Monsters, from their tables.
    bool killable = false, interact = false, hasNameStr = false;
    const UChar* nameStr = nullptr; // the NameStr text (classes 417 and 418 take it)
    std::int32_t pixHeight = 0;
    bool demon = false, undead = false;
    const UChar* desc = nullptr; // the DescStr text, null for none
    std::int32_t immunity[HOVER_IMMUNITIES] = {};
    const UChar* specialLine = nullptr; // built by the monster's own code
    bool summoned = false;              // found in the roster's pets
    const UChar* owner = nullptr;       // a summon's or a portal's owner
    // Objects.
    std::uint8_t subClass = 0;
    std::int32_t nameOffset = 0;
    const UChar* destination = nullptr; // the portal's level name
    std::int32_t gameType = 0;
    const UChar* levelName = nullptr; // the object's own level (sub class 64)
    // Exits.
    std::int32_t edgeDistance = 0;
    std::int32_t exitLeft = 0, exitTop = 0, exitWidth = 0, exitHeight = 0;
    const UChar* warpText = nullptr;
    // Items.
    ItemLabelInput item{};
    bool itemLabelsShown = false;
};

struct HoverLabel
{
    bool shown = false;
    UChar text[HOVER_TEXT_MAX] = {};
    std::int32_t x = 0, y = 0;
    int colour = 0;
    int life = 0;         // 0 to 128, the name box's bar
    bool inBand = false;  // font 1, centred in the free band at y 32
    bool nameBox = false; // the monster's name box, drawn at once
    bool clearLines = false;
    bool setLines = false; // lines 1 to 3 below replace the top lines
    UChar line[3][HOVER_LINE_MAX] = {};
    int lineColour[3] = {};
};

// The monster's life on a scale of 128 (2 to 128; 0 for what is no monster or is inactive).
int HoverMonsterLife(const HoverSubject& s);
// The immunity line: each immunity of 100 or more in its colour, separated.
void HoverImmunityLine(const std::int32_t stats[HOVER_IMMUNITIES], UChar* out, std::size_t capacity);
// A player's label: its text, life bar and hostility.
void PlayerLabelText(const HoverSubject& s, int* life, bool* hostile, UChar* text, std::size_t capacity);
// The whole label of a subject; `split` is the panel manager's view split.
void HoverLabelBuild(const HoverSubject& s, std::uint32_t split, bool bandFree, HoverLabel* out);

// What the labels learn of a client unit; the composition root may replace it.
using HoverDescribeFn = bool (*)(CUnit* unit, HoverSubject* out);
void HoverSetDescribe(HoverDescribeFn describe);
bool HoverDescribeUnit(CUnit* unit, HoverSubject* out);

// The draw pass's steps.
void UiClearTopLabels();
void UiDrawHoverLabel();
void UiDrawTopLabels();
void UiDrawSpecialMonsterLine();
void UiDrawQueuedLabel();
void UiDrawLabelLines();
void UiQueueLabel(const UChar* text, std::int32_t x, std::int32_t y, int life);
// The top lines as they stand (tests, the play driver).
const UChar* UiGetTopLine(int index);
int UiGetTopLineColour(int index);
const UChar* UiGetQueuedLabel();
