// Recording and playback of a single-player game: the window messages the player caused,
// stamped with the game's update count, kept in blocks of 500 and written to "Record.dr1" in
// the user's data folder when the game ends; a playback hands the recorded seed to the local
// server and feeds the messages back on exactly their updates while live input is ignored.
// A file is outside input: one whose header or counts disagree with each other or with its
// size is refused with the reason, and a playback that goes apart from its recording stops at
// that entry (the game goes on with live input) instead of ending the program.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::uint32_t RECORD_BLOCK_ENTRIES = 500;
inline constexpr std::uint32_t RECORD_MAX_ENTRIES = 1000000;
inline constexpr const char* RECORD_FILE_NAME = "Record.dr1";
inline constexpr std::uint32_t RECORD_DIGEST_SIZE = 20;

struct RecordEntry
{
    std::uint32_t update, message, wParam, lParam;
};

// Options "r" and "p": each undoes the other when it came first.
void OptionRecord();
void OptionPlayback();
// Back to a program's start: nothing armed, loaded, running or recorded (the path is kept).
void RecordReset();
bool IsRecordingArmed();
bool IsPlaybackLoaded();
bool IsPlaybackRunning();
void StartRecording();
void StartPlayback();

// Every window message; only input the game reacts to is kept, while recording is on.
void RecordWindowMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
// At the start of each game frame: the entries due at this update go to the dispatch.
void ReplayDueMessages();

// The file's path: an explicit one (mxtool play) or the user's data folder.
void RecordSetPath(const char* path); // null or empty: the data folder
std::string RecordGetPath();
// Writes the recording; false with the reason.
bool WriteRecording(std::string* reason);
// Loads a playback from the file (OptionPlayback's load); false, nothing loaded, with the reason.
bool LoadPlayback(std::string* reason);
void FreeRecording();
// The loaded playback's seed to the local server again, before the game is created.
void RecordGiveSeed();

// What the recording reads of the game: the update count, the act's seed word, the dispatch to
// the main window's handlers and the local server's fixed seed. Null entries: the client's own.
struct RecordHooks
{
    std::uint32_t (*update)();
    std::uint32_t (*seed)();
    void (*dispatch)(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    void (*setSeed)(std::uint32_t seed);
};
void RecordSetHooks(const RecordHooks& hooks);
// What the game looks like where a recording ends (kept with it, for a replay to be held to).
void RecordSetDigestSource(void (*source)(std::uint8_t out[RECORD_DIGEST_SIZE]));
// Who hears that a recording was written, a playback reached its last update, or went apart.
struct RecordObserver
{
    void (*written)(std::uint32_t update);
    void (*ended)(std::uint32_t update);
    void (*desynced)(std::uint32_t update, const RecordEntry& expected);
};
void RecordSetObserver(const RecordObserver& observer);
// The client window procedure offers every message here and asks whether live input is ignored.
void RecordInstallWindowRecorder();

struct RecordInfo
{
    std::uint32_t blocks, entries;           // of the recording or the loaded playback
    std::uint32_t endUpdate, seed;           // the loaded playback's header
    std::uint32_t replayed;                  // entries fed back so far
    bool desynced;                           // the playback stopped at an entry off its update
    std::uint32_t desyncUpdate;              // the update it stopped at
    RecordEntry desyncEntry;                 // the entry it expected
    bool ended;                              // the playback reached its last update
    bool kept;                               // the loaded file keeps its game's seed record and end digest
    std::uint8_t digest[RECORD_DIGEST_SIZE]; // the loaded playback's game where it was recorded to end
};
RecordInfo RecordGetInfo();
// The entry at an index of the chain (tests); false past the end.
bool RecordGetEntry(std::uint32_t index, RecordEntry* out);
