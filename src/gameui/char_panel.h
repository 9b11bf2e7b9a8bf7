// The character panel (panel 2): name and class, level and experience, the attributes with
// their stat-point buttons, defence, stamina, life, mana and resistances in colours that tell
// raised, lowered and capped values, and the chances to hit the monster last pointed at.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"
#include "proto/client_commands.h"

inline constexpr int CHARPANEL_VALUE_ROWS = 18;
inline constexpr int CHARPANEL_STATS = 64;
inline constexpr std::uint32_t CHARPANEL_MAX_POINTS_A_CLICK = 1000;
inline constexpr std::uint8_t CHARPANEL_SPEND_MESSAGE = CCMD_ADD_STAT_POINT;

// What the panel reads of the player: each stat with its bonuses and its base value.
struct CharPanelInput
{
    std::int32_t value[CHARPANEL_STATS];
    std::int32_t base[CHARPANEL_STATS];
    char name[17]; // always terminated
    std::int32_t playerClass;
    std::uint32_t difficulty;
    bool expansion;
    bool dead;
    bool armBlue, armRed;             // the defence's states (blue also for a shield under state 101)
    bool resistBlue[4], resistRed[4]; // fire, cold, lightning, poison
};

struct CharPanelValue
{
    const char* field; // the play tool's name of the row
    std::int32_t stat;
    UChar text[40];
    int colour;
    int font;
};
// The value table in its order; the font is the one the text is drawn in.
void CharPanelComputeValues(const CharPanelInput& in, CharPanelValue out[CHARPANEL_VALUE_ROWS]);
// A resistance as shown (fire 39, cold 43, lightning 41, poison 45) and its colour.
std::int32_t CharPanelResistance(const CharPanelInput& in, std::int32_t stat, int* colour);

// The chance to hit a monster of a class with an attack rating, 5 to 95; 0 for no chance
// (an attack rating of 0, a class the tables lack, a difficulty past 2, a zero level sum).
std::int32_t CharPanelChanceToHitFor(std::int64_t attackRating, std::int32_t monClass, std::uint32_t difficulty,
                                     bool expansion, std::int32_t playerLevel, std::int32_t playerClass);
// A monster's chance to hit the player before the clamp; 0 for no chance.
std::int32_t CharPanelMonsterChanceFor(std::int32_t monClass, std::uint32_t difficulty, bool expansion,
                                       std::int32_t playerLevel, std::int64_t defence);
// The same for the attack-target class of the client's pointer.
std::int32_t CharPanelChanceToHit(std::int64_t attackRating);

// The hovers: an attack line's chance to hit the attack-target monster, and at the defence the
// defence-target monster's chance to hit the player, with the block chance when there is one.
enum CharPanelHoverKind : int
{
    CHARPANEL_HOVER_NONE = 0,
    CHARPANEL_HOVER_RIGHT = 1,
    CHARPANEL_HOVER_LEFT = 2,
    CHARPANEL_HOVER_DEFENCE = 3,
};
inline constexpr std::size_t CHARPANEL_HOVER_TEXT = 129;
struct CharPanelHoverFigures
{
    std::int64_t attackRating[2]; // right skill, left skill
    std::int32_t block;
    std::int32_t attackClass, defenceClass;
};
// The hover under a point given relative to the panel's origin, with its text; no hover where
// there is no chance to show (a class the tables lack, a zero level sum, no attack rating).
int CharPanelHoverAt(const CharPanelInput& in, const CharPanelHoverFigures& f, int dx, int dy,
                     UChar text[CHARPANEL_HOVER_TEXT]);
// The figures of the client's player and pointer.
void CharPanelReadHoverFigures(CharPanelHoverFigures* out);

// The points a click on a stat button spends: one, or with Shift the unspent points, never
// more than the base stat 4 reports nor 1,000; sent in messages of at most 32.
std::uint32_t CharPanelSpendPoints(std::int32_t stat, bool shift, std::int64_t unspent, std::int64_t unspentBase);

void DrawCenteredText(int x1, int y, int x2, const UChar* text, int colour);
// Ends the text at its first line feed and hands back what follows (empty when it was last);
// false without a line feed, the rest then null.
bool SplitAtLineFeed(UChar* text, UChar** rest);

void CharPanelDraw();
void CharPanelOnMouseDown(ZMsgParams* params);
void CharPanelOnMouseUp(ZMsgParams* params);
bool CharPanelOnClickOutside(ZMsgParams* params);

// Sources outside the UI: the player's stats, the monster classes the pointer last named, the
// message sender (tests catch the messages).
void CharPanelSetInputSource(bool (*source)(CharPanelInput* in));
void CharPanelSetTargetSource(std::int32_t (*attackClass)(), std::int32_t (*defenceClass)());
void CharPanelSetSender(void (*send)(std::uint8_t id, std::uint16_t word));
bool CharPanelReadInput(CharPanelInput* in);

void CharPanelInstall();
