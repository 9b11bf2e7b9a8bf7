// The video control: a banner picture centred in its rectangle, reopened after a display
// switch. It deletes only the files the game wrote to its own temporary folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/gfx_front.h"
#include "platform/path.h"
#include "ui/ui_controls.h"
#include "ui/ui_controls_internal.h"

namespace
{
// Path and mode of the latest video opened by any of the controls, kept so that it can be opened
// again.
char sLastPath[260];
char sLastMode;
bool sDisplayChanged;

UiVideo* sVideo(UiControl* c, int line) { return UiAs<UiVideo>(c, UI_KIND_VIDEO, line); }

int sDraw(UiControl* c)
{
    UiVideo* v = sVideo(c, __LINE__);
    if (!UiShown(c))
        return 0;
    // The first shown video control to draw after the switch reopens the latest video in its own
    // record and clears the flag for the others.
    if (sDisplayChanged)
    {
        if (sLastPath[0])
        {
            // A copy, because VrWinSmackOpen writes to sLastPath itself.
            char path[sizeof(sLastPath)];
            std::memcpy(path, sLastPath, sizeof(path));
            VrWinSmackOpen(v, path, sLastMode);
        }
        sDisplayChanged = false;
    }
    VrGfxDrawVideo(&v->record);
    return 1;
}

int sMouseDown(ZMsgParams* p)
{
    UiControl* c = reinterpret_cast<UiControl*>(p->window);
    sVideo(c, __LINE__);
    if (!UiShown(c))
        return 0;
    return UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
}

UiControl* sConstruct(const UiControlDescriptor* d, CelFile*)
{
    return &VrWinSmackCreate(d->x, d->y, d->width, d->height, reinterpret_cast<UiInputFn>(d->c))->header;
}

// Resolves links and ".." to a real path. The result is empty if the conversion fails or the file
// does not exist.
std::string sHostPath(const char* path)
{
    char host[PATH_MAX];
    if (path[0] == '/')
        std::snprintf(host, sizeof(host), "%s", path);
    else if (WinPathToPosixPath(path, host, sizeof(host)) != 0)
        return {};
    char real[PATH_MAX];
    return realpath(host, real) ? std::string(real) : std::string();
}
} // namespace

UiVideo* VrWinSmackCreate(int x, int y, int width, int height, UiInputFn onClick)
{
    auto* v = reinterpret_cast<UiVideo*>(VrWinControlNew(sizeof(UiVideo), UI_KIND_VIDEO, x, y, width, height));
    v->header.draw = sDraw;
    v->header.mouseDown = sMouseDown;
    v->header.action = reinterpret_cast<void*>(onClick);
    v->record.x = x + (width - VIDEO_PICTURE_WIDTH) / 2;
    v->record.y = y + (height - VIDEO_PICTURE_HEIGHT) / 2;
    return v;
}

int VrWinSmackOpen(UiVideo* control, const char* path, char mode)
{
    UiVideo* v = sVideo(&control->header, __LINE__);
    // Checked before anything changes, so a refused path leaves the current video open. A result
    // of 1 means that the path was accepted; it does not report whether the video could be opened.
    if (!path || std::strlen(path) >= VIDEO_PATH_CHARS)
        return 0;
    std::strcpy(v->path, path);
    VrGfxCloseVideo(&v->record);
    VrGfxOpenVideo(v->path, &v->record, mode);
    std::strcpy(sLastPath, v->path);
    sLastMode = mode;
    return 1;
}

bool VrWinSmackIsTemporaryFile(const char* path)
{
    char folder[PATH_MAX];
    if (!path || !*path || EmuGetFolderPosixPath(EMU_FOLDER_TEMPORARY, FALSE, folder, sizeof(folder)) != 0)
        return false;
    char realFolder[PATH_MAX];
    if (!realpath(folder, realFolder))
        return false;
    // The closing slash matters: without it a folder "/tmp/game" would also match "/tmp/game2/x".
    // Both sides are real paths, so a link cannot disguise where the file lies.
    const std::string file = sHostPath(path), base = std::string(realFolder) + "/";
    return !file.empty() && file.compare(0, base.size(), base) == 0;
}

int VrWinSmackStop(UiVideo* control)
{
    UiVideo* v = sVideo(&control->header, __LINE__);
    VrGfxCloseVideo(&v->record);
    // While a display switch is pending the file must stay, as sDraw will open it again.
    if (!sDisplayChanged && v->path[0] && VrWinSmackIsTemporaryFile(v->path))
        unlink(sHostPath(v->path).c_str());
    return 1;
}

void VrWinSmackMarkDisplayChanged() { sDisplayChanged = true; }

int VrWinSmackDestroy(UiControl* control)
{
    // Closes the video and removes a temporary file while the control still holds its record and
    // path.
    VrWinSmackStop(sVideo(control, __LINE__));
    return VrWinControlUnlink(control);
}

void UiInstallVideo()
{
    VrWinSetControlConstructor(9, sConstruct);
    VrWinSetControlDestroyer(UI_KIND_VIDEO, VrWinSmackDestroy);
}
