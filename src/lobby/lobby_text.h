// The lobby's texts by string-table index, and the text queue that the service's threads fill
// and the lobby's frame drains into the chat text box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The string of the index as 8-bit text; our own wording when the tables lack it.
std::string LobbyText(int id);

// The queue holds at most this many texts: under a flood the oldest are dropped, so memory
// stays flat however fast the service sends.
inline constexpr std::size_t LOBBY_QUEUE_MAX = 512;

struct LobbyQueuedText
{
    std::string text;
    std::uint32_t colour = 0;
    bool clear = false; // empty the chat text box first
};

// Callable from any thread; a null text queues an empty line.
void LobbyQueueText(const char* text, std::uint32_t colour, bool clear);
// The oldest text; false when the queue is empty.
bool LobbyTakeText(LobbyQueuedText* out);
std::size_t LobbyQueuedCount();
// Texts dropped by the bound since the last reset.
std::size_t LobbyQueueDropped();
void LobbyQueueReset();

// The realm's message of the day comes in numbered parts, each replacing the part of its number;
// the text is the parts in ascending number, cut at 511 characters.
inline constexpr std::size_t LOBBY_MOTD_PART_CHARS = 511;
inline constexpr std::size_t LOBBY_MOTD_CHARS = 511;
void LobbyMotdSetPart(std::uint32_t part, const char* text, std::size_t length);
std::string LobbyMotdText();
void LobbyMotdClear();
