// The messages the town's and the quests' panels take: the NPC menu and the quest flags, the
// waypoint menu, the answer to an item used on an object or NPC, game events, quest states and
// the overhead speech. The server encodes these records; the client and its panels decode them.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

inline constexpr int QUEST_FLAG_IMAGE_SIZE = 96;
inline constexpr int WAYPOINT_MENU_IMAGE_SIZE = 16;

// Kind 1, 2, 4 or 6 (the NPC id is 0 for kind 6).
struct ProtoNpcMenuOpen
{
    static constexpr std::uint8_t kId = SCMD_NPC_MENU_OPEN;
    std::uint8_t kind = 0;
    std::uint32_t npcId = 0;
    ProtoPad<1> zero;
    static constexpr void Fields(auto& io, auto& m) { io(m.kind, m.npcId, m.zero); }
};

// The player's quest flags for the game's difficulty, from an NPC's talk (kind 1) or the
// quest code (kind 6).
struct ProtoQuestFlags
{
    static constexpr std::uint8_t kId = SCMD_QUEST_FLAGS;
    std::uint8_t kind = 0;
    std::uint32_t unitId = 0;
    std::uint8_t value = 0;
    ProtoRaw<QUEST_FLAG_IMAGE_SIZE> image;
    static constexpr void Fields(auto& io, auto& m) { io(m.kind, m.unitId, m.value, m.image); }
};

struct ProtoGameQuestFlags
{
    static constexpr std::uint8_t kId = SCMD_GAME_QUEST_FLAGS;
    ProtoRaw<QUEST_FLAG_IMAGE_SIZE> image;
    static constexpr void Fields(auto& io, auto& m) { io(m.image); }
};

struct ProtoWaypointMenu
{
    static constexpr std::uint8_t kId = SCMD_WAYPOINT_MENU;
    std::uint32_t waypointId = 0;
    ProtoRaw<WAYPOINT_MENU_IMAGE_SIZE> image; // the player's waypoint record
    static constexpr void Fields(auto& io, auto& m) { io(m.waypointId, m.image); }
};

// What came of an item used on an object or an NPC (the result codes of the item and NPC code).
struct ProtoUseItemUi
{
    static constexpr std::uint8_t kId = SCMD_USE_ITEM_UI;
    std::uint32_t unitId = 0;
    std::uint8_t result = 0, value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitId, m.result, m.value); }
};

// A game event: its code, a value and a word (a name or string id); ten more bytes of the event
// that only some events fill (the stone order's five positions follow the value).
struct ProtoGameEvent
{
    static constexpr std::uint8_t kId = SCMD_GAME_EVENT;
    std::uint8_t event = 0, value = 0;
    std::uint16_t word = 0, word2 = 0, word3 = 0, word4 = 0, word5 = 0;
    ProtoPad<2> rest;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.event, m.value, m.word, m.word2, m.word3, m.word4, m.word5, m.rest);
    }
};

struct ProtoQuestState
{
    static constexpr std::uint8_t kId = SCMD_QUEST_STATE;
    std::uint8_t quest = 0, state = 0, value = 0;
    std::uint16_t word = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.quest, m.state, m.value, m.word); }
};

// A unit's speech overhead: one string (kind 1, the flag 0 or 3, the string id) in a 34-byte
// speech area that an NPC's speech list fills otherwise. The head alone is the short form the
// in-game UI takes as well.
struct ProtoOverheadTextHead
{
    static constexpr std::uint8_t kId = SCMD_OVERHEAD_TEXT;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t kind = 0;
    ProtoPad<1> pad7;
    std::uint8_t flag = 0;
    ProtoPad<1> pad9;
    std::uint16_t stringId = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.unitId, m.kind, m.pad7, m.flag, m.pad9, m.stringId);
    }
};
inline constexpr int SCMD_OVERHEAD_TEXT_HEAD_SIZE = 12;
static_assert(ProtoFixedSize<ProtoOverheadTextHead>() == SCMD_OVERHEAD_TEXT_HEAD_SIZE);

struct ProtoOverheadText : ProtoOverheadTextHead
{
    ProtoPad<28> rest;
    static constexpr void Fields(auto& io, auto& m)
    {
        ProtoOverheadTextHead::Fields(io, m);
        io(m.rest);
    }
};
static_assert(ProtoFixedSize<ProtoOverheadText>() == SCMD_OVERHEAD_TEXT_SIZE);

// The same message read as the unit and its speech area: an NPC's packed speech list, a count,
// then up to 8 {kind, 0, string id} from byte 2.
struct ProtoOverheadSpeech
{
    static constexpr std::uint8_t kId = SCMD_OVERHEAD_TEXT;
    static constexpr int kMaxTexts = 8;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    ProtoRaw<34> speech;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.speech); }
};
static_assert(ProtoFixedSize<ProtoOverheadSpeech>() == SCMD_OVERHEAD_TEXT_SIZE);
static_assert(ProtoFixedSize<ProtoWaypointMenu>() == SCMD_WAYPOINT_MENU_SIZE);
