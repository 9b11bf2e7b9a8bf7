/*
 * Compiles the sound and environment tables into records and manages the wave data loaded for them
 * under a byte budget. Sound ids are row indexes, and row 0 is not loaded as a sound. Loading
 * makes room first by unloading the least recently used rows, then reads the file at once or
 * through an async request that the loader pass or a synchronous load completes. All state sits in
 * sCat, so a catalogue has to be started before its rows are used and freed before another is
 * started.
 */
#include "gamesound/sound_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gamesound/gamesound_context.h"
#include "gamesound/sound_ambience.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_voices.h"
#include "platform/fatal.h"
#include "platform/dsound.h"
#include "sound/sound_device.h"
#include "sound/sound_sample.h"
#include "sound/sound_wave.h"
#include "tables/levels.h"
#include "util/async_data.h"
#include "util/folders.h"
#include "util/mem.h"
#include "util/text_table.h"
#include "util/vrhell_file.h"

namespace
{
constexpr std::uint32_t kMb = 1024 * 1024;
// With spareRecent set, a row used fewer than this many frames ago is not evicted.
constexpr std::uint32_t kSpareRecentFrames = 750;
// The loader pass needs more than this many frames since the last one, so it runs on the 25th.
constexpr std::uint32_t kLoaderPeriod = 24;
// After a load found no room, the loader starts no async load until more than this many frames
// have passed.
constexpr std::uint32_t kNoRoomHold = 249;
constexpr std::int32_t kMaxInFlight = 15;

#define SND_FIELD(f) static_cast<std::uint32_t>(offsetof(ClientSoundsRecord, f))
#define ENV_FIELD(f) static_cast<std::uint32_t>(offsetof(SoundEnvironRecord, f))

// Ties each column heading to a type and a byte offset in the record, so a member whose width
// changes needs its type changed here too. Fields without a column, such as groupId and
// blockCount, are worked out in sStartCatalogue.
const ColumnDef kSoundColumns[] = {
    {"Filename", FIELD_ASCII, SOUND_FILENAME_CHARS, SND_FIELD(filename), nullptr},
    {"Volume", FIELD_BYTE, 0, SND_FIELD(volume), nullptr},
    {"Group Size", FIELD_BYTE, 0, SND_FIELD(groupSize), nullptr},
    {"Loop", FIELD_BYTE, 0, SND_FIELD(loop), nullptr},
    {"Fade In", FIELD_BYTE, 0, SND_FIELD(fadeIn), nullptr},
    {"Fade Out", FIELD_BYTE, 0, SND_FIELD(fadeOut), nullptr},
    {"Defer Inst", FIELD_BYTE, 0, SND_FIELD(deferInst), nullptr},
    {"Stop Inst", FIELD_BYTE, 0, SND_FIELD(stopInst), nullptr},
    {"Duration", FIELD_WORD, 0, SND_FIELD(duration), nullptr},
    {"Compound", FIELD_WORD, 0, SND_FIELD(compound), nullptr},
    {"Falloff", FIELD_DWORD, 0, SND_FIELD(falloff), nullptr},
    {"Reverb", FIELD_BYTE, 0, SND_FIELD(reverb), nullptr},
    {"Cache", FIELD_BYTE, 0, SND_FIELD(cache), nullptr},
    {"Async Only", FIELD_BYTE, 0, SND_FIELD(asyncOnly), nullptr},
    {"Priority", FIELD_BYTE, 0, SND_FIELD(priority), nullptr},
    {"Stream", FIELD_BYTE, 0, SND_FIELD(stream), nullptr},
    {"Stereo", FIELD_BYTE, 0, SND_FIELD(stereo), nullptr},
    {"Tracking", FIELD_BYTE, 0, SND_FIELD(tracking), nullptr},
    {"Solo", FIELD_BYTE, 0, SND_FIELD(solo), nullptr},
    {"Music Vol", FIELD_BYTE, 0, SND_FIELD(musicVol), nullptr},
    {"Block 1", FIELD_DWORD, 0, SND_FIELD(block[0]), nullptr},
    {"Block 2", FIELD_DWORD, 0, SND_FIELD(block[1]), nullptr},
    {"Block 3", FIELD_DWORD, 0, SND_FIELD(block[2]), nullptr},
    {"end", FIELD_END, 0, 0, nullptr},
};

const ColumnDef kEnvironColumns[] = {
    {"Song", FIELD_DWORD, 0, ENV_FIELD(song), nullptr},
    {"Day Ambience", FIELD_DWORD, 0, ENV_FIELD(dayAmbience), nullptr},
    {"Night Ambience", FIELD_DWORD, 0, ENV_FIELD(nightAmbience), nullptr},
    {"Day Event", FIELD_DWORD, 0, ENV_FIELD(dayEvent), nullptr},
    {"Night Event", FIELD_DWORD, 0, ENV_FIELD(nightEvent), nullptr},
    {"Event Delay", FIELD_DWORD, 0, ENV_FIELD(eventDelay), nullptr},
    {"Indoors", FIELD_BYTE, 0, ENV_FIELD(indoors), nullptr},
    {"Material 1", FIELD_DWORD, 0, ENV_FIELD(material1), nullptr},
    {"Material 2", FIELD_DWORD, 0, ENV_FIELD(material2), nullptr},
    {"EAX Environ", FIELD_DWORD, 0, ENV_FIELD(eax[0]), nullptr},
    {"EAX Env Size", FIELD_DWORD, 0, ENV_FIELD(eax[1]), nullptr},
    {"EAX Env Diff", FIELD_DWORD, 0, ENV_FIELD(eax[2]), nullptr},
    {"EAX Room Vol", FIELD_DWORD, 0, ENV_FIELD(eax[3]), nullptr},
    {"EAX Room HF", FIELD_DWORD, 0, ENV_FIELD(eax[4]), nullptr},
    {"EAX Decay Time", FIELD_DWORD, 0, ENV_FIELD(eax[5]), nullptr},
    {"EAX Decay HF", FIELD_DWORD, 0, ENV_FIELD(eax[6]), nullptr},
    {"EAX Reflect", FIELD_DWORD, 0, ENV_FIELD(eax[7]), nullptr},
    {"EAX Reflect Delay", FIELD_DWORD, 0, ENV_FIELD(eax[8]), nullptr},
    {"EAX Reverb", FIELD_DWORD, 0, ENV_FIELD(eax[9]), nullptr},
    {"EAX Rev Delay", FIELD_DWORD, 0, ENV_FIELD(eax[10]), nullptr},
    {"EAX Room Roll", FIELD_DWORD, 0, ENV_FIELD(eax[11]), nullptr},
    {"EAX Air Absorb", FIELD_DWORD, 0, ENV_FIELD(eax[12]), nullptr},
    {"end", FIELD_END, 0, 0, nullptr},
};

// The prev, next and songPositions arrays are sized from the tables, so they are valid only for
// the catalogue that filled them.
struct Catalogue
{
    ClientSoundsRecord* sounds = nullptr;
    std::int32_t soundCount = 0;
    SoundEnvironRecord* environs = nullptr;
    std::int32_t environCount = 0;
    std::int32_t firstSong = 0;
    std::int32_t lastSong = 0;
    // One slot for each id from firstSong to lastSong, indexed by id - firstSong.
    std::vector<std::uint32_t> songPositions;
    std::uint32_t frame = 0;
    std::uint32_t loaderFrame = 0;
    std::uint32_t failedLoadFrame = 0;
    // Counts the rows in SOUND_LOADING; it goes up in SoundLoad and down in SoundFinishLoad, or in
    // SoundUnload when a load is dropped midway.
    std::int32_t inFlight = 0;
    // Sum of fileSize over loaded and loading rows, so bytes still on their way already count
    // against the budget.
    std::uint32_t loadedBytes = 0;
    // Starting or freeing a catalogue leaves this alone, so a budget set earlier stays in force.
    std::uint32_t budget = 3 * kMb;
    // Loaded ids in order of last use, oldest first, as links by id (-1 none).
    std::vector<std::int32_t> prev, next;
    std::int32_t head = -1, tail = -1;
    bool loaded = false;
};
Catalogue sCat;

// Takes the text (a MemAlloc buffer) in every case.
template <typename T>
T* sCompile(char* text, std::uint32_t size, const ColumnDef* columns, std::int32_t* count)
{
    *count = 0;
    if (!text)
        return nullptr;
    TableText* table = TableTextOpen(text, size);
    if (!table)
        return nullptr;
    const std::int32_t rows = TableTextGetRowCount(table);
    // An empty or oversized table is refused as a whole; the caller then gets null and a count of
    // 0.
    if (rows <= 0 || rows > 65536)
    {
        TableTextClose(table);
        return nullptr;
    }
    auto* records = static_cast<T*>(MEM_ALLOC(sizeof(T) * std::size_t(rows), 0));
    // Fields that no column fills, such as load state, reference count and recent variants, start
    // from this zero.
    std::memset(records, 0, sizeof(T) * std::size_t(rows));
    const int ok = TableTextCompile(table, columns, records, rows, sizeof(T));
    TableTextClose(table);
    if (!ok)
    {
        MEM_FREE(records);
        return nullptr;
    }
    *count = rows;
    return records;
}

char* sReadText(const char* name, std::uint32_t* size)
{
    char path[SOUND_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s\\%s", "DATA\\GLOBAL\\EXCEL", name);
    *size = 0;
    return static_cast<char*>(VrHellLoadFile(nullptr, path, size));
}

// The compile step takes over its text buffer, so the caller's text is copied first. No terminator
// is added; the size travels beside the copy.
char* sCopyText(const char* text, std::size_t size)
{
    if (!text || size == 0 || size > 0x7FFFFFFF)
        return nullptr;
    auto* copy = static_cast<char*>(MEM_ALLOC(size, 0));
    std::memcpy(copy, text, size);
    return copy;
}

void sStartCatalogue(char* soundsText, std::uint32_t soundsSize, char* environText, std::uint32_t environSize,
                     int background);

void sListRemove(std::int32_t id)
{
    const std::int32_t p = sCat.prev[id], n = sCat.next[id];
    // A sole member has no neighbours on either side, just like an id that is not listed, so the
    // head has to be checked as well.
    const bool member = p >= 0 || n >= 0 || sCat.head == id;
    if (!member)
        return;
    (p >= 0 ? sCat.next[p] : sCat.head) = n;
    (n >= 0 ? sCat.prev[n] : sCat.tail) = p;
    // Both links back at -1 mark the id as unlisted for the next membership test.
    sCat.prev[id] = sCat.next[id] = -1;
}

void sListAppend(std::int32_t id)
{
    // Unlinking first moves an id already in the list to the end. It also has to come before the
    // tail is read, or an id that is the tail would be linked to itself.
    sListRemove(id);
    sCat.prev[id] = sCat.tail;
    sCat.next[id] = -1;
    (sCat.tail >= 0 ? sCat.next[sCat.tail] : sCat.head) = id;
    sCat.tail = id;
}

// Setting lastUse and moving the row to the tail together keeps the list sorted by last use, which
// eviction relies on.
void sStamp(std::int32_t id)
{
    sCat.sounds[id].lastUse = sCat.frame;
    sListAppend(id);
}

// The group's rows, cut at the table's last row: a "Group Size" is text anyone can edit.
void sGroupRange(std::int32_t id, std::int32_t* first, std::int32_t* end)
{
    const ClientSoundsRecord& r = sCat.sounds[id];
    *first = r.groupId;
    // Starting from groupId lets any member's id find the whole group. With 100 rows, a group at
    // 98 of size 5 gives 98 to 100, end excluded.
    std::int64_t e = std::int64_t(r.groupId) + r.groupSize;
    *end = static_cast<std::int32_t>(e > sCat.soundCount ? sCat.soundCount : e);
}

// The first pass spares rows that are referenced or marked for the cache; the second pass drops
// that protection. A row on a voice is refused in both, because SoundUnload checks for it.
bool sQualifies(std::int32_t id, bool firstPass, bool spareRecent)
{
    const ClientSoundsRecord& r = sCat.sounds[id];
    if (firstPass && (r.refCount != 0 || r.cache != 0))
        return false;
    if (spareRecent && sCat.frame - r.lastUse < kSpareRecentFrames)
        return false;
    return !SoundIsRecordOnVoice(id);
}

bool sEvictOne(bool firstPass, bool spareRecent)
{
    for (std::int32_t id = sCat.head; id >= 0; id = sCat.next[id])
        if (sQualifies(id, firstPass, spareRecent))
        {
            // Unloading unlinks the id and resets its next link, so the walk has to stop here.
            SoundUnload(id);
            return true;
        }
    return false;
}

// Makes room for size bytes; false when a cycle unloaded nothing.
bool sMakeRoom(std::uint32_t size, bool synchronous, bool spareRecent)
{
    const std::uint64_t budget = sCat.budget;
    // The sum is 64-bit so that it cannot wrap. With a 3 MB budget of 3145728 bytes, 3000000
    // loaded and 200000 wanted, at least 54272 bytes must go.
    auto over = [&] { return std::uint64_t(sCat.loadedBytes) + size > budget; };
    if (!over())
        return true;
    while (over())
    {
        bool any = sEvictOne(true, spareRecent);
        // Only a synchronous load may push out referenced or cached rows. The eviction call stands
        // left of the || so that it runs even when the first pass already unloaded something.
        if (synchronous && over())
            any = sEvictOne(false, spareRecent) || any;
        if (!any)
        {
            // Rows unloaded before the failure stay unloaded. The frame noted here makes the
            // loader hold back its async loads.
            sCat.failedLoadFrame = sCat.frame;
            return false;
        }
    }
    return true;
}
} // namespace

void SoundLoadTables(int background)
{
    // Without a sound device no catalogue is started, so SoundTablesLoaded stays false and the
    // record lookups return null.
    if (!VrSoundIsAvailable())
        return;
    std::uint32_t soundsSize = 0, environSize = 0;
    char* sounds = sReadText("sounds.txt", &soundsSize);
    char* environs = sReadText("soundenviron.txt", &environSize);
    sStartCatalogue(sounds, soundsSize, environs, environSize, background);
}

void SoundLoadTablesFromText(const char* sounds, std::size_t soundsSize, const char* environs,
                             std::size_t environSize, int background)
{
    // Works without asking for a sound device. Null or empty text gives a null copy, and so a
    // table with no rows.
    sStartCatalogue(sCopyText(sounds, soundsSize), std::uint32_t(soundsSize), sCopyText(environs, environSize),
                    std::uint32_t(environSize), background);
}

namespace
{
void sStartCatalogue(char* soundsText, std::uint32_t soundsSize, char* environText, std::uint32_t environSize,
                     int background)
{
    // A second start would overwrite the record pointers and leak them, so SoundFreeTables has to
    // come first.
    MX_CHECK(!sCat.loaded);
    sCat.sounds = sCompile<ClientSoundsRecord>(soundsText, soundsSize, kSoundColumns, &sCat.soundCount);
    sCat.environs = sCompile<SoundEnvironRecord>(environText, environSize, kEnvironColumns, &sCat.environCount);
    sCat.loaded = true;
    // g and n hold the start and size of the latest row with a group size. If row 10 has size 3,
    // rows 11 and 12 with size 0 get groupId 10 and size 1, while row 13 becomes its own group.
    std::int32_t g = 0, n = 1;
    for (std::int32_t id = 1; id < sCat.soundCount; ++id)
    {
        ClientSoundsRecord& r = sCat.sounds[id];
        r.groupId = (g != 0 && g <= id && id < g + n) ? g : id;
        if (r.groupSize == 0)
            r.groupSize = 1;
        else
        {
            g = id;
            n = r.groupSize;
        }
        r.blockCount = 0;
        // The first -1 ends the block list, so 4000, -1, 9000 counts one block.
        while (r.blockCount < 3 && r.block[r.blockCount] != -1)
            ++r.blockCount;
    }
    // Starting first above every id and last at 0 lets the first valid song set both ends.
    sCat.firstSong = sCat.soundCount;
    sCat.lastSong = 0;
    for (std::int32_t i = 0; i < sCat.environCount; ++i)
    {
        const std::int32_t s = sCat.environs[i].song;
        if (s < 1 || s >= sCat.soundCount)
            continue;
        if (s < sCat.firstSong)
            sCat.firstSong = s;
        if (s > sCat.lastSong)
            sCat.lastSong = s;
    }
    sCat.songPositions.clear();
    // Songs 40 and 43 give four slots, and ids 41 and 42 get one too.
    if (sCat.lastSong >= sCat.firstSong)
        sCat.songPositions.assign(std::size_t(sCat.lastSong - sCat.firstSong + 1), 0);
    sCat.prev.assign(std::size_t(sCat.soundCount), -1);
    sCat.next.assign(std::size_t(sCat.soundCount), -1);
    sCat.head = sCat.tail = -1;
    sCat.loadedBytes = 0;
    SoundRandomReset();
    SoundStartSystem(background);
    SoundInstancesInit();
    MusicReset();
    GsResetUnitSounds();
    VrSoundSetMasterVolume(255);
    sCat.frame = 0;
    sCat.loaderFrame = 0;
    sCat.failedLoadFrame = 0;
    sCat.inFlight = 0;
}
} // namespace

void SoundFreeTables()
{
    if (!sCat.loaded)
        return;
    // Voices, instances and the sound system are shut down before the unload loop, because
    // SoundUnload checks that no voice still holds the row.
    StopAllVoices();
    SoundInstancesStopAll();
    SoundInstancesFreeAll();
    SoundStopSystem();
    MEM_FREE(sCat.environs);
    sCat.environs = nullptr;
    sCat.environCount = 0;
    // The records own their requests and file buffers, so these are released before the record
    // array is freed.
    for (std::int32_t id = 1; id < sCat.soundCount; ++id)
        if (sCat.sounds[id].loadState != SOUND_NOT_LOADED)
            SoundUnload(id);
    if (sCat.sounds)
        MEM_FREE(sCat.sounds);
    sCat.sounds = nullptr;
    sCat.soundCount = 0;
    sCat.songPositions.clear();
    sCat.firstSong = sCat.lastSong = 0;
    sCat.loaded = false;
}

bool SoundTablesLoaded() { return sCat.loaded; }
std::int32_t SoundGetCount() { return sCat.soundCount; }

// Row 0 yields a record like any other row, so callers that must exclude it test the id
// themselves. The pointer dies with SoundFreeTables.
ClientSoundsRecord* SoundGetRecord(std::int32_t id)
{
    if (!sCat.sounds || id < 0 || id >= sCat.soundCount)
        return nullptr;
    return &sCat.sounds[id];
}

std::int32_t GetSoundGroupId(std::int32_t id)
{
    const ClientSoundsRecord* r = SoundGetRecord(id);
    return r ? r->groupId : 0;
}
std::int32_t GetSoundGroupSize(std::int32_t id)
{
    const ClientSoundsRecord* r = SoundGetRecord(id);
    return r ? r->groupSize : 0;
}
std::int32_t GetSoundLoop(std::int32_t id)
{
    const ClientSoundsRecord* r = SoundGetRecord(id);
    return r ? r->loop : 0;
}

std::int32_t SoundGetEnvironCount() { return sCat.environCount; }
const SoundEnvironRecord* SoundGetEnvironRecord(std::int32_t row)
{
    if (!sCat.environs || row < 0 || row >= sCat.environCount)
        return nullptr;
    return &sCat.environs[row];
}
std::int32_t GetFirstSongId() { return sCat.firstSong; }
std::int32_t GetLastSongId() { return sCat.lastSong; }
// Slot 0 belongs to GetFirstSongId(), not to id 0.
std::uint32_t* GetSongPositionTable() { return sCat.songPositions.empty() ? nullptr : sCat.songPositions.data(); }
// This is a range test: an id between two songs passes even if no environment names it.
bool SoundIsSongId(std::int32_t id)
{
    return !sCat.songPositions.empty() && id >= sCat.firstSong && id <= sCat.lastSong;
}
std::uint32_t* SoundSongPosition(std::int32_t id)
{
    return SoundIsSongId(id) ? &sCat.songPositions[std::size_t(id - sCat.firstSong)] : nullptr;
}

// The context answers 0 without a player or a room.
std::int32_t GetPlayerLevelId() { return GsPlayerLevelId(); }

std::int32_t GetPlayerSoundEnv()
{
    const std::int32_t level = GetPlayerLevelId();
    // A levelSoundEnv callback in the context takes precedence over the level table. Without a
    // level, neither is asked and the answer is 0.
    if (level > 0 && GameSoundGetContext().levelSoundEnv)
        return GameSoundGetContext().levelSoundEnv(level);
    const LevelsRecord* record = level > 0 ? DataTblsGetLevelRecord(level) : nullptr;
    return record ? record->nSoundEnv : 0;
}

// Speech ids go under DATA\LOCAL\SFX, music ids under DATA\GLOBAL\MUSIC and the rest under
// DATA\GLOBAL\SFX. For an unknown id the buffer is left as an empty string.
bool SoundGetFilePath(std::int32_t id, char* buffer, std::size_t size)
{
    buffer[0] = 0;
    const ClientSoundsRecord* r = SoundGetRecord(id);
    if (!r)
        return false;
    const bool speech = id >= SOUND_ID_SPEECH_FIRST && id <= SOUND_ID_SPEECH_LAST;
    const bool music = id >= SOUND_ID_MUSIC_FIRST && id <= SOUND_ID_MUSIC_LAST;
    char name[SOUND_FILENAME_CHARS + 1];
    std::memcpy(name, r->filename, sizeof name);
    // Ends the name even when the filename field is filled to its last character.
    name[SOUND_FILENAME_CHARS] = 0;
    const int n = std::snprintf(buffer, size, "DATA%s%s%s", speech ? "\\LOCAL" : "\\GLOBAL",
                                music ? "\\MUSIC\\" : "\\SFX\\", name);
    // The path must also fit SOUND_PATH_SIZE, however large the caller's buffer is.
    MX_CHECK(n > 0 && std::size_t(n) < SOUND_PATH_SIZE && std::size_t(n) < size);
    return true;
}

// Picks from the rows id to id + n - 1 and steers away from the latest variants. It does not store
// its choice; SoundRecordVariant does. Later members of a group have size 1 and come back
// unchanged.
std::int32_t SoundPickVariant(std::int32_t id)
{
    const ClientSoundsRecord* r = SoundGetRecord(id);
    if (!r || r->groupSize < 2)
        return id;
    // Variants past the table's last row do not exist.
    const std::int32_t n = std::min<std::int32_t>(r->groupSize, sCat.soundCount - id);
    if (n < 2)
        return id;
    // k is how many recent variants to avoid: one for a pair, two for larger groups. In groups of
    // two or three, a roll of 0 lowers it by one, so a small group does not settle into a fixed
    // rotation.
    std::int32_t k = std::min(n - 1, 2);
    if (n <= 3 && RandomFromPlayerSeed(n + 1) == 0)
        --k;
    const std::int32_t recent[2] = {r->lastVariant, r->prevVariant};
    // k stays below n, so at least one candidate is left and the loop can end. With id 100, n 3
    // and recent 101 and 102, k 2 leaves only 100, while k 1 leaves 100 and 102.
    for (;;)
    {
        const std::int32_t candidate = id + RandomFromPlayerSeed(n);
        bool avoided = false;
        for (std::int32_t i = 0; i < k; ++i)
            avoided = avoided || candidate == recent[i];
        if (!avoided)
            return candidate;
    }
}

void SoundRecordVariant(std::int32_t id, std::int32_t variant)
{
    ClientSoundsRecord* r = SoundGetRecord(id);
    if (!r)
        return;
    // The shift has to come before the new value is stored, or both slots would hold the same
    // variant.
    r->prevVariant = r->lastVariant;
    r->lastVariant = variant;
}

namespace
{
// Falloff values 0 to 4 select a near and far pair. Any other value, or an unknown id, gets 60 and
// 700, the same as 1.
void sFalloff(std::int32_t id, float* nearD, float* farD)
{
    const ClientSoundsRecord* r = SoundGetRecord(id);
    static const float kTable[5][2] = {{60, 400}, {60, 700}, {200, 1000}, {400, 1500}, {2000, 2000}};
    const std::int32_t f = r ? r->falloff : 1;
    const bool known = f >= 0 && f <= 4;
    *nearD = known ? kTable[f][0] : 60.0f;
    *farD = known ? kTable[f][1] : 700.0f;
}
} // namespace

float SoundGetFalloffNear(std::int32_t id)
{
    float n, f;
    sFalloff(id, &n, &f);
    return n;
}
float SoundGetFalloffFar(std::int32_t id)
{
    float n, f;
    sFalloff(id, &n, &f);
    return f;
}

// References cover the whole group, since any of its variants may be the one picked. Releasing a
// row whose count is already 0 is ignored.
void SoundAddRef(std::int32_t id, std::int32_t delta)
{
    ClientSoundsRecord* r = SoundGetRecord(id);
    if (id == 0 || !r || (r->refCount == 0 && delta == -1) || r->groupSize == 0)
        return;
    std::int32_t first, end;
    sGroupRange(id, &first, &end);
    for (std::int32_t i = first; i < end; ++i)
    {
        sCat.sounds[i].refCount += delta;
        MX_CHECK(sCat.sounds[i].refCount >= 0);
    }
}

void SoundClearRefs(std::int32_t id)
{
    if (id == 0 || !SoundGetRecord(id))
        return;
    std::int32_t first, end;
    sGroupRange(id, &first, &end);
    for (std::int32_t i = first; i < end; ++i)
        sCat.sounds[i].refCount = 0;
}

// A failed row is not tried again, whereas lack of room or a refused async request leaves it
// unmarked so that a later call can retry.
void SoundLoad(std::int32_t id, bool synchronous, bool spareRecent)
{
    ClientSoundsRecord* r = SoundGetRecord(id);
    if (!r || id == 0 || r->failed || r->loadState == SOUND_LOADED)
        return;
    // An async load is already under way; a synchronous caller completes that one instead of
    // reading the file twice.
    if (r->loadState == SOUND_LOADING)
    {
        if (synchronous)
            SoundFinishLoad(r);
        return;
    }
    char path[SOUND_PATH_SIZE];
    SoundGetFilePath(id, path, sizeof path);
    HZFILE file = nullptr;
    if (!UtilFileOpen(path, &file))
    {
        r->failed = 1;
        return;
    }
    const DWORD size = UtilFileGetSize(file, nullptr);
    UtilFileClose(file);
    // 0xFFFFFFFF is the size call's error value, not a length.
    if (size == 0 || size == 0xFFFFFFFFu)
    {
        r->failed = 1;
        return;
    }
    if (!sMakeRoom(size, synchronous, spareRecent))
        return;
    if (synchronous)
    {
        std::uint32_t got = 0;
        auto* data = static_cast<std::uint8_t*>(VrHellLoadFile(nullptr, path, &got));
        // The file was only sized above; archives and files change, so a vanished or
        // emptied file fails its row as one that does not open.
        if (!data || got == 0)
        {
            if (data)
                MEM_FREE(data);
            r->failed = 1;
            return;
        }
        r->fileBuffer = data;
        r->fileSize = got;
        r->request = nullptr;
        // Counts the bytes actually read, which may differ from the size that room was made for.
        sCat.loadedBytes += got;
        sStamp(id);
        // SoundPrepareWave checks for this state, so it has to be set first.
        r->loadState = SOUND_LOADED;
        SoundPrepareWave(r);
        // Unloading gives the bytes and the list place back but leaves failed set.
        if (r->failed)
            SoundUnload(id);
        return;
    }
    AsyncRequest* request = AsyncDataOpen(0, path, 1, 0, -1, nullptr, nullptr, -2);
    if (!request)
        return;
    r->request = request;
    // The size is charged before the data arrives, so later loads see this one in the budget.
    r->fileSize = AsyncDataGetData(request);
    sCat.loadedBytes += r->fileSize;
    sStamp(id);
    r->loadState = SOUND_LOADING;
    ++sCat.inFlight;
}

void SoundFinishLoad(ClientSoundsRecord* record)
{
    MX_CHECK(record && record->loadState == SOUND_LOADING && record->request);
    record->fileBuffer = static_cast<std::uint8_t*>(AsyncDataWait(record->request));
    // Leaving SOUND_LOADING before a possible unload keeps SoundUnload from lowering inFlight a
    // second time.
    record->loadState = SOUND_LOADED;
    --sCat.inFlight;
    if (!record->fileBuffer)
        record->failed = 1;
    else
        SoundPrepareWave(record);
    // The id is the record's index in the array, so the record must be an element of sCat.sounds.
    if (record->failed)
        SoundUnload(static_cast<std::int32_t>(record - sCat.sounds));
}

void SoundPrepareWave(ClientSoundsRecord* record)
{
    MX_CHECK(record && record->loadState == SOUND_LOADED);
    record->sampleData = nullptr;
    record->sampleSize = 0;
    DWORD size = record->fileSize;
    WAVEFORMATEX format{};
    const BYTE* data = record->fileBuffer ? VrSoundParseWave(record->fileBuffer, &size, &format) : nullptr;
    // Only 16-bit mono or stereo data at 22050 Hz is accepted; anything else marks the row failed,
    // and the caller unloads it.
    if (!data || format.wBitsPerSample != 16 || format.nSamplesPerSec != 22050 ||
        (format.nChannels != 1 && format.nChannels != 2) || size == 0)
    {
        record->failed = 1;
        return;
    }
    record->sampleData = data;
    record->sampleSize = size;
    // The file's channel count replaces what the Stereo column gave.
    record->stereo = format.nChannels == 2 ? 1 : 0;
}

void SoundUnload(std::int32_t id)
{
    ClientSoundsRecord* r = SoundGetRecord(id);
    if (!r || r->loadState == SOUND_NOT_LOADED)
        return;
    MX_CHECK(!SoundIsRecordOnVoice(id));
    if (r->loadState == SOUND_LOADING)
        --sCat.inFlight;
    // The clamp stops the unsigned total from wrapping below 0.
    sCat.loadedBytes -= std::min(sCat.loadedBytes, r->fileSize);
    sListRemove(id);
    r->lastUse = 0;
    // While a request exists the buffer came from it, so the request is freed instead of the
    // buffer. Only a synchronous load leaves a buffer of its own.
    if (r->request)
        AsyncDataFree(r->request);
    else if (r->fileBuffer)
        MEM_FREE(r->fileBuffer);
    r->request = nullptr;
    r->fileBuffer = nullptr;
    r->fileSize = 0;
    r->sampleData = nullptr;
    r->sampleSize = 0;
    r->loadState = SOUND_NOT_LOADED;
}

void SoundTouch(std::int32_t id)
{
    // Rows that are not loaded must stay out of the use list, or eviction would pick them and free
    // nothing.
    if (SoundGetRecord(id) && SoundGetRecord(id)->loadState != SOUND_NOT_LOADED)
        sStamp(id);
}

void SoundLoaderUpdate(std::uint32_t frame)
{
    if (!sCat.sounds)
        return;
    // Frame 0 passes every time. After a pass at frame 100 the next one runs at 125.
    if (frame != 0 && frame - sCat.loaderFrame <= kLoaderPeriod)
        return;
    const std::int32_t last = std::min(SOUND_ID_PRELOAD_LAST, sCat.soundCount - 1);
    for (std::int32_t id = 1; id <= last; ++id)
    {
        ClientSoundsRecord& r = sCat.sounds[id];
        // Only rows that are referenced or marked for the cache are loaded ahead; streamed rows
        // are left out.
        if (r.loadState == SOUND_NOT_LOADED && !r.failed && !r.stream && (r.refCount != 0 || r.cache != 0))
        {
            // Frame 0 loads synchronously and ignores the limits. Later frames load
            // asynchronously, and after a failure at frame 1000 loads start again from 1250. The
            // frame passed in has to run on the same clock as sCat.frame, which stamped the
            // failure.
            if (frame == 0 || (sCat.inFlight < kMaxInFlight && frame - sCat.failedLoadFrame > kNoRoomHold))
                SoundLoad(id, frame == 0, true);
        }
        else if (r.loadState == SOUND_LOADING && AsyncDataPoll(r.request))
            SoundFinishLoad(&r);
    }
    sCat.loaderFrame = frame;
}

// Lowering the budget unloads nothing by itself; the next load that needs room does.
void SoundSetCacheBudget(std::uint32_t bytes) { sCat.budget = bytes; }
std::uint32_t SoundGetCacheBudget() { return sCat.budget; }
std::uint32_t SoundGetLoadedBytes() { return sCat.loadedBytes; }
std::uint32_t SoundGetFailedLoadFrame() { return sCat.failedLoadFrame; }
std::uint32_t GetSoundFrame() { return sCat.frame; }
void SoundAdvanceFrame() { ++sCat.frame; }

void StopAllSounds()
{
    StopAllVoices();
    SoundInstancesStopAll();
}

void SoundDebugHook() {}

// A tenth of the memory above 11 MB, held between 3 and 5 MB: 32 MB gives 2.1 and is raised to 3,
// 48 MB gives 3.7, and 64 MB gives 5.3 and is cut to 5.
std::uint32_t SoundBudgetForMemory(std::uint64_t physicalBytes)
{
    // The comparison keeps the unsigned subtraction from wrapping when there is less than 11 MB.
    const std::uint64_t above = physicalBytes > 11ull * kMb ? physicalBytes - 11ull * kMb : 0;
    const std::uint64_t tenth = above / 10;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(tenth, 3ull * kMb), 5ull * kMb));
}
