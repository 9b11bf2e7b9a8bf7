/*
 * Keeps one chain of blocks that serves both directions: while recording, the window messages
 * worth keeping are appended with the current update, and for a playback the file's entries are
 * read into the same chain and a cursor walks them. The state lives in the one object s; the
 * hooks, the observer and the digest source sit beside it and replace or watch the client's own
 * functions. A recording goes through StartRecording, RecordWindowMessage and WriteRecording, a
 * playback through LoadPlayback, StartPlayback and then ReplayDueMessages at each update.
 * FreeRecording empties the chain, so WriteRecording has to come before it.
 */
#include "client/game/record.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/window_message.h"
#include "client/core/client_env.h"
#include "client/core/message_loop.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "gfx/gfx_front.h"
#include "platform/byte_order.h"
#include "platform/path.h"
#include "util/log_thread.h"

namespace
{
// The header's size word does not count itself: 4 bytes for it and 20 for the five words after it
// put the first entry at byte 24. An entry is four 32-bit words, hence 16 bytes.
constexpr std::uint32_t kHeaderSize = 20, kVersion = 1, kEntryBytes = 16;
// Our own words after the entries, which a reader of the header and its entries never reaches:
// the seed record the game began with (the header's seed word is only the map's) and the
// digest of the game where the recording ended, so that a replay can be held to it.
constexpr std::uint32_t kTrailerTag = 0x3152584D; // "MXR1"
// The tag and the two seed words take 12 bytes and the digest 20, so the trailer adds 32 bytes;
// LoadPlayback tells its presence by exactly that surplus in the file size.
constexpr std::uint32_t kTrailerBytes = 12 + RECORD_DIGEST_SIZE;

// Entries below count are filled. The index is the replay cursor, the next entry to dispatch;
// recording does not move it.
struct Block
{
    RecordEntry entries[RECORD_BLOCK_ENTRIES];
    std::uint32_t count = 0, index = 0;
};

struct Recording
{
    bool armed = false, loaded = false, recording = false, running = false;
    // The chain: the first block always exists.
    std::vector<std::unique_ptr<Block>> blocks;
    std::size_t current = 0;
    std::uint32_t endUpdate = 0, seed = 0, version = 0;
    std::uint32_t replayed = 0;
    bool desynced = false, ended = false, full = false;
    std::uint32_t desyncUpdate = 0;
    RecordEntry desyncEntry{};
    bool kept = false; // the loaded file keeps the seed record and the digest
    std::uint32_t seedLow = 0, seedHigh = 0;
    std::uint8_t digest[RECORD_DIGEST_SIZE] = {};
    std::string path;
} s;
RecordHooks sHooks{};
RecordObserver sObserver{};
void (*sDigestSource)(std::uint8_t out[RECORD_DIGEST_SIZE]) = nullptr;

void sEnsureFirst()
{
    if (s.blocks.empty())
        s.blocks.push_back(std::make_unique<Block>());
}

std::uint32_t sUpdate() { return sHooks.update ? sHooks.update() : GetGameFrameCount(); }
std::uint32_t sSeed() { return sHooks.seed ? sHooks.seed() : ClientGetActSeed(); }
void sDispatch(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (sHooks.dispatch)
        return sHooks.dispatch(message, wParam, lParam);
    // The recorded word is widened through a signed 32-bit type so that the upper half of a 64-bit
    // LPARAM repeats the sign: 0xFFFFFFFF comes back as -1, not as 4294967295.
    BOOL handled = FALSE;
    LRESULT result = 0;
    ZMsgDispatch(VrGfxGetWindow(), message, wParam, static_cast<LPARAM>(static_cast<std::int32_t>(lParam)),
                 &handled, &result);
}
// A set hook wins; next comes the full seed record, if the file kept one and the server can take
// it; otherwise only the header's seed word is fixed. The fields kept, seedLow and seedHigh must
// therefore be current before the call.
void sSetSeed(std::uint32_t seed)
{
    if (sHooks.setSeed)
        sHooks.setSeed(seed);
    else if (s.kept && ClientGetLocalServer().setReplaySeed)
        ClientGetLocalServer().setReplaySeed(seed, s.seedLow, s.seedHigh);
    else if (ClientGetLocalServer().setFixedSeed)
        ClientGetLocalServer().setFixedSeed(seed);
}

// A message not listed here is never recorded, so input that the game starts to depend on has to
// be added or a replay can drift from its recording.
bool sKept(std::uint32_t message)
{
    switch (message)
    {
    case 16:  // close
    case 256: // key down
    case 257: // key up
    case 258: // character
    case 273: // command
    case 512: // mouse move
    case 513: // left down
    case 514: // left up
    case 516: // right down
    case 517: // right up
        return true;
    default:
        return false; // the left double click (515) among them
    }
}

std::uint32_t sEntryCount()
{
    std::uint32_t n = 0;
    for (const auto& b : s.blocks)
        n += b->count;
    return n;
}

// The reason pointer must not be null, since it is written unconditionally. The constant false
// lets LoadPlayback refuse in a single return.
bool sRefuse(std::string* reason, const std::string& why)
{
    *reason = why;
    LogMessage("the playback %s is refused: %s", s.path.c_str(), why.c_str());
    return false;
}

// Everything of a playback back to none, the first block empty and current.
void sClear()
{
    // Dropping the blocks drops their cursors too, and the first block is put back at once so that
    // current = 0 can be indexed. The loaded, running and recording flags are not touched here;
    // the callers set them.
    s.blocks.clear();
    sEnsureFirst();
    s.current = 0;
    s.replayed = 0;
    s.desynced = s.ended = s.full = s.kept = false;
}
} // namespace

