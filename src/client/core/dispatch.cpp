// The dispatch of the game list and the system messages. A message that cannot be measured,
// that the table does not expect, or that names an id outside the game list puts the rest of
// its buffer out of step: the rest is dropped, counted, and logged once per id in a game.
#include "client/core/dispatch.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/atomic_file.h"
#include "client/core/client_env.h"
#include "client/core/client_main.h"
#include "client/core/hosted_game.h"
#include "client/core/senders.h"
#include "client/act/ui_entries.h"
#include "client/game/event_effects.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/handlers/game_handlers.h"
#include "client/handlers/monster_handlers.h"
#include "client/handlers/player_handlers.h"
#include "client/handlers/ui_handlers.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "proto/char_image_layout.h"
#include "proto/system_fields.h"
#include "util/log_thread.h"

namespace
{
// Below this an image has no room for its magic and version.
constexpr std::uint32_t kCharFileMin = 8;
// Versions up to 91 have a 130-byte header with the status word at byte 24. From 92 on the header
// takes CHAR_HEADER_BYTES and the status word is at byte 36.
constexpr std::uint32_t kOldVersionLast = 91;
constexpr std::uint32_t kOldHeaderBytes = 130;
constexpr int kOldStatusAt = 24, kStatusAt = 36;
// The encoded size of a chunk's head, and so the offset in the packet at which its file bytes
// start.
constexpr int kChunkHeader = static_cast<int>(ProtoFixedSize<ProtoSysCharFileChunkHead>());

// One dispatch serves the whole process. stats, logged and the file fields belong to a game and
// are cleared by DispatchResetForGame; the unit hooks, the observer and the computed slotSize
// stay. fileTotal has a meaning only while receiving is true.
struct DispatchState
{
    ClientReceiveStats stats;
    std::bitset<256> logged;
    DispatchUnitHooks units{};
    ServerMessageObserver observer = nullptr;
    int slotSize = 0;
    // The character file being received.
    std::vector<std::uint8_t> file;
    std::uint32_t fileTotal = 0;
    bool receiving = false;
    CharFileResult lastResult = CharFileResult::None;
} sDispatch;

// For rows whose work runs later through the held column, and for ids on which nothing is done.
// Such a message is still measured, shown to the observer and counted, so the messages after it in
// the buffer are reached.
void sNotYet(const std::uint8_t*, int) {}
void sHeldNotYet(CUnit*, const std::uint8_t*, int) {}
void sJoinAccepted(const std::uint8_t*, int)
{
    // The join is noted before the ready message goes out, so the server's answer to that message
    // finds it already noted.
    GameNoteJoinAccepted();
    MsgSendPlayerReady();
}
// The message log and the sinks hear these first, then the UI's own text display.
void sChatText(const std::uint8_t* m, int length)
{
    // The UI entry is fetched for each message and may be unset; the text has then still gone
    // through SCmdChatText.
    SCmdChatText(m, length);
    if (auto f = ClientGetUiEntries().chatText)
        f(m, length);
}
void sNpcText(const std::uint8_t* m, int length)
{
    // The general copy to the UI needs no entry, so it comes first and happens even when the entry
    // made for this kind of text is unset. sClearOverhead and sPlayerEvent follow the same
    // pattern.
    SCmdCopyToUi(m, length);
    if (auto f = ClientGetUiEntries().npcText)
        f(m, length);
}
void sClearOverhead(const std::uint8_t* m, int length)
{
    SCmdCopyToUi(m, length);
    if (auto f = ClientGetUiEntries().overheadClear)
        f(m, length);
}
void sPlayerEvent(const std::uint8_t* m, int length)
{
    SCmdCopyToUi(m, length);
    if (auto f = ClientGetUiEntries().gameEventText)
        f(m, length);
}
void sPlayMovie(const std::uint8_t* m, int length) { EventEffectsOnPlayMovie(m, length); }
// The UI hears the events too (its text display, NPC menu and scrolls read them).
void sGameEvent(const std::uint8_t* m, int length)
{
    SCmdCopyToUi(m, length);
    EventEffectsOnGameEvent(m, length);
}
void sEventStateArray(const std::uint8_t* m, int length)
{
    // Code that this copy calls directly still finds the old event states, because the array is
    // handed to the effects only afterwards.
    SCmdCopyToUi(m, length);
    EventEffectsSetStateArray(m, length);
}
void sEventNotify(const std::uint8_t* m, int length)
{
    SCmdCopyToUi(m, length);
    EventEffectsOnNotify(m, length);
}
void sPong(const std::uint8_t* m, int length) { GameNotePong(m, length); }

// Indexed by message id, so a row must stay at its place. A positive length must equal the
// measured size; 0 and -1 switch that test off and leave the size to NetServerPacketLength. The
// last column is the held handler: a row that has one is queued on its unit by
// DispatchServerMessages and run by ReplayUnitMessages. A null handler, as at 0x80, is skipped
// while the message still counts.
constexpr ServerMessageRow kRows[SERVER_MESSAGE_ROWS] = {
    {"SCmdGameLoading", sNotYet, 1, nullptr},                            // 0x00
    {"SCmdGameFlags", SCmdGameFlags, 8, nullptr},                        // 0x01
    {"SCmdJoinAccepted", sJoinAccepted, 1, nullptr},                     // 0x02
    {"SCmdLoadAct", SCmdLoadAct, 12, nullptr},                           // 0x03
    {"SCmdLoadComplete", SCmdLoadComplete, 1, nullptr},                  // 0x04
    {"SCmdUnloadGame", SCmdUnloadGame, 1, nullptr},                      // 0x05
    {"SCmdLeaveGameDone", SCmdLeaveGameDone, 1, nullptr},                // 0x06
    {"SCmdAddRoom", SCmdAddRoom, 6, nullptr},                            // 0x07
    {"SCmdRemoveRoom", SCmdRemoveRoom, 6, nullptr},                      // 0x08
    {"SCmdAddTileUnit", SCmdAddTileUnit, 11, nullptr},                   // 0x09
    {"SCmdRemoveUnit", SCmdRemoveUnit, 6, nullptr},                      // 0x0A
    {"SCmdPlayerAssigned", SCmdPlayerAssigned, 6, nullptr},              // 0x0B
    {"SCmdUnitModeBytes", sNotYet, 9, HeldUnitModeBytes},                // 0x0C
    {"SCmdUnitModeToXY", sNotYet, 13, HeldUnitModeToXY},                 // 0x0D
    {"SCmdUnitModeToUnit", sNotYet, 12, HeldUnitModeToUnit},             // 0x0E
    {"SCmdUnitModeToXYResync", sNotYet, 16, HeldUnitModeToXYResync},     // 0x0F
    {"SCmdUnitModeToUnitResync", sNotYet, 16, HeldUnitModeToUnitResync}, // 0x10
    {"SCmdUnitOverlay", SCmdUnitOverlay, 8, nullptr},                    // 0x11
    {"SCmdUnused12", sNotYet, 26, nullptr},                              // 0x12
    {"SCmdUnused13", sNotYet, 14, nullptr},                              // 0x13
    {"SCmdUnused14", sNotYet, 18, nullptr},                              // 0x14
    {"SCmdUnitSetPosition", SCmdUnitSetPosition, 11, nullptr},           // 0x15
    {"SCmdUnitPositionList", SCmdUnitPositionList, -1, nullptr},         // 0x16
    {"SCmdUnitModePath", sNotYet, -1, HeldUnitModePath},                 // 0x17
    {"SCmdPlayerStatusPacked", SCmdPlayerStatusPacked, 15, nullptr},     // 0x18
    {"SCmdStat14AddByte", SCmdShortPlayerStat, 2, nullptr},              // 0x19
    {"SCmdStat13AddByte", SCmdShortPlayerStat, 2, nullptr},              // 0x1A
    {"SCmdStat13AddWord", SCmdShortPlayerStat, 3, nullptr},              // 0x1B
    {"SCmdStat13SetDword", SCmdShortPlayerStat, 5, nullptr},             // 0x1C
    {"SCmdPlayerStatByte", SCmdShortPlayerStat, 3, nullptr},             // 0x1D
    {"SCmdPlayerStatWord", SCmdShortPlayerStat, 4, nullptr},             // 0x1E
    {"SCmdPlayerStatDword", SCmdShortPlayerStat, 6, nullptr},            // 0x1F
    {"SCmdSetPlayerStat", SCmdSetPlayerStat, 10, nullptr},               // 0x20
    {"SCmdSetUnitSkill", SCmdSetUnitSkill, 12, nullptr},                 // 0x21
    {"SCmdSetSkillQuantity", SCmdSetSkillQuantity, 12, nullptr},         // 0x22
    {"SCmdSetActiveSkill", SCmdSetActiveSkill, 13, nullptr},             // 0x23
    {"SCmdUnused24", sNotYet, 90, nullptr},                              // 0x24
    {"SCmdUnused25", sNotYet, 90, nullptr},                              // 0x25
    {"SCmdChatText", sChatText, -1, nullptr},                            // 0x26
    {"SCmdOverheadText", sNpcText, 40, nullptr},                         // 0x27
    {"SCmdQuestFlags", SCmdQuestFlags, 103, nullptr},                    // 0x28
    {"SCmdGameQuestFlags", SCmdGameQuestFlags, 97, nullptr},             // 0x29
    {"SCmdNpcTransaction", SCmdCopyToUi, 15, nullptr},                   // 0x2A
    {"SCmdUnused2B", sNotYet, 0, nullptr},                               // 0x2B
    {"SCmdUnitPlaySound", SCmdUnitPlaySound, 8, nullptr},                // 0x2C
    {"SCmdUnused2D", sNotYet, 0, nullptr},                               // 0x2D
    {"SCmdUnused2E", sNotYet, 0, nullptr},                               // 0x2E
    {"SCmdUnused2F", sNotYet, 0, nullptr},                               // 0x2F
    {"SCmdUnused30", sNotYet, 0, nullptr},                               // 0x30
    {"SCmdUnused31", sNotYet, 0, nullptr},                               // 0x31
    {"SCmdUnused32", sNotYet, 0, nullptr},                               // 0x32
    {"SCmdUnused33", sNotYet, 0, nullptr},                               // 0x33
    {"SCmdUnused34", sNotYet, 0, nullptr},                               // 0x34
    {"SCmdUnused35", sNotYet, 0, nullptr},                               // 0x35
    {"SCmdUnused36", sNotYet, 0, nullptr},                               // 0x36
    {"SCmdUnused37", sNotYet, 0, nullptr},                               // 0x37
    {"SCmdUnused38", sNotYet, 0, nullptr},                               // 0x38
    {"SCmdUnused39", sNotYet, 0, nullptr},                               // 0x39
    {"SCmdUnused3A", sNotYet, 0, nullptr},                               // 0x3A
    {"SCmdUnused3B", sNotYet, 0, nullptr},                               // 0x3B
    {"SCmdUnused3C", sNotYet, 0, nullptr},                               // 0x3C
    {"SCmdUnused3D", sNotYet, 0, nullptr},                               // 0x3D
    {"SCmdUpdateItemStat", SCmdUpdateItemStat, -1, nullptr},             // 0x3E
    {"SCmdItemCursorUpdate", ItemMsgCursorUpdate, 8, nullptr},           // 0x3F
    {"SCmdItemSetFlags", ItemMsgSetFlags, 13, nullptr},                  // 0x40
    {"SCmdUnused41", sNotYet, 0, nullptr},                               // 0x41
    {"SCmdClearCursorItem", ItemMsgClearCursorItem, 6, nullptr},         // 0x42
    {"SCmdUnused43", sNotYet, 0, nullptr},                               // 0x43
    {"SCmdUnused44", sNotYet, 0, nullptr},                               // 0x44
    {"SCmdUnused45", sNotYet, 13, nullptr},                              // 0x45
    {"SCmdUnused46", sNotYet, 0, nullptr},                               // 0x46
    {"SCmdUnitRefreshA", ItemMsgUnitRefresh, 11, nullptr},               // 0x47
    {"SCmdUnitRefreshB", ItemMsgUnitRefresh, 11, nullptr},               // 0x48
    {"SCmdUnused49", sNotYet, 0, nullptr},                               // 0x49
    {"SCmdUnused4A", sNotYet, 0, nullptr},                               // 0x4A
    {"SCmdUnused4B", sNotYet, 0, nullptr},                               // 0x4B
    {"SCmdUnitCastOnUnit", sNotYet, 16, HeldUnitCastOnUnit},             // 0x4C
    {"SCmdUnitCastAtXY", sNotYet, 17, HeldUnitCastAtXY},                 // 0x4D
    {"SCmdNpcHireInfo", SCmdCopyToUi, 7, nullptr},                       // 0x4E
    {"SCmdNpcMenuDone", SCmdCopyToUi, 1, nullptr},                       // 0x4F
    {"SCmdGameEvent", sGameEvent, 15, nullptr},                          // 0x50
    {"SCmdAddObject", SCmdAddObject, 14, nullptr},                       // 0x51
    {"SCmdQuestLogInfo", SCmdCopyToUi, 42, nullptr},                     // 0x52
    {"SCmdEnvTime", SCmdEnvTime, 10, nullptr},                           // 0x53
    {"SCmdWeatherToggle", sNotYet, 3, nullptr},                          // 0x54
    {"SCmdUnused55", sNotYet, 0, nullptr},                               // 0x55
    {"SCmdUnused56", sNotYet, 0, nullptr},                               // 0x56
    {"SCmdMonsterAttributes", SCmdMonsterAttributes, 14, nullptr},       // 0x57
    {"SCmdUseItemUi", SCmdCopyToUi, 7, nullptr},                         // 0x58
    {"SCmdAddPlayer", SCmdAddPlayer, 26, nullptr},                       // 0x59
    {"SCmdPlayerEvent", sPlayerEvent, 40, nullptr},                      // 0x5A
    {"SCmdRosterAddPlayer", SCmdRosterAddPlayer, -1, nullptr},           // 0x5B
    {"SCmdRosterRemovePlayer", SCmdRosterRemovePlayer, 5, nullptr},      // 0x5C
    {"SCmdQuestState", SCmdCopyToUi, 6, nullptr},                        // 0x5D
    {"SCmdEventStateArray", sEventStateArray, 38, nullptr},              // 0x5E
    {"SCmdPlayerDataValue", SCmdPlayerDataValue, 5, nullptr},            // 0x5F
    {"SCmdObjectOwnerState", SCmdObjectOwnerState, 7, nullptr},          // 0x60
    {"SCmdPlayMovie", sPlayMovie, 2, nullptr},                           // 0x61
    {"SCmdNpcMenuOpen", SCmdNpcMenuOpen, 7, nullptr},                    // 0x62
    {"SCmdWaypointMenu", SCmdCopyToUi, 21, nullptr},                     // 0x63
    {"SCmdUnused64", sNotYet, 0, nullptr},                               // 0x64
    {"SCmdRosterValue", SCmdRosterValue, 7, nullptr},                    // 0x65
    {"SCmdUnused66", sNotYet, 7, nullptr},                               // 0x66
    {"SCmdMonsterPathToXY", sNotYet, 16, HeldMonsterPathToXY},           // 0x67
    {"SCmdMonsterPathToUnit", sNotYet, 21, HeldMonsterPathToUnit},       // 0x68
    {"SCmdMonsterModeToXY", sNotYet, 12, HeldMonsterModeToXY},           // 0x69
    {"SCmdMonsterModeToUnit", sNotYet, 12, HeldMonsterModeToUnit},       // 0x6A
    {"SCmdMonsterModeToXYResync", sNotYet, 16, HeldMonsterModeResync},   // 0x6B
    {"SCmdMonsterModeToUnitResync", sNotYet, 16, HeldMonsterModeResync}, // 0x6C
    {"SCmdMonsterMode7", sNotYet, 10, HeldMonsterMode7},                 // 0x6D
    {"SCmdUnused6E", sNotYet, 1, sHeldNotYet},                           // 0x6E
    {"SCmdUnused6F", sNotYet, 1, sHeldNotYet},                           // 0x6F
    {"SCmdUnused70", sNotYet, 1, sHeldNotYet},                           // 0x70
    {"SCmdUnused71", sNotYet, 1, sHeldNotYet},                           // 0x71
    {"SCmdUnused72", sNotYet, 1, sHeldNotYet},                           // 0x72
    {"SCmdAddMissile", SCmdAddMissile, 32, nullptr},                     // 0x73
    {"SCmdLinkUnits", SCmdLinkUnits, 10, nullptr},                       // 0x74
    {"SCmdRosterPlayerInfo", SCmdRosterPlayerInfo, 13, nullptr},         // 0x75
    {"SCmdClearOverheadText", sClearOverhead, 6, nullptr},               // 0x76
    {"SCmdTradeAction", SCmdCopyToUi, 2, nullptr},                       // 0x77
    {"SCmdTradeRequest", SCmdCopyToUi, 21, nullptr},                     // 0x78
    {"SCmdTradeGold", SCmdTradeGold, 6, nullptr},                        // 0x79
    {"SCmdPetInfo", SCmdPetInfo, 13, nullptr},                           // 0x7A
    {"SCmdSkillHotkey", SCmdSkillHotkey, 8, nullptr},                    // 0x7B
    {"SCmdItemConsumed", ItemMsgConsumed, 6, nullptr},                   // 0x7C
    {"SCmdItemOwnerUpdate", ItemMsgOwnerUpdate, 18, nullptr},            // 0x7D
    {"SCmdReloadActGfx", SCmdReloadActGfx, 5, nullptr},                  // 0x7E
    {"SCmdPartyMemberUpdate", SCmdPartyMemberUpdate, 10, nullptr},       // 0x7F
    {"SCmdUnused80", nullptr, 4, nullptr},                               // 0x80
    {"SCmdAddPet", SCmdAddPet, 20, nullptr},                             // 0x81
    {"SCmdObjectOwnerName", SCmdObjectOwnerName, 29, nullptr},           // 0x82
    {"SCmdUnused83", sNotYet, 0, nullptr},                               // 0x83
    {"SCmdUnused84", sNotYet, 0, nullptr},                               // 0x84
    {"SCmdUnused85", sNotYet, 0, nullptr},                               // 0x85
    {"SCmdUnused86", sNotYet, 0, nullptr},                               // 0x86
    {"SCmdUnused87", sNotYet, 0, nullptr},                               // 0x87
    {"SCmdUnused88", sNotYet, 0, nullptr},                               // 0x88
    {"SCmdEventNotify", sEventNotify, 2, nullptr},                       // 0x89
    {"SCmdNpcSignal", SCmdCopyToUi, 6, nullptr},                         // 0x8A
    {"SCmdPlayerPartyState", SCmdPlayerPartyState, 6, nullptr},          // 0x8B
    {"SCmdPlayerRelation", SCmdPlayerRelation, 11, nullptr},             // 0x8C
    {"SCmdAssignPlayerToParty", SCmdAssignPlayerToParty, 7, nullptr},    // 0x8D
    {"SCmdRosterLink", SCmdRosterLink, 10, nullptr},                     // 0x8E
    {"SCmdPong", sPong, 33, nullptr},                                    // 0x8F
    {"SCmdPartyMemberPosition", SCmdPartyMemberPosition, 13, nullptr},   // 0x90
    {"SCmdNpcInfo", SCmdCopyToUi, 26, nullptr},                          // 0x91
    {"SCmdPlayerCorpse", ItemMsgPlayerCorpse, 6, nullptr},               // 0x92
    {"SCmdSkillEffect", SCmdSkillEffect, 8, nullptr},                    // 0x93
    {"SCmdBaseSkillList", SCmdBaseSkillList, -1, nullptr},               // 0x94
    {"SCmdPlayerStatusPacked2", SCmdPlayerStatusPacked2, 13, nullptr},   // 0x95
    {"SCmdPlayerStaminaPacked", SCmdPlayerStaminaPacked, 9, nullptr},    // 0x96
    {"SCmdWeaponSwitch", SCmdWeaponSwitch, 1, nullptr},                  // 0x97
    {"SCmdMonsterValue", SCmdMonsterValue, 7, nullptr},                  // 0x98
    {"SCmdSkillCastOnUnit", SCmdSkillCastOnUnit, 16, nullptr},           // 0x99
    {"SCmdSkillCastAtXY", SCmdSkillCastAtXY, 17, nullptr},               // 0x9A
    {"SCmdNpcMerchantValue", SCmdNpcMerchantValue, 7, nullptr},          // 0x9B
    {"SCmdItemActionWorld", ItemMsgActionWorld, -1, nullptr},            // 0x9C
    {"SCmdItemActionOwned", ItemMsgActionOwned, -1, nullptr},            // 0x9D
    {"SCmdUnitStatByte", SCmdUnitStat, 7, nullptr},                      // 0x9E
    {"SCmdUnitStatWord", SCmdUnitStat, 8, nullptr},                      // 0x9F
    {"SCmdUnitStatDword", SCmdUnitStat, 10, nullptr},                    // 0xA0
    {"SCmdUnitStatByteAlt", SCmdUnitStat, 7, nullptr},                   // 0xA1
    {"SCmdUnitStatWordAlt", SCmdUnitStat, 8, nullptr},                   // 0xA2
    {"SCmdSkillMissileEffect", SCmdSkillMissileEffect, 24, nullptr},     // 0xA3
    {"SCmdPreloadMonster", SCmdPreloadMonster, 3, nullptr},              // 0xA4
    {"SCmdSkillEvent", SCmdSkillEvent, 8, nullptr},                      // 0xA5
    {"SCmdItemTableEntry", SCmdItemTableEntry, -1, nullptr},             // 0xA6
    {"SCmdUnitStateSet", SCmdUnitStateSet, 7, nullptr},                  // 0xA7
    {"SCmdUnitStateWithStats", SCmdUnitStateWithStats, -1, nullptr},     // 0xA8
    {"SCmdUnitStateEnd", SCmdUnitStateEnd, 7, nullptr},                  // 0xA9
    {"SCmdUnitStateList", SCmdUnitStateList, -1, nullptr},               // 0xAA
    {"SCmdUnitLife", SCmdUnitLife, 7, nullptr},                          // 0xAB
    {"SCmdAddMonster", SCmdAddMonster, -1, nullptr},                     // 0xAC
    {"SCmdUnusedAD", sNotYet, 0, nullptr},                               // 0xAD
    {"SCmdReservedAE", sNotYet, -1, nullptr},                            // 0xAE
};

// Counts each drop but logs an id once until DispatchResetForGame clears the bits, so a message
// that keeps failing does not fill the log. It only reports: the caller has to stop reading the
// buffer.
void sDrop(std::uint8_t id, const char* why)
{
    ++sDispatch.stats.dropped;
    if (sDispatch.logged.test(id))
        return;
    sDispatch.logged.set(id);
    LogMessage("server message 0x%02x dropped with the rest of its buffer: %s", id, why);
}

// The unit a held message is about, or null when it names none the client knows.
CUnit* sHeldUnit(const std::uint8_t* m, int length)
{
    // Until DispatchSetUnitHooks has supplied a lookup, messages with a held handler are not
    // queued.
    if (!sDispatch.units.findUnit)
        return nullptr;
    // Ids 0x67 to 0x6D carry no unit type: the type is taken as 1 and the id is in bytes 1 to 4,
    // so 5 bytes are needed. 6D 2A 00 00 00 asks for type 1, id 42.
    if (m[0] >= 0x67 && m[0] <= 0x6D)
        return length >= 5 ? sDispatch.units.findUnit(1, ReadLe32(m + 1)) : nullptr;
    // The other held messages have the type in byte 1 and the id in bytes 2 to 5, so 6 bytes are
    // needed. 0C 00 2A 00 00 00 asks for type 0, id 42. A shorter message names no unit.
    return length >= 6 ? sDispatch.units.findUnit(m[1], ReadLe32(m + 2)) : nullptr;
}

// Copies one message to the end of the unit's queue, in slots of one fixed size, so that message i
// starts at i times the slot size. The caller must have checked that length fits a slot;
// DispatchServerMessages does so before it looks up the unit.
void sHold(CUnit* unit, const std::uint8_t* m, int length)
{
    const int slot = HeldMessageSlotSize();
    UnitMsgQueue* queue = sDispatch.units.getQueue ? sDispatch.units.getQueue(unit) : nullptr;
    if (!queue)
    {
        // Made on the first held message. The unit keeps the pointer through setQueue, and
        // FreeUnitMessageQueue deletes it.
        queue = new UnitMsgQueue;
        sDispatch.units.setQueue(unit, queue);
    }
    // A full queue loses the newest message and keeps the older ones in order. This is counted in
    // heldDropped, apart from dropped, because the buffer is still in step and its reading goes
    // on.
    if (queue->usedCount >= HELD_QUEUE_MAX)
    {
        ++sDispatch.stats.heldDropped;
        return;
    }
    // Grows one message early, so a slot is still spare after the copy: with 3 used of 4 slots, 3
    // + 1 reaches 4 and the buffer grows. resize keeps the queued messages and zeroes the new
    // slots, but it may move the buffer, so pointers into it do not last.
    if (queue->usedCount + 1 >= queue->slotCount)
    {
        queue->slotCount += HELD_QUEUE_GROWTH;
        queue->buffer.resize(static_cast<std::size_t>(queue->slotCount) * slot, 0);
    }
    std::memcpy(queue->buffer.data() + static_cast<std::size_t>(queue->usedCount) * slot, m,
                static_cast<std::size_t>(length));
    ++queue->usedCount;
}

// The common end of a transfer, whether complete, refused or cut off by a new first chunk. It
// gives the buffer's memory back and clears receiving, so the next chunk starts a new transfer;
// lastResult stays readable through ClientLastCharFileResult.
void sFinishTransfer(CharFileResult result)
{
    sDispatch.file.clear();
    sDispatch.file.shrink_to_fit();
    sDispatch.fileTotal = 0;
    sDispatch.receiving = false;
    sDispatch.lastResult = result;
    if (result != CharFileResult::Written)
        LogMessage("the character file the server sent was not kept (%d)", static_cast<int>(result));
}

// A whole file: written over the save only when it is a valid image of this character.
CharFileResult sAcceptFile()
{
    const std::vector<std::uint8_t>& f = sDispatch.file;
    const char* name = ClientPlayerName();
    // Where the character is not kept on this machine, a file from the server must not touch the
    // local saves, so this comes before any look at the contents.
    if (!IsCharacterOnMachine(GetGameType()))
        return CharFileResult::RefusedGameType;
    // The name goes into the file path below, so an empty or invalid one stops here, before a path
    // is built from it.
    if (!name[0] || !ClientIsValidCharName(name))
        return CharFileResult::RefusedImage;
    // These two reads need 8 bytes. They are there because a transfer with a smaller total is
    // refused at its start, and this function runs only when the total has been reached.
    if (ReadLe32(f.data()) != CHAR_IMAGE_MAGIC)
        return CharFileResult::RefusedImage;
    const std::uint32_t version = ReadLe32(f.data() + 4);
    const bool current = version > kOldVersionLast;
    // The version decides which header must fit. An image of version 91 with 130 bytes passes this
    // test, and the status word read at the end then lies inside the data.
    if (f.size() < (current ? CHAR_HEADER_BYTES : kOldHeaderBytes))
        return CharFileResult::RefusedImage;
    const ClientServices& services = ClientGetServices();
    std::string why;
    // Without a check hook the image is refused, so nothing is written unchecked. The hook answers
    // 0 for a valid image; another value refuses it, with the reason in why.
    if (!services.checkCharImage ||
        services.checkCharImage(f.data(), static_cast<std::uint32_t>(f.size()), name, &why) != 0)
    {
        LogMessage("the character file the server sent is not a valid image of %s: %s", name, why.c_str());
        return CharFileResult::RefusedImage;
    }
    char path[1200];
    // Both failures count as WriteFailed. When no path could be made, why holds only what the
    // image check may have left in it.
    if (!ClientCharFilePath(name, path, sizeof path) || !AtomicWriteFile(path, f.data(), f.size(), &why))
    {
        LogMessage("cannot write the character file of %s: %s", name, why.c_str());
        return CharFileResult::WriteFailed;
    }
    // Done only after the write has worked, so the launch record's status word follows the file
    // now on disk. Outside a run there is no record, and the file is written all the same.
    if (LaunchSettings* s = GetLaunchSettings())
        s->StartStatusWord = ReadLe16(f.data() + (current ? kStatusAt : kOldStatusAt));
    return CharFileResult::Written;
}

// Builds the file from chunks that each repeat the total. The bytes are appended in order of
// arrival, as nothing here reads a position from the head. A transfer ends when the size reaches
// the total, or at the first chunk that does not fit.
void sCharFileChunk(const std::uint8_t* m, int length)
{
    ProtoSysCharFileChunkHead head;
    // A head that cannot be decoded is ignored, and a transfer under way stays open.
    if (!ProtoDecode(m, static_cast<std::size_t>(length), head))
        return;
    const std::uint32_t chunk = head.chunk;
    const std::uint32_t total = head.total;
    // A first chunk in the middle of a transfer means that the server has started over. The
    // partial file is dropped before the new total is read, or the old bytes would end up in front
    // of the new ones.
    if (sDispatch.receiving && head.first)
        sFinishTransfer(CharFileResult::None);
    // A chunk that arrives while nothing is being received opens a transfer, whether or not it is
    // marked as first.
    if (!sDispatch.receiving)
    {
        // The image limit of the server: nothing larger is ever a character.
        if (total < kCharFileMin || total > CHAR_IMAGE_LIMIT)
            return sFinishTransfer(CharFileResult::RefusedTotal);
        sDispatch.file.reserve(total);
        sDispatch.fileTotal = total;
        sDispatch.receiving = true;
        sDispatch.lastResult = CharFileResult::Receiving;
    }
    // The total may not change on the way, the bytes may not run past it, and the packet must
    // really hold the chunk it announces. With 600 of 1000 bytes received, a chunk of 500 would
    // make 1100 and ends the transfer.
    if (total != sDispatch.fileTotal || sDispatch.file.size() + chunk > total ||
        static_cast<std::uint32_t>(length) < kChunkHeader + chunk)
        return sFinishTransfer(CharFileResult::RefusedOverflow);
    sDispatch.file.insert(sDispatch.file.end(), m + kChunkHeader, m + kChunkHeader + chunk);
    // sAcceptFile is evaluated before sFinishTransfer's body runs, so it still sees the full
    // buffer that is cleared right after.
    if (sDispatch.file.size() == total)
        sFinishTransfer(sAcceptFile());
}
} // namespace

