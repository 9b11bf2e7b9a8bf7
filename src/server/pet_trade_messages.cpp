// The pet and trade messages; see pet_trade_messages.h.
#include "server/pet_trade_messages.h"

#include "proto/pet_trade_fields.h"
#include "server/message_blocks.h"

void SCmdSendPetInfo(GameClient* client, int added, std::uint8_t petType, std::uint16_t monsterClass,
                     std::uint32_t ownerId, std::uint32_t monsterId)
{
    if (client)
        SCmdQueueFields(client, ProtoPetInfo{static_cast<std::uint8_t>(added ? 1 : 0), petType, monsterClass,
                                             ownerId, monsterId});
}

void SCmdSendAddPet(GameClient* client, std::uint8_t petType, std::uint16_t monsterClass, std::uint32_t ownerId,
                    std::uint32_t monsterId, std::uint32_t data0, std::uint32_t data1)
{
    if (client)
        SCmdQueueFields(client, ProtoAddPet{petType, monsterClass, ownerId, monsterId, data0, data1});
}

void SCmdSendNpcMerchantValue(GameClient* client, std::uint16_t nameId, std::uint32_t amount)
{
    if (client)
        SCmdQueueFields(client, ProtoNpcMerchantValue{nameId, amount});
}

void SCmdSendTradeRequest(GameClient* client, const char* otherName, std::uint32_t otherId)
{
    if (!client)
        return;
    ProtoTradeRequest m{{}, otherId};
    m.otherName.SetBounded(otherName);
    SCmdQueueFields(client, m);
}
