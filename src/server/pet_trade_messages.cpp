// The pet and trade messages; see pet_trade_messages.h.
#include "server/pet_trade_messages.h"

#include "platform/byte_order.h"
#include "server/message_blocks.h"

void SCmdSendPetInfo(GameClient* client, int added, std::uint8_t petType, std::uint16_t monsterClass,
                     std::uint32_t ownerId, std::uint32_t monsterId)
{
    if (!client)
        return;
    std::uint8_t m[13] = {SCMD_PET_INFO, static_cast<std::uint8_t>(added ? 1 : 0), petType};
    WriteLe16(m + 3, monsterClass);
    WriteLe32(m + 5, ownerId);
    WriteLe32(m + 9, monsterId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendAddPet(GameClient* client, std::uint8_t petType, std::uint16_t monsterClass, std::uint32_t ownerId,
                    std::uint32_t monsterId, std::uint32_t data0, std::uint32_t data1)
{
    if (!client)
        return;
    std::uint8_t m[20] = {SCMD_ADD_PET, petType};
    WriteLe16(m + 2, monsterClass);
    WriteLe32(m + 4, ownerId);
    WriteLe32(m + 8, monsterId);
    WriteLe32(m + 12, data0);
    WriteLe32(m + 16, data1);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendNpcMerchantValue(GameClient* client, std::uint16_t nameId, std::uint32_t amount)
{
    if (!client)
        return;
    std::uint8_t m[7] = {SCMD_NPC_MERCHANT_VALUE};
    WriteLe16(m + 1, nameId);
    WriteLe32(m + 3, amount);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendTradeRequest(GameClient* client, const char* otherName, std::uint32_t otherId)
{
    if (!client)
        return;
    std::uint8_t m[SCMD_TRADE_REQUEST_SIZE] = {SCMD_TRADE_REQUEST};
    // At most 15 characters: the name's last byte stays 0.
    for (int i = 0; otherName && i < 15 && otherName[i]; ++i)
        m[1 + i] = static_cast<std::uint8_t>(otherName[i]);
    WriteLe32(m + 17, otherId);
    SCmdQueueMessage(client, m, sizeof m);
}