void RecordSetHooks(const RecordHooks& hooks) { sHooks = hooks; }
void RecordSetDigestSource(void (*source)(std::uint8_t out[RECORD_DIGEST_SIZE])) { sDigestSource = source; }
void RecordSetObserver(const RecordObserver& observer) { sObserver = observer; }

void RecordInstallWindowRecorder()
{
    ClientSetWindowRecorder({[](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        RecordWindowMessage(message, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
                             },
                             IsPlaybackRunning});
}

void RecordSetPath(const char* path) { s.path = path ? path : ""; }
std::string RecordGetPath()
{
    if (!s.path.empty())
        return s.path;
    char folder[1024] = {};
    // When no data folder can be had, the bare name is used, which is relative to the working
    // directory.
    if (EmuGetFolderPosixPath(EMU_FOLDER_APP_SUPPORT, TRUE, folder, sizeof folder) != 0)
        return RECORD_FILE_NAME;
    return std::string(folder) + "/" + RECORD_FILE_NAME;
}

void OptionRecord()
{
    if (s.loaded)
        s.loaded = false;
    else
        s.armed = true;
}

void RecordReset()
{
    // Assigning a fresh Recording wipes the path as well, so it is carried over by hand. The
    // hooks, the observer and the digest source are outside s and survive.
    const std::string path = s.path;
    s = Recording{};
    s.path = path;
    sEnsureFirst();
}

void OptionPlayback()
{
    if (s.armed)
    {
        s.armed = false;
        return;
    }
    // The reason can be dropped here because sRefuse has already logged it.
    std::string reason;
    LoadPlayback(&reason);
}

bool IsRecordingArmed() { return s.armed; }
bool IsPlaybackLoaded() { return s.loaded; }
bool IsPlaybackRunning() { return s.running; }
void StartRecording()
{
    sEnsureFirst();
    s.recording = true;
}
void StartPlayback()
{
    if (s.loaded)
        s.running = true;
}

void RecordWindowMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    if (!s.recording || !sKept(message))
        return;
    // The limit is the one LoadPlayback enforces, so a recording cut off here can still be loaded.
    // The full flag makes the log line appear once, while later messages go on being turned away.
    if (sEntryCount() >= RECORD_MAX_ENTRIES)
    {
        // A recording longer than any playback would take stops growing.
        if (!s.full)
            LogMessage("the recording holds %u messages and keeps no more", RECORD_MAX_ENTRIES);
        s.full = true;
        return;
    }
    sEnsureFirst();
    // A block holds 500 entries, so the 501st message opens the second block and becomes its entry
    // 0.
    if (s.blocks[s.current]->count >= RECORD_BLOCK_ENTRIES)
    {
        s.blocks.push_back(std::make_unique<Block>());
        s.current = s.blocks.size() - 1;
    }
    Block& b = *s.blocks[s.current];
    b.entries[b.count++] = RecordEntry{sUpdate(), message, wParam, lParam};
}

