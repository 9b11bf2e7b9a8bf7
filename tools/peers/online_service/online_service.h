// Our test service of the online protocol, on loopback: the selector, the client information
// and its answer, pings, keep-alives and file times, a journal line per message received, and
// hostile streams for the client's defences. Written as any peer of the protocol would be: it
// shares no code with the client library, so that the client's tests have an oracle.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Hostile streams, sent after the client information has been answered (a set of bits).
enum OnlineHostile : unsigned
{
    ONLINE_HOSTILE_RANDOM = 1u << 0,        // frames of random ids and bytes, with garbage between
    ONLINE_HOSTILE_OVERSIZE = 1u << 1,      // a frame announced (and sent) longer than 8,192 bytes
    ONLINE_HOSTILE_SHORT_LENGTH = 1u << 2,  // length fields of 0 to 3
    ONLINE_HOSTILE_HIGH_ID = 1u << 3,       // well-formed frames of ids 94 to 255
    ONLINE_HOSTILE_SHORT_PAYLOAD = 1u << 4, // every id with a length rule, one byte short and empty
    ONLINE_HOSTILE_ALL = 0x1Fu,
    // Downloads (not in "all": each changes what a download gets rather than the message stream).
    ONLINE_HOSTILE_DL_NAME = 1u << 5, // the answer header names "../" and the file asked
    ONLINE_HOSTILE_DL_SIZE = 1u << 6, // the answer header announces 4 GiB less 16 bytes
    ONLINE_HOSTILE_DL_CUT = 1u << 7,  // each file's first answer stops after half its bytes
    ONLINE_HOSTILE_UNASKED = 1u << 8, // a file-time answer for a file the client never asked
    // Chat events of every id with random flags, names and texts, to a connection in chat.
    ONLINE_HOSTILE_CHAT = 1u << 9,
};

struct OnlineRealmEntry
{
    std::string name;
    std::string host;
    int port;
};

struct OnlineServiceConfig
{
    int port = 0;      // 0: the kernel picks one
    int seconds = 0;   // 0: until SIGTERM or SIGINT
    int logonType = 0; // told to the client in the answer of its information: 0 hashed, 1 SRP
    // A wrong answer of the SRP logon, for the client's defences: "zero-b" (B = 0), "wrong-proof"
    // (a server proof that does not match), "short-proof" (the proof answer without its proof) or
    // "upgrade-twice" (status 5 again after an upgrade).
    std::string logonFault;
    bool emailRequest = false; // ask for an e-mail address (0x59) after a logon
    std::string accountsFile;
    std::string filesDir; // files whose times and contents the service hands out (selector 2)
    std::vector<OnlineRealmEntry> realms;
    std::string realmPassword; // the realm logon's proof is checked against it
    // News items, read again for every request: "TIME TEXT" lines and one "cutoff TIME"; the
    // answer holds the items at or after the time asked (so a changed text of the newest is sent).
    std::string newsFile;
    // The advertisement: its file (downloaded under its own name) and its link.
    std::string adFile, adLink;
    std::string journalFile; // empty: the journal goes to the output
    unsigned hostile = 0;
    std::uint32_t seed = 1; // of the hostile streams, so a failing run can be repeated
};

// The names of the hostile switches, for the command line and its usage.
struct OnlineHostileName
{
    const char* name;
    unsigned bits;
};
inline constexpr OnlineHostileName kOnlineHostileNames[] = {
    {"random", ONLINE_HOSTILE_RANDOM},
    {"oversize", ONLINE_HOSTILE_OVERSIZE},
    {"short-length", ONLINE_HOSTILE_SHORT_LENGTH},
    {"high-id", ONLINE_HOSTILE_HIGH_ID},
    {"short-payload", ONLINE_HOSTILE_SHORT_PAYLOAD},
    {"all", ONLINE_HOSTILE_ALL},
    {"dl-name", ONLINE_HOSTILE_DL_NAME},
    {"dl-size", ONLINE_HOSTILE_DL_SIZE},
    {"dl-cut", ONLINE_HOSTILE_DL_CUT},
    {"unasked", ONLINE_HOSTILE_UNASKED},
    {"chat", ONLINE_HOSTILE_CHAT},
};

// Listens on 127.0.0.1, prints "listening on 127.0.0.1:N" to out, serves until the time is up
// or a signal asks it to end. Returns the exit status: 0, or 1 after a line on err.
int OnlineServiceRun(const OnlineServiceConfig& config, std::FILE* out, std::FILE* err);
