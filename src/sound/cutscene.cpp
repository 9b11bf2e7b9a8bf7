// The cutscene loop. The movie's own numbers (its size, its frame count) come
// from a file: a frame that would not fit the buffer is refused, never copied
// past it, and the copy is clipped to the pitch the caller gave.
#include "sound/cutscene.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "sound/sound_device.h"
#include "sound/sound_sample.h"
#include "util/log_thread.h"

namespace
{
// Shared by all functions here. The place is set by CutscenePlace and read by sCopyFrame for every
// frame, so a movie must be placed before its first copy.
struct CutsceneState
{
    int viewWidth, viewHeight;
    int textureWidth, textureHeight;
    MovieDecoder* movie; // non-null only while a movie plays
    std::uint32_t placeX, placeY;
    bool finished;
    const CutsceneHost* host;
    MovieOpenFn open;
};
CutsceneState sCutsceneState{800,     600,    CUTSCENE_BUFFER_WIDTH, CUTSCENE_BUFFER_HEIGHT, nullptr, 0, 0, false,
                             nullptr, nullptr};

struct OpenFlagsRow
{
    int kind;
    DWORD flags;
};
constexpr OpenFlagsRow kOpenFlags[] = {
    {1, 0x30800000},
    {2, 0x10800000},
    {3, 0x40800000},
};

// The decoder is given this same function, so the movie's timing and the loop's deadline run on
// one clock, also when the host supplies its own.
DWORD sTick()
{
    const CutsceneHost* h = sCutsceneState.host;
    return h && h->tickCount ? h->tickCount() : GetTickCount();
}

void sUpdateCursor(int screenWidth, int screenHeight)
{
    const CutsceneHost* h = sCutsceneState.host;
    if (!h || !h->mousePosition || !h->windowOrigin || !h->showCursor)
        return;
    int mx = 0, my = 0, ox = 0, oy = 0;
    h->mousePosition(&mx, &my);
    h->windowOrigin(&ox, &oy);
    // The right and bottom edges are outside: with the window at 100 and a width of 800, 899 is
    // inside and 900 is not.
    const bool inside = mx >= ox && mx < ox + screenWidth && my >= oy && my < oy + screenHeight;
    h->showCursor(inside ? 1 : 0);
}

// Copies the decoded picture into the buffer at the frame's place, row by row within the pitch.
void sCopyFrame(MovieDecoder& movie, BYTE* buffer, DWORD pitch)
{
    const CutsceneState& s = sCutsceneState;
    std::uint32_t sourcePitch = 0;
    const std::uint8_t* pixels = movie.Pixels(&sourcePitch);
    const MovieHeader& h = movie.Header();
    // A source row shorter than the header's width would be read past its end, so such a frame is
    // dropped.
    if (!pixels || sourcePitch < h.width * 4)
        return;
    const std::size_t rowBytes = std::size_t(h.width) * 4;
    const std::size_t at = std::size_t(s.placeX) * 4;
    // The place and the row together must fit one buffer row, or the copy would run into the next.
    // Rows below the texture are cut off by the loop instead.
    if (at + rowBytes > pitch)
        return;
    for (std::uint32_t y = 0; y < h.height && s.placeY + y < std::uint32_t(s.textureHeight); ++y)
        std::memcpy(buffer + std::size_t(s.placeY + y) * pitch + at, pixels + std::size_t(y) * sourcePitch,
                    rowBytes);
}
} // namespace

void CutsceneSetHost(const CutsceneHost* host) { sCutsceneState.host = host; }
void CutsceneSetDecoder(MovieOpenFn open) { sCutsceneState.open = open; }

DWORD CutsceneOpenFlags(int kind)
{
    for (const OpenFlagsRow& row : kOpenFlags)
        if (row.kind == kind)
            return row.flags;
    // A kind without a row in the table opens with the plain file flag.
    return CUTSCENE_OPEN_FILE;
}