bool WriteRecording(std::string* reason)
{
    sEnsureFirst();
    const std::string path = RecordGetPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return *reason = "cannot create " + path, false;
    std::vector<std::uint8_t> bytes(24);
    // An empty recording still has its first block and is written as 1 block with 0 messages, a
    // pair that LoadPlayback accepts as an exception to its block rule.
    const auto blocks = static_cast<std::uint32_t>(s.blocks.size());
    WriteLe32(bytes.data(), kHeaderSize);
    WriteLe32(bytes.data() + 4, kVersion);
    WriteLe32(bytes.data() + 8, blocks);
    WriteLe32(bytes.data() + 12, sEntryCount());
    // The update at the time of writing becomes the mark at which ReplayDueMessages stops, so the
    // file has to be written while the count is still that of the recorded game.
    WriteLe32(bytes.data() + 16, sUpdate());
    WriteLe32(bytes.data() + 20, sSeed());
    for (const auto& b : s.blocks)
        for (std::uint32_t i = 0; i < b->count; ++i)
        {
            std::uint8_t e[kEntryBytes];
            WriteLe32(e, b->entries[i].update);
            WriteLe32(e + 4, b->entries[i].message);
            WriteLe32(e + 8, b->entries[i].wParam);
            WriteLe32(e + 12, b->entries[i].lParam);
            bytes.insert(bytes.end(), e, e + kEntryBytes);
        }
    std::uint32_t value = 0, low = 0, high = 0;
    const ClientLocalServer& server = ClientGetLocalServer();
    // The trailer is added only when the server can give the seed record; otherwise the file ends
    // after its entries and loads with kept false. Without a digest source the digest bytes stay
    // zero.
    if (server.startSeed && server.startSeed(&value, &low, &high))
    {
        std::uint8_t t[kTrailerBytes] = {};
        WriteLe32(t, kTrailerTag);
        WriteLe32(t + 4, low);
        WriteLe32(t + 8, high);
        if (sDigestSource)
            sDigestSource(t + 12);
        bytes.insert(bytes.end(), t, t + kTrailerBytes);
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // As the left operand, fclose runs even after a short write, and its own failure counts too,
    // because buffered bytes may be written out only at that point.
    if (std::fclose(f) != 0 || !ok)
        return *reason = "cannot write " + path, false;
    if (sObserver.written)
        sObserver.written(sUpdate());
    return true;
}

bool LoadPlayback(std::string* reason)
{
    // The old playback is given up before the new file is opened, so each refusal below leaves
    // nothing loaded.
    s.loaded = s.running = false;
    sClear();
    const std::string path = RecordGetPath();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return sRefuse(reason, "there is no file");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::uint8_t head[24] = {};
    // A failed ftell gives -1 and is caught by the size test like a file that is too short.
    const bool headRead = size >= 24 && std::fread(head, 1, sizeof head, f) == sizeof head;
    if (!headRead)
    {
        std::fclose(f);
        return sRefuse(reason, "the file is shorter than its header");
    }
    const std::uint32_t headerSize = ReadLe32(head), version = ReadLe32(head + 4), blocks = ReadLe32(head + 8);
    const std::uint32_t entries = ReadLe32(head + 12), endUpdate = ReadLe32(head + 16), seed = ReadLe32(head + 20);
    // The first rule that fails gives the reason. The message limit is tested before the block
    // rule, so adding 499 cannot overflow there; 1001 messages need (1001 + 499) / 500 = 3 blocks.
    std::string why;
    if (headerSize != kHeaderSize)
        why = "its header size is " + std::to_string(headerSize) + ", not 20";
    else if (version != kVersion)
        why = "its version is " + std::to_string(version) + ", not 1";
    else if (entries > RECORD_MAX_ENTRIES)
        why = "it asks for " + std::to_string(entries) + " messages, more than " +
              std::to_string(RECORD_MAX_ENTRIES);
    else if (blocks != (entries + RECORD_BLOCK_ENTRIES - 1) / RECORD_BLOCK_ENTRIES &&
             !(entries == 0 && blocks == 1))
        why = std::to_string(blocks) + " blocks cannot hold " + std::to_string(entries) + " messages";
    // Worked out in 64 bits because entries comes straight from the file and 16 times it could
    // wrap in 32. For 1000 messages the file must have 16024 bytes, or 16056 with the trailer.
    const std::uint64_t bare = 24 + std::uint64_t{kEntryBytes} * entries;
    const bool kept = static_cast<std::uint64_t>(size) == bare + kTrailerBytes;
    if (why.empty() && static_cast<std::uint64_t>(size) != bare && !kept)
        why = "its size " + std::to_string(size) + " is not that of " + std::to_string(entries) + " messages";
    if (!why.empty())
    {
        std::fclose(f);
        return sRefuse(reason, why);
    }
    s.blocks.clear();
    std::uint32_t remaining = entries;
    for (std::uint32_t b = 0; b < blocks; ++b)
    {
        auto block = std::make_unique<Block>();
        // Each block but the last is filled up: 1001 messages are read as 500, 500 and 1.
        const std::uint32_t n = remaining < RECORD_BLOCK_ENTRIES ? remaining : RECORD_BLOCK_ENTRIES;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            std::uint8_t e[kEntryBytes];
            if (std::fread(e, 1, kEntryBytes, f) != kEntryBytes)
            {
                std::fclose(f);
                sClear();
                return sRefuse(reason, "the file ends inside its messages");
            }
            block->entries[i] = RecordEntry{ReadLe32(e), ReadLe32(e + 4), ReadLe32(e + 8), ReadLe32(e + 12)};
        }
        block->count = n;
        remaining -= n;
        s.blocks.push_back(std::move(block));
    }
    std::uint8_t t[kTrailerBytes] = {};
    const bool trailer = kept && std::fread(t, 1, kTrailerBytes, f) == kTrailerBytes;
    std::fclose(f);
    if (kept && (!trailer || ReadLe32(t) != kTrailerTag))
    {
        sClear();
        return sRefuse(reason, "the words after its messages are not a recording's");
    }
    // These fields have to be in place before sSetSeed below, which chooses the server call by
    // them. Without a trailer t is still zeroed, so the seed words and the digest become zero.
    s.kept = kept;
    s.seedLow = ReadLe32(t + 4), s.seedHigh = ReadLe32(t + 8);
    std::memcpy(s.digest, t + 12, RECORD_DIGEST_SIZE);
    s.current = 0;
    s.version = version, s.endUpdate = endUpdate, s.seed = seed;
    s.loaded = true;
    sSetSeed(seed);
    return true;
}

