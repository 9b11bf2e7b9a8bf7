// The renderer's side of full-screen movies and banner pictures: the movie texture and the
// capabilities saved around a movie, the upload and draw of a frame, and the two banner
// textures. Decoding, timing and skipping live in the players of the sound library, which
// sits beside this one: the program joins them by installing the players here and these
// functions as the players' hosts.
#pragma once

#include <cstdint>

struct VideoRecord;

struct GlMoviePlayers
{
    // Full-screen movies.
    void (*cutsceneSetup)(int viewWidth, int viewHeight, int textureWidth, int textureHeight);
    void (*cutsceneRun)(const char* fileName, int kind, std::uint8_t* buffer, std::uint32_t pitch, int (*pump)());
    void (*cutsceneRestore)();
    // Banner pictures, on an 800 x 600 surface only.
    int (*bannerInit)();
    void (*bannerFree)();
    void (*openVideo)(const char* fileName, VideoRecord* record, char kind);
    void (*drawVideo)(const VideoRecord* record);
    void (*closeVideo)(VideoRecord* record);
};

// Null: a movie ends at once and no banner opens, with a log line.
void OpenGLSetMoviePlayers(const GlMoviePlayers* players);
const GlMoviePlayers* OpenGLMoviePlayers();

// The movie texture is made on the first movie and kept; unit 0 becomes active; rectangle
// textures and the alpha test go off and 2D texturing on, as they were remembered to be restored.
void OpenGLMovieTextureSetup();
void OpenGLMovieTextureRestore();
// Loads the buffer (width x height RGBA pixels, pitch bytes a row) into the movie texture,
// clears and draws it over the band (view coordinates, y growing upward; texture rows t0 to t1,
// 0 the top row), then swaps.
void OpenGLMoviePresent(const std::uint8_t* buffer, int width, int height, std::uint32_t pitch, float left,
                        float right, float top, float bottom, float s0, float s1, float t0, float t1);
// The drawing area's top-left corner in global (desktop) coordinates.
void OpenGLMovieWindowOrigin(int* x, int* y);

// The two banner textures, made when an 800 x 600 surface opens and deleted when it closes.
void OpenGLBannerCreateTextures();
void OpenGLBannerDeleteTextures();
// 256 x 64 RGBA texels, red first, into texture 0 or 1.
void OpenGLBannerUpload(int texture, const std::uint8_t* texels, bool linear);
// One textured quad in screen coordinates (y growing downward), drawn without blending in white.
void OpenGLBannerDrawQuad(int texture, float x0, float x1, float y0, float y1, float s0, float s1, float t0,
                          float t1);
// The texture name of banner texture 0 or 1; 0 when it does not exist.
unsigned OpenGLBannerTexture(int texture);
