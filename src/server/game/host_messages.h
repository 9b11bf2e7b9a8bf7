// System messages a client sends the server (create, join, leave, character upload,
// ping and the transport's notices), game commands, and control messages. Every byte
// comes from the network: each handler checks sizes, states and fields before use.
#pragma once

#include <cstdint>

#include "net/net_core.h"
#include "proto/client_commands.h"

struct SGAMEDATA;
struct GameClient;
struct Unit;

// 1 when one of the first n bytes is 0.
int CCmdHasTerminator(const std::uint8_t* bytes, int n);
// Letters only, 1 to 15, at most one of ' - _ and not at either end.
bool CCmdIsValidCharName(const char* name, int size);
// 1 to 15 printable characters, not starting or ending with a space.
bool CCmdIsValidGameName(const char* name, int size);

// packet: the transport's u32 client id, then the message; length counts both.
void CCmdHandleHostMessage(const std::uint8_t* packet, int length);
void CCmdHandleGameCommand(const std::uint8_t* packet, int length);
void GameHandleControl(const std::uint8_t* packet, int length);

// When a game ends: the owner among the in-game clients leaves (and with it every client),
// or else the given client, or else the first in-game client. The game's lock is held.
void GameLeaveFirstClient(SGAMEDATA* game, GameClient* client);
