// Messages about pets and trades that their callers fill: which monsters are whose pets, a
// dead hireling's revive cost, and a trade request naming the other player.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct GameClient;

void SCmdSendPetInfo(GameClient* client, int added, std::uint8_t petType, std::uint16_t monsterClass,
                     std::uint32_t ownerId, std::uint32_t monsterId);
void SCmdSendAddPet(GameClient* client, std::uint8_t petType, std::uint16_t monsterClass, std::uint32_t ownerId,
                    std::uint32_t monsterId, std::uint32_t data0, std::uint32_t data1);
// nameId 65535 says the player has a living hireling again; the cost is then 0.
void SCmdSendNpcMerchantValue(GameClient* client, std::uint16_t nameId, std::uint32_t amount);
// The trade request (0x78, SCMD_TRADE_REQUEST of the trade code), naming the other player.
void SCmdSendTradeRequest(GameClient* client, const char* otherName, std::uint32_t otherId);
