// The host's test commands that move a test's player through the world and clear it, for tests
// of what levels and kills set going (a host started with --test-commands only):
//   #goto LEVEL   the speaker to the entry of the level; another act's level changes the act as
//                 an act's travel does. Answers "goto LEVEL".
//   #populate     every room of the speaker's level built and populated as if walked into (the
//                 rooms stay built). Answers "populated R rooms".
//   #killall      every living monster of the speaker's level that no player owns, killed by the
//                 speaker in unit id order. Answers "killed N".
// Each answers under TEST_ANSWER_NAME (server/test_commands.h).
#pragma once

void GameInstallLevelTestCommands();
