// A hosted game's character file going back to its client in chunks: the frame's upkeep
// sends one now and then, a save or a leave flushes what is left.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;

inline constexpr std::uint32_t CHAR_FILE_CHUNK_MAX = 255;
inline constexpr std::uint32_t CHAR_FILE_CHUNK_INTERVAL = 5; // calls skipped between chunks
// The character file back to a hosted game's client, one chunk every sixth call; the
// flush sends all that is left at once. 0 when the client was dropped for failed sends.
int GameSendCharFileChunk(SGAMEDATA* game, GameClient* client);
void GameFlushCharFile(SGAMEDATA* game, GameClient* client);
// Sends what is left of the client's character file now, chunk after chunk; at a send that
// fails it stops (1 when the file is out, else 0), and the upkeep's chunks go on with the
// rest, so the caller's units stay as they are.
int GameSendCharFileNow(GameClient* client);
