/*
 * Builds the tables behind the menu's pages and supplies the callbacks that tie their entries to
 * settings and commands. The i callbacks read a stored or live setting into the entry's value, and
 * several of them also apply it. The c callbacks carry out a change, the r callbacks copy the live
 * state again, and the e callbacks tell whether an entry can be used. State with no owner
 * elsewhere sits in sFlags and sAuto. Other modules plug in through hooks and the automap
 * settings, and the tables live in one static object that a reset rebuilds.
 */
#include "gameui/menus/game_menu_entries.h"

#include <algorithm>
#include <cstring>

#include "base/registry.h"
#include "client/core/client_main.h"
#include "client/game/game_session.h"
#include "gameui/menus/game_menu.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gamesound/sound_voices.h"
#include "gfx/gfx_front.h"
#include "gfx/render_options.h"
#include "sound/sound_options.h"
#include "util/folders.h"

namespace
{
// Negative asks the installation, 0 forces the expansion off and any other value forces it on.
int sForcedExpansion = -1;

// The light and speech results are read through the getters at the end of the file. The hooks are
// optional, so each is tested before it is called, and a reset of the entries leaves them set.
struct Flags
{
    bool highQualityLight = true;
    bool npcSpeech = true, npcText = true;
    void (*mouseHook)(std::uint32_t) = nullptr;
    void (*resizeHook)() = nullptr;
    void (*closeHook)(void*) = nullptr;
};
Flags sFlags;

// The automap's values until the automap keeps its own.
struct AutomapValues
{
    std::uint32_t mode = 0, fade = 0, centers = 1, party = 1, partyNames = 1;
};
AutomapValues sAuto;
// Each pointer is tested by itself, so a partly filled struct works: whatever is missing falls
// back to sAuto. A getter and its setter should be given together, or one would use sAuto while
// the other uses the automap.
GameMenuAutomapSettings sAutomap{};

std::uint32_t sGetMode() { return sAutomap.getMode ? sAutomap.getMode() : sAuto.mode; }
// The void cast gives both arms of the conditional the same type, since an assignment would
// otherwise yield a number.
void sSetMode(std::uint32_t v) { sAutomap.setMode ? sAutomap.setMode(v) : void(sAuto.mode = v); }
std::uint32_t sGetFade() { return sAutomap.getFade ? sAutomap.getFade() : sAuto.fade; }
void sSetFade(std::uint32_t v) { sAutomap.setFade ? sAutomap.setFade(v) : void(sAuto.fade = v); }
std::uint32_t sGetCenters() { return sAutomap.getCenters ? sAutomap.getCenters() : sAuto.centers; }
void sSetCenters(std::uint32_t v) { sAutomap.setCenters ? sAutomap.setCenters(v) : void(sAuto.centers = v); }
std::uint32_t sGetParty() { return sAutomap.getParty ? sAutomap.getParty() : sAuto.party; }
void sSetParty(std::uint32_t v) { sAutomap.setParty ? sAutomap.setParty(v) : void(sAuto.party = v); }
std::uint32_t sGetPartyNames() { return sAutomap.getPartyNames ? sAutomap.getPartyNames() : sAuto.partyNames; }
void sSetPartyNames(std::uint32_t v)
{
    sAutomap.setPartyNames ? sAutomap.setPartyNames(v) : void(sAuto.partyNames = v);
}

bool sLoad(const char* name, DWORD* value) { return ZRegLoadValue(MENU_PREFS_KEY, name, 0, value) != FALSE; }
void sSave(const char* name, std::uint32_t value) { ZRegSaveValue(MENU_PREFS_KEY, name, 0, value); }

// ---- navigation
void aPage(std::uint32_t page) { GameMenuSetPage(page); }
void aOptions(GameMenuEntry*, ZMsgParams*) { aPage(MENU_PAGE_OPTIONS); }
void aMain(GameMenuEntry*, ZMsgParams*) { aPage(MENU_PAGE_MAIN); }
void aSound(GameMenuEntry*, ZMsgParams*) { aPage(MENU_PAGE_SOUND); }
void aVideo(GameMenuEntry*, ZMsgParams*) { GameMenuOpen(false, MENU_PAGE_VIDEO); }
void aAutomap(GameMenuEntry*, ZMsgParams*) { GameMenuOpen(false, MENU_PAGE_AUTOMAP); }
void aControls(GameMenuEntry*, ZMsgParams*) { aPage(MENU_PAGE_CONTROLS); }
void aMouse(GameMenuEntry*, ZMsgParams*) { aPage(MENU_PAGE_MOUSE); }
void aReturn(GameMenuEntry*, ZMsgParams*) { GameMenuClose(true); }
// The closed panels are not brought back here, because the key configuration panel opens in their
// place.
void aKeys(GameMenuEntry*, ZMsgParams*)
{
    GameMenuClose(false);
    SetPanelState(PANEL_KEY_CONFIG, PANEL_OPEN, 0);
}

// Shared by leaving to the desktop (1) and the plain exit (0). The destination is set before the
// leave starts, so it is already in place when the hook or GameLeave runs. The message may be
// null, and the hook then gets a null window.
void sLeave(ZMsgParams* message, int toDesktop)
{
    SetQuitToDesktop(toDesktop);
    // The game's own leave: it records the request and tells the server.
    if (sFlags.closeHook)
        sFlags.closeHook(message ? message->window : nullptr);
    else
        GameLeave();
    SetLeaveRequested(true);
    GameMenuClose(true);
}
void aExit(GameMenuEntry*, ZMsgParams* m) { sLeave(m, 0); }
void aQuitYes(GameMenuEntry*, ZMsgParams* m)
{
    GameMenuSetQuitConfirmed(true);
    sLeave(m, 1);
}
void aQuitNo(GameMenuEntry*, ZMsgParams*)
{
    GameMenuSetQuitConfirmed(false);
    GameMenuClose(true);
}
void aSaveNo(GameMenuEntry*, ZMsgParams*) { GameMenuClose(true); }

// ---- sound
bool eSoundStarted() { return IsSoundStarted(); }
bool e3DAvailable() { return IsClientSound3DAvailable(); }
bool e3DMode() { return IsClientSound3DMode(); }
bool eMixer3D() { return IsSoundMixer3D(); }

// Maps a level of 0-100 to one of the slider's 21 positions, 0-20. The added 1 keeps a level just
// under a step from dropping to the one below: 34 gives 35 * 20 / 100 = 7, while 33 gives 6.
std::uint32_t sLevelToStep(DWORD level) { return std::min<std::uint32_t>((level + 1) * 20 / 100, 20); }
// Each step is worth 5 levels, so step 7 becomes 35. sLevelToStep turns 35 back into 7, and the
// slider does not drift when it is read again.
DWORD sStepToLevel(std::uint32_t step) { return step * 100 / 20; }

void cMaster(GameMenuEntry* e, ZMsgParams*) { VrSoundSetMasterVolumeOption(sStepToLevel(e->value)); }
void iMaster(GameMenuEntry* e) { e->value = sLevelToStep(VrSoundGetMasterVolumeOption()); }
void cMusic(GameMenuEntry* e, ZMsgParams*) { VrSoundSetMusicVolumeOption(sStepToLevel(e->value)); }
void iMusic(GameMenuEntry* e) { e->value = sLevelToStep(VrSoundGetMusicVolumeOption()); }
// The entry's value is not used: the toggle flips the sound side's own state, and r3D then shows
// what the mixer really does. EAX works the same way.
void c3D(GameMenuEntry*, ZMsgParams*) { ToggleSound3D(); }
void r3D(GameMenuEntry* e) { e->value = IsSoundMixer3D() ? 1 : 0; }
void cEax(GameMenuEntry*, ZMsgParams*) { ToggleSoundEnvironment(); }
void rEax(GameMenuEntry* e) { e->value = IsSoundMixerEnvironment() ? 1 : 0; }
void cBias(GameMenuEntry* e, ZMsgParams*) { VrSoundSetPositionalBias(sStepToLevel(e->value)); }
void iBias(GameMenuEntry* e) { e->value = sLevelToStep(VrSoundGetPositionalBias()); }
// The values follow the label order of the NPCSpeech entry: 0 is audio only, 1 is text only and 2
// is both. Value 0 therefore clears npcText and value 1 clears npcSpeech.
void sApplySpeech(std::uint32_t value)
{
    sFlags.npcSpeech = value != 1;
    sFlags.npcText = value != 0;
}
void cSpeech(GameMenuEntry* e, ZMsgParams*)
{
    VrSoundSetNpcSpeech(e->value);
    sApplySpeech(e->value);
}
void iSpeech(GameMenuEntry* e)
{
    e->value = std::min<DWORD>(VrSoundGetNpcSpeech(), 2);
    // Without sound the flags stay as they are, so a stored audio-only choice does not take the
    // text away when nothing can be heard.
    if (IsSoundStarted())
        sApplySpeech(e->value);
}

// ---- video
void cResolution(GameMenuEntry* e, ZMsgParams*)
{
    sSave("Resolution", e->value);
    // The choice index is not the screen mode: index 0 selects mode 0 and index 1 selects mode 2.
    // The UI is told afterwards, once the new size is set.
    SetScreenResolution(e->value ? 2 : 0);
    UiOnResolutionChanged();
}
// Applies the stored choice without writing it back. With nothing stored it takes index 1, and any
// nonzero number counts as 1.
void iResolution(GameMenuEntry* e)
{
    DWORD v = 1;
    sLoad("Resolution", &v);
    e->value = v == 0 ? 0 : 1;
    SetScreenResolution(e->value ? 2 : 0);
    UiOnResolutionChanged();
}
// Splits one choice over two switches: 0 passes 1 to the renderer, while 1 and 2 both pass 0 and
// differ only in highQualityLight, which is set for 2 alone.
void sApplyLight(std::uint32_t v)
{
    if (v > 2)
        return;
    VrGfxSetLightQuality(v == 0 ? 1 : 0);
    sFlags.highQualityLight = v == 2;
}
void cLight(GameMenuEntry* e, ZMsgParams*)
{
    sSave("Light Quality", e->value);
    sApplyLight(e->value);
}
void iLight(GameMenuEntry* e)
{
    DWORD v = 2;
    sLoad("Light Quality", &v);
    e->value = v > 2 ? 2 : v;
    sApplyLight(v);
}
void cShadow(GameMenuEntry* e, ZMsgParams*)
{
    sSave("Blended Shadows", e->value);
    VrGfxSetBlendedShadows(static_cast<int>(e->value));
}
void iShadow(GameMenuEntry* e)
{
    DWORD v = 1;
    sLoad("Blended Shadows", &v);
    e->value = v ? 1 : 0;
    VrGfxSetBlendedShadows(static_cast<int>(e->value));
}
bool ePerspective() { return VrGfxIsPerspectiveOn() != 0; }
void cPerspective(GameMenuEntry* e, ZMsgParams*)
{
    sSave("Perspective", e->value);
    VrGfxSetPerspectiveOption(static_cast<int>(e->value));
    if (sFlags.resizeHook)
        sFlags.resizeHook();
}
void iPerspective(GameMenuEntry* e)
{
    DWORD v = 1;
    sLoad("Perspective", &v);
    e->value = v ? 1 : 0;
    // With perspective off in the renderer, the entry shows Off and returns before cPerspective,
    // which would overwrite the stored preference with that 0.
    if (!VrGfxIsPerspectiveOn())
    {
        e->value = 0;
        return;
    }
    // Applying through the change handler also saves the value and runs the resize hook, if one is
    // set. The handler does not read the message, so null is fine.
    cPerspective(e, nullptr);
}
bool eGamma() { return VrGfxCanSetGamma() != 0; }
void cGamma(GameMenuEntry* e, ZMsgParams*)
{
    // Spreads steps 0-20 over gamma 55-255, ten per step: step 10 gives 100 + 55 = 155. The
    // registry holds the gamma, not the step.
    const auto gamma = static_cast<std::uint32_t>(static_cast<float>(e->value) * 200.0f / 20.0f + 55.0f);
    sSave("Gamma", gamma);
    VrGfxSetGamma(static_cast<int>(gamma));
}
void iGamma(GameMenuEntry* e)
{
    DWORD gamma = kDefaultGamma;
    sLoad("Gamma", &gamma);
    // Subtracts 54 where cGamma adds 55, which leaves a margin of 0.1 step so that truncation
    // lands on the saved step: 155 gives 10.1, hence 10. Numbers below the range become 0 before
    // the cast, as a negative float cannot be converted to unsigned.
    const float step = (static_cast<float>(gamma) - 54.0f) * 20.0f / 200.0f;
    e->value = step <= 0.0f ? 0 : std::min<std::uint32_t>(static_cast<std::uint32_t>(step), 20);
    // The slider position is worked out even when gamma cannot be set; only applying and saving
    // are skipped.
    if (VrGfxCanSetGamma())
        cGamma(e, nullptr);
}
void cContrast(GameMenuEntry* e, ZMsgParams*)
{
    // The registry holds 0-100 while the slider runs 0-99: step 50 is saved as 50 and step 99 as
    // 100. The renderer gets the step itself, not the saved number.
    const auto contrast = static_cast<std::uint32_t>(static_cast<float>(e->value) * 100.0f / 99.0f);
    sSave("Contrast", contrast);
    VrGfxSetOption(11, static_cast<std::intptr_t>(e->value));
    VrGfxSetGamma(0);
}
void iContrast(GameMenuEntry* e)
{
    DWORD contrast = VrGfxGetVideoMode() == 4 ? 0 : kDefaultContrast;
    sLoad("Contrast", &contrast);
    // In floating point: a stored number near 2^32 must not wrap to a small step.
    const float step = (static_cast<float>(contrast) + 1.0f) * 99.0f / 100.0f;
    e->value = std::min<std::uint32_t>(step >= 99.0f ? 99 : static_cast<std::uint32_t>(step), 99);
    cContrast(e, nullptr);
}

// ---- automap
void cMapMode(GameMenuEntry* e, ZMsgParams*)
{
    // A value past the last label wraps to the first, and the wrapped value is what gets applied
    // and saved.
    if (e->value > 1)
        e->value = 0;
    sSetMode(e->value);
    sSave("AutoMapMode", e->value);
}
void iMapMode(GameMenuEntry* e)
{
    DWORD v = 0;
    if (!sLoad("AutoMapMode", &v) || v > 1)
        v = 0;
    // Hands the value to the automap first and then reads it back, so the entry shows what the
    // automap actually holds, limited to the two labels.
    sSetMode(v);
    e->value = std::min<std::uint32_t>(sGetMode(), 1);
}
void cFade(GameMenuEntry* e, ZMsgParams*)
{
    if (e->value > 3)
        e->value = 0;
    sSetFade(e->value);
    sSave("AutoMapFade", e->value);
}
void iFade(GameMenuEntry* e)
{
    DWORD v = 0;
    if (!sLoad("AutoMapFade", &v) || v > 3)
        v = 0;
    sSetFade(v);
    e->value = std::min<std::uint32_t>(sGetFade(), 3);
}
// Reads the live value without going to the registry, so a fade changed outside the menu shows up.
// iFade would bring the stored one back.
void rFade(GameMenuEntry* e) { e->value = std::min<std::uint32_t>(sGetFade(), 3); }
// Centering, party and party names go to the automap settings only; unlike mode and fade, they are
// not written to the registry here.
void cCenter(GameMenuEntry* e, ZMsgParams*) { sSetCenters(e->value); }
void rCenter(GameMenuEntry* e) { e->value = sGetCenters() ? 1 : 0; }
void cParty(GameMenuEntry* e, ZMsgParams*) { sSetParty(e->value); }
void rParty(GameMenuEntry* e) { e->value = sGetParty() ? 1 : 0; }
bool ePartyNames() { return sGetParty() != 0; }
void cPartyNames(GameMenuEntry* e, ZMsgParams*) { sSetPartyNames(e->value); }
// Shows No while the party display is off, without changing the names setting itself, so the
// earlier choice returns when the party is switched on again.
void rPartyNames(GameMenuEntry* e) { e->value = sGetParty() && sGetPartyNames() ? 1 : 0; }

// ---- mouse
void cSensitivity(GameMenuEntry* e, ZMsgParams*)
{
    ZRegSaveValue(MENU_MAC_PREFS_KEY, "Mouse Sensitivity", 0, e->value);
    if (sFlags.mouseHook)
        sFlags.mouseHook(e->value);
}
void iSensitivity(GameMenuEntry* e)
{
    DWORD v = 128;
    ZRegLoadValue(MENU_MAC_PREFS_KEY, "Mouse Sensitivity", 0, &v);
    // The limit is the last position of the slider's 256 steps.
    e->value = std::min<DWORD>(v, 255);
}

// ---- the tables
GameMenuEntry T(const char* name)
{
    GameMenuEntry e{};
    e.kind = MENU_TITLE;
    std::strncpy(e.name, name, sizeof e.name - 1);
    return e;
}
GameMenuEntry A(const char* name, void (*act)(GameMenuEntry*, ZMsgParams*), bool (*enabled)() = nullptr)
{
    GameMenuEntry e{};
    e.kind = MENU_ACTION;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.onActivate = act;
    e.isEnabled = enabled;
    return e;
}
// Filled by position in the table below, so the order of the fields matters. Labels left out are
// null.
struct ChoiceArgs
{
    const char* labels[MENU_MAX_LABELS];
    std::uint32_t value;
    bool (*enabled)();
    void (*change)(GameMenuEntry*, ZMsgParams*);
    void (*init)(GameMenuEntry*);
    void (*refresh)(GameMenuEntry*);
    std::uint32_t needsExpansion;
};
GameMenuEntry C(const char* name, const ChoiceArgs& a)
{
    GameMenuEntry e{};
    e.kind = MENU_CHOICE;
    std::strncpy(e.name, name, sizeof e.name - 1);
    // Stops at the first null label, which makes count the number of labels given: "Low",
    // "Medium", "High" gives 3. A label after a gap would be lost.
    for (std::uint32_t i = 0; i < MENU_MAX_LABELS && a.labels[i]; ++i)
    {
        std::strncpy(e.labels[i], a.labels[i], sizeof e.labels[i] - 1);
        e.count = i + 1;
    }
    e.value = a.value;
    e.isEnabled = a.enabled;
    e.onActivate = a.change;
    e.onInit = a.init;
    e.onRefresh = a.refresh;
    e.needsExpansion = a.needsExpansion;
    return e;
}
GameMenuEntry S(const char* name, std::uint32_t steps, std::uint32_t value, std::uint32_t dimBar,
                bool (*enabled)(), void (*change)(GameMenuEntry*, ZMsgParams*), void (*init)(GameMenuEntry*))
{
    GameMenuEntry e{};
    e.kind = MENU_SLIDER;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.count = steps;
    e.value = value;
    e.dimBar = dimBar;
    e.isEnabled = enabled;
    e.onActivate = change;
    e.onInit = init;
    return e;
}

constexpr const char* kOffOn[MENU_MAX_LABELS] = {"SmallOff", "SmallOn"};
constexpr const char* kNoYes[MENU_MAX_LABELS] = {"SmallNo", "SmallYes"};

struct Tables
{
    GameMenuEntry main[3], options[5], sound[8], video[8], automap[7], quit[3], saveExit[3], controls[4], mouse[3];
    GameMenuPage pages[MENU_PAGE_COUNT];
};

// The page order must match GameMenuPageId, and each page's count must equal the size of its entry
// array. Expansion-only entries are counted too.
void sBuild(Tables& t)
{
    t.main[0] = A("Options", aOptions);
    t.main[1] = A("Exit", aExit);
    t.main[2] = A("ReturnToGame", aReturn);
    t.options[0] = A("SoundOptions", aSound, eSoundStarted);
    t.options[1] = A("VideoOptions", aVideo);
    t.options[2] = A("AutoMapOptions", aAutomap);
    t.options[3] = A("CfgOptions", aControls);
    t.options[4] = A("Previous", aMain);
    t.sound[0] = T("SoundOptions");
    // 21 steps give the positions 0-20 that sLevelToStep and sStepToLevel work with. Changing the
    // count means changing both conversions.
    t.sound[1] = S("Sound", 21, 0, 0, eSoundStarted, cMaster, iMaster);
    t.sound[2] = S("Music", 21, 0, 0, eSoundStarted, cMusic, iMusic);
    t.sound[3] = C("3DSound", {{kOffOn[0], kOffOn[1]}, 1, e3DAvailable, c3D, r3D, r3D, 0});
    t.sound[4] = C("EAX", {{kOffOn[0], kOffOn[1]}, 1, e3DMode, cEax, rEax, rEax, 0});
    t.sound[5] = S("3DBias", 21, 0, 1, eMixer3D, cBias, iBias);
    t.sound[6] =
        C("NPCSpeech", {{"AudioOnly", "TextOnly", "AudioText"}, 2, eSoundStarted, cSpeech, iSpeech, nullptr, 0});
    t.sound[7] = A("SPrevious", aOptions);
    t.video[0] = T("VideoOptions");
    t.video[1] = C("Resolution", {{"640x480", "800x600"}, 0, nullptr, cResolution, iResolution, nullptr, 1});
    t.video[2] = C("LightQuality", {{"Low", "Medium", "High"}, 2, nullptr, cLight, iLight, nullptr, 0});
    t.video[3] = C("BlendShadow", {{kOffOn[0], kOffOn[1]}, 1, nullptr, cShadow, iShadow, nullptr, 0});
    t.video[4] =
        C("Perspective", {{kOffOn[0], kOffOn[1]}, 1, ePerspective, cPerspective, iPerspective, nullptr, 0});
    t.video[5] = S("Gamma", 21, 0, 1, eGamma, cGamma, iGamma);
    t.video[6] = S("Contrast", 100, 50, 1, nullptr, cContrast, iContrast);
    t.video[7] = A("SPrevious", aOptions);
    t.automap[0] = T("AutoMapOptions");
    t.automap[1] = C("AutoMapMode", {{"Full", "Mini"}, 0, nullptr, cMapMode, iMapMode, nullptr, 1});
    t.automap[2] =
        C("AutoMapFade", {{"SmallNo", "Center", "Everything", "Auto"}, 0, nullptr, cFade, iFade, rFade, 0});
    t.automap[3] = C("AutoMapCenter", {{kNoYes[0], kNoYes[1]}, 1, nullptr, cCenter, rCenter, rCenter, 0});
    t.automap[4] = C("AutoMapParty", {{kNoYes[0], kNoYes[1]}, 1, nullptr, cParty, rParty, rParty, 0});
    t.automap[5] =
        C("AutoMapPartyNames", {{kNoYes[0], kNoYes[1]}, 1, ePartyNames, cPartyNames, rPartyNames, rPartyNames, 0});
    t.automap[6] = A("SPrevious", aOptions);
    t.quit[0] = T("QuitMorvex2");
    t.quit[1] = A("BigYes", aQuitYes);
    t.quit[2] = A("BigNo", aQuitNo);
    t.saveExit[0] = T("SaveAndExitGame");
    // Shares aExit with the main page's Exit entry, so both leave the game without going to the
    // desktop.
    t.saveExit[1] = A("BigYes", aExit);
    t.saveExit[2] = A("BigNo", aSaveNo);
    t.controls[0] = T("CfgOptions");
    t.controls[1] = A("KeysAndButtons", aKeys);
    t.controls[2] = A("MouseSensitivity", aMouse);
    t.controls[3] = A("SPrevious", aOptions);
    t.mouse[0] = T("MouseSensitivity");
    t.mouse[1] = S("", 256, 0, 0, nullptr, cSensitivity, iSensitivity);
    t.mouse[2] = A("SPrevious", aControls);
    // The numbers after the count are line height, text offset, selector offset and bar offset.
    // The bar offset is 0 on pages that hold neither choices nor sliders.
    t.pages[0] = {3, 50, 39, 51, 0, t.main};
    t.pages[1] = {5, 50, 39, 51, 0, t.options};
    t.pages[2] = {8, 45, 34, 49, 36, t.sound};
    t.pages[3] = {8, 45, 34, 49, 36, t.video};
    t.pages[4] = {7, 45, 34, 49, 36, t.automap};
    t.pages[5] = {3, 50, 39, 51, 0, t.quit};
    t.pages[6] = {3, 50, 39, 51, 0, t.saveExit};
    t.pages[7] = {4, 50, 39, 51, 0, t.controls};
    t.pages[8] = {3, 50, 39, 51, 36, t.mouse};
}

Tables& sTables()
{
    static Tables t = []
    {
        Tables fresh{};
        sBuild(fresh);
        return fresh;
    }();
    return t;
}
} // namespace

