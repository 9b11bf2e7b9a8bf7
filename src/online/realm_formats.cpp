/*
 * Encodes requests to the realm as bytes and decodes its answers into records. Requests with more
 * than an id go through Writer, which puts the fixed fields first and the texts last, and whose
 * Done gives the length or -1. Answers are walked by McpReader, whose failure sticks, so a parser
 * can read several fields and test ok once. Ladder chunks gather in the caller's McpLadder over
 * several calls and are handed out section by section once the total is complete. The colour
 * escape is the one value kept here between calls: McpSetColourEscape replaces it and
 * McpCleanGameName reads it.
 */
#include "online/realm_formats.h"

#include <cstring>

#include "platform/byte_order.h"
#include "util/transport/net_log.h"

namespace
{
constexpr int kEscapeSize = 8;
// The literal is split because a hex escape takes every hex digit after it, and c is one.
char sEscape[kEscapeSize] = "\xFF"
                            "c";
constexpr int kWidenLimit = 576; // the name is cleaned in a text of this many characters

// Builds one request: fixed fields at the front, then the texts, whose sizes together
// (with their NULs) must stay below MCP_TEXT_LIMIT.
struct Writer
{
    std::uint8_t* out;
    int at = 0;
    int texts = 0;
    bool refused = false;

    explicit Writer(std::uint8_t* o) : out(o) {}
    void U8(std::uint32_t v) { out[at++] = static_cast<std::uint8_t>(v); }
    void U16(std::uint32_t v)
    {
        WriteLe16(out + at, static_cast<std::uint16_t>(v));
        at += 2;
    }
    void U32(std::uint32_t v)
    {
        WriteLe32(out + at, v);
        at += 4;
    }
    void Bytes(const void* b, int n)
    {
        std::memcpy(out + at, b, static_cast<std::size_t>(n));
        at += n;
    }
    void Text(const char* text)
    {
        if (refused)
            return;
        // A null text still goes out as a lone NUL, so the texts after it keep their places.
        if (!text)
            text = "";
        const std::size_t n = std::strlen(text) + 1;
        // The count includes NULs: one text of 1,022 characters takes 1,023 bytes and passes, but
        // then even an empty second text is refused.
        if (n >= static_cast<std::size_t>(MCP_TEXT_LIMIT - texts))
        {
            refused = true;
            return;
        }
        Bytes(text, static_cast<int>(n));
        texts += static_cast<int>(n);
    }
    int Done() const
    {
        // The log line takes the id from out[0], so a builder must write the id first.
        if (refused)
            NetLogLine("realm: request 0x%02X refused, its texts reach %d bytes", out[0], MCP_TEXT_LIMIT);
        return refused ? -1 : at;
    }
};

// Cuts to size - 1 characters and zeroes the rest, so the result is terminated and no older text
// survives behind it. The source is not read past size - 1 characters.
void sCopyText(char* out, int size, const char* text)
{
    int n = 0;
    while (n < size - 1 && text[n])
    {
        out[n] = text[n];
        ++n;
    }
    std::memset(out + n, 0, static_cast<std::size_t>(size - n));
}
} // namespace

bool McpConnectParamsFromAnswer(const std::uint8_t* answer, int length, McpConnectParams* out)
{
    std::memset(out->bytes, 0, sizeof out->bytes);
    if (!answer || length < MCP_CONNECT_PARAMS_MIN)
        return false;
    // An 80-byte answer gives 72 fixed bytes and up to 8 of text, ended by the zero fill; the
    // forced last byte matters once the answer fills all 328.
    const int n = length < MCP_CONNECT_PARAMS_SIZE ? length : MCP_CONNECT_PARAMS_SIZE;
    std::memcpy(out->bytes, answer, static_cast<std::size_t>(n));
    out->bytes[MCP_CONNECT_PARAMS_SIZE - 1] = 0;
    return true;
}

std::uint32_t McpParamsAddress(const McpConnectParams& p)
{
    // Copied without a byte swap, unlike the port, so the address keeps the order it was received
    // in.
    std::uint32_t v;
    std::memcpy(&v, p.bytes + 16, 4);
    return v;
}

std::uint16_t McpParamsPort(const McpConnectParams& p)
{
    return static_cast<std::uint16_t>(ReadLe32(p.bytes + 20));
}

std::uint8_t McpReader::U8()
{
    // A failed read leaves the cursor where it was and clears ok, which nothing here sets again.
    if (!ok || length - at < 1)
        return ok = false, 0;
    return bytes[at++];
}

std::uint16_t McpReader::U16()
{
    if (!ok || length - at < 2)
        return ok = false, 0;
    at += 2;
    return ReadLe16(bytes + at - 2);
}

std::uint32_t McpReader::U32()
{
    if (!ok || length - at < 4)
        return ok = false, 0;
    at += 4;
    return ReadLe32(bytes + at - 4);
}