void ReplayDueMessages()
{
    if (!s.running || s.blocks.empty())
        return;
    const std::uint32_t now = sUpdate();
    // The end is tested before the entries, so a message stamped with the end update itself is not
    // replayed: with an end of 900, update 899 is the last that can dispatch.
    if (now >= s.endUpdate)
    {
        s.running = false, s.ended = true;
        if (sObserver.ended)
            sObserver.ended(now);
        return;
    }
    for (;;)
    {
        Block& b = *s.blocks[s.current];
        if (b.index >= b.count)
        {
            // Running out of entries does not end the playback; it stays running until the end
            // update is reached.
            if (s.current + 1 >= s.blocks.size())
                return; // nothing more to replay
            ++s.current;
            continue;
        }
        const RecordEntry& e = b.entries[b.index];
        if (e.update > now)
            return;
        // An entry has to meet its exact update. One stamped 120 waits at 119 and is sent at 120;
        // if it is first seen at 121 the playback stops, so no update that has entries may be
        // skipped.
        if (e.update != now)
        {
            // The playback went apart from its recording: stop here and say where.
            s.running = false, s.desynced = true;
            s.desyncUpdate = now, s.desyncEntry = e;
            LogMessage("replay desync at update %u: the entry of update %u (message %u) was not replayed on time",
                       now, e.update, e.message);
            if (sObserver.desynced)
                sObserver.desynced(now, e);
            return;
        }
        // The cursor moves before the dispatch and the loop fetches the block anew afterwards, so
        // a handler may call FreeRecording: the next round then finds one empty block and returns.
        ++b.index;
        ++s.replayed;
        sDispatch(e.message, e.wParam, e.lParam);
    }
}

void RecordGiveSeed()
{
    if (s.loaded)
        sSetSeed(s.seed);
}

void FreeRecording()
{
    sClear();
    s.recording = false;
}

RecordInfo RecordGetInfo()
{
    RecordInfo info{static_cast<std::uint32_t>(s.blocks.size()),
                    sEntryCount(),
                    s.endUpdate,
                    s.seed,
                    s.replayed,
                    s.desynced,
                    s.desyncUpdate,
                    s.desyncEntry,
                    s.ended,
                    s.kept,
                    {}};
    std::memcpy(info.digest, s.digest, RECORD_DIGEST_SIZE);
    return info;
}

bool RecordGetEntry(std::uint32_t index, RecordEntry* out)
{
    for (const auto& b : s.blocks)
    {
        // The index shrinks by each block passed: 1001 loses 500 twice and becomes entry 1 of the
        // third block.
        if (index < b->count)
            return *out = b->entries[index], true;
        index -= b->count;
    }
    return false;
}
