// The handlers of the server's messages that the client hands on: an item's stat, the rune
// table's rows, chat and overhead text, the NPC menus and stores, trade, quests, waypoints,
// the event effects, and the object and portal messages. Each picks out its fields, reading
// no further than the message's own length, and calls the entry of the part that owns the
// matter. The entries start as recorders (the UI above the client fills them), so what
// arrived can be seen and tested.
#pragma once

#include <cstdint>

#include "proto/stream_messages.h"

// A chat line as the chat display takes it.
struct ClientChatLine
{
    std::uint8_t head[4] = {}; // id, kind and the two bytes that follow
    std::uint32_t value = 0;   // u32 at 4
    std::uint8_t a = 0, b = 0; // u8 at 8 and 9
    char name[16] = {};        // at most 15 characters
    char text[256] = {};       // at most 255 characters
};

// The fields of SCmdUpdateItemStat's bit stream.
using UpdateItemStatFields = ProtoUpdateItemStat;
// False when the fields run past the message's end.
bool ReadUpdateItemStat(const std::uint8_t* m, int length, UpdateItemStatFields* out);

struct ClientUiMessageSinks
{
    void (*chat)(const ClientChatLine& line);
    // Every "copy the message to" entry: the id says which one, the bytes are the message's
    // own (at most its fixed size).
    void (*copy)(std::uint8_t id, const std::uint8_t* bytes, int length);
    void (*npcMenuOpen)(std::uint8_t kind, std::uint32_t npcId);
    void (*merchantValue)(std::uint16_t nameId, std::uint32_t cost);
    void (*tradeGold)(std::uint32_t amount, std::uint8_t kind);
    void (*questFlags)(std::uint8_t npc, std::uint32_t id, const std::uint8_t* flags, std::uint8_t kind);
    void (*gameQuestFlags)(const std::uint8_t* flags); // 96 bytes
};
// Empty entries record instead (see ClientUiMessageLog).
void ClientSetUiMessageSinks(const ClientUiMessageSinks& sinks);
const ClientUiMessageSinks& ClientGetUiMessageSinks();

struct ClientUiMessageLog
{
    std::uint32_t count[256] = {};
    ClientChatLine lastChat;
    std::uint8_t lastNpcKind = 0;
    std::uint32_t lastNpcId = 0;
    std::uint32_t refused = 0; // messages whose fields named rows or units out of reach
};
const ClientUiMessageLog& ClientGetUiMessageLog();
void ClientResetUiMessageLog();

// The portal levels the server says the local player knows.
std::uint32_t ClientPlayerPortalLevels();

void SCmdUpdateItemStat(const std::uint8_t* m, int length);   // 0x3E
void SCmdItemTableEntry(const std::uint8_t* m, int length);   // 0xA6
void SCmdChatText(const std::uint8_t* m, int length);         // 0x26
void SCmdCopyToUi(const std::uint8_t* m, int length);         // the fixed-length hand-ons
void SCmdNpcMenuOpen(const std::uint8_t* m, int length);      // 0x62
void SCmdNpcMerchantValue(const std::uint8_t* m, int length); // 0x9B
void SCmdTradeGold(const std::uint8_t* m, int length);        // 0x79
void SCmdQuestFlags(const std::uint8_t* m, int length);       // 0x28
void SCmdGameQuestFlags(const std::uint8_t* m, int length);   // 0x29
void SCmdObjectOwnerState(const std::uint8_t* m, int length); // 0x60
void SCmdObjectOwnerName(const std::uint8_t* m, int length);  // 0x82
void SCmdPlayerDataValue(const std::uint8_t* m, int length);  // 0x5F
