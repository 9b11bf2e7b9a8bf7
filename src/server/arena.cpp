/*
 * Keeps a game's option word and the kill scores of its players in one heap record owned by the
 * game. ArenaCreate must come first: apart from ArenaScoreKill, ArenaFree and lookups of a null
 * player, the code here that reads the record insists that it exists. A kill enters through
 * ArenaScoreKill, which picks the events, and ArenaScore adds their table values to a player's
 * score. That marks both the player's record and the option word as changed, and ArenaUpdateClient
 * sends a score only when both marks are set.
 */
#include "server/arena.h"

#include "model/units/unit.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "tables/layout_tables.h"

namespace
{
GameArena* sArena(SGAMEDATA* game)
{
    MX_CHECK(game != nullptr && game->arena != nullptr);
    return game->arena;
}
} // namespace

// Replaces an earlier arena, scores included, so pointers from ArenaFindPlayer don't survive it.
// The new record starts zeroed, which makes each player slot free. The mask drops unknown bits:
// 0x402 is stored as 0x2.
void ArenaCreate(SGAMEDATA* game, std::uint32_t optionWord, std::uint8_t startByte)
{
    MX_CHECK(game != nullptr);
    delete game->arena;
    game->arena = new GameArena{};
    game->arena->optionWord = optionWord & ARENA_OPTION_MASK;
    game->arena->startByte = startByte;
}

void ArenaFree(SGAMEDATA* game)
{
    MX_CHECK(game != nullptr);
    delete game->arena;
    game->arena = nullptr;
}

// Does nothing for a player that already has a record, so a repeated call keeps the score. When
// all slots are taken the player gets none, and ArenaScore then passes it over.
void ArenaCreatePlayerRecord(SGAMEDATA* game, Unit* player)
{
    GameArena* arena = sArena(game);
    if (ArenaFindPlayer(game, player))
        return;
    for (ArenaPlayer& p : arena->players)
        if (!p.player)
        {
            p = {player, 0, 0};
            return;
        }
}

void ArenaFreePlayerRecord(SGAMEDATA* game, Unit* player)
{
    if (ArenaPlayer* p = ArenaFindPlayer(game, player))
        *p = {};
}

ArenaPlayer* ArenaFindPlayer(SGAMEDATA* game, const Unit* player)
{
    // A free slot holds a null player, so without this test a null argument would match one.
    if (!player)
        return nullptr;
    for (ArenaPlayer& p : sArena(game)->players)
        if (p.player == player)
            return &p;
    return nullptr;
}

std::uint32_t ArenaGetFlags(SGAMEDATA* game) { return sArena(game)->optionWord; }

// 1 when at least one bit of the mask is set; it does not ask for all of them.
int ArenaTestFlags(SGAMEDATA* game, std::uint32_t mask) { return (sArena(game)->optionWord & mask) ? 1 : 0; }

int ArenaHasFlag2(SGAMEDATA* game) { return ArenaTestFlags(game, ARENA_FIXED_ACTS); }

int ArenaHasFlag4(SGAMEDATA* game) { return ArenaTestFlags(game, ARENA_RUNNING); }

int ArenaHasFlag100(SGAMEDATA* game) { return ArenaTestFlags(game, ARENA_CLASS_FROM_TEMPLATE); }

int ArenaHasFlag10000(SGAMEDATA* game) { return ArenaTestFlags(game, ARENA_NO_PARTY_SCREEN); }

std::uint32_t ArenaGetStartLevel(SGAMEDATA* game) { return sArena(game)->startLevel; }

std::uint8_t ArenaGetStartByte(SGAMEDATA* game) { return sArena(game)->startByte; }

int ArenaQueryZero() { return 0; }

