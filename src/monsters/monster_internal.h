// Shared inside the monster library only.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct MonStatsRecord;
struct MonStats2Record;

// Monster units carry the server's record once the library is installed.
bool MonstersServerRecordsOn();
void MonstersSetServerRecordsOn(bool on);

const MonStatsRecord* MonsterRowOf(Unit* unit);
const MonStatsRecord* MonsterBaseRowOf(Unit* unit);
const MonStats2Record* MonsterLooksOf(Unit* unit);
std::int32_t MonsterBaseClassOf(Unit* unit);
// The difficulty column a read of the per-difficulty columns uses.
std::int32_t MonsterDifficultyColumn(const SGAMEDATA* game);
// Queues the monster's AI event (type 2) that many frames ahead.
void MonsterQueueAi(SGAMEDATA* game, Unit* unit, std::uint32_t frames);
