// Store and hireling commands; see npc_commands.h.
#include "server/town/npc_commands.h"

#include "model/units/unit.h"
#include "platform/byte_order.h"
#include "server/game_table.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server/town/hire.h"
#include "server/town/npc_intro.h"
#include "server/town/npc_services.h"
#include "server/town/npc_store.h"

namespace
{
bool sSized(const std::uint8_t* packet, int size, int wanted) { return packet && size == wanted; }
} // namespace

int CCmdNpcBuy(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size, 17))
        return CCMD_REFUSED;
    const std::uint32_t packed = ReadLe32(p + 9);
    NpcBuyRequest(game, player, ReadLe32(p + 1), ReadLe32(p + 5), (packed >> 16) & 0x7FFF, packed & 0xFFFF,
                  ReadLe32(p + 13), (packed >> 31) & 1);
    return CCMD_DONE;
}

int CCmdNpcSell(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size, 17))
        return CCMD_REFUSED;
    NpcSellItem(game, player, ReadLe32(p + 1), ReadLe32(p + 5), ReadLe32(p + 9));
    return CCMD_DONE;
}

int CCmdNpcIdentifyAll(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size, 5))
        return CCMD_REFUSED;
    NpcIdentifyAll(game, player, ReadLe32(p + 1));
    return CCMD_DONE;
}

int CCmdNpcRepair(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size, 17))
        return CCMD_REFUSED;
    NpcRepairItems(game, player, ReadLe32(p + 1), ReadLe32(p + 5), ReadLe32(p + 9),
                   static_cast<std::int32_t>(ReadLe32(p + 13)));
    return CCMD_DONE;
}

int CCmdNpcHire(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size, 9))
        return CCMD_REFUSED;
    NpcHireRequest(game, player, ReadLe32(p + 1), ReadLe32(p + 5));
    return CCMD_DONE;
}

int CCmdNpcReviveHireling(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size, 5) || !game->expansion)
        return CCMD_REFUSED;
    NpcReviveHireling(game, player, ReadLe32(p + 1));
    return CCMD_DONE;
}

int CCmdIdentifyItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size, 5))
        return CCMD_REFUSED;
    if (!SUnitFindUnit(game, UNIT_ITEM, ReadLe32(p + 1)))
        return CCMD_OUT_OF_RANGE;
    return NpcIdentifyItem(game, player, ReadLe32(p + 1)) ? CCMD_DONE : CCMD_REFUSED;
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
}
