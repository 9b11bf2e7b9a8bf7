// mxtool render scene: a described scene drawn headless through the game's renderer.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "command.h"
#include "render_scene.h"

namespace
{
int sRender(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], "scene") != 0)
    {
        std::fprintf(stderr, "usage: mxtool render scene SCENE OUT.ppm\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "mxtool render: %s: cannot open\n", argv[2]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string folder = argv[2];
    const auto slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    ScenePicture picture;
    std::string error;
    if (!SceneRender(text, folder, &picture, &error) || !SceneWritePpm(picture, argv[3], &error))
    {
        std::fprintf(stderr, "mxtool render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
} // namespace

MX_COMMAND(render, "render",
           "render scene SCENE OUT.ppm   a described scene drawn headless by the game's renderer", sRender);
