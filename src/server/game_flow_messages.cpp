#include "server/game_flow_messages.h"

#include <cstring>

#include "platform/byte_order.h"
#include "server/arena.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "util/bit_buffer.h"

namespace
{

// A NUL-padded name field: at most size - 1 characters.
void sPutName(std::uint8_t* p, const char* name, int size)
{
    for (int i = 0; i < size - 1 && name && name[i]; ++i)
        p[i] = static_cast<std::uint8_t>(name[i]);
}

void sRoom(GameClient* client, std::uint8_t id, std::uint16_t x, std::uint16_t y, std::uint8_t level)
{
    std::uint8_t m[6] = {id};
    WriteLe16(m + 1, x);
    WriteLe16(m + 3, y);
    m[5] = level;
    SCmdQueueMessage(client, m, sizeof m);
}
} // namespace

void SCmdSendGameFlags(SGAMEDATA* game, GameClient* client)
{
    std::uint8_t m[8] = {SCMD_GAME_FLAGS};
    m[1] = game->difficulty;
    WriteLe32(m + 2, ArenaGetFlags(game));
    m[6] = game->expansion ? 1 : 0;
    m[7] = game->ladder ? 1 : 0;
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendLoadAct(SGAMEDATA* game, GameClient* client, std::uint8_t act, std::uint16_t levelValue)
{
    std::uint8_t m[12] = {SCMD_LOAD_ACT};
    m[1] = act;
    WriteLe32(m + 2, game->initSeed);
    WriteLe16(m + 6, levelValue);
    WriteLe32(m + 8, game->objectSeed);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendEnvTime(GameClient* client, std::uint32_t period, std::uint32_t elapsed, std::uint8_t alternate)
{
    std::uint8_t m[10] = {SCMD_ENV_TIME};
    WriteLe32(m + 1, period);
    WriteLe32(m + 5, elapsed);
    m[9] = alternate;
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendAddRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId)
{
    sRoom(client, SCMD_ADD_ROOM, tileX, tileY, levelId);
}

void SCmdSendRemoveRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId)
{
    sRoom(client, SCMD_REMOVE_ROOM, tileX, tileY, levelId);
}

void SCmdSendAddTileUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t classByte,
                         std::uint16_t x, std::uint16_t y)
{
    std::uint8_t m[11] = {SCMD_ADD_TILE_UNIT};
    m[1] = unitType;
    WriteLe32(m + 2, unitId);
    m[6] = classByte;
    WriteLe16(m + 7, x);
    WriteLe16(m + 9, y);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendRemoveUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId)
{
    if (unitType == 3)
        return; // a client ends its missiles itself
    SCmdSendUnitRef(client, SCMD_REMOVE_UNIT, unitType, unitId);
}

