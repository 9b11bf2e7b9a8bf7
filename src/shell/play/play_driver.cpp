// The script reader, the verb table and the run: a run is stepped by the program's own event pump,
// so the script sees every frame the program draws and nothing depends on wall time. A failure in
// the middle of the program's loops cannot unwind them: it prints its line and ends the process.
#include "shell/play/play_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/sound_channel.h"

namespace
{
// Holds pointers to verbs that their registrants own, so a registered verb must live as long as
// the program. The flag makes PlayFindVerb add the built-in verbs once, at the first lookup.
struct VerbTable
{
    std::vector<const PlayVerb*> verbs;
    bool builtinsRegistered = false;
};
// The table is a local static because registrars in other files run during static initialization,
// in no fixed order between files; the first one to call builds it.
VerbTable& sVerbTable()
{
    static VerbTable table;
    return table;
}

PlayState sPlayState;
void sNoteScreen(const char* name);
void sNoteText(const char* text);

// The manual clock starts away from 0, which game code takes for "never".
constexpr DWORD kPlayClockStart = 1000;
// Multiplied before it is divided, so the rate does not lose its remainder early: a rate of 22050
// would give 22050 * 40 / 1000 = 882 frames a pump.
constexpr std::uint32_t kMixFramesPerPump = SOUND_OUTPUT_RATE * PLAY_FRAME_MS / 1000;

void sDefaultOutput(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    // A run can end with _exit: every line must already be out.
    std::fflush(stdout);
}

// _exit skips the stdio flush and the exit handlers, so both streams are flushed by hand first.
void sDefaultForceEnd(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

// The message goes out first, since the default forceEnd does not return. With a forceEnd that
// does return, the cleared active flag turns later pumps into no-ops and makes PlayEnd hand back
// the program's own status.
void sFail(const PlayStep& step, const std::string& reason)
{
    std::fprintf(stderr, "%s\n", PlayFailure(step, reason).c_str());
    PlayState& s = sPlayState;
    s.active = false;
    s.services.forceEnd(1);
}

std::vector<std::string> sSplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i)
            words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}
} // namespace

PlayState& PlayGetState() { return sPlayState; }

void PlayRegisterVerb(const PlayVerb* verb)
{
    if (!verb || !verb->name)
        return;
    // Verbs registered before the first lookup are already here when the built-in ones arrive, so
    // they win over a built-in verb of the same name.
    VerbTable& table = sVerbTable();
    for (const PlayVerb* v : table.verbs)
        if (std::strcmp(v->name, verb->name) == 0)
            return;
    table.verbs.push_back(verb);
}

const PlayVerb* PlayFindVerb(const char* name)
{
    VerbTable& table = sVerbTable();
    if (!table.builtinsRegistered)
    {
        table.builtinsRegistered = true;
        PlayRegisterBuiltinVerbs();
    }
    for (const PlayVerb* v : table.verbs)
        if (std::strcmp(v->name, name) == 0)
            return v;
    return nullptr;
}

std::string PlayFailure(const PlayStep& step, const std::string& reason)
{
    return "play: line " + std::to_string(step.line) + ": " + step.source + ": " + reason;
}

// A null or empty text gives no steps and succeeds. On failure *steps still holds the lines that
// parsed before the bad one.
bool PlayReadScript(const char* text, std::vector<PlayStep>* steps, std::string* error)
{
    steps->clear();
    int lineNumber = 0;
    const char* p = text;
    while (p && *p)
    {
        const char* end = std::strchr(p, '\n');
        std::string line = end ? std::string(p, static_cast<std::size_t>(end - p)) : std::string(p);
        p = end ? end + 1 : nullptr;
        ++lineNumber;
        // Scripts with CRLF line ends read the same as those with LF alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        PlayStep step;
        step.line = lineNumber;
        // Only the copy for messages is cut to 80 characters; the words and the text come from the
        // full line.
        step.source = line.substr(0, std::min<std::size_t>(line.size(), 80));
        if (line.size() > PLAY_LINE_MAX)
        {
            *error = PlayFailure(step, "the line is longer than " + std::to_string(PLAY_LINE_MAX) + " characters");
            return false;
        }
        // '#' starts a comment only where a word starts, so `type` can still type one.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        step.words = sSplitWords(line);
        step.verb = PlayFindVerb(step.words[0].c_str());
        if (!step.verb)
        {
            *error = PlayFailure(step, "no verb \"" + step.words[0] + "\"");
            return false;
        }
        // The text is cut from the line itself, so spacing inside it survives. For "  click 10
        // 20", first is 2, verbEnd is 7 and rest is 8, which leaves "10 20".
        const std::size_t verbEnd = first + step.words[0].size();
        const std::size_t rest = line.find_first_not_of(" \t", verbEnd);
        step.text = rest == std::string::npos ? std::string() : line.substr(rest);
        // From here on words holds the arguments alone, so a verb's parse finds its first argument
        // at words[0].
        step.words.erase(step.words.begin());
        std::string reason;
        if (step.verb->parse && !step.verb->parse(&step, &reason))
        {
            *error = PlayFailure(step, reason + " (usage: " + step.verb->usage + ")");
            return false;
        }
        steps->push_back(std::move(step));
    }
    return true;
}

