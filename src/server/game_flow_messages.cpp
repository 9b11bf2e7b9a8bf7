/*
 * Turns game state into server messages and queues each on one client's record. Most functions
 * fill a field struct and let SCmdQueueFields encode it. Structs that serve several messages, such
 * as the room, unit reference and link ones, go through SCmdQueueFieldsAs with an explicit id. The
 * roster add and monster messages vary in length, so they are laid out in a byte buffer first and
 * queued with SCmdQueueMessage.
 */
#include "server/game_flow_messages.h"

#include <cstring>
#include <string_view>

#include "model/units/monster_modes.h"
#include "platform/byte_order.h"
#include "proto/fields.h"
#include "proto/game_flow_fields.h"
#include "proto/monster_fields.h"
#include "proto/monster_stream.h"
#include "server/arena.h"
#include "server/clients.h"
#include "server/message_blocks.h"

// Expansion and ladder are brought down to 0 or 1, so a nonzero value of any size goes out as 1.
void SCmdSendGameFlags(SGAMEDATA* game, GameClient* client)
{
    SCmdQueueFields(client, ProtoGameFlags{game->difficulty, ArenaGetFlags(game),
                                           static_cast<std::uint8_t>(game->expansion ? 1 : 0),
                                           static_cast<std::uint8_t>(game->ladder ? 1 : 0)});
}

// Both seeds are read from the game record rather than passed in, so a caller cannot give two
// clients of one game different ones.
void SCmdSendLoadAct(SGAMEDATA* game, GameClient* client, std::uint8_t act, std::uint16_t levelValue)
{
    SCmdQueueFields(client, ProtoLoadAct{act, game->initSeed, levelValue, game->objectSeed});
}

void SCmdSendEnvTime(GameClient* client, std::uint32_t period, std::uint32_t elapsed, std::uint8_t alternate)
{
    SCmdQueueFields(client, ProtoEnvTime{period, elapsed, alternate});
}

void SCmdSendAddRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId)
{
    SCmdQueueFieldsAs(client, SCMD_ADD_ROOM, ProtoRoom{tileX, tileY, levelId});
}

void SCmdSendRemoveRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId)
{
    SCmdQueueFieldsAs(client, SCMD_REMOVE_ROOM, ProtoRoom{tileX, tileY, levelId});
}

// The casts keep the low 16 bits of each tile coordinate and the low 8 of the level id: a level id
// of 300 would go out as 44.
void SCmdSendAddRoom(GameClient* client, const WorldRoomKey& key)
{
    SCmdSendAddRoom(client, static_cast<std::uint16_t>(key.tileX), static_cast<std::uint16_t>(key.tileY),
                    static_cast<std::uint8_t>(key.levelId));
}

// Must narrow the key exactly as the add does, or the client would be told to remove a room under
// another key than it was given.
void SCmdSendRemoveRoom(GameClient* client, const WorldRoomKey& key)
{
    SCmdSendRemoveRoom(client, static_cast<std::uint16_t>(key.tileX), static_cast<std::uint16_t>(key.tileY),
                       static_cast<std::uint8_t>(key.levelId));
}

void SCmdSendAddTileUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t classByte,
                         std::uint16_t x, std::uint16_t y)
{
    SCmdQueueFields(client, ProtoAddTileUnit{unitType, unitId, classByte, x, y});
}

void SCmdSendRemoveUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId)
{
    if (unitType == 3)
        return; // a client ends its missiles itself
    SCmdSendUnitRef(client, SCMD_REMOVE_UNIT, unitType, unitId);
}

// The id is not checked against the layout, so pass only ids whose message is a unit type followed
// by a unit id.
void SCmdSendUnitRef(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId)
{
    SCmdQueueFieldsAs(client, id, ProtoUnitRef{unitType, unitId});
}

void SCmdSendPlayerDataValue(GameClient* client, std::uint32_t portalMask)
{
    SCmdQueueFields(client, ProtoPlayerDataValue{portalMask});
}

void SCmdSendSkillHotkey(GameClient* client, std::uint8_t slot, std::uint16_t skill, std::uint8_t side,
                         std::uint32_t itemId)
{
    // 0xFFFF passes through whole and the side is ignored; masking it would turn "none" into skill
    // 0x0FFF. Otherwise skill 54 on the left becomes 0x0036 | 0x8000 = 0x8036, and on the right
    // stays 0x0036.
    const std::uint16_t word =
        skill == 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>((skill & 0x0FFF) | (side ? 0x8000 : 0));
    SCmdQueueFields(client, ProtoSkillHotkey{slot, word, itemId});
}

