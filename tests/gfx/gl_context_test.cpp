// The context layer's options, gamma range, full-screen viewport and mouse clamping, and
// the program opening and closing its window headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/wait.h>

#include "gfx/gfx_fixture.h"
#include "gfx/gl/gl_state.h"
#include "support/tool_run.h"

// Calls the context layer's functions directly and reads the result back from GlContextGetInfo or
// from the record passed in. Options, gamma and the fields of gOgl belong to the whole process and
// outlast a test, so the mouse test sets its own mode and screen size, and the suspended flag is
// put back after use. The last test instead runs the built program in a child process, which
// inherits the folders the fixture put in the environment, and then searches its output and its
// log.
TEST(GlContext, OptionsAsTheShellSetsThem)
{
    EXPECT_EQ(OpenGLSetOption(8, 1), 1);
    EXPECT_EQ(GlContextGetInfo().fullScreen, 0);
    EXPECT_EQ(OpenGLSetOption(8, 0), 1);
    EXPECT_EQ(GlContextGetInfo().fullScreen, 1);
    EXPECT_EQ(OpenGLSetOption(11, 70), 0); // stored all the same
    EXPECT_EQ(GlContextGetInfo().contrast, 70);
    for (int id : {6, 7, 9, 12, 99})
        EXPECT_EQ(OpenGLSetOption(id, 5), 0) << id;
    // The size word has the height in its upper half and the width shifted left by one, with bit 0
    // apart: clear in the first record, set in the second.
    DisplayModeDesc m640{(480u << 16) | (640u << 1), 60u << 16}, m800{(600u << 16) | (800u << 1) | 1, 75u << 16};
    OpenGLSetOption(2, reinterpret_cast<std::intptr_t>(&m640));
    OpenGLSetOption(3, reinterpret_cast<std::intptr_t>(&m800));
    GlContextInfo info = GlContextGetInfo();
    EXPECT_EQ(info.modeRecords[0].sizeWord, m640.sizeWord);
    EXPECT_EQ(info.modeRecords[1].sizeWord, m800.sizeWord);
    // Option 3 fills records 1 and 2 alike, option 2 record 0.
    EXPECT_EQ(info.modeRecords[2].refresh, m800.refresh);
    OpenGLSetOption(0, 3);
    std::uint32_t display = 0;
    // Option 1 writes the display number set by option 0 through the pointer.
    OpenGLSetOption(1, reinterpret_cast<std::intptr_t>(&display));
    EXPECT_EQ(display, 3u);
    OpenGLSetOption(5, 1);
    EXPECT_EQ(GlContextGetInfo().colourDepth, 32);
    OpenGLSetOption(5, 0);
    EXPECT_EQ(GlContextGetInfo().colourDepth, 16);
}

TEST(GlContext, GammaIsKeptInItsRange)
{
    // Values outside 55 to 255 move to the nearer end, and both ends are themselves allowed.
    for (auto [given, kept] : {std::pair{20, 55}, {300, 255}, {155, 155}, {55, 55}, {-7, 55}})
    {
        OpenGLMacSetGamma(given);
        EXPECT_EQ(GlContextGetInfo().gamma, kept) << given;
    }
}

TEST(GlContext, ASmallPictureIsCentredOnALargerMode)
{
    int x = 0, y = 0;
    GlContextCentredViewport(1024, 768, 640, 480, &x, &y);
    // Half of what is left over: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144.
    EXPECT_EQ(x, 192);
    EXPECT_EQ(y, 144);
}

TEST(GlContext, FullScreenMouseIsKeptInsideTheView)
{
    OpenGLSetOption(8, 0);
    gOgl.screenWidth = 640;
    gOgl.screenHeight = 480;
    // The point's vertical part comes first: {10, -5} is v 10, h -5.
    GfxEventRecord e{1, 0, 0, {10, -5}, 0};
    OpenGLTranslateEventPoint(&e);
    EXPECT_EQ(e.where.h, 0);
    EXPECT_EQ(e.where.v, 10);
    e.where = {500, 700};
    OpenGLTranslateEventPoint(&e);
    // The last pixel is size minus one: h 700 becomes 639 and v 500 becomes 479.
    EXPECT_EQ(e.where.h, 639);
    EXPECT_EQ(e.where.v, 479);
    e.where = {100, 200};
    OpenGLTranslateEventPoint(&e);
    EXPECT_EQ(e.where.h, 200);
    // Other event kinds, windowed play and a suspended renderer leave the point alone.
    e = {9, 0, 0, {-1, -1}, 0};
    OpenGLTranslateEventPoint(&e);
    EXPECT_EQ(e.where.h, -1);
    OpenGLSetOption(8, 1);
    e.what = 1;
    OpenGLTranslateEventPoint(&e);
    EXPECT_EQ(e.where.h, -1);
}

TEST(GlContext, ViewPointsWrapAt16Bits)
{
    GfxPoint16 p{INT16_MAX, INT16_MIN};
    EXPECT_EQ(OpenGLViewToGlobal(&p), 1);
    // The way back must wrap as the way out did: with an offset of 10, 32767 becomes -32759 and
    // then 32767 again.
    EXPECT_EQ(OpenGLGlobalToView(&p), 1);
    EXPECT_EQ(p.v, INT16_MAX);
    EXPECT_EQ(p.h, INT16_MIN);
    gOgl.suspended = 1;
    EXPECT_EQ(OpenGLGlobalToView(&p), 0);
    gOgl.suspended = 0;
}

TEST_F(GfxPrefsTest, TheProgramOpensAndClosesItsWindowHeadless)
{
    const std::string out = dir_.file("out.txt");
    const std::string cmd = "cd '" + ToolBinDir() + "' && ./morvex2 modstate0 > '" + out + "' 2>&1";
    const int raw = std::system(cmd.c_str());
    std::string text = SlurpFile(out);
    // WIFEXITED comes first, because the exit status means nothing for a process ended by a
    // signal.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << text;
    EXPECT_EQ(text.find("main window does not open"), std::string::npos) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    std::string log;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path() / "data"))
        if (e.path().extension() == ".txt")
            log += SlurpFile(e.path().string());
    EXPECT_NE(log.find("OpenGL renderer"), std::string::npos) << log;
}
