// `mxtool play` verbs of the client's skills: `cast SKILL DX DY|unit ID|nearest|corpse [left|right]`
// sets the hand's skill, waits for the server to confirm it and clicks as a player would (the
// right button for the right hand, Shift and the left for the left); `skillfx` lists what the
// skill code did since the last `skillfx` (starts, dos, missiles, lights, overlays, sounds,
// delays); `reservations` the collision spots the client's units hold for their moves.
#include "app/skill_play.h"

#include <cstdlib>
#include <deque>
#include <string>

#include "client/core/senders.h"
#include "client/game/game_session.h"
#include "client/game/select.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_data.h"
#include "client/units/unit_reservations.h"
#include "client/units/unit_store.h"
#include "proto/client_messages.h"
#include "shell/play/play.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kConfirmFrames = 250;
constexpr std::size_t kTraceLines = 4096;

// Oldest line at the front. sDropped counts the lines pushed out since the last `skillfx`.
std::deque<std::string> sLines;
std::uint32_t sDropped = 0;

void sTrace(const char* line)
{
    // A host's flood of skills must not grow the list without end.
    if (sLines.size() >= kTraceLines)
    {
        // The oldest line makes room, so after 5000 traced lines `skillfx` reports 904 dropped and
        // prints the newest 4096.
        sLines.pop_front();
        ++sDropped;
    }
    sLines.push_back(std::to_string(GetGameFrameCount()) + " " + line);
}

bool sNumber(const std::string& word, long long lo, long long hi, long long* out)
{
    // PlayReadNumber fills a std::int64_t, which need not be the same type as long long, hence the
    // local. The caller's value stays untouched on failure.
    std::int64_t n = 0;
    if (!PlayReadNumber(word, lo, hi, &n))
        return false;
    *out = n;
    return true;
}

// value[0] skill (-1: the name in text), [1] DX or unit id, [2] DY, [3] bits: 1 unit, 2 left.
bool sCastParse(PlayStep* step, std::string* reason)
{
    const std::size_t n = step->words.size();
    *reason = "takes SKILL DX DY|unit ID|nearest|corpse [left|right]";
    if (n < 2 || n > 4)
        return false;
    long long v = 0;
    // A word that is no number from 0 to 65535 is kept as a name, and sCastPump looks it up when
    // the step runs, so an unknown skill fails there and not here.
    step->value[0] = sNumber(step->words[0], 0, 0xFFFF, &v) ? v : -1;
    step->text = step->words[0];
    if (n == 2 || (n == 3 && (step->words[1] == "nearest" || step->words[1] == "corpse")))
    {
        if (step->words[1] != "nearest" && step->words[1] != "corpse")
            return false;
        // Two further bits of value[3]: 4 asks for the nearest living monster, 8 for the nearest
        // corpse. `cast 36 nearest left` ends with 4 | 2 = 6.
        step->value[3] = step->words[1] == "corpse" ? 8 : 4;
        if (n == 3 && step->words[2] != "left" && step->words[2] != "right")
            return false;
        if (n == 3 && step->words[2] == "left")
            step->value[3] |= 2;
        return true;
    }
    // Two-word casts have all returned by now, so words[1] and words[2] both exist here.
    if (step->words[1] == "unit")
    {
        if (!sNumber(step->words[2], 0, 0xFFFFFFFFLL, &v))
            return false;
        step->value[1] = v, step->value[3] = 1;
    }
    else
    {
        long long dx = 0, dy = 0;
        if (!sNumber(step->words[1], -99, 99, &dx) || !sNumber(step->words[2], -99, 99, &dy))
        {
            *reason = "offsets are numbers from -99 to 99";
            return false;
        }
        step->value[1] = dx, step->value[2] = dy;
    }
    if (n == 4)
    {
        if (step->words[3] == "left")
            step->value[3] |= 2;
        else if (step->words[3] != "right")
        {
            *reason = "\"" + step->words[3] + "\" is not left or right";
            return false;
        }
    }
    return true;
}