void PlayBegin(std::vector<PlayStep> steps, const PlayServices& services, const char* shotFolder)
{
    PlayState& s = sPlayState;
    // The output sink is the one setting that outlives the reset, so PlaySetOutput may be called
    // before a run. A wall pace does not survive and has to be set after PlayBegin.
    void (*output)(const char*) = s.output;
    s = PlayState{};
    s.output = output;
    s.steps = std::move(steps);
    s.services = services;
    if (!s.services.forceEnd)
        s.services.forceEnd = sDefaultForceEnd;
    // The program changes to its own folder as it starts: a relative folder is the user's.
    std::error_code ignored;
    s.shotFolder = std::filesystem::absolute(shotFolder && *shotFolder ? shotFolder : ".", ignored).string();
    s.active = true;
    ClockSetManual(kPlayClockStart);
    SoundMixerSetManual(true);
    PlaySetNoteSinks(sNoteScreen, sNoteText);
}

bool PlayIsActive() { return sPlayState.active; }

void PlayPump()
{
    PlayState& s = sPlayState;
    if (!s.active)
        return;
    if (s.wallPaceMs)
    {
        // A real sleep: the run's own Sleep would only move the manual clock.
        const auto due = s.lastPump + std::chrono::milliseconds(s.wallPaceMs);
        // The next due time counts from when this pump really went on, so a late pump is not made
        // up for. With a pace of 40 and the last pump at 100, one that comes at 125 sleeps until
        // 140; one that comes at 170 goes on at once, and the next is due at 210.
        if (std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_until(due);
        s.lastPump = std::chrono::steady_clock::now();
    }
    ClockAdvance(PLAY_FRAME_MS);
    // The samples go into a scratch buffer that nothing here reads; it has two samples for each
    // frame.
    static std::int16_t mix[kMixFramesPerPump * 2];
    SoundMixerRender(mix, kMixFramesPerPump);

    // Steps that return PLAY_STEP_DONE chain within one pump: a "screen" that already matches lets
    // the "click" after it press in the same pump, and the release follows at the next one.
    while (s.next < s.steps.size())
    {
        PlayStep& step = s.steps[s.next];
        std::string reason;
        const PlayStepResult result = step.verb->pump(&step, &reason);
        // Counted after the call, so a verb sees frame 0 on its first pump.
        ++step.frame;
        if (result == PLAY_STEP_FAILED)
        {
            sFail(step, reason);
            return;
        }
        if (result == PLAY_STEP_AGAIN)
            break;
        ++s.next;
        if (result == PLAY_STEP_NEXT_FRAME)
            break;
    }
    // The steps above saw the texts drawn since the last pump; these now become the previous
    // frame's. The clear is needed because a moved-from vector has no promised content.
    s.lastFrameTexts = std::move(s.texts);
    s.texts.clear();
    if (s.next < s.steps.size())
        return;
    // The script is done and the program goes on: ask it to quit, then end it.
    if (!s.endAsked)
    {
        s.endAsked = true;
        const bool lastWasQuit = !s.steps.empty() && std::strcmp(s.steps.back().verb->name, "quit") == 0;
        if (!lastWasQuit && s.services.quit)
            s.services.quit();
        return;
    }
    // The pump that asked to quit returned above, so the count starts at the one after it. The
    // 250th such pump, 10 seconds on the run's clock, ends the process with status 0.
    if (++s.framesSinceEnd >= PLAY_END_GRACE_FRAMES)
    {
        s.active = false;
        s.services.forceEnd(0);
    }
}

// The sinks, the clock and the mixer are put back even when no run is active. A failed or
// force-ended run has already cleared the flag, so it gets the program's status unchanged.
int PlayEnd(int programStatus)
{
    PlayState& s = sPlayState;
    const bool wasActive = s.active;
    s.active = false;
    PlaySetNoteSinks(nullptr, nullptr);
    ClockSetReal();
    SoundMixerSetManual(false);
    if (!wasActive)
        return programStatus;
    const std::size_t left = s.steps.size() - s.next;
    const bool onlyQuitLeft = left == 1 && std::strcmp(s.steps.back().verb->name, "quit") == 0;
    if (left != 0 && !onlyQuitLeft)
    {
        std::fprintf(stderr, "%s\n", PlayFailure(s.steps[s.next], "the program ended before this line").c_str());
        return 1;
    }
    if (programStatus != 0)
        std::fprintf(stderr, "play: the program ended with status %d\n", programStatus);
    return programStatus;
}

std::string PlayTimeoutMessage(std::uint32_t seconds)
{
    const PlayState& s = sPlayState;
    const std::string reason = "--seconds " + std::to_string(seconds) + " passed";
    // Names the step the run was stuck on; once the script is done there is no line to name.
    if (s.next < s.steps.size())
        return PlayFailure(s.steps[s.next], reason);
    return "play: " + reason;
}

namespace
{
void sNoteScreen(const char* name)
{
    PlayState& s = sPlayState;
    if (!s.active || !name)
        return;
    s.screen = name;
    PlayPrint((std::string("screen ") + name).c_str());
}

void sNoteText(const char* text)
{
    PlayState& s = sPlayState;
    if (!s.active || !text || !*text)
        return;
    // A frame's text is bounded: a program that draws without end does not grow us without end.
    if (s.texts.size() < 4096)
        s.texts.emplace_back(text);
}
} // namespace

void PlaySetOutput(void (*line)(const char* text)) { sPlayState.output = line; }

// Taking the time now makes the first paced pump wait a full interval from this call.
void PlaySetWallPace(std::uint32_t milliseconds)
{
    sPlayState.wallPaceMs = milliseconds;
    sPlayState.lastPump = std::chrono::steady_clock::now();
}

void PlayPrint(const char* text) { (sPlayState.output ? sPlayState.output : sDefaultOutput)(text); }