// The reference is into a constant static table, so it stays valid for the whole program. The id
// must lie inside the table; a caller with a raw message id has to test it first.
const ServerMessageRow& ServerMessageTableRow(int id)
{
    MX_CHECK(id >= 0 && id < SERVER_MESSAGE_ROWS);
    return kRows[id];
}

// Sized for the longest held message of fixed length plus 5 bytes: the largest is 21 at 0x68, so a
// slot has 26. Held rows of length -1, such as 0x17, do not count here; DispatchServerMessages
// tests their measured size against the slot. The result is kept after the first call because the
// table is constant.
int HeldMessageSlotSize()
{
    if (!sDispatch.slotSize)
    {
        int largest = 0;
        for (const ServerMessageRow& row : kRows)
            if (row.held && row.length > largest)
                largest = row.length;
        sDispatch.slotSize = largest + 5;
    }
    return sDispatch.slotSize;
}

// Hooks that supply findUnit need setQueue as well: sHold calls it without a test when a unit has
// no queue yet, and FreeUnitMessageQueue calls it whenever getQueue is there.
void DispatchSetUnitHooks(const DispatchUnitHooks& hooks)
{
    sDispatch.units = hooks;
    // The store's update replays what the dispatch held on its units.
    CUnitSetHeldMessageReplay(ReplayUnitMessages);
}
void DispatchSetObserver(ServerMessageObserver observer) { sDispatch.observer = observer; }
const ClientReceiveStats& ClientGetReceiveStats() { return sDispatch.stats; }

