// Everything the client tells the server: the game commands through one gate that refuses
// oversized messages and drops a quick repeat of the last one, the system messages (create,
// join, ready, leave, ping, the character upload) sent directly, and the connect and leave
// states that wrap a game's connection.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"
#include "proto/command_fields.h"

inline constexpr int GAME_MESSAGE_MAX = 512;
inline constexpr DWORD SKILL_REPEAT_MS = 49; // a repeat this soon after is dropped
inline constexpr DWORD OTHER_REPEAT_MS = 199;
inline constexpr DWORD PING_PERIOD_MS = 5000;
inline constexpr DWORD CONNECT_READY_TIMEOUT_MS = 10001;
inline constexpr DWORD LEAVE_TIMEOUT_MS = 10000;

struct ClientSendStats
{
    std::uint32_t bytesSent = 0, messagesSent = 0;
};
const ClientSendStats& ClientGetSendStats();
// Forgets the last sent message, the ping tick and the counters (a new game).
void ClientSendersReset();

// The gate for game commands.
void SendGameMessage(const std::uint8_t* message, int length);

// A command by its field list (proto/command_fields.h), through the gate; the id is the
// record's own unless the record serves several.
template <class M>
void MsgSendFields(const M& m, std::uint8_t id = M::kId)
{
    const auto bytes = ProtoEncodeAs(id, m);
    SendGameMessage(bytes.data(), static_cast<int>(bytes.size()));
}

void MsgSendId(std::uint8_t id);
void MsgSendIdWord(std::uint8_t id, std::uint16_t a);
void MsgSendIdTwoWords(std::uint8_t id, std::uint16_t a, std::uint16_t b);
void MsgSendIdThreeWords(std::uint8_t id, std::uint16_t a, std::uint16_t b, std::uint16_t c);
void MsgSendIdDword(std::uint8_t id, std::uint32_t a);
void MsgSendIdTwoDwords(std::uint8_t id, std::uint32_t a, std::uint32_t b);
void MsgSendIdThreeDwords(std::uint8_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c);
void MsgSendIdFourDwords(std::uint8_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
void MsgSendPartyRelation(std::uint8_t command, int flag, std::uint32_t playerId);
void MsgSendPartyAction(std::uint8_t command, std::uint32_t playerId);

struct ChatRecord
{
    std::uint8_t id, chatType, setting;
    char text[256];
    char targetName[16];
};
void MsgSendChatText(const ChatRecord& record);

// System messages.
void MsgSendCreateGame();
void MsgSendJoinGame();
void MsgSendLeaveGame();
void MsgSendPlayerReady();
void MsgSendPing();
// Uploads the player's character file; false (with exit reason 6 and a log line) when the
// name is not a character name or the file cannot be read.
bool MsgSendCharFile(bool showProgress);
std::uint32_t GetUploadProgress();
void SetUploadProgress(std::uint32_t done, std::uint32_t total);
// The progress of one chunk of the upload: drawn once, without waiting.
void ShowUploadProgress(std::uint32_t chunk, std::uint32_t chunks);

// The states that wrap a connection.
int ClientStateConnect();
int ClientStateLeave();
bool DidConnectFail();
DWORD ClientLastPingTick();
void ShutdownLocalServer();

// The path of the player's character file: the save folder and the name, "%s%s.vrs". False
// when the name does not follow the character-name rule, so no name reaches outside the folder.
bool ClientCharFilePath(const char* name, char* path, int size);
bool ClientIsValidCharName(const char* name);
