// Store and hireling commands; see npc_commands.h.
#include "server/town/npc_commands.h"

#include "model/units/unit.h"
#include "proto/command_fields.h"
#include "server/game_table.h"
#include "server/players/client_commands.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "server/town/hire.h"
#include "server/town/npc_intro.h"
#include "server/town/npc_services.h"
#include "server/town/npc_store.h"

// Turns the client's town packets into calls of the store, hiring and identify code, and enters
// the handlers in the players' command table. Each handler reads its packet with CCmdRead and
// refuses it when that fails, before any game state is touched. Most then answer CCMD_DONE
// whatever the called code decided, as a refused trade is still a well-formed command.
// NpcInstallCommands has to run before the table can reach them.
int CCmdNpcBuy(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdNpcBuy m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t packed = m.packed;
    // One word carries three values: bits 16 to 30, the low 16 bits, and bit 31. For example,
    // 0x80030002 gives 3, 2 and 1.
    NpcBuyRequest(game, player, m.npcId, m.itemId, (packed >> 16) & 0x7FFF, packed & 0xFFFF, m.spare,
                  (packed >> 31) & 1);
    return CCMD_DONE;
}

int CCmdNpcSell(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdNpcSell m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    NpcSellItem(game, player, m.npcId, m.itemId, m.itemMode);
    return CCMD_DONE;
}

int CCmdNpcIdentifyAll(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    NpcIdentifyAll(game, player, m.id);
    return CCMD_DONE;
}

int CCmdNpcRepair(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdNpcRepair m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    NpcRepairItems(game, player, m.npcId, m.itemId, m.itemMode, static_cast<std::int32_t>(m.durability));
    return CCMD_DONE;
}

int CCmdNpcHire(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    // The return code is dropped; the hiring code reports refusals to the player through
    // NpcSendResult.
    NpcHireRequest(game, player, m.first, m.second);
    return CCMD_DONE;
}

int CCmdNpcReviveHireling(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    // Refused outright in games without the expansion, even when the packet reads well.
    if (!CCmdRead(p, size, m) || !game->expansion)
        return CCMD_REFUSED;
    NpcReviveHireling(game, player, m.id);
    return CCMD_DONE;
}

int CCmdIdentifyItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    // An id that names no item in the game gets its own answer, apart from an item that cannot be
    // identified.
    if (!SUnitFindUnit(game, UNIT_ITEM, m.id))
        return CCMD_OUT_OF_RANGE;
    return NpcIdentifyItem(game, player, m.id) ? CCMD_DONE : CCMD_REFUSED;
}

void NpcInstallCommands()
{
    PlrMsgSetCommandRow(CCMD_NPC_BUY, CCmdNpcBuy);
    PlrMsgSetCommandRow(CCMD_NPC_SELL, CCmdNpcSell);
    PlrMsgSetCommandRow(CCMD_NPC_IDENTIFY_ALL, CCmdNpcIdentifyAll);
    PlrMsgSetCommandRow(CCMD_NPC_REPAIR, CCmdNpcRepair);
    PlrMsgSetCommandRow(CCMD_NPC_HIRE, CCmdNpcHire);
    PlrMsgSetCommandRow(CCMD_IDENTIFY_ITEM, CCmdIdentifyItem);
    PlrMsgSetCommandRow(CCMD_NPC_MENU_ACTION, CCmdNpcMenuAction);
    PlrMsgSetCommandRow(CCMD_NPC_MENU_CHOICE, CCmdNpcMenuChoice);
    PlrMsgSetCommandRow(CCMD_NPC_REVIVE_HIRELING, CCmdNpcReviveHireling);
    // Static because its address is handed over and must stay valid after this function returns.
    static constexpr PlayerIntroImageHooks kIntroImage{PlrIntroLoadImage, PlrIntroSaveImage};
    PlayerSetIntroImageHooks(&kIntroImage);
}