// Starts the counts, the once-per-id logging and the character file afresh for a game. The hooks
// and the observer are kept, so they need not be set again.
void DispatchResetForGame()
{
    sDispatch.stats = ClientReceiveStats{};
    sDispatch.logged.reset();
    ClientResetCharFileReceive();
}

// Walks the buffer message by message, where each measured size gives the start of the next.
// Messages of 5 and 2 bytes in a buffer of 7 are read at 0 and 5 and add 7 to bytes and 1 to
// packets. A size that cannot be relied on ends the walk, since no later start could be found.
void DispatchServerMessages(const std::uint8_t* buffer, int length)
{
    if (length == -1 || !buffer)
        return;
    // Counted before the contents are read, so a big packet shows here even when its messages are
    // dropped.
    if (length >= BIG_PACKET)
        ++sDispatch.stats.bigPackets;
    int at = 0;
    while (at < length)
    {
        const std::uint8_t* m = buffer + at;
        const int remaining = length - at;
        int size = 0;
        // A size below 1 would keep the loop in place, and one above remaining means that the
        // message is cut off by the end of the buffer.
        if (NetServerPacketLength(m, static_cast<std::size_t>(remaining), &size) != 1 || size < 1 ||
            size > remaining)
            return sDrop(m[0], "it cannot be measured"); // the packet is not counted
        // This and the drops below leave the loop with break, so the packet still counts while the
        // dropped message adds nothing to bytes.
        if (m[0] >= SERVER_MESSAGE_ROWS)
        {
            sDrop(m[0], "a system id in the game list");
            break;
        }
        const ServerMessageRow& row = kRows[m[0]];
        // Only rows with a positive length are compared, and only with the low 16 bits of the
        // measured size.
        if (row.length > 0 && row.length != (size & 0xFFFF))
        {
            sDrop(m[0], "its length disagrees with the table");
            break;
        }
        // Queued before the observer and the handler run; both still see the message afterwards.
        // The rows with a held handler have an empty direct one, so their work is done once, at
        // the replay.
        if (row.held)
        {
            // Keeps the copy in sHold within its slot; it matters for held rows without a fixed
            // length.
            if (size > HeldMessageSlotSize())
            {
                sDrop(m[0], "longer than a held message");
                break;
            }
            // A message about a unit the client does not know is not queued, yet it is not an
            // error: the walk goes on with the next one.
            if (CUnit* unit = sHeldUnit(m, size))
                sHold(unit, m, size);
        }
        // The observer comes before the handler, so it sees the message before the game state has
        // changed.
        if (sDispatch.observer)
            sDispatch.observer(m, size);
        if (row.handler)
            row.handler(m, size);
        // Added after the handler, so statistics read inside a handler do not yet include the
        // current message.
        sDispatch.stats.bytes += static_cast<std::uint32_t>(size);
        at += size;
    }
    ++sDispatch.stats.packets;
}

