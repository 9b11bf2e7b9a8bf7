// Shared set-up of the UI tests: the sample archives beside the test program, and the main
// window on the real OpenGL renderer (Mesa under SDL's offscreen driver).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfx_fixture.h"
#include "gfx/gfx_front.h"
#include "sprite_writer.h"
#include "lang/unicode_text.h"
#include "ui/ui_archive.h"
#include "ui/ui_control.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"
#include "ui/ui_window.h"
#include "util/error_manager.h"
#include "util/library.h"

// Brings up what a UI test draws on, from the archives through the renderer to the main window,
// and takes it down in reverse order. The input helpers send messages straight to that window's
// procedure, so they need a test built on this fixture. The text helpers convert between plain and
// UChar strings, and the cel builder supplies flat pictures. If an ASSERT in SetUp fails, the test
// body is skipped but googletest still runs TearDown.
class UiWindowTest : public GfxPrefsTest
{
  protected:
    void SetUp() override
    {
        GfxPrefsTest::SetUp();
        UtilLibraryInit(0, 0);
        // TearDown leaves the error manager up, so it is initialised here only if nothing in the
        // process has done so yet.
        if (!ErrorManagerGetSystemInfo())
            ErrorManagerInit("Morvex II", "test", 0);
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_TRUE(VrWinGfxInit(kVideoModeOpenGL, 1, 0, 0));
        ASSERT_TRUE(VrWinCreateMainWindow(1, 0));
        ASSERT_TRUE(VrWinInit());
    }
    void TearDown() override
    {
        // Fetches the head of the list afresh each round, so controls a test leaves behind are
        // destroyed before the window system shuts down.
        while (UiControl* c = VrWinGetFirstControl())
            VrWinControlDestroy(&c);
        VrWinShutdown();
        VrWinDestroyMainWindow();
        VrGfxClose();
        VrWinArchiveCloseGameData();
        GfxPrefsTest::TearDown();
    }
};

inline std::vector<UChar> U(const char* text)
{
    std::vector<UChar> out;
    // "\1a" becomes 0xFF, 0x61, 0. The unsigned cast keeps bytes above 0x7F from being
    // sign-extended.
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<unsigned char>(*p) == 0x01 ? UChar(0xFF)
                                                             : UChar(static_cast<unsigned char>(*p)));
    out.push_back(0);
    return out;
}

// Input as the window receives it: through the main window's procedure and its table.
inline void UiMouse(UINT message, int x, int y)
{
    // x fills the low word and y the high word: (100, 50) gives 0x00320064. The mask stops a
    // negative x from overwriting y.
    VrWinWindowProc(VrWinGetMainWindow(), message, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
}
inline void UiClick(int x, int y)
{
    UiMouse(WM_LBUTTONDOWN, x, y);
    UiMouse(WM_LBUTTONUP, x, y);
}
inline void UiKey(int key) { VrWinWindowProc(VrWinGetMainWindow(), WM_KEYDOWN, static_cast<WPARAM>(key), 0); }
inline void UiChar(int c) { VrWinWindowProc(VrWinGetMainWindow(), WM_CHAR, static_cast<WPARAM>(c & 0xFF), 0); }
inline void UiType(const char* text)
{
    for (const char* p = text; *p; ++p)
        UiChar(static_cast<unsigned char>(*p));
}
inline void UiCommand(UINT message) { VrWinWindowProc(VrWinGetMainWindow(), message, 0, 0); }
inline void UiFocus(UiControl* box)
{
    VrWinSetFocus(box);
    VrWinApplyRequestedFocus();
}
inline std::string UiAscii(const UChar* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// A cel of solid frames (one colour index each), built with our sprite writer and prepared.
struct PlainCel
{
    // file.image points into this buffer, so it must not be resized while the cel is in use.
    std::vector<std::uint8_t> bytes;
    CelFile file{};
    CelFile* cel = nullptr;
    PlainCel(const std::vector<std::uint8_t>& colours, std::uint32_t w, std::uint32_t h)
    {
        SpriteSource s;
        s.framesPerDirection = static_cast<std::uint32_t>(colours.size());
        for (std::uint8_t c : colours)
        {
            SpriteFrameSource f;
            f.width = w;
            f.height = h;
            f.pixels.assign(std::size_t{w} * h, c);
            s.frames.push_back(f);
        }
        std::string error;
        EXPECT_TRUE(Dc6Build(s, &bytes, &error)) << error;
        file.image = bytes.data();
        file.size = static_cast<DWORD>(bytes.size());
        EXPECT_TRUE(CelCmpInitCelFile(&file, &cel, __FILE__, __LINE__, -1));
        cel = &file;
    }
    ~PlainCel() { CelCmpFreeCelFile(&file); }
    // A copy would hold pointers into the first object and free the same cel twice.
    PlainCel(const PlainCel&) = delete;
    PlainCel& operator=(const PlainCel&) = delete;
};