void SCmdSendSkillHotkeys(GameClient* client)
{
    // Empty slots are sent as well, so a skill cleared in the record is also cleared at the
    // client.
    for (int i = 0; i < CLIENT_HOTKEYS; ++i)
    {
        const ClientHotkey& h = client->hotkeys[i];
        SCmdSendSkillHotkey(client, static_cast<std::uint8_t>(i), h.skill, h.side, h.itemId);
    }
}

void SCmdSendRosterRemovePlayer(GameClient* client, std::uint32_t playerId)
{
    SCmdQueueFields(client, ProtoRosterRemovePlayer{playerId});
}

void SCmdSendRosterValue(GameClient* client, std::uint32_t playerId, std::uint16_t score)
{
    SCmdQueueFields(client, ProtoRosterValue{playerId, score});
}

void SCmdSendRosterLink(GameClient* client, std::uint8_t flag, std::uint32_t playerId, std::uint32_t unitId)
{
    SCmdQueueFieldsAs(client, SCMD_ROSTER_LINK, ProtoLink{flag, playerId, unitId});
}

// Clients that have no player unit yet are passed over. The list is walked without taking a lock
// here.
void SCmdBroadcastRosterLink(SGAMEDATA* game, std::uint8_t flag, std::uint32_t playerId, std::uint32_t unitId)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit)
            SCmdSendRosterLink(c, flag, playerId, unitId);
}

void SCmdSendLinkUnits(GameClient* client, std::uint8_t flag, std::uint32_t ownerId, std::uint32_t unitId)
{
    SCmdQueueFieldsAs(client, SCMD_LINK_UNITS, ProtoLink{flag, ownerId, unitId});
}

void SCmdSendMonsterValue(GameClient* client, std::uint32_t monsterId, std::uint16_t monsterClass)
{
    SCmdQueueFields(client, ProtoMonsterValue{monsterId, monsterClass});
}

void SCmdSendReloadActGfx(GameClient* client) { SCmdQueueFields(client, ProtoReloadActGfx{}); }

void SCmdSendPong(GameClient* client) { SCmdQueueFields(client, ProtoPong{}); }

void SCmdSendRosterPlayerInfo(GameClient* client, const RosterPlayer& player)
{
    SCmdQueueFields(client, ProtoRosterPlayerInfo{player.playerId, player.partyId, player.level,
                                                  player.relationFlags, player.relationState});
}

void SCmdSendAddPlayer(GameClient* client, const RosterPlayer& player, std::uint16_t x, std::uint16_t y)
{
    ProtoAddPlayer m{player.playerId, player.charClass, {}, x, y};
    // The name starts empty in the initialiser above and is filled here, bounded to the size of
    // the field.
    m.name.SetBounded(player.name);
    SCmdQueueFields(client, m);
    // Level, party and relations have no place in the add message, so they follow in a second one,
    // queued after it.
    SCmdSendRosterPlayerInfo(client, player);
}

void SCmdSendRosterAddPlayer(GameClient* client, const RosterPlayer& player, const GameClient* playersClient)
{
    ProtoRosterAddPlayerHead h{};
    h.playerId = player.playerId;
    h.charClass = player.charClass;
    h.name.SetBounded(player.name);
    h.level = player.level;
    h.partyId = player.partyId;
    // The save dword goes as a text of its bytes up to the first zero, then the save text.
    char tag[5] = {};
    std::string_view text;
    // Without a client record the message still goes out, with both texts empty.
    if (playersClient)
    {
        h.saveWord = playersClient->saveWord;
        // Written low byte first whatever the host's byte order. 0x44004241 is stored as 41 42 00
        // 44, so the text sent is "AB" and the byte after the zero is lost. The fifth byte of tag
        // stays zero.
        WriteLe32(reinterpret_cast<std::uint8_t*>(tag), playersClient->saveDword);
        // The bound is one less than the array, so a text without a closing zero is cut there and
        // never read past its end.
        text = std::string_view(playersClient->saveText,
                                strnlen(playersClient->saveText, sizeof playersClient->saveText - 1));
    }
    const std::string_view tagText(tag, strnlen(tag, 4));
    // The length covers the head and both texts with a closing zero each: a tag of 3 and a text of
    // 10 add 15 to the head's size. It has to be set before the head is encoded below.
    h.length = static_cast<std::uint16_t>(ProtoFixedSize<ProtoRosterAddPlayerHead>() + tagText.size() + 1 +
                                          text.size() + 1);
    const auto head = ProtoEncode(h);
    ProtoWriter w(SCMD_ROSTER_ADD_PLAYER);
    // assign replaces whatever the writer held since its construction, so the buffer begins with
    // the encoded head and the texts are appended behind it.
    w.bytes.assign(head.begin(), head.end());
    w.String(tagText).String(text);
    SCmdQueueMessage(client, w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()));
}