// Runs a unit's queued messages in order of arrival and then empties the queue. The unit store
// calls it during its update, through the hook set in DispatchSetUnitHooks. A unit without a queue
// has nothing waiting.
void ReplayUnitMessages(CUnit* unit)
{
    UnitMsgQueue* queue = sDispatch.units.getQueue ? sDispatch.units.getQueue(unit) : nullptr;
    if (!queue)
        return;
    MX_CHECK(queue->usedCount <= queue->slotCount);
    const int slot = HeldMessageSlotSize();
    // A handler may hold further messages on the unit: they run in this pass too.
    for (int i = 0; i < queue->usedCount; ++i)
    {
        // Worked out anew for each message, since a handler that holds another one can make sHold
        // resize the buffer and move it.
        const std::uint8_t* m = queue->buffer.data() + static_cast<std::size_t>(i) * slot;
        // A slot stores just the message bytes, without their count, so the size is measured again
        // with the slot as its limit.
        int size = 0;
        // The messages left after this one are not run; they are cleared below with the rest.
        if (NetServerPacketLength(m, static_cast<std::size_t>(slot), &size) != 1)
            break;
        // sHold is reached only for rows with a held handler, so another id here means that the
        // queue's contents are damaged.
        MX_CHECK(m[0] < SERVER_MESSAGE_ROWS && kRows[m[0]].held);
        kRows[m[0]].held(unit, m, size);
    }
    // sHold copies only a message's own bytes, so without this a short message would be followed
    // in its slot by the remains of a longer one. The buffer keeps its size and is used again.
    std::fill(queue->buffer.begin(), queue->buffer.end(), 0);
    queue->usedCount = 0;
}

