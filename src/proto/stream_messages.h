// Messages whose fields are packed in bits or counted in a list: the three packed status
// forms, an item's stat update, the position list and the base skill list. Each has one
// writer and one reader here, used by the server's builders, the client's handlers and the
// test bot. A reader takes no byte past the message: it refuses one too short for its fields,
// and of a list it takes the whole entries present.
#pragma once

#include <cstdint>

#include "proto/server_messages.h"

// 0x18 (all fields), 0x95 (no percents) and 0x96 (stamina and place only); life, mana and
// stamina are whole points in 15 bits, the percents 7 bits, the offsets 8-bit steps.
struct ProtoPlayerStatus
{
    std::uint32_t life = 0, mana = 0, stamina = 0;
    std::uint8_t lifePercent = 0, manaPercent = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t dx = 0, dy = 0;
};
inline constexpr std::uint32_t PROTO_PLAYER_STATUS_MAX = 16;
// Bytes written into out (PROTO_PLAYER_STATUS_MAX of room); id names the form.
std::uint32_t ProtoWritePlayerStatus(std::uint8_t id, const ProtoPlayerStatus& f, std::uint8_t* out);
// The form is the message's own id; fields the form lacks read as 0.
bool ProtoReadPlayerStatus(const std::uint8_t* m, int length, ProtoPlayerStatus* out);
// An offset byte as a signed step: 129 to 255 stand for -127 to -1.
std::int32_t ProtoStatusOffset(std::uint8_t v);

// 0x3E: id, its own length, then bits: the item id and the value in 8, 16 or 32 bits behind
// a one- or two-bit size, a set flag, the 9-bit stat, and a second value of 8 or 16 bits.
struct ProtoUpdateItemStat
{
    std::uint32_t itemId = 0;
    std::uint32_t flag = 0;
    std::uint32_t stat = 0;
    std::uint32_t value = 0;
    std::uint32_t parameter = 0;
};
inline constexpr std::uint32_t PROTO_UPDATE_ITEM_STAT_MAX = 2 + 32;
std::uint32_t ProtoWriteUpdateItemStat(const ProtoUpdateItemStat& f, std::uint8_t* out);
// Reads within the smaller of the bytes present and the message's own length.
bool ProtoReadUpdateItemStat(const std::uint8_t* m, int length, ProtoUpdateItemStat* out);

// 0x16: id, a 16-bit length, a count, then 9 bytes a unit (type, id, x, y); the builder's
// length leaves one zeroed entry's room after the last.
struct ProtoPositionEntry
{
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint16_t x = 0, y = 0;
};
inline constexpr std::uint32_t PROTO_POSITION_HEAD = 4;
inline constexpr std::uint32_t PROTO_POSITION_ENTRY = 9;
constexpr std::uint32_t ProtoPositionListLength(std::uint32_t count)
{
    return PROTO_POSITION_HEAD + PROTO_POSITION_ENTRY * (count + 1);
}
// Writes ProtoPositionListLength(count) bytes at out.
void ProtoWritePositionList(const ProtoPositionEntry* entries, std::uint8_t count, std::uint8_t* out);
// The entries to read: no more than the count says nor than the message holds whole; -1
// when even the head is missing.
int ProtoReadPositionCount(const std::uint8_t* m, int length);
// Entry i of a list whose count ProtoReadPositionCount gave.
ProtoPositionEntry ProtoReadPositionEntry(const std::uint8_t* m, int i);

// 0x94: id, a count, the player's id, then 3 bytes a skill (16-bit id, base level).
struct ProtoBaseSkill
{
    std::uint16_t skill = 0;
    std::uint8_t level = 0;
};
inline constexpr std::uint32_t PROTO_BASE_SKILL_HEAD = 6;
inline constexpr std::uint32_t PROTO_BASE_SKILL_ENTRY = 3;
constexpr std::uint32_t ProtoBaseSkillListLength(std::uint32_t count)
{
    return PROTO_BASE_SKILL_HEAD + PROTO_BASE_SKILL_ENTRY * count;
}
// Writes ProtoBaseSkillListLength(count) bytes at out.
void ProtoWriteBaseSkillList(std::uint32_t unitId, const ProtoBaseSkill* entries, std::uint8_t count,
                             std::uint8_t* out);
struct ProtoBaseSkillListHead
{
    std::uint8_t count = 0;
    std::uint32_t unitId = 0;
};
// False when the head is missing; the count is cut to the entries the message holds whole.
bool ProtoReadBaseSkillListHead(const std::uint8_t* m, int length, ProtoBaseSkillListHead* out);
ProtoBaseSkill ProtoReadBaseSkill(const std::uint8_t* m, int i);
