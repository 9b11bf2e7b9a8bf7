// The online client's transport: the connect thread (gateway resolve, the staggered fan-out to
// the fastest server, the selector byte and the client information), the receive loop with its
// frame parser and handler dispatch, framed sends, the keep-alive, the answer table and its
// waits, and the disconnect. Frames are 0xFF, id, u16 length (with the 4-byte header), payload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr int VG_MESSAGE_IDS = 94; // ids 0..93 have a handler slot and an answer
inline constexpr std::uint16_t VG_DEFAULT_PORT = 6112;
inline constexpr int VG_FRAME_MAX = 8192; // the receive buffer, and the largest frame either way
inline constexpr DWORD VG_KEEPALIVE_MS = 180000;
inline constexpr DWORD VG_ANSWER_WAIT_MS = 45001;
inline constexpr DWORD VG_STAGGER_MS = 5000;
inline constexpr int VG_MAX_ATTEMPTS = 32;
inline constexpr int VG_MAX_EMPTY_PASSES = 61; // the next empty pass ends the search
inline constexpr std::uint32_t VG_CLIENT_VERSION = 14;

enum VgConnectStage : std::uint32_t
{
    VG_STAGE_STARTED = 0,
    VG_STAGE_RESOLVING = 1,
    VG_STAGE_SEARCHING = 2,
    VG_STAGE_CONNECTED = 3,
    VG_STAGE_READY = 4,
};

std::intptr_t VgConnect();
int VgDisconnect();
int VgIsConnected();
std::uint32_t VgGetConnectStage(std::uint32_t* stage);
int VgSendMessage(std::uint8_t id, const void* payload, int length);

void VgClearAnswer(int id);
// Waits up to 45,001 ms on the client's clock; on the thread that set a wait pump it runs the
// pump between polls, and a pump that answers nonzero (Cancel) ends the wait with 0.
int VgWaitAnswer(int id);
int VgAnswerArrived(int id);
std::uint32_t VgAnswerResult(int id);
void VgSetAnswerResult(int id, std::uint32_t value);
// How often the id's message arrived since the last reset (what mxtool online client prints).
std::uint32_t VgAnswerCount(int id);
// How many frames of the id went out since the last reset.
std::uint32_t VgSentCount(int id);
void VgResetAnswers();
int VgSetDisconnected();
int VgIsDisconnected();

int VgGetPeerAddress(void* address, std::uint32_t* size);
int VgGetLocalAddress(void* address, std::uint32_t* size);
char* VgGetUniqueName();
void VgSetUniqueName(const char* text);
int VgIsEmailRequested();
void VgSetEmailRequested(int value);
std::uint32_t VgGetClientVersion();
std::uint32_t VgGetValue71();
int VgIsExpansion();
// "VREX" with the expansion, else "VRCL", as the 32-bit value whose top byte is the first letter.
std::uint32_t VgProductCode();

// Called on the caller's thread between the 10 ms polls of a wait: the front end runs one frame
// of its control loop there, so that the window keeps drawing and answering; nonzero cancels.
using VgWaitPump = int (*)();
void VgSetWaitPump(VgWaitPump pump);

// Splits frames from buffer[0..count), dispatches each and moves the unread rest to the front;
// returns its size. A length field below 4 or above 8,192 sets *bad (the connection ends).
int VgParseFrames(std::uint8_t* buffer, int count, bool* bad);
void VgDispatchMessage(int id, const std::uint8_t* payload, int length);

// The address the connection goes to: the selected gateway's host and port 6112, replaced by the
// "VOSSIP" preference, replaced by MX_ONLINE_ADDRESS (read once); both take HOST[:PORT].
bool VgParseAddress(const char* text, char* host, std::size_t size, std::uint16_t* port);
void VgGetGatewayHost(char* buffer, std::size_t size, std::uint16_t* port);
// What mxtool online client's ADDRESS argument sets: as MX_ONLINE_ADDRESS, over it.
bool VgSetAddressOverride(const char* text);

// Internal, shared with the tests and the benchmark.
// The client's clock: the tick count plus what a test added (keep-alive, waits, staggering).
DWORD VgClockNow();
void VgClockAdvance(DWORD milliseconds);
// How often the connection entered the stage since the start (mxtool online client prints each).
std::uint32_t VgStageEntries(std::uint32_t stage);
// The wait of one pass of the fan-out (1,000 ms); a test shortens it.
void VgSetSearchPassMs(int milliseconds);
int VgSearchEmptyPasses();
// The attempts the last search started, in order ("" for one still to come).
int VgSearchAttempts(char (*hosts)[64], int count);
// What VgConnect does before it starts the connect thread: clears the cancel flag, the stage,
// the answers and the status.
void VgPrepareConnect();
int VgConnectFastest(const char* addressList, std::uint16_t port);