void OpenGLMacCutsceneSetup(int viewWidth, int viewHeight, int textureWidth, int textureHeight)
{
    // The texture may not exceed the buffer constants; CutscenePlace and the copy rely on these
    // sizes.
    MX_CHECK(viewWidth >= 1 && viewHeight >= 1);
    MX_CHECK(textureWidth >= 1 && textureWidth <= CUTSCENE_BUFFER_WIDTH && textureHeight >= 1 &&
             textureHeight <= CUTSCENE_BUFFER_HEIGHT);
    CutsceneState& s = sCutsceneState;
    s.viewWidth = viewWidth;
    s.viewHeight = viewHeight;
    s.textureWidth = textureWidth;
    s.textureHeight = textureHeight;
    if (s.host && s.host->setup)
        s.host->setup();
}

void OpenGLMacCutsceneRestore()
{
    if (sCutsceneState.host && sCutsceneState.host->restore)
        sCutsceneState.host->restore();
}

// Centres a frame in the texture and works out the screen band that shows it. A frame that is
// empty or larger than the texture gives false, with the outputs untouched.
bool CutscenePlace(std::uint32_t width, std::uint32_t height, std::uint32_t* placeX, std::uint32_t* placeY,
                   CutsceneBand* band)
{
    const CutsceneState& s = sCutsceneState;
    const std::uint32_t tw = std::uint32_t(s.textureWidth), th = std::uint32_t(s.textureHeight);
    if (width == 0 || height == 0 || width > tw || height > th)
        return false;
    // Rows start on a multiple of 4 pixels; the raise never pushes the frame past the right edge.
    std::uint32_t x = (tw - width) / 2;
    x = (x + 3) & ~3u;
    // For a texture 640 wide, a frame of 630 starts at 5, is raised to 8 and ends at 638. A frame
    // of 638 starts at 1, would be raised to 4 and end at 642, so the limit puts it at 0.
    x = std::min(x, (tw - width) & ~3u);
    const std::uint32_t y = (th - height) / 2;
    *placeX = x;
    *placeY = y;
    // A frame of 360 rows in a texture of 480 gives r = 0.75 and m = 0.125. In a view 600 high the
    // band's edges are 525 and 75, the larger first, and with y at 60 the texture rows run from
    // 0.125 to 0.875. The width is shown whole, black sides included.
    const float r = float(height) / float(th);
    const float m = (1.0f - r) / 2.0f;
    // The band shows exactly the rows the frame was copied to, in the vertical middle of the view.
    *band = {0.0f, float(s.viewWidth),   (1.0f - m) * float(s.viewHeight), m * float(s.viewHeight), 0.0f,
             1.0f, float(y) / float(th), float(y + height) / float(th)};
    return true;
}

