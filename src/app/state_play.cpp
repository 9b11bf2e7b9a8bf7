// `mxtool play` verbs of unit states and the weather: `unitstates [TYPE ID]` prints
// `unitstate ID` for each state of the unit (the player by default) then `unitstates N`;
// `weather` prints `weather STATE MODE COUNT splashes N bubbles M` (the cycle's state, rain,
// snow or none, the live drops, splashes and bubbles); `weather off` makes every level dry from
// the next level entry on, for pictures that rain would vary.
#include "app/state_play.h"

#include <cstdlib>
#include <string>

#include "client/draw/weather.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "shell/play/play.h"

namespace
{
bool sUnitParse(PlayStep* step, std::string* reason)
{
    step->value[0] = -1;
    if (step->words.empty())
        return true;
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        if (step->words.size() == 2 && step->words[0] == CUnitTypeName(t))
        {
            std::int64_t id = 0;
            if (!PlayReadNumber(step->words[1], 0, 0xFFFFFFFFll, &id))
                break;
            step->value[0] = t;
            step->value[1] = id;
            return true;
        }
    *reason = "takes nothing or TYPE ID, TYPE one of player monster object missile item warp";
    return false;
}

PlayStepResult sUnitStatesPump(PlayStep* step, std::string*)
{
    const CUnit* u = step->value[0] < 0 ? GetPlayerUnit()
                                        : FindUnit(static_cast<std::uint32_t>(step->value[1]),
                                                   static_cast<std::uint32_t>(step->value[0]));
    int n = 0;
    for (int s = 0; u && s < 256; ++s)
        if (CUnitHasState(u, s))
        {
            PlayPrint(("unitstate " + std::to_string(s)).c_str());
            ++n;
        }
    PlayPrint(("unitstates " + std::to_string(n)).c_str());
    return PLAY_STEP_DONE;
}


bool sWeatherParse(PlayStep* step, std::string* reason)
{
    step->value[0] = 0;
    if (step->words.empty())
        return true;
    if (step->words.size() == 1 && step->words[0] == "off")
    {
        step->value[0] = 1;
        return true;
    }
    *reason = "takes nothing or off";
    return false;
}

bool sDry(std::int32_t) { return false; }

PlayStepResult sWeatherPump(PlayStep* step, std::string*)
{
    if (step->value[0] == 1)
    {
        WeatherWorld world = ParticleGetWeatherWorld();
        world.levelRain = sDry;
        world.levelMud = sDry;
        ParticleSetWeatherWorld(world);
        PlayPrint("weather off");
        return PLAY_STEP_DONE;
    }
    const WeatherInfo w = ParticleGetWeatherInfo();
    const char* mode = !ParticleLevelHasRain() ? "none" : w.snow ? "snow" : "rain";
    PlayPrint(("weather " + std::to_string(w.state) + " " + mode + " " + std::to_string(w.drops) + " splashes " +
               std::to_string(w.splashes) + " bubbles " + std::to_string(w.bubbles))
                  .c_str());
    return PLAY_STEP_DONE;
}

const PlayVerb kUnitStates{"unitstates", "unitstates [TYPE ID]", sUnitParse, sUnitStatesPump};
const PlayVerb kWeather{"weather", "weather [off]", sWeatherParse, sWeatherPump};
} // namespace

void AppRegisterStatePlayVerbs()
{
    PlayRegisterVerb(&kUnitStates);
    PlayRegisterVerb(&kWeather);
}
