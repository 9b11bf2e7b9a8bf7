// The players decode, time and skip; the renderer uploads and draws. Neither library knows the
// other, so the program joins them here.
#include "app/media_hosts.h"

#include "gfx/gfx_front.h"
#include "gfx/gl_movies.h"
#include "platform/clock.h"
#include "sound/banner.h"
#include "sound/cutscene.h"
#include "sound/cutscene_input.h"

namespace
{
void sScreenSize(int* width, int* height) { VrGfxGetScreenSize(width, height); }

// Spreads the band into separate arguments: the four screen edges first, then the texture range.
// All eight are passed by position, so their order matters.
void sPresent(const BYTE* buffer, int width, int height, DWORD pitch, const CutsceneBand& band)
{
    OpenGLMoviePresent(buffer, width, height, pitch, band.left, band.right, band.top, band.bottom, band.s0,
                       band.s1, band.t0, band.t1);
}

DWORD sTick() { return GetTickCount(); }

// Filled by position, so the entries must follow the order of CutsceneHost's fields.
const CutsceneHost kCutsceneHost = {sScreenSize,
                                    CutsceneSdlDiscardEvents,
                                    CutsceneSdlEventWaiting,
                                    CutsceneSdlMousePosition,
                                    OpenGLMovieWindowOrigin,
                                    VrGfxShowCursor,
                                    sPresent,
                                    OpenGLMovieTextureSetup,
                                    OpenGLMovieTextureRestore,
                                    sTick};

void sBannerDraw(const BannerQuad* quads, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const BannerQuad& q = quads[i];
        OpenGLBannerDrawQuad(q.texture, q.x0, q.x1, q.y0, q.y1, q.s0, q.s1, q.t0, q.t1);
    }
}

const BannerHost kBannerHost = {OpenGLBannerUpload, sBannerDraw};

// The renderer's pump answers a value the player does not use; the player takes no argument.
int (*sPump)() = nullptr;
// The player's callback has no argument through which the renderer's pump could be passed, so it
// finds the pump in sPump.
void sPumpOnce()
{
    if (sPump)
        sPump();
}

// sPump is set before the player starts and cleared once it returns, so it is valid only during a
// run. As there is just one, a second cutscene started inside the first would replace it. Without
// a pump the player gets a null callback.
void sRunCutscene(const char* fileName, int kind, std::uint8_t* buffer, std::uint32_t pitch, int (*pump)())
{
    sPump = pump;
    OpenGLMacRunCutscene(fileName, kind, buffer, pitch, pump ? sPumpOnce : nullptr);
    sPump = nullptr;
}

int sBannerInit() { return OglSmackInit(); }
void sOpenVideo(const char* fileName, VideoRecord* record, char kind) { GFXOpenVideo(fileName, record, kind); }

// Also filled by position: the three cutscene entries, then two for the banner, then open, draw
// and close for videos.
const GlMoviePlayers kPlayers = {
    OpenGLMacCutsceneSetup, sRunCutscene, OpenGLMacCutsceneRestore, sBannerInit, OglSmackFree, sOpenVideo,
    GFXDrawVideo,           GFXCloseVideo};
} // namespace

// The tables are handed over by address, which works at any later time because they are constants
// with static storage.
void AppInstallMediaHosts()
{
    CutsceneSetHost(&kCutsceneHost);
    BannerSetHost(&kBannerHost);
    OpenGLSetMoviePlayers(&kPlayers);
}