const char* McpReader::Text(int* size)
{
    if (!ok)
        return nullptr;
    // The search stops at the message's end, so an unterminated text fails instead of running on.
    // An empty text is valid and moves the cursor by one.
    const void* end = std::memchr(bytes + at, 0, static_cast<std::size_t>(length - at));
    if (!end)
        return ok = false, nullptr;
    // The result points into the message, so it lives only as long as those bytes do.
    const char* text = reinterpret_cast<const char*>(bytes + at);
    const int n = static_cast<int>(static_cast<const std::uint8_t*>(end) - (bytes + at));
    if (size)
        *size = n;
    at += n + 1;
    return text;
}

int McpBuildStartup(const McpConnectParams& p, std::uint8_t* out)
{
    Writer w(out);
    w.U8(MCP_STARTUP);
    w.Bytes(p.bytes, 16);
    // Bytes 16 to 23, the address and port, are left out of the echo; with the id, 65 bytes
    // precede the text.
    w.Bytes(p.bytes + 24, 28);
    w.Bytes(p.bytes + 52, 20);
    char text[MCP_CONNECT_PARAMS_SIZE - MCP_CONNECT_PARAMS_MIN];
    sCopyText(text, sizeof text, reinterpret_cast<const char*>(p.bytes + MCP_CONNECT_PARAMS_MIN));
    w.Text(text);
    return w.Done();
}

int McpBuildCharCreate(std::uint8_t* out, const char* name, std::uint32_t charClass, std::uint16_t flags)
{
    Writer w(out);
    w.U8(MCP_CHAR_CREATE);
    w.U32(charClass);
    w.U16(flags);
    w.Text(name);
    return w.Done();
}

int McpBuildCharLogon(std::uint8_t* out, const char* name)
{
    Writer w(out);
    w.U8(MCP_CHAR_LOGON);
    w.Text(name);
    return w.Done();
}

int McpBuildCharDelete(std::uint8_t* out, const char* name, std::uint16_t requestId)
{
    Writer w(out);
    w.U8(MCP_CHAR_DELETE);
    w.U16(requestId);
    w.Text(name);
    return w.Done();
}

int McpBuildCharUpgrade(std::uint8_t* out, const char* name)
{
    Writer w(out);
    w.U8(MCP_CHAR_UPGRADE);
    w.Text(name);
    return w.Done();
}

int McpBuildCharListRequest(std::uint8_t* out)
{
    Writer w(out);
    w.U8(MCP_CHAR_LIST);
    w.U32(8);
    return w.Done();
}

int McpBuildCreateGame(std::uint8_t* out, const McpGameSettings& g, std::uint16_t requestId)
{
    // Ten fixed bytes come before the texts: name "abc" with null password and description gives
    // 10 + 4 + 1 + 1 = 16.
    Writer w(out);
    w.U8(MCP_CREATE_GAME);
    w.U16(requestId);
    w.U32(g.gameFlags);
    w.U8(g.settings);
    w.U8(g.levelDifference);
    w.U8(g.maxPlayers);
    w.Text(g.name);
    w.Text(g.password);
    w.Text(g.description);
    return w.Done();
}

int McpBuildJoinGame(std::uint8_t* out, const char* name, const char* password, std::uint16_t requestId)
{
    Writer w(out);
    w.U8(MCP_JOIN_GAME);
    w.U16(requestId);
    w.Text(name);
    w.Text(password);
    return w.Done();
}

int McpBuildGameList(std::uint8_t* out, const char* filter, std::uint32_t filterWord, std::uint16_t requestId)
{
    Writer w(out);
    w.U8(MCP_GAME_LIST);
    w.U16(requestId);
    w.U32(filterWord);
    w.Text(filter);
    return w.Done();
}

int McpBuildGameInfo(std::uint8_t* out, const char* name, std::uint16_t requestId)
{
    Writer w(out);
    w.U8(MCP_GAME_INFO);
    w.U16(requestId);
    w.Text(name);
    return w.Done();
}

int McpBuildLadder(std::uint8_t* out, std::uint8_t type, std::uint16_t start)
{
    Writer w(out);
    w.U8(MCP_LADDER);
    w.U8(type);
    w.U16(start);
    return w.Done();
}

int McpBuildLadderLookup(std::uint8_t* out, const char* name, std::uint32_t first, std::uint32_t second)
{
    Writer w(out);
    w.U8(MCP_LADDER_LOOKUP);
    w.U32(first);
    w.U32(second);
    w.Text(name);
    return w.Done();
}

int McpBuildMotd(std::uint8_t* out)
{
    // With no text there is nothing to refuse, so the length is always 1.
    out[0] = MCP_MOTD;
    return 1;
}

