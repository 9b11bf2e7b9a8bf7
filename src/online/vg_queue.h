// The client's two channels back to its caller: the message queue, which the caller drains,
// and the pending status word with its text, which the caller polls. Written from the receive
// loop and the download threads, read on the caller's thread; one lock guards both.
#pragma once

#include <cstdint>

#include "online/online_interface.h"

inline constexpr std::uint32_t VG_QUEUE_DATA_SIZE = 288;

enum VgQueueType : std::uint32_t
{
    VG_QUEUE_CHAT_EVENT = 0,
    VG_QUEUE_TEXT = 1,
    VG_QUEUE_UNIQUE_NAME = 2,
    VG_QUEUE_AD_RECORD = 3,
};

// The queue's bounds: a service that floods chat events cannot grow the client's memory
// without end. Past either bound the oldest chat events go (one log line per burst); when
// none is left to drop, the new message is dropped.
inline constexpr std::uint32_t VG_QUEUE_MAX_MESSAGES = 2048;
inline constexpr std::uint32_t VG_QUEUE_MAX_BYTES = 256 * 1024;

enum VgStatusCode : std::uint32_t
{
    VG_STATUS_NONE = 0,
    VG_STATUS_LOST_CLIENT_INFO = 11,
    VG_STATUS_NO_SERVER = 12,
    VG_STATUS_NO_ACCOUNT = 13,
    VG_STATUS_BAD_PASSWORD = 14,
    VG_STATUS_LOGON_CODE3 = 15,
    VG_STATUS_TIMEOUT = 17,
    VG_STATUS_LOST = 18,
    VG_STATUS_WITH_TEXT = 27,
};

// Empties the queue and the status (VgClientGetInterface does this each time).
void VgQueueInit();
void VgQueueShutdown();
void VgQueueMessage(std::uint32_t type, const void* data, std::uint32_t length);
void VgQueueText(std::uint32_t type, const char* text);
// Takes the oldest message into buffer (288 bytes); its length, 0 when the queue is empty.
int VgGetMessage(std::uint32_t* type, std::uint8_t* buffer);
void VgClearQueue();
std::uint32_t VgQueueCount();
std::uint32_t VgQueueBytes();
// Chat events dropped at the bounds since the start.
std::uint32_t VgQueueDropped();

void VgSetStatus(std::uint32_t code);
void VgSetStatusIfNone(std::uint32_t code);
void VgSetStatusWithText(std::uint32_t code, const char* text);
void VgSetStatusText(const char* text);
std::uint32_t VgPeekStatus(VgStatusRecord* out);
std::uint32_t VgTakeStatus(VgStatusRecord* out);
bool VgStatusPending();
