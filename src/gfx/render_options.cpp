// The front's render options: saved palette and palette table, gamma and contrast from the
// preferences, perspective switches and the view centre, light and shadow words of the
// render state, and the scale factor that never leaves 256.
#include "gfx/render_options.h"

#include <cstring>

#include "base/registry.h"
#include "gfx/gfx_front.h"
#include "gfx/gfx_front_state.h"
#include "platform/fatal.h"
#include "platform/process.h"

namespace
{
// Calls that reach the renderer go through this check, so one must be installed in gGfxFront
// first.
const RendererFunctionTable& sRenderer()
{
    MX_CHECK(gGfxFront.renderer != nullptr);
    return *gGfxFront.renderer;
}

// Perspective calls from world drawing are only legal once perspective was chosen.
void sCheckPerspective() { MX_CHECK(gGfxFront.videoMode > 3 && gRenderState.perspectiveOption != 0); }

std::int64_t sAbsDiff(std::int32_t a, std::int32_t b)
{
    std::int64_t d = static_cast<std::int64_t>(a) - b;
    return d < 0 ? -d : d;
}
} // namespace

// Null sends the saved palette again. Otherwise 1024 bytes are copied before the renderer sees
// them, so the palette is kept whatever the renderer answers. The copy is a memcpy: to resend,
// pass null and not the saved buffer itself.
int VrGfxSetPalette(const std::uint8_t* palette)
{
    if (palette)
    {
        std::memcpy(gGfxFront.savedPalette, palette, kPaletteBytes);
        return sRenderer().GFXSetPalette(palette);
    }
    return sRenderer().GFXSetPalette(gGfxFront.savedPalette);
}

// Null has no special meaning here: the table must have 288 readable bytes. memmove allows the
// saved table itself to be passed back in.
int VrGfxSetPaletteTable(const std::uint8_t* table)
{
    int r = sRenderer().GFXSetPaletteTable(table);
    std::memmove(gGfxFront.savedPaletteTable, table, kPaletteTableBytes);
    return r;
}

// Zero means "apply the stored gamma again": with 155 stored, a call with 0 sends 155.
int VrGfxSetGamma(int gamma)
{
    if (gamma != 0)
        gRenderState.gamma = gamma;
    return sRenderer().GFXSetGamma(gRenderState.gamma);
}

int VrGfxCanSetGamma() { return sRenderer().GFXCanSetGamma(); }

void VrGfxApplyDisplayPrefs()
{
    DWORD contrast = kDefaultContrast;
    ZRegLoadValue(kGfxPrefsKey, "Contrast", 0, &contrast);
    // Going through a signed 32-bit value keeps the sign when intptr_t is wider: 0xFFFFFFFF
    // arrives as -1.
    sRenderer().GFXSetOption(11, static_cast<std::intptr_t>(static_cast<std::int32_t>(contrast)));
    DWORD gamma = kDefaultGamma;
    ZRegLoadValue(kGfxPrefsKey, "Gamma", 0, &gamma);
    // Stored directly because VrGfxSetGamma takes 0 as "keep the old value"; without this line a
    // loaded 0 would leave the former gamma in force.
    gRenderState.gamma = static_cast<std::int32_t>(gamma);
    VrGfxSetGamma(static_cast<std::int32_t>(gamma));
}

void VrGfxSetPerspectiveOption(int value) { gRenderState.perspectiveOption = value; }
// The video mode is looked at only during this call, so the mode must be set first; in modes up to
// 3 the switch stays 0.
void VrGfxSetPerspectiveOn(int value) { gRenderState.perspectiveOn = gGfxFront.videoMode > 3 ? value : 0; }
int VrGfxIsPerspectiveOn() { return gRenderState.perspectiveOn; }
// Gives the option's own value, not just 0 or 1, while perspective is on.
int VrGfxIsPerspectiveView() { return gRenderState.perspectiveOn ? gRenderState.perspectiveOption : 0; }

// The centre is also kept in the front, because VrGfxIsInPerspectiveRange measures from it without
// asking the renderer.
int VrGfxSetViewCenter(std::int32_t x, std::int32_t y)
{
    sCheckPerspective();
    gGfxFront.viewCentreX = x;
    gGfxFront.viewCentreY = y;
    return sRenderer().GFXSetViewCenter(x, y);
}

// Each axis is tested alone, so the range is a square with its edges included: from centre 0, x =
// 3276800 (50 << 16) is inside and 3276801 is outside.
int VrGfxIsInPerspectiveRange(std::int32_t x, std::int32_t y)
{
    sCheckPerspective();
    // In 64 bits: map points far apart would overflow a 32-bit difference.
    return sAbsDiff(x, gGfxFront.viewCentreX) <= kPerspectiveRange &&
           sAbsDiff(y, gGfxFront.viewCentreY) <= kPerspectiveRange;
}

int VrGfxProjectPoint(std::int32_t x, std::int32_t y, std::int32_t height, int* screenX, int* screenY)
{
    sCheckPerspective();
    return sRenderer().GFXProjectPoint(x, y, height, screenX, screenY);
}

int VrGfxProjectPointHeight(std::int32_t x, std::int32_t y, std::int32_t, int* screenX, int* screenY, int tall)
{
    sCheckPerspective();
    return sRenderer().GFXProjectPointHeight(x, y, 0, screenX, screenY, tall);
}

int VrGfxResetHeightScale()
{
    sCheckPerspective();
    return sRenderer().GFXResetHeightScale();
}

void VrGfxSetLightQuality(int value) { gRenderState.lightQuality = value; }
// Leaves only 0 or 1: a quality of 2 becomes 0, and the next toggle gives 1, not 2.
void VrGfxToggleLightQuality() { gRenderState.lightQuality = !gRenderState.lightQuality; }
int VrGfxGetLightQuality() { return gRenderState.lightQuality; }
void VrGfxSetBlendedShadows(int value) { gRenderState.blendedShadows = value; }
void VrGfxSetStateWord4() { gRenderState.vsyncRequest = 1; }
void VrGfxClearStateWord13() { gRenderState.fixedAspect = 0; }
void VrGfxSetViewShift(int value) { gGfxFront.viewShift = value; }
int VrGfxGetViewShift() { return gGfxFront.viewShift; }

int VrGfxApplyScaleFactor()
{
    gGfxFront.scaleToApply = kNeutralScaleFactor;
    gGfxFront.scaleCurrent = gGfxFront.scaleToApply;
    return sRenderer().GFXSetScaleFactor(gGfxFront.scaleCurrent);
}

// Unlike VrGfxApplyScaleFactor, leaves scaleToApply alone.
int VrGfxResetScaleFactor()
{
    gGfxFront.scaleCurrent = kNeutralScaleFactor;
    return sRenderer().GFXSetScaleFactor(kNeutralScaleFactor);
}

int VrGfxGetScaleFactor() { return kNeutralScaleFactor; }