// Plays one movie to its end or until it is skipped, and returns only then. The file handle is
// opened and closed here; the decoder reads from it, so on each way out the movie goes before the
// file.
void OpenGLMacRunCutscene(const char* fileName, int kind, BYTE* buffer, DWORD pitch, void (*pump)())
{
    CutsceneState& s = sCutsceneState;
    MX_CHECK(buffer);
    // Checked ahead of the clearing below, which writes textureWidth * 4 bytes in each row.
    MX_CHECK(pitch >= DWORD(s.textureWidth) * 4);
    for (int y = 0; y < s.textureHeight; ++y)
        std::memset(buffer + std::size_t(y) * pitch, 0, std::size_t(s.textureWidth) * 4);
    s.finished = false;
    const CutsceneHost* host = s.host;
    int screenWidth = s.viewWidth, screenHeight = s.viewHeight;
    if (host && host->screenSize)
        host->screenSize(&screenWidth, &screenHeight);
    // The pump and the host's callbacks run inside the loop and could call this function again; a
    // second movie is not started while one plays.
    if (s.movie || !fileName)
        return;
    // Input left from before the movie would otherwise count as a skip in the first round.
    if (host && host->discardEvents)
        host->discardEvents(CUTSCENE_ALL_EVENTS);

    HZFILE file = nullptr;
    if (ZFileOpenFileEx(nullptr, fileName, 0, &file) == ZFILE_FOUND_NONE || !file)
        return;
    MovieOpenFn open = s.open ? s.open : MovieOpenWithLibav;
    std::unique_ptr<MovieDecoder> movie = open(file, CutsceneOpenFlags(kind), sTick);
    if (!movie)
    {
        ZFileCloseFile(file);
        return;
    }
    const MovieHeader& header = movie->Header();
    CutsceneBand band{};
    // A movie without frames is refused along with one that does not fit, since the loop has
    // nothing to show for it.
    if (!CutscenePlace(header.width, header.height, &s.placeX, &s.placeY, &band) || header.frameCount == 0)
    {
        LogMessage("Cutscene: %s refused, %ux%u with %u frames does not fit the %dx%d buffer", fileName,
                   unsigned(header.width), unsigned(header.height), unsigned(header.frameCount), s.textureWidth,
                   s.textureHeight);
        movie.reset();
        ZFileCloseFile(file);
        return;
    }
    s.movie = movie.get();
    // The movie's sound plays from a stereo sample, started with the first frame shown.
    SoundSample* sound = nullptr;
    std::uint32_t soundBytes = 0;
    // Sound is optional: with no image, no device or a sample that cannot be filled, the movie
    // plays silently.
    if (const std::uint8_t* image = movie->SoundImage(&soundBytes); image && VrSoundIsAvailable())
    {
        sound = VrSoundSampleCreate(SOUND_SAMPLE_STEREO, FALSE);
        if (sound)
        {
            VrSoundSampleReset(sound);
            if (!VrSoundSampleSetData(sound, image, soundBytes))
            {
                VrSoundSampleFree(sound);
                sound = nullptr;
            }
        }
    }
    bool soundStarted = false;
    const DWORD deadline = sTick() + CUTSCENE_MIN_MS;
    for (;;)
    {
        // Being finished is not enough; the minimum time must have passed too. The signed
        // difference survives a wrap of the tick counter: a tick of 5 against a deadline of
        // 0xFFFFFFF0 gives 21, which counts as passed.
        if (s.finished && static_cast<LONG>(sTick() - deadline) >= 0)
            break;
        if (pump)
            pump();
        sUpdateCursor(screenWidth, screenHeight);
        if (host && host->eventWaiting && host->eventWaiting(CUTSCENE_SKIP_EVENTS))
        {
            // A skip only marks the movie as finished. The waiting input is discarded so that it
            // does not trigger again, and before the deadline the picture plays on.
            s.finished = true;
            if (host->discardEvents)
                host->discardEvents(CUTSCENE_INPUT_EVENTS);
            continue;
        }
        // The next frame is not due yet; the thread gives up its turn, and the pump and the skip
        // test keep running.
        if (movie->Wait())
        {
            SwitchToThread();
            continue;
        }
        // If decoding fails the buffer keeps the previous picture, which is presented again.
        if (movie->Decompress())
            sCopyFrame(*movie, buffer, pitch);
        // The decoder is not advanced past the last frame, so that frame stays up until the
        // deadline.
        if (movie->Header().currentFrame >= movie->Header().frameCount)
            s.finished = true;
        else
            movie->NextFrame();
        if (host && host->present)
            host->present(buffer, s.textureWidth, s.textureHeight, pitch, band);
        // Started after the first frame is presented, so the loading time does not put the sound
        // ahead of the picture.
        if (sound && !soundStarted)
        {
            VrSoundSamplePlay(sound);
            soundStarted = true;
        }
    }
    // The movie's sound goes with it; the master volume is down while it is released.
    VrSoundSetMasterVolume(0);
    // The sample was filled from the movie's own sound image, so it is released before the movie.
    if (sound)
        VrSoundSampleFree(sound);
    movie.reset();
    VrSoundSetMasterVolume(SOUND_MAX_LEVEL);
    // Lets the next call start a movie.
    s.movie = nullptr;
    ZFileCloseFile(file);
}