void SCmdSendUnitRef(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId)
{
    std::uint8_t m[6] = {id, unitType};
    WriteLe32(m + 2, unitId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendPlayerDataValue(GameClient* client, std::uint32_t portalMask)
{
    std::uint8_t m[5] = {SCMD_PLAYER_DATA_VALUE};
    WriteLe32(m + 1, portalMask);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendSkillHotkey(GameClient* client, std::uint8_t slot, std::uint16_t skill, std::uint8_t side,
                         std::uint32_t itemId)
{
    std::uint8_t m[8] = {SCMD_SKILL_HOTKEY, slot};
    const std::uint16_t word =
        skill == 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>((skill & 0x0FFF) | (side ? 0x8000 : 0));
    WriteLe16(m + 2, word);
    WriteLe32(m + 4, itemId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendSkillHotkeys(GameClient* client)
{
    for (int i = 0; i < CLIENT_HOTKEYS; ++i)
    {
        const ClientHotkey& h = client->hotkeys[i];
        SCmdSendSkillHotkey(client, static_cast<std::uint8_t>(i), h.skill, h.side, h.itemId);
    }
}

void SCmdSendRosterRemovePlayer(GameClient* client, std::uint32_t playerId)
{
    std::uint8_t m[5] = {SCMD_ROSTER_REMOVE_PLAYER};
    WriteLe32(m + 1, playerId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendRosterValue(GameClient* client, std::uint32_t playerId, std::uint16_t score)
{
    std::uint8_t m[7] = {SCMD_ROSTER_VALUE};
    WriteLe32(m + 1, playerId);
    WriteLe16(m + 5, score);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendRosterLink(GameClient* client, std::uint8_t flag, std::uint32_t playerId, std::uint32_t unitId)
{
    std::uint8_t m[10] = {SCMD_ROSTER_LINK, flag};
    WriteLe32(m + 2, playerId);
    WriteLe32(m + 6, unitId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdBroadcastRosterLink(SGAMEDATA* game, std::uint8_t flag, std::uint32_t playerId, std::uint32_t unitId)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit)
            SCmdSendRosterLink(c, flag, playerId, unitId);
}

void SCmdSendLinkUnits(GameClient* client, std::uint8_t flag, std::uint32_t ownerId, std::uint32_t unitId)
{
    std::uint8_t m[10] = {SCMD_LINK_UNITS, flag};
    WriteLe32(m + 2, ownerId);
    WriteLe32(m + 6, unitId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendMonsterValue(GameClient* client, std::uint32_t monsterId, std::uint16_t monsterClass)
{
    std::uint8_t m[7] = {SCMD_MONSTER_VALUE};
    WriteLe32(m + 1, monsterId);
    WriteLe16(m + 5, monsterClass);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendReloadActGfx(GameClient* client)
{
    const std::uint8_t m[5] = {SCMD_RELOAD_ACT_GFX};
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendPong(GameClient* client)
{
    const std::uint8_t m[33] = {SCMD_PONG};
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendRosterPlayerInfo(GameClient* client, const RosterPlayer& player)
{
    std::uint8_t m[13] = {SCMD_ROSTER_PLAYER_INFO};
    WriteLe32(m + 1, player.playerId);
    WriteLe16(m + 5, player.partyId);
    WriteLe16(m + 7, player.level);
    WriteLe16(m + 9, player.relationFlags);
    WriteLe16(m + 11, player.relationState);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendAddPlayer(GameClient* client, const RosterPlayer& player, std::uint16_t x, std::uint16_t y)
{
    std::uint8_t m[26] = {SCMD_ADD_PLAYER};
    WriteLe32(m + 1, player.playerId);
    m[5] = player.charClass;
    sPutName(m + 6, player.name, 16);
    WriteLe16(m + 22, x);
    WriteLe16(m + 24, y);
    SCmdQueueMessage(client, m, sizeof m);
    SCmdSendRosterPlayerInfo(client, player);
}

void SCmdSendRosterAddPlayer(GameClient* client, const RosterPlayer& player, const GameClient* playersClient)
{
    std::uint8_t m[36 + 4 + 16] = {SCMD_ROSTER_ADD_PLAYER};
    WriteLe32(m + 3, player.playerId);
    m[7] = player.charClass;
    sPutName(m + 8, player.name, 16);
    WriteLe16(m + 24, player.level);
    WriteLe16(m + 26, player.partyId);
    std::uint32_t dwordText = 0;
    std::size_t text = 0;
    if (playersClient)
    {
        WriteLe16(m + 32, playersClient->saveWord);
        WriteLe32(m + 34, playersClient->saveDword);
        while (dwordText < 4 && m[34 + dwordText])
            ++dwordText;
        const std::size_t at = 35 + dwordText;
        while (text < sizeof playersClient->saveText - 1 && playersClient->saveText[text])
        {
            m[at + text] = static_cast<std::uint8_t>(playersClient->saveText[text]);
            ++text;
        }
        m[at + text] = 0;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(36 + dwordText + text);
    WriteLe16(m + 1, length);
    SCmdQueueMessage(client, m, length);
    // The player's pets go with it once the pet code exists.
}

void SCmdSendAddObject(GameClient* client, std::uint32_t objectId, std::uint16_t objectClass, std::uint16_t x,
                       std::uint16_t y, std::uint8_t mode, std::uint8_t interaction)
{
    std::uint8_t m[14] = {SCMD_ADD_OBJECT, 2};
    WriteLe32(m + 2, objectId);
    WriteLe16(m + 6, objectClass);
    WriteLe16(m + 8, x);
    WriteLe16(m + 10, y);
    m[12] = mode;
    m[13] = interaction;
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendObjectOwnerState(GameClient* client, std::uint8_t flagByte, std::uint8_t ownerState,
                              std::uint32_t objectId)
{
    std::uint8_t m[7] = {SCMD_OBJECT_OWNER_STATE, flagByte, ownerState};
    WriteLe32(m + 3, objectId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendObjectOwnerName(GameClient* client, std::uint32_t ownerId, const char* ownerName,
                             std::uint32_t objectId, std::uint32_t linkedId)
{
    std::uint8_t m[29] = {SCMD_OBJECT_OWNER_NAME};
    WriteLe32(m + 1, ownerId);
    sPutName(m + 5, ownerName, 16);
    WriteLe32(m + 21, objectId);
    WriteLe32(m + 25, linkedId);
    SCmdQueueMessage(client, m, sizeof m);
}

namespace
{
int sBitLength(std::uint32_t v)
{
    int n = 0;
    for (; v; v >>= 1)
        ++n;
    return n;
}
} // namespace

void SCmdSendAddMonster(GameClient* client, const MonsterAppearance& mon)
{
    if (mon.unitType != 1)
        return;
    std::uint8_t m[13 + ADD_MONSTER_MAX_STREAM] = {SCMD_ADD_MONSTER};
    WriteLe32(m + 1, mon.monsterId);
    WriteLe16(m + 5, mon.monsterClass);
    WriteLe16(m + 7, mon.x);
    WriteLe16(m + 9, mon.y);
    const std::int32_t maxLife = mon.maxLife >> 8;
    const std::int32_t life = mon.life >> 8;
    m[11] = static_cast<std::uint8_t>(
        maxLife < 1 || life >= maxLife ? 128 : static_cast<std::int64_t>(life < 0 ? 0 : life) * 128 / maxLife);
    BitBuffer bits;
    BitBufferInit(&bits, m + 13, ADD_MONSTER_MAX_STREAM);
    const std::uint32_t mode = mon.mode == 0                                        ? 0
                               : (mon.mode == 8 || mon.mode == 9 || mon.mode == 12) ? mon.mode
                                                                                    : 1;
    BitBufferWriteBits(&bits, mode, 4);
    bool anyComponent = false;
    for (std::uint8_t c : mon.components)
        anyComponent |= c != 0;
    BitBufferWriteBits(&bits, anyComponent ? 1 : 0, 1);
    if (anyComponent)
        for (int i = 0; i < 16; ++i)
        {
            const int width = mon.variantCounts[i] < 3 ? 1 : sBitLength(mon.variantCounts[i] - 1u);
            BitBufferWriteBits(&bits, mon.components[i], width);
        }
    BitBufferWriteBits(&bits, mon.special ? 1 : 0, 1);
    if (mon.special)
    {
        for (std::uint32_t flag : {4u, 8u, 2u, 16u, 64u})
            BitBufferWriteBits(&bits, (mon.typeFlags & flag) ? 1 : 0, 1);
        if (mon.typeFlags & 2)
            BitBufferWriteBits(&bits, mon.namedIndex, 16);
        for (std::uint8_t mod : mon.modifiers)
        {
            if (mod == 0)
                break;
            BitBufferWriteBits(&bits, mod, 8);
        }
        BitBufferWriteBits(&bits, 0, 8);
        BitBufferWriteBits(&bits, mon.nameStringId, 16);
        BitBufferWriteBits(&bits, mon.petOfTarget ? 1 : 0, 1);
        if (mon.petOfTarget)
            BitBufferWriteBits(&bits, mon.targetPlayerId, 32);
    }
    BitBufferWriteBits(&bits, mon.playerOwned ? 1 : 0, 1);
    if (mon.playerOwned)
        BitBufferWriteBits(&bits, mon.ownerId & 0x8FFFFFFF, 31);
    bool first = true;
    const int count = mon.hasStateList && mon.stats ? (mon.statCount < 16 ? mon.statCount : 16) : 0;
    for (int i = 0; i < count; ++i)
    {
        const MonsterStatSent& st = mon.stats[i];
        if (!st.sendOther || st.sendBits == 0)
            continue;
        if (first)
            BitBufferWriteBits(&bits, 1, 1);
        first = false;
        BitBufferWriteBits(&bits, st.stat, 9);
        if (st.sendParamBits > 0)
            BitBufferWriteBits(&bits, st.layer, st.sendParamBits > 32 ? 32 : st.sendParamBits);
        BitBufferWriteBits(&bits, st.value, st.sendBits > 32 ? 32 : st.sendBits);
    }
    BitBufferWriteBits(&bits, first ? 0 : 511, first ? 1 : 9);
    std::uint32_t used = BitBufferGetBytesUsed(&bits);
    if (used > ADD_MONSTER_MAX_STREAM)
        used = ADD_MONSTER_MAX_STREAM;
    m[12] = static_cast<std::uint8_t>(13 + used);
    SCmdQueueMessage(client, m, 13 + used);
}

void SCmdSendPreparedPacket(GameClient* client, const std::uint8_t* bytes, std::uint32_t size)
{
    SCmdQueueMessage(client, bytes, size);
}