void SCmdSendAddObject(GameClient* client, std::uint32_t objectId, std::uint16_t objectClass, std::uint16_t x,
                       std::uint16_t y, std::uint8_t mode, std::uint8_t interaction)
{
    SCmdQueueFields(client, ProtoAddObject{2, objectId, objectClass, x, y, mode, interaction});
}

void SCmdSendObjectOwnerState(GameClient* client, std::uint8_t flagByte, std::uint8_t ownerState,
                              std::uint32_t objectId)
{
    SCmdQueueFields(client, ProtoObjectOwnerState{flagByte, ownerState, objectId});
}

void SCmdSendObjectOwnerName(GameClient* client, std::uint32_t ownerId, const char* ownerName,
                             std::uint32_t objectId, std::uint32_t linkedId)
{
    ProtoObjectOwnerName m{ownerId, {}, objectId, linkedId};
    m.ownerName.SetBounded(ownerName);
    SCmdQueueFields(client, m);
}

void SCmdSendAddMonster(GameClient* client, const MonsterAppearance& mon)
{
    if (mon.unitType != 1)
        return;
    ProtoAddMonster out;
    out.id = mon.monsterId;
    out.classId = mon.monsterClass;
    out.x = mon.x;
    out.y = mon.y;
    // Dropping the 8 fraction bits first means that less than one whole point of life counts as 0.
    const std::int32_t maxLife = mon.maxLife >> 8;
    const std::int32_t life = mon.life >> 8;
    // Life goes out in 128ths of the maximum, rounded down: 30 of 120 gives 32, and 1 of 200 gives
    // 0. A maximum below 1 gives 128 and so never reaches the division, negative life counts as 0,
    // and the 64-bit product keeps large values from overflowing.
    out.life128 = static_cast<std::uint8_t>(
        maxLife < 1 || life >= maxLife ? 128 : static_cast<std::int64_t>(life < 0 ? 0 : life) * 128 / maxLife);
    // A monster arrives standing unless it is dying, dead or in one of two skill modes.
    const bool kept = mon.mode == MONMODE_DEATH || mon.mode == MONMODE_SKILL1 || mon.mode == MONMODE_SKILL2 ||
                      mon.mode == MONMODE_DEAD;
    out.flagValue = kept ? mon.mode : MONMODE_NEUTRAL;
    for (int i = 0; i < PROTO_MONSTER_COMPONENTS; ++i)
    {
        // One nonzero component is enough to set the flag for the whole monster.
        out.hasComponents |= mon.components[i] != 0;
        out.components[i] = mon.components[i];
        out.componentVariants[i] = mon.variantCounts[i];
    }
    out.special = mon.special;
    // Only these five bits reach the client: type flags of 0x7F are sent as 0x5E.
    out.specialFlags = mon.typeFlags & (2u | 4u | 8u | 16u | 64u);
    out.nameSeed = mon.namedIndex;
    // The size is the destination's, so the source array must be at least as long.
    std::memcpy(out.modifiers, mon.modifiers, sizeof out.modifiers);
    out.specialNumber = mon.nameStringId;
    out.hasLink = mon.petOfTarget;
    out.linkValue = static_cast<std::int32_t>(mon.targetPlayerId);
    out.hasOwner = mon.playerOwned;
    out.ownerId = mon.ownerId;
    // The cap applies before the "send other" filter: of 20 stats only the first 16 are looked at,
    // even if some of those are then skipped. No state list or a null array means no stats.
    const int count = mon.hasStateList && mon.stats ? (mon.statCount < 16 ? mon.statCount : 16) : 0;
    for (int i = 0; i < count; ++i)
        if (const MonsterStatSent& st = mon.stats[i]; st.sendOther)
            out.stats.push_back({st.stat, static_cast<std::int32_t>(st.layer), static_cast<std::int32_t>(st.value),
                                 st.sendParamBits, st.sendBits});
    // The buffer has room for the head and the longest stream. The writer fills it while the
    // arguments are evaluated, and its result, not the buffer's size, is the length queued.
    std::uint8_t m[PROTO_ADD_MONSTER_HEAD + PROTO_ADD_MONSTER_MAX_STREAM];
    SCmdQueueMessage(client, m, ProtoWriteAddMonster(out, m));
}

// Nothing is encoded or checked here; the bytes must already form one whole message of the given
// size.
void SCmdSendPreparedPacket(GameClient* client, const std::uint8_t* bytes, std::uint32_t size)
{
    SCmdQueueMessage(client, bytes, size);
}
