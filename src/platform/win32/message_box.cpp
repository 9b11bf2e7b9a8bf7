// Standard alerts over SDL's message box, with the error output as the
// headless form, and the debugger console.
#include "platform/win32/message_box.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/code_page.h"
#include "platform/fatal.h"
#include "platform/locale.h"
#include "platform/vid_driver.h"

namespace
{
// The tables below fill this by position, and since all six fields have the same type, reordering
// them would move titles to other buttons without a compile error. "OK" has no field because the
// layouts write it literally for all regions.
struct ButtonTitles
{
    const char *yes, *no, *ignore, *abort, *retry, *cancel;
};
// UTF-8 here; the game's own texts are converted from Windows Latin 1 before showing.
constexpr ButtonTitles kEnglish{"Yes", "No", "Ignore", "Abort", "Retry", "Cancel"};
constexpr ButtonTitles kFrench{"Oui", "Non", "Ignorer", "Arr\xC3\xAAt", "Nouvelle Tentative", "Annuler"};
// Abort and cancel share a title here; no layout offers both, and the caller tells them apart by
// result id.
constexpr ButtonTitles kGerman{"Ja", "Nein", "Ignorieren", "Abbrechen", "Wiederholung", "Abbrechen"};
constexpr ButtonTitles kJapanese{"\xE3\x81\xAF\xE3\x81\x84",
                                 "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88",
                                 "\xE7\x84\xA1\xE8\xA6\x96",
                                 "\xE4\xB8\xAD\xE6\xAD\xA2",
                                 "\xE3\x83\xAA\xE3\x83\x88\xE3\x83\xA9\xE3\x82\xA4",
                                 "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB"};

// Returns a reference to a constant table, so the title pointers a layout copies from it stay
// valid after the call. A region not listed gets English.
const ButtonTitles& sTitles(int region)
{
    switch (region)
    {
    case 1:
    case 11:
    case 91:
        return kFrench;
    case 3:
        return kGerman;
    case 14:
        return kJapanese;
    default:
        return kEnglish;
    }
}

// Windows Latin 1 to UTF-8: 0x80-0x9F through the code page, the rest as Latin-1.
constexpr char16_t k1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Null text gives an empty string. With alreadyUtf8 set, the bytes pass through unchanged.
std::string sToUtf8(const char* text, bool alreadyUtf8)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        // Without the unsigned cast, a high byte could be negative where char is signed and would
        // pass the test for ASCII.
        auto c = static_cast<unsigned char>(*p);
        // The alert shows line feeds as line breaks of its own.
        if (alreadyUtf8 || c < 0x80)
        {
            out += static_cast<char>(c);
            continue;
        }
        // Byte 0x80 takes entry 0 and becomes U+20AC, while 0xE9 is its own code point, U+00E9.
        // Bytes the code page leaves unassigned, such as 0x81, become U+FFFD.
        EmuAppendUtf8(out, c < 0xA0 ? k1252High[c - 0x80] : c);
    }
    return out;
}

MessageBoxHook sMessageBoxHook = nullptr;

// A real alert only where a display the player can see is up.
bool sCanShowAlert()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}
} // namespace

// Reads three independent parts of type: the low four bits choose the buttons, the next four the
// icon, and the flags the default button. MB_YESNO | MB_DEFBUTTON2 is 0x104, which gives Yes and
// No with default 2, so IDNO. On false, only alertKind has been written.
bool MacMessageBoxLayout(UINT type, int region, MessageBoxLayout* l)
{
    const ButtonTitles& t = sTitles(region);
    UINT icon = type & 0xF0;
    // Compare the whole icon field, not single bits: MB_ICONEXCLAMATION (0x30) contains the bit of
    // MB_ICONHAND (0x10). This is stored first because the assignments below read it back while
    // replacing the struct.
    l->alertKind = icon == MB_ICONHAND ? 2 : icon == MB_ICONEXCLAMATION ? 1 : 0;
    // MB_DEFBUTTON2 wins if both flags are set. The two-button layouts do not use this value,
    // since a default of 3 would point past their last button.
    int byFlag = (type & MB_DEFBUTTON2) ? 2 : (type & MB_DEFBUTTON3) ? 3 : 1;
    switch (type & 0xF)
    {
    case MB_OK:
        *l = {l->alertKind, {"OK", nullptr, nullptr}, {IDOK, 0, 0}, 1, 1};
        return true;
    case MB_OKCANCEL:
        *l = {l->alertKind, {"OK", t.cancel, nullptr}, {IDOK, IDCANCEL, 0}, 1, 2};
        return true;
    case MB_ABORTRETRYIGNORE:
        *l = {l->alertKind, {t.abort, t.retry, t.ignore}, {IDABORT, IDRETRY, IDIGNORE}, byFlag, 3};
        return true;
    case MB_YESNOCANCEL:
        *l = {l->alertKind, {t.yes, t.no, t.cancel}, {IDYES, IDNO, IDCANCEL}, byFlag, 3};
        return true;
    case MB_YESNO:
        *l = {l->alertKind, {t.yes, t.no, nullptr}, {IDYES, IDNO, 0}, (type & MB_DEFBUTTON2) ? 2 : 1, 2};
        return true;
    case MB_RETRYCANCEL:
        *l = {
            l->alertKind, {t.retry, t.cancel, nullptr}, {IDRETRY, IDCANCEL, 0}, (type & MB_DEFBUTTON2) ? 2 : 1, 2};
        return true;
    default:
        return false;
    }
}

