/*
 * Gives the lobby its wording by index and keeps two stores: a bounded text queue and the numbered
 * parts of the message of the day. LobbyText looks in the loaded string table first, then in the
 * built-in wording, and last makes a placeholder from the number. Texts from LobbyQueueText wait
 * in order of arrival until LobbyTakeText moves them out. Only the queue has a mutex, so calls on
 * the message parts must not overlap.
 */
#include "lobby/lobby_text.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "lang/string_table.h"
#include "lang/unicode_text.h"

namespace
{
struct OwnText
{
    int id;
    const char* text;
};
// Wording for the indexes our sample tables do not hold.
constexpr OwnText kOwnTexts[] = {
    {5137, "The game does not exist."},
    {5138, "The game could not be created."},
    {5139, "The realm is unavailable."},
    {5140, "The game could not be created: the realm refused it."},
    {5141, "The game could not be joined."},
    {5158, "The game is full."},
    {5159, "The game does not exist."},
    {5160, "The password is wrong."},
    {5161, "The game is full."},
    {5162, "Your level does not fit the game."},
    {5243, "Please wait..."},
    {5351, "The connection to the online service was lost."},
    {11020, "The connection to the realm was lost."},
    {11063, "Warning"},
    {11064, "That line holds your password. It was not sent."},
    {11123, "Press Enter Chat to talk."},
    {11126, "Enter Chat"},
    {11169, "Ignoring is now kept between sessions."},
    {11170, "Ignoring is no longer kept between sessions."},
    {11171, "The user is ignored."},
    {11172, "The user could not be ignored."},
    {11173, "The user is no longer ignored."},
    {11174, "The user was not ignored."},
    {11175, "The filter was added."},
    {11176, "The filter could not be added."},
    {11177, "The filter was removed."},
    {11178, "The filter was not found."},
};

struct Queue
{
    std::mutex lock;
    std::deque<LobbyQueuedText> items;
    std::size_t dropped = 0;
};
// The map is ordered by part number, which is what lets LobbyMotdText join the parts correctly
// whatever order they arrived in.
std::map<std::uint32_t, std::string>& sMotd()
{
    static std::map<std::uint32_t, std::string> parts;
    return parts;
}

Queue& sQueue()
{
    static Queue queue;
    return queue;
}
} // namespace

std::string LobbyText(int id)
{
    // The range test comes before the cast to 16 bits; without it index 65537 would wrap and fetch
    // string 1.
    if (id >= 0 && id <= 0xFFFF && StringTableIsLoaded())
        if (const UChar* text = StringTableGet(static_cast<std::uint16_t>(id)); text && text[0])
        {
            char out[1024];
            UnicodeToAscii(out, text, sizeof out);
            // A string that converts to nothing counts as missing, so the search goes on below.
            if (out[0])
                return out;
        }
    for (const OwnText& own : kOwnTexts)
        if (own.id == id)
            return own.text;
    return "(text " + std::to_string(id) + ")";
}

void LobbyQueueText(const char* text, std::uint32_t colour, bool clear)
{
    // The text is copied before the lock is taken, which keeps the locked stretch short.
    LobbyQueuedText item{text ? text : "", colour, clear};
    Queue& q = sQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    // With 512 texts waiting, the next one pushes out the oldest and the count stays at 512.
    if (q.items.size() >= LOBBY_QUEUE_MAX)
    {
        q.items.pop_front();
        ++q.dropped;
    }
    q.items.push_back(std::move(item));
}

bool LobbyTakeText(LobbyQueuedText* out)
{
    Queue& q = sQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    if (q.items.empty())
        return false;
    *out = std::move(q.items.front());
    q.items.pop_front();
    return true;
}

std::size_t LobbyQueuedCount()
{
    Queue& q = sQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.items.size();
}

std::size_t LobbyQueueDropped()
{
    Queue& q = sQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.dropped;
}

void LobbyQueueReset()
{
    Queue& q = sQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.items.clear();
    q.dropped = 0;
}

void LobbyMotdSetPart(std::uint32_t part, const char* text, std::size_t length)
{
    std::string& slot = sMotd()[part];
    // The read stops at the terminator, at length or at 511 characters, whichever comes first. A
    // null text leaves the part empty.
    slot.assign(text ? text : "", text ? strnlen(text, std::min(length, LOBBY_MOTD_PART_CHARS)) : 0);
}

std::string LobbyMotdText()
{
    std::string text;
    for (const auto& [part, piece] : sMotd())
    {
        (void)part;
        text += piece;
        // Two parts of 300 characters reach 600 here and come back as 511; later parts are not
        // visited.
        if (text.size() >= LOBBY_MOTD_CHARS)
            return text.substr(0, LOBBY_MOTD_CHARS);
    }
    return text;
}

void LobbyMotdClear() { sMotd().clear(); }
