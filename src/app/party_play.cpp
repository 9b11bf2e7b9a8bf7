/*
 * Lets a script wait for another player by name. The verb looks the name up again on each call,
 * through the roster and then the client's units, and prints the unit's id and position once it is
 * found or fails when its frames run out.
 */
#include "app/party_play.h"

#include <cstdlib>
#include <cstring>

#include "client/act/roster.h"
#include "client/units/player.h"
#include "client/units/unit_store.h"
#include "shell/play/play.h"

namespace
{
constexpr std::int64_t kPlayerFrames = 750, kFramesMax = 1000000;

// player NAME [FRAMES]
bool sPlayerParse(PlayStep* step, std::string* reason)
{
    const std::vector<std::string>& w = step->words;
    if (w.empty() || w.size() > 2 || w[0].size() > 15)
        return *reason = "takes NAME (at most 15 characters), then FRAMES", false;
    step->text = w[0];
    // The default limit stands unless a second word replaces it.
    step->value[1] = kPlayerFrames;
    if (w.size() == 2 && !PlayReadNumber(w[1], 1, kFramesMax, &step->value[1]))
        return *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax), false;
    return true;
}

PlayStepResult sPlayerPump(PlayStep* step, std::string* reason)
{
    if (const CUnit* u = AppPlayFindPlayer(step->text))
    {
        PlayPrint(("player " + step->text + " " + std::to_string(u->id) + " " + std::to_string(u->x) + " " +
                   std::to_string(u->y))
                      .c_str());
        return PLAY_STEP_DONE;
    }
    // Reached only after the lookup failed, so a player who appears on the last frame still
    // counts.
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[1]))
        return *reason = "no player " + step->text + " came into view", PLAY_STEP_FAILED;
    return PLAY_STEP_AGAIN;
}

const PlayVerb kPlayer{"player", "player NAME [FRAMES]", sPlayerParse, sPlayerPump};
} // namespace

CUnit* AppPlayFindPlayer(const std::string& name)
{
    const CUnit* own = GetPlayerUnit();
    // The roster links the name to a unit id. The client's own entry is skipped by id, so asking
    // for one's own name does not find oneself.
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        if (name == e->name && (!own || e->unitId != own->id))
            return FindUnit(e->unitId, CUNIT_PLAYER);
    return nullptr;
}

void AppRegisterPartyPlayVerbs() { PlayRegisterVerb(&kPlayer); }