void SetMessageBoxHook(MessageBoxHook hook) { sMessageBoxHook = hook; }

// Returns the ID of the chosen button. The message box hook runs first, then the mode hook gets 1
// before the alert and 0 after it, unless MB_KEEP_SCREEN is set.
int MacMessageBox(const char* text, const char* caption, UINT type)
{
    int language, region;
    EmuSystemLocaleCodes(&language, &region);
    MessageBoxLayout layout;
    if (!MacMessageBoxLayout(type, region, &layout))
        FatalErrorExit("Unknown MessageBox type = %08x", type & 0xF);
    if (sMessageBoxHook)
        sMessageBoxHook();
    ZVidDriverCallModeHook(1);

    bool utf8 = (type & MB_UTF8_TEXT) != 0;
    bool hasCaption = caption && *caption;
    // Without a caption the text moves to the title and the message stays empty.
    std::string title = sToUtf8(hasCaption ? caption : text, utf8);
    std::string message = hasCaption ? sToUtf8(text, utf8) : std::string();

    // The text always reaches the error output, so a headless run keeps it.
    if (hasCaption)
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    else
        std::fprintf(stderr, "%s\n", title.c_str());
    std::fflush(stderr);

    // Start from the default answer, so a headless run or a failed alert still returns a valid ID.
    // defaultButton counts from 1, the array from 0.
    int result = layout.results[layout.defaultButton - 1];
    if (sCanShowAlert())
    {
        SDL_MessageBoxButtonData buttons[3];
        for (int i = 0; i < layout.buttonCount; ++i)
        {
            buttons[i].flags = 0;
            if (i + 1 == layout.defaultButton)
                buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            // Layouts without a cancel button get no Escape key.
            if (layout.results[i] == IDCANCEL)
                buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            // The button id is the result itself, so what SDL reports needs no mapping back.
            buttons[i].buttonid = layout.results[i];
            buttons[i].text = layout.buttons[i];
        }
        SDL_MessageBoxData data = {};
        data.flags = layout.alertKind == 2   ? SDL_MESSAGEBOX_ERROR
                     : layout.alertKind == 1 ? SDL_MESSAGEBOX_WARNING
                                             : SDL_MESSAGEBOX_INFORMATION;
        data.title = title.c_str();
        data.message = message.c_str();
        data.numbuttons = layout.buttonCount;
        data.buttons = buttons;
        int pressed = 0;
        // SDL can succeed with no button chosen and report -1; the default answer then stands. All
        // result IDs are above zero.
        if (SDL_ShowMessageBox(&data, &pressed) == 0 && pressed > 0)
            result = pressed;
    }
    if (!(type & MB_KEEP_SCREEN))
        ZVidDriverCallModeHook(0);
    return result;
}

// The owner window is ignored.
int MessageBox(HANDLE, const char* text, const char* caption, UINT type)
{
    return MacMessageBox(text, caption, type);
}

void EmuDebuggerWrite(const char* text)
{
    std::fprintf(stderr, "%s\n", text ? text : "");
    std::fflush(stderr);
}

void OutputDebugString(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Output longer than 1023 characters is cut, with the last byte kept for the NUL. Unlike
    // EmuDebuggerWrite, no line feed is added.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stderr);
    std::fflush(stderr);
}
