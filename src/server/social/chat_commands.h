// The chat commands a client sends: a line over the player's head (0x14) and a chat line
// to the game or a whisper to a player by name (0x15). Both are bounded in length and,
// per client, in rate; the text is copied as bytes and never formatted.
#pragma once

#include <cstdint>
#include "proto/client_commands.h"

struct SGAMEDATA;
struct Unit;
struct ChatText;
struct GameClient;

// The byte that marks a colour code in text; a player may not send it.
inline constexpr std::uint8_t CHAT_COLOUR_MARK = 0xFF;
// A client may send this many chat lines (either command) within the window; more are dropped.
inline constexpr std::uint32_t CHAT_RATE_LINES = 8;
inline constexpr std::uint32_t CHAT_RATE_WINDOW_MS = 4000;
// The timed event that takes an overhead line down.
inline constexpr std::uint32_t CHAT_OVERHEAD_EVENT = 6;

int PlrMsgOverheadChat(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int PlrMsgChatMessage(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);

// A player's overhead line to a client that sees it (0x26 type 5), unless one of them
// hides the other's chat; without a line, the client takes it down (0x76).
void SUnitMsgSendOverheadText(SGAMEDATA* game, Unit* unit, GameClient* client);

// The line shown over the player's head, or null.
const ChatText* PlayerChatGetOverheadText(SGAMEDATA* game, Unit* player);
// 1 when the line may be taken (and counts it), 0 when the client is over its rate.
int PlayerChatTakeLine(SGAMEDATA* game, Unit* player);