int McpBuildCancelGameCreate(std::uint8_t* out)
{
    out[0] = MCP_CANCEL_CREATE;
    return 1;
}

// Null or an empty text turns the cleaning off; a longer escape is cut to 7 characters.
void McpSetColourEscape(const char* escape) { sCopyText(sEscape, kEscapeSize, escape ? escape : ""); }

// Escapes go before the cut to 15 characters, so they use up none of the visible length. With the
// default escape, "\xFF" "c1Duel" becomes "Duel".
void McpCleanGameName(const char* name, char out[16])
{
    char kept[kWidenLimit + 1];
    // A zero length would match at every position, so the loop tests it before comparing.
    const std::size_t escape = std::strlen(sEscape);
    int n = 0;
    for (int i = 0; name[i] && i < kWidenLimit;)
    {
        // An escape with its selector after it goes; one at the very end stays.
        if (escape && std::strncmp(name + i, sEscape, escape) == 0 && name[i + static_cast<int>(escape)] &&
            i + static_cast<int>(escape) < kWidenLimit)
        {
            i += static_cast<int>(escape) + 1;
            continue;
        }
        kept[n++] = name[i++];
    }
    kept[n] = 0;
    sCopyText(out, 16, kept);
}

bool McpReadGameListEntry(const std::uint8_t* m, int length, McpGameRecord* out)
{
    McpReader r(m, length);
    // Work is done on a copy so that a failure halfway leaves the caller's record whole.
    McpGameRecord g = *out;
    g.requestId = r.U16();
    g.gameToken = r.U32();
    g.playerCount = r.U8();
    g.status = r.U32();
    if (!r.ok)
        return false;
    // The record's count also bounds its player slots.
    if (g.playerCount > MCP_GAME_PLAYERS)
    {
        NetLogLine("realm: game-list entry names %u players, %d kept", g.playerCount, MCP_GAME_PLAYERS);
        g.playerCount = MCP_GAME_PLAYERS;
    }
    // These two statuses end the entry before its texts, so the name, description and moreData
    // keep what the record held before.
    if (g.status == 0xFFFFFFFFu || g.status == 0xFFFFFFFEu)
    {
        *out = g;
        return true;
    }
    int nameSize = 0;
    const char* name = r.Text(&nameSize);
    const char* description = r.Text();
    if (!r.ok)
        return false;
    // A name of 499 characters is still taken and shortened by the cleaning; from 500 the whole
    // entry is dropped.
    if (nameSize >= MCP_GAME_NAME_LIMIT)
    {
        NetLogLine("realm: game-list entry dropped, its name has %d characters", nameSize);
        return false;
    }
    McpCleanGameName(name, g.gameName);
    sCopyText(g.description, 16, description);
    // Clears the tail that a longer description from McpReadGameDetails, which keeps up to 31
    // characters, may have left.
    std::memset(g.description + 16, 0, sizeof g.description - 16);
    g.moreData = r.Left() > 0 ? 1 : 0;
    *out = g;
    return true;
}

bool McpReadGameDetails(const std::uint8_t* m, int length, McpGameRecord* out)
{
    McpReader r(m, length);
    McpGameRecord g = *out;
    g.requestId = r.U16();
    g.status = r.U32();
    g.elapsedSeconds = r.U32();
    g.level = r.U8();
    g.levelDifference = r.U8();
    g.maxPlayers = r.U8();
    // The unclamped count drives the name loop: with 18 players the last two names are read but
    // not stored, and a missing one still fails the answer.
    const std::uint32_t players = r.U8();
    // The message holds all 16 classes and then all 16 levels, however many players it names.
    std::uint8_t classes[MCP_GAME_PLAYERS] = {}, levels[MCP_GAME_PLAYERS] = {};
    for (std::uint8_t& c : classes)
        c = r.U8();
    for (std::uint8_t& l : levels)
        l = r.U8();
    if (!r.ok)
        return false;
    if (players > MCP_GAME_PLAYERS)
        NetLogLine("realm: game details name %u players, %d kept", players, MCP_GAME_PLAYERS);
    g.playerCount = players > MCP_GAME_PLAYERS ? MCP_GAME_PLAYERS : players;
    for (int i = 0; i < MCP_GAME_PLAYERS; ++i)
    {
        g.playerClasses[i] = classes[i];
        g.playerLevels[i] = levels[i];
    }
    if (g.status != 0xFFFFFFFFu && g.status != 0xFFFFFFFEu)
    {
        const char* description = r.Text();
        char names[MCP_GAME_PLAYERS][16] = {};
        for (std::uint32_t i = 0; i < players && r.ok; ++i)
        {
            const char* name = r.Text();
            if (name && i < MCP_GAME_PLAYERS)
                sCopyText(names[i], 16, name);
        }
        if (!r.ok)
            return false;
        sCopyText(g.description, sizeof g.description, description);
        // Copying the whole table also blanks the slots of players no longer present.
        std::memcpy(g.playerNames, names, sizeof names);
    }
    *out = g;
    return true;
}

