// The server's messages into the client: the game list through one table of 175 rows (the
// handler, the expected length and, for a unit's modes and movements, a handler that runs
// when the unit next updates, holding the message on the unit until then), and the system
// list (server ready and closing, the character file sent back, join errors). Everything
// here is outside input: a message that does not measure or fit is dropped, never fatal.
#pragma once

#include <cstdint>
#include <vector>

#include "client/units/held_messages.h"

inline constexpr int SERVER_MESSAGE_ROWS = 175;
inline constexpr int HELD_QUEUE_GROWTH = 5;
// A unit that never updates cannot grow the client's memory past this.
inline constexpr int HELD_QUEUE_MAX = 256;
inline constexpr int BIG_PACKET = 501;

struct CUnit; // the client unit store's record

using ServerMessageFn = void (*)(const std::uint8_t* message, int length);
using HeldMessageFn = void (*)(CUnit* unit, const std::uint8_t* message, int length);

struct ServerMessageRow
{
    const char* name;
    ServerMessageFn handler; // null: the id is skipped
    std::int32_t length;     // -1 variable; 0 never sent, not compared
    HeldMessageFn held;
};
const ServerMessageRow& ServerMessageTableRow(int id);
// The slot size of held messages: the largest fixed length among held rows, plus 5.
int HeldMessageSlotSize();


// The unit store's services the dispatch needs; the store installs them.
struct DispatchUnitHooks
{
    CUnit* (*findUnit)(std::uint32_t type, std::uint32_t id);
    UnitMsgQueue* (*getQueue)(CUnit* unit);
    void (*setQueue)(CUnit* unit, UnitMsgQueue* queue);
};
void DispatchSetUnitHooks(const DispatchUnitHooks& hooks);

struct ClientReceiveStats
{
    std::uint32_t bigPackets = 0, packets = 0, bytes = 0;
    std::uint32_t dropped = 0;     // buffers dropped from a bad message on
    std::uint32_t heldDropped = 0; // held messages past a unit's bound
};
const ClientReceiveStats& ClientGetReceiveStats();
// A new game: the counters and the once-per-id log marks start afresh.
void DispatchResetForGame();

// Sees every message the dispatch hands to a handler, in order (the recorder, tests).
using ServerMessageObserver = void (*)(const std::uint8_t* message, int length);
void DispatchSetObserver(ServerMessageObserver observer);

void DispatchServerMessages(const std::uint8_t* buffer, int length);
void HandleSystemMessage(const std::uint8_t* packet, int length);
void ReplayUnitMessages(CUnit* unit);
void FreeUnitMessageQueue(CUnit* unit);

// Join errors to exit reasons.
int JoinErrorToExitReason(std::uint32_t code);

// The character file the server sends back (0xB3): what became of the last transfer.
enum class CharFileResult
{
    None,
    Receiving,
    Written,
    RefusedTotal,    // announced total outside 8 to 8,192 bytes
    RefusedOverflow, // a chunk past the total
    RefusedImage,    // not a valid image of the character being played
    RefusedGameType, // the character does not live on this machine in this game
    WriteFailed,
};
CharFileResult ClientLastCharFileResult();
void ClientResetCharFileReceive();
