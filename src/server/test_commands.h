// Test commands: with the host's --test-commands switch on, a chat line that begins with
// TEST_COMMAND_MARK is a command to the game for a test's client ("#die" ends the speaker's
// life) and goes to no other player. Off by default, so no player of a real game can use
// them. Other commands register themselves by name.
#pragma once

#include <cstddef>

struct SGAMEDATA;
struct Unit;

inline constexpr char TEST_COMMAND_MARK = '#';
// "#digests" and "#digestrows TX TY" answer the speaker with lines of this name: the rooms
// of its level as this side built them, for a client to compare with its own; "#tamperroom"
// moves one tile of the speaker's room, so that a test sees the comparison fail.
inline constexpr const char* TEST_DIGEST_NAME = "#digest";
inline constexpr int TEST_DIGEST_ROW_PIECE = 48;

// The answers of the level commands (goto, populate, killall), one line each to the speaker.
inline constexpr const char* TEST_ANSWER_NAME = "#test";
void TestCommandsAnswer(Unit* player, const char* text);

// 1 when the command ran, 0 when it was refused (the arguments follow the name, one space apart).
using TestCommandFn = int (*)(SGAMEDATA* game, Unit* player, const char* arguments);

void TestCommandsEnable(bool on);
bool TestCommandsEnabled();
// A command under a name; a second one of the same name replaces the first.
void TestCommandsAdd(const char* name, TestCommandFn fn);
// With the switch on and the line marked: runs the named command and returns 1 (an unknown
// one is logged); otherwise 0 and the line is chat.
int TestCommandsHandleLine(SGAMEDATA* game, Unit* player, const char* text, std::size_t length);
