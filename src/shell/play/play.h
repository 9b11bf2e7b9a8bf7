// The scripted driver of `mxtool play`: it runs the program in-process on the offscreen display and
// hands it a script's input, one step at each pass of the shell's event pump, on a clock that moves
// only with the pump. The verbs register in a table, so a library adds its own without touching the
// driver; the sinks PlayNoteScreen and PlayNoteText are how the program tells the driver what it shows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/play_notes.h"

inline constexpr std::uint32_t PLAY_FRAME_MS = 40;
inline constexpr std::uint32_t PLAY_DEFAULT_WAIT_FRAMES = 250; // expect and screen
inline constexpr std::uint32_t PLAY_END_GRACE_FRAMES = 250;    // after the script's end asks to quit
inline constexpr std::uint32_t PLAY_DEFAULT_SECONDS = 300;
inline constexpr std::size_t PLAY_LINE_MAX = 1024;

struct PlayVerb;

// One line of a script, checked when the script is read. A verb keeps what it parsed in the numbers
// and the text; `frame` counts the pumps the step has run.
struct PlayStep
{
    const PlayVerb* verb = nullptr;
    int line = 0;
    std::string source; // the line as written, for messages
    std::vector<std::string> words;
    std::string text; // the rest of the line after the verb, for verbs that take free text
    std::int64_t value[4] = {};
    std::uint32_t frame = 0;
};

enum PlayStepResult
{
    PLAY_STEP_DONE,       // finished; the next step may run in this pump
    PLAY_STEP_NEXT_FRAME, // finished; the next step starts at the next pump
    PLAY_STEP_AGAIN,      // runs again at the next pump
    PLAY_STEP_FAILED,     // the run fails at this line, with the reason
};

struct PlayVerb
{
    const char* name;
    const char* usage;
    // Checks the words when the script is read; false with the reason.
    bool (*parse)(PlayStep* step, std::string* reason);
    PlayStepResult (*pump)(PlayStep* step, std::string* reason);
};

// Verbs are found by name; a name registered twice keeps the first.
void PlayRegisterVerb(const PlayVerb* verb);
// A whole decimal word within [low, high] (at most 12 characters); *out untouched otherwise.
bool PlayReadNumber(const std::string& word, std::int64_t low, std::int64_t high, std::int64_t* out);
// One line of the run's output, for verbs that report.
void PlayPrint(const char* text);
const PlayVerb* PlayFindVerb(const char* name);
// A press (with the move there) or a release of a mouse button, as the click verb makes them.
void PlayPushButton(std::int64_t x, std::int64_t y, bool down, bool right);
struct PlayVerbRegistrar
{
    explicit PlayVerbRegistrar(const PlayVerb* verb) { PlayRegisterVerb(verb); }
};
// For a file linked into the program itself; a library's verbs register from its install function,
// since a static library's file that nothing calls is left out of the program.
#define MX_PLAY_VERB(ident, ...)                                                                                  \
    static const PlayVerb ident##_verb{__VA_ARGS__};                                                              \
    static PlayVerbRegistrar ident##_registrar(&ident##_verb)

// Reads a whole script: one verb a line, '#' starts a comment. False with
// "play: line N: TEXT: reason" in *error at the first line that does not parse.
bool PlayReadScript(const char* text, std::vector<PlayStep>* steps, std::string* error);

// What the driver reaches outside itself; the shell fills these, tests put fakes in.
struct PlayServices
{
    void (*pushEvent)(const SDL_Event* event) = nullptr; // to the platform's event queue
    void (*quit)() = nullptr;                            // shell command 7
    // Writes the frame as drawn to a PNG file; false with the reason.
    bool (*shot)(const char* path, std::string* reason) = nullptr;
    void (*settingsLines)(void (*line)(const char* text, void* context), void* context) = nullptr;
    // Ends the process at once with the status (a program that does not end when asked).
    void (*forceEnd)(int status) = nullptr;
};

// Starts a run of the steps: the clock becomes manual and every later PlayPump runs the script.
void PlayBegin(std::vector<PlayStep> steps, const PlayServices& services, const char* shotFolder);
bool PlayIsActive();
// One pass of the program's event pump: the clock moves by a frame, the mixer mixes a frame, and the
// script's next input goes out. Does nothing when no run is active.
void PlayPump();
// The program has ended: the run's status (0 when the script ran to its end or only a last quit was
// left) after a failure line on the error output. Ends the run.
int PlayEnd(int programStatus);
// The failure of a run that took too long, as PlayEnd would print it.
std::string PlayTimeoutMessage(std::uint32_t seconds);

// The sinks PlayNoteScreen and PlayNoteText (platform/play_notes.h) reach the run from PlayBegin to
// PlayEnd: a screen prints "screen NAME" and is what `screen` waits for; text is what `expect` reads.

// Lines the driver prints (screen, settings ...) go to stdout; tests catch them here instead.
void PlaySetOutput(void (*line)(const char* text));
// One line of a run's output, for the verbs and notes a program adds.
void PlayPrint(const char* text);

// A game against a server of another process must see real time: with a pace set, each pump
// also waits until that many milliseconds of wall time have passed since the previous one (the
// run's clock still moves by one frame). 0, the start of every run, paces nothing.
void PlaySetWallPace(std::uint32_t milliseconds);

// `mxtool play`: reads the script, then runs the program through `run` with the options after "--"
// as its command line and the play services the shell gives.
int PlayMain(int argc, char** argv, int (*run)(const char* commandLine), const PlayServices& services);
