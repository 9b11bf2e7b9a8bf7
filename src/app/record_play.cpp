/*
 * Hashes the state of the player and the store's units into a SHA-1 digest and uses it to tell
 * whether a replay ends where its recording did. AppPlaySetRecordFile comes first: it hands the
 * hash to the recording as its digest source, arms or loads the file, and installs the callbacks
 * that print the lines and raise the flags. AppPlayReplayDesynced belongs after the game has
 * ended, since it counts a loaded playback that has not reached its last update as a desync.
 */
#include "app/record_play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/sha1.h"
#include "client/game/record.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "shell/play/play.h"

namespace
{
// sDesynced and sEnded are raised but not lowered again, so a process holds one verdict. sReplay
// records what was asked for, even when the load is then refused.
bool sDesynced = false, sReplay = false, sEnded = false;

// The fixed little-endian order keeps the digest independent of the host: 0x01020304 goes in as 04
// 03 02 01, and -1 as four FF bytes.
void sWord(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    std::uint8_t b[4];
    WriteLe32(b, v);
    out->insert(out->end(), b, b + 4);
}

void sPrintDigest(std::uint32_t update)
{
    char hex[41];
    AppPlayDigest(hex);
    PlayPrint(("digest " + std::to_string(update) + " " + hex).c_str());
}
} // namespace

void AppPlayDigest(char out[41])
{
    std::uint8_t d[ZSHA1_DIGEST_SIZE];
    AppPlayDigestBytes(d);
    // Each call writes two digits and a terminator that the next call overwrites; the last
    // terminator lands in out[40].
    for (int i = 0; i < static_cast<int>(ZSHA1_DIGEST_SIZE); ++i)
        std::snprintf(out + 2 * i, 3, "%02x", d[i]);
}

void AppPlayDigestBytes(std::uint8_t out[20])
{
    std::vector<std::uint8_t> bytes;
    if (const CUnit* p = GetPlayerUnit())
    {
        sWord(&bytes, static_cast<std::uint32_t>(p->x));
        sWord(&bytes, static_cast<std::uint32_t>(p->y));
        sWord(&bytes, static_cast<std::uint32_t>(p->levelId));
        sWord(&bytes, static_cast<std::uint32_t>(p->mode));
        sWord(&bytes, static_cast<std::uint32_t>(CStatsGetUnitStat(p, kStatLife)));
    }
    std::vector<const CUnit*> units;
    CUnitForEachMain(
        CUNIT_TYPES, [](CUnit* u, void* c) { static_cast<std::vector<const CUnit*>*>(c)->push_back(u); }, &units);
    // The order of the store's walk must not reach the hash, so units are sorted by id, and by
    // type where two share an id.
    std::sort(units.begin(), units.end(),
              [](const CUnit* a, const CUnit* b) { return a->id != b->id ? a->id < b->id : a->type < b->type; });
    for (const CUnit* u : units)
    {
        sWord(&bytes, u->type);
        sWord(&bytes, u->classId);
        sWord(&bytes, u->id);
        sWord(&bytes, static_cast<std::uint32_t>(u->x));
        sWord(&bytes, static_cast<std::uint32_t>(u->y));
        sWord(&bytes, static_cast<std::uint32_t>(u->mode));
    }
    ZSha1Context c;
    ZSha1Init(&c);
    if (!bytes.empty())
        ZSha1Update(&c, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ZSha1Final(&c, out);
}

bool AppPlaySetRecordFile(const char* path, bool replay)
{
    RecordSetPath(path);
    RecordSetDigestSource(AppPlayDigestBytes);
    std::string reason;
    sReplay = replay;
    if (!replay)
        OptionRecord();
    else if (!LoadPlayback(&reason))
        std::fprintf(stderr, "play: the replay %s is refused: %s\n", path, reason.c_str());
    else if (!RecordGetInfo().kept)
    {
        // Without the seed record the game would be another one: better no replay than a wrong one.
        FreeRecording();
        OptionRecord(); // unloads it
        std::fprintf(stderr,
                     "play: the replay %s is refused: it does not keep the seed record its game began "
                     "with, so its game cannot be made again\n",
                     path);
    }
    RecordSetObserver({sPrintDigest,
                       [](std::uint32_t update)
                       {
        sEnded = true;
        sPrintDigest(update);
        std::uint8_t now[20];
        AppPlayDigestBytes(now);
        if (std::memcmp(now, RecordGetInfo().digest, sizeof now) != 0)
        {
            sDesynced = true;
            PlayPrint(("replay desync at update " + std::to_string(update) +
                       ": the game is not where its recording ended")
                          .c_str());
        }
                       },
                       [](std::uint32_t update, const RecordEntry&)
                       {
        sDesynced = true;
        PlayPrint(("replay desync at update " + std::to_string(update)).c_str());
    }});
    // Both refusals leave no playback loaded, so this one test reports them; a recording run
    // returns true.
    return !replay || IsPlaybackLoaded();
}

bool AppPlayReplayDesynced()
{
    // A replay whose game ended before the recording's last update went apart too.
    if (sReplay && IsPlaybackLoaded() && !sEnded && !sDesynced)
    {
        sDesynced = true;
        PlayPrint("replay desync: the game ended before its recording's last update");
    }
    return sDesynced;
}