// An unknown page number yields the main page, so the result is never null. The caller gets the
// shared table itself, and changes to its entries last until a reset.
GameMenuPage* GameMenuGetPage(std::uint32_t page)
{
    return &sTables().pages[page < MENU_PAGE_COUNT ? page : MENU_PAGE_MAIN];
}

void GameMenuResetEntries()
{
    // Must come before the wipe: the entries hold the picture pointers, and clearing the tables
    // would lose them.
    GameMenuFree();
    Tables& t = sTables();
    t = Tables{};
    sBuild(t);
    // Only the fallback automap values and the light and speech flags return to their defaults.
    // The hooks, the automap settings and a forced expansion stay in force.
    sAuto = AutomapValues{};
    sFlags.highQualityLight = true;
    sFlags.npcSpeech = sFlags.npcText = true;
}

bool GameMenuExpansion() { return sForcedExpansion >= 0 ? sForcedExpansion != 0 : IsExpansionInstalled(); }
void GameMenuForceExpansion(int installed) { sForcedExpansion = installed; }

// Keeps a copy of the struct, so the caller's own may go away, but the functions it points to must
// stay valid. An empty struct switches back to sAuto.
void GameMenuSetAutomapSettings(const GameMenuAutomapSettings& settings) { sAutomap = settings; }

bool GameMenuHighQualityLighting() { return sFlags.highQualityLight; }
bool GameMenuNpcSpeechOn() { return sFlags.npcSpeech; }
bool GameMenuNpcTextOn() { return sFlags.npcText; }
void GameMenuSetMouseSensitivityHook(void (*hook)(std::uint32_t)) { sFlags.mouseHook = hook; }
void GameMenuSetViewResizeHook(void (*hook)()) { sFlags.resizeHook = hook; }
void GameMenuSetCloseWindowHook(void (*hook)(void*)) { sFlags.closeHook = hook; }
