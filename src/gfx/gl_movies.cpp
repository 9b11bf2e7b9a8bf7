// Movies and banners on the GL context. The drawing here changes texture bindings, filters and
// capabilities behind the sprite code's back, so the state caches are cleared after it.
#include "gfx/gl_movies.h"

#include <GL/gl.h>
#include <SDL.h>

#ifndef GL_TEXTURE_RECTANGLE
// The Windows GL header stops at OpenGL 1.1, so newer tokens may be absent; the guards keep a
// header's own definition where it has one.
#define GL_TEXTURE_RECTANGLE 0x84F5
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_TEXTURE0
#define GL_TEXTURE0 0x84C0
#endif

#include "gfx/gl_context.h"
#include "gfx/gl/gl_state.h"

namespace
{
// wasEnabled holds a real reading only after OpenGLMovieTextureSetup has run; wanted is the state
// a movie needs.
struct SavedCapability
{
    GLenum capability;
    bool wasEnabled;
    bool wanted;
};

struct MovieState
{
    const GlMoviePlayers* players = nullptr;
    GLuint movieTexture = 0;
    // Rectangle texturing has to go off because fixed-function GL prefers it to 2D texturing when
    // both are enabled, and the movie frame is a 2D texture.
    SavedCapability saved[3] = {
        {GL_TEXTURE_RECTANGLE, false, false}, {GL_ALPHA_TEST, false, false}, {GL_TEXTURE_2D, false, true}};
    GLuint banner[2] = {0, 0};
};
MovieState sMovies;

void sSetCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void sActiveTextureUnit0()
{
    using ActiveTextureFn = void (*)(GLenum);
    // Looked up once, on the first call, so a GL context must be current by then. Without the
    // entry point the active unit stays as it is.
    static ActiveTextureFn active = reinterpret_cast<ActiveTextureFn>(SDL_GL_GetProcAddress("glActiveTexture"));
    if (active)
        active(GL_TEXTURE0);
}

// OpenGLDrawImage asks for texture mode 1 and blend modes 1 to 4, so a cached 0 matches none of
// them.
void sForgetStateCaches()
{
    gOgl.textureModeCache = 0;
    gOgl.blendModeCache = 0;
}

// Works on whatever texture is bound to GL_TEXTURE_2D, so bind first. The minifying filter must be
// set: GL's default wants mipmaps, and with level 0 alone the texture would be incomplete.
// Clamping keeps linear filtering from mixing in the opposite edge.
void sClampedFilters(GLint filter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
} // namespace

// Keeps the pointer, not a copy, so the struct must stay alive while it is installed.
void OpenGLSetMoviePlayers(const GlMoviePlayers* players) { sMovies.players = players; }
const GlMoviePlayers* OpenGLMoviePlayers() { return sMovies.players; }

void OpenGLMovieTextureSetup()
{
    if (!sMovies.movieTexture)
        glGenTextures(1, &sMovies.movieTexture);
    sActiveTextureUnit0();
    for (SavedCapability& c : sMovies.saved)
    {
        // The reading must come before the change. A second setup without a restore between them
        // would save the movie's own settings as the ones to return to.
        c.wasEnabled = glIsEnabled(c.capability) == GL_TRUE;
        sSetCapability(c.capability, c.wanted);
    }
    glGetError(); // a context without rectangle textures refuses that capability; nothing else needs it
    sForgetStateCaches();
}

void OpenGLMovieTextureRestore()
{
    for (const SavedCapability& c : sMovies.saved)
        sSetCapability(c.capability, c.wasEnabled);
    glGetError();
    sForgetStateCaches();
}

void OpenGLMoviePresent(const std::uint8_t* buffer, int width, int height, std::uint32_t pitch, float left,
                        float right, float top, float bottom, float s0, float s1, float t0, float t1)
{
    // Each row must hold width pixels of 4 bytes: a width of 640 needs a pitch of at least 2560.
    if (!buffer || width <= 0 || height <= 0 || pitch < std::uint32_t(width) * 4)
        return;
    if (!sMovies.movieTexture)
        glGenTextures(1, &sMovies.movieTexture);
    glBindTexture(GL_TEXTURE_2D, sMovies.movieTexture);
    sClampedFilters(GL_LINEAR);
    // GL counts the row length in pixels, so a pitch of 2560 becomes 640.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    // Back to 0, or later uploads would step through their rows with this frame's length.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // White leaves the texels unchanged under the GL_MODULATE environment set when the window
    // opens.
    glColor4f(1, 1, 1, 1);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(s0, t0);
    glVertex2f(left, top);
    glTexCoord2f(s0, t1);
    glVertex2f(left, bottom);
    glTexCoord2f(s1, t0);
    glVertex2f(right, top);
    glTexCoord2f(s1, t1);
    glVertex2f(right, bottom);
    glEnd();
    sForgetStateCaches();
    OpenGLMacSwapBuffers();
}

void OpenGLMovieWindowOrigin(int* x, int* y)
{
    int wx = 0, wy = 0;
    if (SDL_Window* window = GlContextWindow())
        SDL_GetWindowPosition(window, &wx, &wy);
    GlContextInfo info = GlContextGetInfo();
    *x = wx + info.viewOrigin.h;
    *y = wy + info.viewOrigin.v;
}

void OpenGLBannerCreateTextures()
{
    for (GLuint& name : sMovies.banner)
    {
        if (!name)
            glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        sClampedFilters(GL_NEAREST);
    }
    sForgetStateCaches();
}

void OpenGLBannerDeleteTextures()
{
    for (GLuint& name : sMovies.banner)
        if (name)
        {
            glDeleteTextures(1, &name);
            // A zero name makes OpenGLBannerTexture answer 0 and lets the next create call
            // generate a new texture.
            name = 0;
        }
}

void OpenGLBannerUpload(int texture, const std::uint8_t* texels, bool linear)
{
    if ((texture != 0 && texture != 1) || !texels || !sMovies.banner[texture])
        return;
    glBindTexture(GL_TEXTURE_2D, sMovies.banner[texture]);
    sClampedFilters(linear ? GL_LINEAR : GL_NEAREST);
    // Reads 256 x 64 x 4 = 65536 bytes from texels; the stored format keeps a single bit of alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, 256, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    sForgetStateCaches();
}

void OpenGLBannerDrawQuad(int texture, float x0, float x1, float y0, float y1, float s0, float s1, float t0,
                          float t1)
{
    if ((texture != 0 && texture != 1) || !sMovies.banner[texture])
        return;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, sMovies.banner[texture]);
    glColor4f(1, 1, 1, 1);
    // Turns downward y into the projection's upward y: on a 600 high screen y0 = 100 is drawn at
    // 500.
    const float h = static_cast<float>(gOgl.screenHeight);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, h - y0);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, h - y1);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, h - y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, h - y1);
    glEnd();
    sForgetStateCaches();
}

unsigned OpenGLBannerTexture(int texture) { return texture == 0 || texture == 1 ? sMovies.banner[texture] : 0; }
