// The skill description lines: one line of a skill's skilldesc row (its type, two texts and two
// formulas) turned into text with the figures the game plays by, and the number formatters the
// lines and the character panel's figures share. Nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

struct Unit;
struct SkillsRecord;
struct SkillDescRecord;

inline constexpr std::size_t SKILLDESC_TEXT_SIZE = 1024; // the callers' text, terminator included
inline constexpr std::size_t SKILLDESC_NUMBER_SIZE = 32;
inline constexpr int SKILLDESC_SLOTS = 17;
inline constexpr int SKILLDESC_LINE_TYPES = 75;
inline constexpr std::uint16_t SKILLDESC_NO_TEXT = 5382;
inline constexpr std::uint16_t SKILLDESC_LINE_END = 3998;

// One slot as the line builder reads it, its formulas already evaluated.
struct SkillDescSlot
{
    std::int32_t type;
    std::uint16_t textA, textB;
    std::int32_t a, b;
};

// What the lines read of the game: the difficulty, the edition and the monlvl column set.
struct SkillDescGame
{
    std::uint32_t difficulty = 0;
    bool expansion = true;
    int monLvlColumnSet = 1;
};
void SkillDescSetGame(const SkillDescGame& game);
const SkillDescGame& SkillDescGetGame();

// Slot 0-16 of the row: its type and texts and its formulas' handles; false outside.
bool SkillDescReadSlot(const SkillDescRecord* row, int slot, std::int32_t* type, std::uint16_t* textA,
                       std::uint16_t* textB, std::int32_t* calcA, std::int32_t* calcB);
// Appends slot `slot` of the skill's description at `level` to `text` (SKILLDESC_TEXT_SIZE
// characters): 1 when the slot holds a known type for an existing skill, 0 otherwise. A line is
// appended only when it fits whole; the text stays terminated.
int SkillDescBuildLine(Unit* unit, UChar* text, const SkillsRecord* row, std::int32_t skillId, std::int32_t level,
                       std::int32_t charge, int slot, int baseColour);
// The same with the slot's values given (the play tool's seam and the tests).
int SkillDescBuildSlotLine(Unit* unit, UChar* text, const SkillsRecord* row, std::int32_t skillId,
                           std::int32_t level, std::int32_t charge, const SkillDescSlot& slot, int baseColour);

// Field 0 name, 1 short, 2 long, 3 alt, 4 mana; 5382 for a skill or row outside the tables.
std::uint16_t SkillDescGetTextId(std::int32_t skillId, int field);

// The formatters: each writes a terminated text of at most `size` characters.
void SkillDescFormatInt(UChar* out, std::size_t size, std::int64_t value, bool plus);
void SkillDescFormatTenths(UChar* out, std::size_t size, std::int64_t whole, std::int64_t tenths, bool plus);
void SkillDescFormatDecimal(UChar* out, std::size_t size, std::int64_t whole, std::int64_t tenths, bool plus);
void SkillDescFormatRange(UChar* out, std::size_t size, std::int64_t min, std::int64_t max, bool plus,
                          bool thousands);
// v x p / 100 by the overflow-safe rule, formed in 64 bits and clamped to 32.
std::int32_t SkillDescPercentOf(std::int64_t v, std::int64_t p);
std::int32_t SkillDescClamp(std::int64_t v);
// String 4322, the label, the range (or its one value), string 4286 and a line end; nothing
// for 0-0.
void SkillDescAppendElemRange(UChar* text, std::size_t size, std::int32_t min, std::int32_t max, std::uint16_t id);

// The hover note types 53-56 set (string 4184 with its text, a line end and the slot's text);
// empty until one was set.
const UChar* SkillDescGetHoverNote();
void SkillDescClearHoverNote();