// The screen point whose subtile is the given one; false when none on the screen is.
bool sScreenOf(std::int32_t x, std::int32_t y, std::int32_t* sx, std::int32_t* sy)
{
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    // Tries every second pixel, row by row from the top, and takes the first that converts to the
    // wanted subtile, so the result is the subtile's upper edge and not its centre. The conversion
    // works in place, which is why it gets copies of px and py.
    for (std::int32_t py = 0; py < h; py += 2)
        for (std::int32_t px = 0; px < w; px += 2)
        {
            std::int32_t tx = px, ty = py;
            SelectScreenToSubtile(&tx, &ty);
            if (tx == x && ty == y && SelectScreenPointIsWorld(px))
            {
                *sx = px, *sy = py;
                return true;
            }
        }
    return false;
}

// The living, attackable monster nearest the player, or the nearest corpse.
struct NearMonster
{
    const CUnit* player;
    bool corpse;
    const CUnit* best = nullptr;
    std::int64_t d = 0;
};

void sNearer(CUnit* u, void* context)
{
    auto* n = static_cast<NearMonster*>(context);
    // The conditional covers the whole test: a corpse search skips units that are still active,
    // the other search skips inactive ones and those without the attackable flag.
    if (n->corpse ? !IsUnitInactive(u) : IsUnitInactive(u) || !(u->flags1 & CUNIT_F1_ATTACKABLE))
        return;
    // Squared distances order the same as real ones, so no root is needed: offsets 3 and 4 give
    // 25. On a tie the unit met first stays.
    const std::int64_t dx = u->x - n->player->x, dy = u->y - n->player->y, d = dx * dx + dy * dy;
    if (!n->best || d < n->d)
        n->best = u, n->d = d;
}

const CUnit* sNearestMonster(const CUnit* player, bool corpse)
{
    NearMonster near{player, corpse};
    CUnitForEachMain(CUNIT_MONSTER, sNearer, &near);
    return near.best;
}

// What a cast carries from frame to frame besides its step. There is one for all casts, so two
// must not run interleaved.
struct CastRun
{
    PlayStep click;
    bool clicking = false;
    std::uint32_t waited = 0;
} sCast;