bool McpReadCharacterList(const std::uint8_t* m, int length, McpCharList* out)
{
    std::memset(out, 0, sizeof *out);
    // Reading starts at the id itself, because it decides whether entries carry an expiry. Names
    // and previews point into m, which must outlive the list.
    McpReader r(m, length, 0);
    const std::uint8_t id = r.U8();
    out->limit = r.U16();
    out->total = r.U16();
    out->third = r.U16();
    out->listed = r.U16();
    if (!r.ok || (id != MCP_CHAR_LIST && id != MCP_CHAR_LIST_OLD))
        return false;
    if (out->limit >= MCP_LIST_HEADER_LIMIT || out->total >= MCP_LIST_HEADER_LIMIT ||
        out->third >= MCP_LIST_HEADER_LIMIT || out->listed >= MCP_LIST_HEADER_LIMIT)
    {
        NetLogLine("realm: character list dropped, header %u %u %u %u", out->limit, out->total, out->third,
                   out->listed);
        return false;
    }
    while (out->count < out->listed && out->count < MCP_LIST_ENTRIES)
    {
        // The entry is built aside and counted only when complete, so count can be below listed,
        // also because at most 64 are kept.
        McpCharEntry e{};
        if (id == MCP_CHAR_LIST)
            e.expiry = r.U32();
        e.name = r.Text();
        const char* preview = r.Text(&e.previewSize);
        if (!r.ok)
            break; // entries stop where the bytes do
        e.preview = reinterpret_cast<const std::uint8_t*>(preview);
        out->entries[out->count++] = e;
    }
    return true;
}

void McpLadderReset(McpLadder* l)
{
    std::memset(l->buffer, 0, sizeof l->buffer);
    std::memset(l->seen, 0, sizeof l->seen);
    l->expected = 0;
    l->arrived = 0;
}

void McpLadderChunk(McpLadder* l, const std::uint8_t* m, int length, const McpLadderCallbacks& cb)
{
    if (length < 8)
        return;
    const std::uint8_t type = m[1];
    const std::uint32_t total = ReadLe16(m + 2), size = ReadLe16(m + 4), offset = ReadLe16(m + 6);
    // An all-zero header means an empty ladder: the section callback gets zeros and null, begin is
    // not called, and any partial data is discarded.
    if (total == 0 && size == 0 && offset == 0)
    {
        if (cb.section)
            cb.section(0, 0, 0, 0, nullptr);
        McpLadderReset(l);
        return;
    }
    if (total < 12 || total > MCP_LADDER_SIZE)
        return;
    // A different total starts a new assembly and drops the bytes gathered for the old one.
    if (total != l->expected)
    {
        McpLadderReset(l);
        l->expected = total;
    }
    // The first test keeps the copy inside the buffer, since total is already bounded; the second
    // keeps it inside the message.
    if (offset + size > total || 8 + static_cast<int>(size) > length)
        return;
    std::memcpy(l->buffer + offset, m + 8, size);
    // Marking single bytes keeps repeats from counting twice: with total 100, bytes 0 to 59 sent
    // twice give arrived 60, and 60 to 99 are still awaited.
    for (std::uint32_t i = offset; i < offset + size; ++i)
        if (!l->seen[i])
        {
            l->seen[i] = 1;
            ++l->arrived;
        }
    if (l->arrived < total)
        return;
    if (cb.begin)
        cb.begin();
    std::int64_t remaining = total;
    std::uint32_t at = 0;
    while (remaining >= 12)
    {
        const std::uint32_t first = ReadLe32(l->buffer + at);
        const auto count = static_cast<std::int32_t>(ReadLe32(l->buffer + at + 4));
        const auto width = static_cast<std::int32_t>(ReadLe32(l->buffer + at + 8));
        remaining -= 12;
        // The signs and limits are checked before the values become unsigned sizes. A bad section
        // ends the walk, but those already handed out stand.
        if (count < 0 || width < 0 || count > 256 || width > 16 ||
            static_cast<std::int64_t>(count) * (width + 12) > remaining || first >= 2001)
            break;
        // The entries pointer leads into the buffer that the reset below zeroes, so the callback
        // must copy what it wants to keep.
        if (cb.section)
            cb.section(first, static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(width), type,
                       l->buffer + at + 12);
        // Each entry takes width + 12 bytes: count 2 and width 16 use 56, and with the 12-byte
        // section header the next section starts 68 further on.
        const std::uint32_t used = static_cast<std::uint32_t>(count) * static_cast<std::uint32_t>(width + 12);
        remaining -= used;
        at += 12 + used;
    }
    McpLadderReset(l);
}