// Adds one event's value from the arena table to the player's score. Without a record for the
// player or a table row for the arena's kind, nothing changes.
void ArenaScore(SGAMEDATA* game, Unit* player, Unit* other, int event)
{
    MX_CHECK(event >= 0 && event <= ARENA_MONSTER_DEATH);
    GameArena* arena = sArena(game);
    ArenaPlayer* record = ArenaFindPlayer(game, player);
    const ArenaRecord* row = DataTblsGetArenaRecord(static_cast<std::int32_t>(arena->arenaKind));
    if (!record || !row)
        return;
    // Indexed by event, so the order must stay that of ArenaEvent.
    const std::int32_t values[7] = {row->nSuicide,     row->nPlayerKill,  row->nPlayerKillPercent,
                                    row->nMonsterKill, row->nPlayerDeath, row->nPlayerDeathPercent,
                                    row->nMonsterDeath};
    const std::uint32_t value = static_cast<std::uint32_t>(values[event]);
    if (event == ARENA_PLAYER_KILL_PERCENT || event == ARENA_PLAYER_DEATH_PERCENT)
    {
        const ArenaPlayer* theirs = ArenaFindPlayer(game, other);
        // The percent events take a share of the other side's current score, rounded down: 15
        // percent of 50 adds 7. An opponent without a record counts as 0. The product is 64-bit so
        // that a large score can't overflow it.
        const std::uint64_t scaled = std::uint64_t(value) * (theirs ? theirs->score : 0) / 100;
        record->score += static_cast<std::uint32_t>(scaled);
    }
    else
        record->score += value;
    record->changed = 1;
    arena->optionWord |= ARENA_SCORES_CHANGED;
    // The other side's clients hear of the score with its next update.
    if (other)
        UnitsMarkUpdated(other);
}

// Does nothing in a game without an arena, so it can be called for any kill.
void ArenaScoreKill(SGAMEDATA* game, Unit* killer, Unit* victim)
{
    if (!game || !game->arena || !killer || !victim)
        return;
    if (killer->unitType == UNIT_PLAYER)
    {
        // Must be tested first, since someone who kills himself is also a player killing a player.
        if (killer == victim)
            ArenaScore(game, killer, victim, ARENA_SUICIDE);
        else if (victim->unitType == UNIT_MONSTER)
            ArenaScore(game, killer, victim, ARENA_MONSTER_KILL);
        else if (victim->unitType == UNIT_PLAYER)
        {
            // Order matters, as the percent events read scores already raised. With 5 points and
            // 10 percent per kill, a killer at 100 facing a victim at 200 goes to 105, then 125;
            // the victim's death percent is then taken from 125.
            ArenaScore(game, killer, victim, ARENA_PLAYER_KILL);
            ArenaScore(game, killer, victim, ARENA_PLAYER_KILL_PERCENT);
            ArenaScore(game, victim, killer, ARENA_PLAYER_DEATH);
            ArenaScore(game, victim, killer, ARENA_PLAYER_DEATH_PERCENT);
        }
    }
    else if (killer->unitType == UNIT_MONSTER && victim->unitType == UNIT_PLAYER)
        ArenaScore(game, victim, killer, ARENA_MONSTER_DEATH);
}

void ArenaClearPlayerChanged(SGAMEDATA* game, Unit* player)
{
    if (ArenaPlayer* p = ArenaFindPlayer(game, player))
        p->changed = 0;
}

// Drops only the game-wide mark; the records keep their own until ArenaClearPlayerChanged.
void ArenaClearChanged(SGAMEDATA* game) { sArena(game)->optionWord &= ~ARENA_SCORES_CHANGED; }

// Tells a client its own player's score, and only that one.
void ArenaUpdateClient(SGAMEDATA* game, GameClient* client)
{
    if (!(sArena(game)->optionWord & ARENA_SCORES_CHANGED) || !client->playerUnit)
        return;
    const ArenaPlayer* p = ArenaFindPlayer(game, client->playerUnit);
    if (p && p->changed)
        SCmdSendRosterValue(client, client->playerUnit->unitId, static_cast<std::uint16_t>(p->score));
}

void ArenaSendAllScores(SGAMEDATA* game, GameClient* client)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME && c->playerUnit)
            if (const ArenaPlayer* p = ArenaFindPlayer(game, c->playerUnit))
                SCmdSendRosterValue(client, c->playerUnit->unitId, static_cast<std::uint16_t>(p->score));
    // The loop covers only clients in game. A receiver still joining was passed over there, so its
    // own score is sent here, without a second copy for one already in game.
    if (client->state != CLIENT_IN_GAME && client->playerUnit)
        if (const ArenaPlayer* p = ArenaFindPlayer(game, client->playerUnit))
            SCmdSendRosterValue(client, client->playerUnit->unitId, static_cast<std::uint16_t>(p->score));
}