// Runs in stages over several frames: frame 0 resolves the skill and asks the server for it, later
// frames wait until the hand holds it, then the target is aimed at once and a borrowed `click`
// step is pumped to its end.
PlayStepResult sCastPump(PlayStep* step, std::string* reason)
{
    CUnit* player = GetPlayerUnit();
    const bool left = step->value[3] & 2;
    if (step->frame == 0)
    {
        // Without this reset a second cast would find clicking still true and pump the previous
        // click again.
        sCast = CastRun{};
        if (step->value[0] < 0)
            step->value[0] = DataTblsFindSkill(step->text.c_str());
        // Catches a name that was not found as well as a number that has no record in the skills
        // table.
        if (step->value[0] < 0 || !DataTblsGetSkillsRecord(static_cast<std::int32_t>(step->value[0])))
        {
            *reason = "no skill " + step->text;
            return PLAY_STEP_FAILED;
        }
        if (!player)
        {
            *reason = "no player";
            return PLAY_STEP_FAILED;
        }
        const auto m = ProtoBuildSelectSkill(static_cast<std::uint32_t>(step->value[0]), left, 0xFFFFFFFFu);
        SendGameMessage(m.data(), static_cast<int>(m.size()));
        return PLAY_STEP_AGAIN;
    }
    if (!sCast.clicking)
    {
        // The player is fetched anew each frame; having none counts as not yet confirmed, which
        // also keeps the aiming code below from meeting a null player.
        CSkill* hand = player ? (left ? CSkillsGetLeftSkill(player) : CSkillsGetRightSkill(player)) : nullptr;
        if (!hand || hand->id != step->value[0])
        {
            // The first 250 misses wait, the 251st fails the step.
            if (++sCast.waited > kConfirmFrames)
            {
                *reason = "the server did not set the skill";
                return PLAY_STEP_FAILED;
            }
            return PLAY_STEP_AGAIN;
        }
        // The target is looked up only after the confirmation, so a monster that moved meanwhile
        // is aimed at where it is now.
        std::int32_t sx = 0, sy = 0;
        bool on = false;
        if (step->value[3] & 12)
        {
            if (const CUnit* u = sNearestMonster(player, (step->value[3] & 8) != 0))
                SelectUnitScreenPoint(u, &sx, &sy), on = true;
        }
        else if (step->value[3] & 1)
        {
            const CUnit* u = nullptr;
            // The command gives an id without a type, so the types are tried in ascending order
            // and the first unit found with that id is taken.
            for (std::uint32_t t = 0; t < CUNIT_TYPES && !u; ++t)
                u = FindUnit(static_cast<std::uint32_t>(step->value[1]), t);
            if (u)
                SelectUnitScreenPoint(u, &sx, &sy), on = true;
        }
        else
            on = sScreenOf(player->x + static_cast<std::int32_t>(step->value[1]),
                           player->y + static_cast<std::int32_t>(step->value[2]), &sx, &sy);
        if (!on)
        {
            *reason = "the target is not on the screen";
            return PLAY_STEP_FAILED;
        }
        const PlayVerb* click = PlayFindVerb("click");
        sCast.click.verb = click;
        // The click is built as words and goes through the verb's own parser, as if typed: a left
        // cast at 400, 300 becomes `click 400 300 left shift`.
        sCast.click.words = {std::to_string(sx), std::to_string(sy), left ? "left" : "right"};
        if (left)
            sCast.click.words.emplace_back("shift");
        // A missing verb or refused words end the step before clicking is set, so the pump call
        // below does not meet a null verb.
        if (!click || !click->parse(&sCast.click, reason))
            return PLAY_STEP_FAILED;
        sCast.clicking = true;
    }
    const PlayStepResult r = sCast.click.verb->pump(&sCast.click, reason);
    // The click keeps its own frame count, starting from 0 whatever frame the cast has reached,
    // and it is advanced here because the click is pumped from this function.
    ++sCast.click.frame;
    // A finished click ends the cast with the next-frame result even when it reported plain done;
    // waiting and failure pass through unchanged.
    return r == PLAY_STEP_DONE || r == PLAY_STEP_NEXT_FRAME ? PLAY_STEP_NEXT_FRAME : r;
}

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

PlayStepResult sReservationsPump(PlayStep*, std::string*)
{
    for (std::int32_t i = 0; i < CUnitReservationCount(); ++i)
        PlayPrint(CUnitReservationLine(*CUnitReservationAt(i)).c_str());
    PlayPrint(("reservations " + std::to_string(CUnitReservationCount())).c_str());
    return PLAY_STEP_DONE;
}

PlayStepResult sSkillFxPump(PlayStep*, std::string*)
{
    // Taken before the list is cleared; it counts the lines printed, not the dropped ones.
    const std::size_t n = sLines.size();
    if (sDropped)
        PlayPrint(("skillfx dropped " + std::to_string(sDropped)).c_str());
    for (const std::string& line : sLines)
        PlayPrint(line.c_str());
    sLines.clear();
    sDropped = 0;
    PlayPrint(("skillfx " + std::to_string(n)).c_str());
    return PLAY_STEP_DONE;
}

const PlayVerb kCast{"cast", "cast SKILL DX DY|unit ID|nearest|corpse [left|right]", sCastParse, sCastPump};
const PlayVerb kSkillFx{"skillfx", "skillfx", sNoWords, sSkillFxPump};
const PlayVerb kReservations{"reservations", "reservations", sNoWords, sReservationsPump};
} // namespace

void AppRegisterSkillPlayVerbs()
{
    PlayRegisterVerb(&kCast);
    PlayRegisterVerb(&kSkillFx);
    PlayRegisterVerb(&kReservations);
    // Tracing starts with the registration, so the first `skillfx` also shows what happened before
    // it was called.
    ClientSkillsSetTrace(sTrace);
}