// For the end of a unit: messages still waiting are thrown away without being run. The pointer is
// set to null so that a later sHold makes a new queue and a second call deletes nothing.
void FreeUnitMessageQueue(CUnit* unit)
{
    if (!sDispatch.units.getQueue)
        return;
    delete sDispatch.units.getQueue(unit);
    sDispatch.units.setQueue(unit, nullptr);
}

int JoinErrorToExitReason(std::uint32_t code)
{
    // Indexed by the join error code, 1 to 26; the entry at 0 only fills the place. Code 7 gives
    // 10 and code 22 gives 9, while 0, 27 and anything higher give EXIT_REASON_UNKNOWN_JOIN_ERROR.
    constexpr int kReasons[27] = {9,  0,  1,  2,  3,  4,  5,  10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 9,  25, 26, 27, 28};
    return code >= 1 && code <= 26 ? kReasons[code] : EXIT_REASON_UNKNOWN_JOIN_ERROR;
}

// Takes the ids from NET_SYSTEM_FIRST to NET_SYSTEM_LAST, which DispatchServerMessages does not
// accept in the game list. The whole packet is one message here, so no walk is needed, and an id
// outside the range is ignored.
void HandleSystemMessage(const std::uint8_t* packet, int length)
{
    if (length < 1 || !packet || packet[0] < NET_SYSTEM_FIRST || packet[0] > NET_SYSTEM_LAST)
        return;
    switch (packet[0])
    {
    case SCMD_SYS_CONNECT_INFO:
        SetServerReady(true);
        break;
    case SCMD_SYS_SERVER_CLOSING:
        SetServerReady(false);
        break;
    case SCMD_SYS_CHAR_FILE_CHUNK:
        sCharFileChunk(packet, length);
        break;
    case SCMD_SYS_JOIN_ERROR:
        // A join error that cannot be decoded sets no exit reason.
        if (ProtoSysJoinError f; ProtoDecode(packet, static_cast<std::size_t>(length), f))
            SetGameExitState(JoinErrorToExitReason(f.code));
        break;
    default:
        break; // game info: the client asks for none
    }
}

CharFileResult ClientLastCharFileResult() { return sDispatch.lastResult; }

// Unlike sFinishTransfer it logs nothing and sets the last result back to None, so a new game does
// not see the outcome of the one before.
void ClientResetCharFileReceive()
{
    sDispatch.file.clear();
    sDispatch.fileTotal = 0;
    sDispatch.receiving = false;
    sDispatch.lastResult = CharFileResult::None;
}
