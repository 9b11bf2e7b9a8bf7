// mxtool ui run SCREEN SCRIPT [--shots DIR]: a screen of controls described in a text file, fed
// a script of the play driver's verbs (plus `paste TEXT` and `show NAME`), headless on the fixed
// 40 ms clock. Callbacks print "fired NAME", edits "changed NAME", Return "return NAME TEXT".
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/media_hosts.h"
#include "gfx/gfx_front.h"
#include "lang/string_table.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/play_notes.h"
#include "shell/play/play.h"
#include "sprite_writer.h"
#include "ui/ui_composite.h"
#include "ui/ui_composite_list.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"
#include "ui/ui_screenshot.h"
#include "ui/ui_window.h"
#include "ui_tool.h"

namespace
{
// Ties a name in the screen file to its control, for the script and for the printed lines. The
// pointer is not owned: UiRunCommand destroys the controls through the window library.
struct Named
{
    std::string name;
    UiControl* control;
};
std::vector<Named> sControls;
// Figures have a list of their own because they are not UiControl objects. Names are still unique
// across both lists.
struct NamedFigure
{
    std::string name;
    VrCompRecord* figure;
};
std::vector<NamedFigure> sFigures;

VrCompRecord* sFindFigure(const std::string& name)
{
    for (const NamedFigure& n : sFigures)
        if (n.name == name)
            return n.figure;
    return nullptr;
}

// 32 hex digits as 16 bytes.
bool sHexBytes(const std::string& text, std::uint8_t* out)
{
    // Two digits per byte, so 16 bytes need exactly 32 characters. Any other length is refused
    // before `out` is touched.
    if (text.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i)
    {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k)
        {
            const int c = std::tolower(static_cast<unsigned char>(text[std::size_t(2 * i + k)]));
            if (!std::isxdigit(c))
                return false;
            // Builds the byte with the high digit first: "a3" gives 10 * 16 + 3 = 163.
            v = v * 16 + unsigned(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        out[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

// Keeps a sprite's encoded bytes together with the CelFile that points into them. The destructor
// body runs before the members are destroyed, so the cel is freed while `bytes` still exists.
struct OwnedCel
{
    std::vector<std::uint8_t> bytes;
    CelFile file{};
    ~OwnedCel() { CelCmpFreeCelFile(&file); }
};
// Controls are given pointers to these cels, so the list must outlive them. UiRunCommand clears it
// only after the controls are destroyed.
std::vector<std::unique_ptr<OwnedCel>> sCels;
// Holds the row arrays handed to list controls, so they stay allocated after sScreenLine returns.
std::vector<std::unique_ptr<UiListRow[]>> sRows;

// Finds the name by the control's address. A control that the screen file did not name prints as
// "?".
const char* sNameOf(const UiControl* c)
{
    for (const Named& n : sControls)
        if (n.control == c)
            return n.name.c_str();
    return "?";
}

UiControl* sFind(const std::string& name)
{
    for (const Named& n : sControls)
        if (n.name == name)
            return n.control;
    return nullptr;
}

// Flushed after each line, so a reader on a pipe sees events as they happen and printed lines are
// not lost if the process ends abruptly.
void sOut(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Shared by the controls that report an action. The message carries the control in `window`, from
// which the name is looked up.
int sFired(ZMsgParams* p)
{
    sOut(std::string("fired ") + sNameOf(reinterpret_cast<UiControl*>(p->window)));
    return 1;
}
void sPaintNothing(ZMsgParams*) {}
void sChanged(int)
{
    // The handler is not told which box changed, so the focused control is taken as the one being
    // edited. Without a focus nothing is printed.
    if (UiControl* focus = VrWinGetFocus())
        sOut(std::string("changed ") + sNameOf(focus));
}
std::string sAscii(const UChar* t)
{
    std::string out;
    // A null pointer gives an empty string. Each character outside ASCII becomes one '?', so the
    // output keeps the length of the text.
    for (; t && *t; ++t)
        out += *t < 128 ? static_cast<char>(*t) : '?';
    return out;
}
void sReturned(const UChar* text)
{
    UiControl* focus = VrWinGetFocus();
    // A null text is reported as "(escape)", which keeps it apart from Return on an empty box,
    // where the text part is empty.
    sOut(std::string("return ") + (focus ? sNameOf(focus) : "?") + " " + (text ? sAscii(text) : "(escape)"));
}

// Solid frames of the palette colours nearest to the given ones.
CelFile* sCel(const std::vector<std::array<int, 3>>& colours, std::uint32_t w, std::uint32_t h)
{
    auto cel = std::make_unique<OwnedCel>();
    SpriteSource s;
    s.framesPerDirection = static_cast<std::uint32_t>(colours.size());
    for (const auto& c : colours)
    {
        SpriteFrameSource f;
        // A side of 0 or less after the caller's clamping would make an empty or huge frame, so 1
        // is the smallest width used.
        f.width = std::max<std::uint32_t>(w, 1);
        f.height = std::max<std::uint32_t>(h, 1);
        // The index is raised to at least 1, so palette entry 0 is not used even when it is the
        // nearest match.
        const int index = std::max(VrWinPaletteFindNearest(c[0], c[1], c[2]), 1);
        f.pixels.assign(std::size_t{f.width} * f.height, static_cast<std::uint8_t>(index));
        s.frames.push_back(f);
    }
    std::string error;
    if (!Dc6Build(s, &cel->bytes, &error))
        return nullptr;
    // CelFile gets a pointer into `bytes`, so the vector must not be resized from here on.
    cel->file.image = cel->bytes.data();
    cel->file.size = static_cast<DWORD>(cel->bytes.size());
    CelFile* out = nullptr;
    // On failure `cel` goes out of scope and takes its buffer with it, and the caller gets a null
    // cel.
    if (!CelCmpInitCelFile(&cel->file, &out, __FILE__, __LINE__, -1))
        return nullptr;
    // Only the unique_ptr moves. The OwnedCel stays where it is on the heap, so the address
    // returned below remains valid when sCels grows.
    sCels.push_back(std::move(cel));
    return &sCels.back()->file;
}

// Returns a Windows virtual key code, or -1 if the word names none. Listed names are tried first,
// then a single letter, then a number.
int sKeyCode(const std::string& k)
{
    static const std::map<std::string, int> named = {{"return", 0x0D}, {"escape", 0x1B}, {"space", 0x20},
                                                     {"tab", 0x09},    {"up", 0x26},     {"down", 0x28},
                                                     {"f1", 0x70},     {"home", 0x24},   {"end", 0x23}};
    if (auto it = named.find(k); it != named.end())
        return it->second;
    // Letter keys have the code of their capital, so "q" and "Q" both give 0x51.
    if (k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0])))
        return std::toupper(static_cast<unsigned char>(k[0]));
    char* end = nullptr;
    // Base 0 accepts decimal and 0x forms: "0x70" is 112, the same as "f1". A lone digit is read
    // as a code, so "5" means code 5 and not the 5 key. An empty word yields 0 and is refused by
    // the range test.
    const long n = std::strtol(k.c_str(), &end, 0);
    return *end == '\0' && n > 0 && n < 256 ? static_cast<int>(n) : -1;
}

bool sInt(const std::string& w, long low, long high, int* out)
{
    char* end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    // The whole word must be a number within the limits, so "12px" fails. *out is written only on
    // success, so a default set by the caller survives a failure.
    if (w.empty() || *end != '\0' || n < low || n > high)
        return false;
    *out = static_cast<int>(n);
    return true;
}

// One line of the screen file; false with the reason.
bool sScreenLine(const std::vector<std::string>& w, const std::string& line, std::string* reason)
{
    // sReadScreen skips lines without words, so w[0] exists here.
    const std::string& kind = w[0];
    if (w.size() < 2)
        return *reason = "a control needs a name", false;
    const std::string& name = w[1];
    // Checked against both lists, because `show` looks a name up among figures first and a shared
    // name would hide the control.
    if (sFind(name) || sFindFigure(name))
        return *reason = "the name " + name + " is taken", false;
    int r[5] = {};
    // Reads n numbers starting at the third word and fails if one is missing, malformed or outside
    // -4096 to 4096. "edit a 10 20 200 24" fills r with 10, 20, 200, 24. Kinds without a width or
    // height use the same four slots for other values.
    auto rect = [&](int n)
    {
        for (int i = 0; i < n; ++i)
            if (w.size() < std::size_t(3 + i) || !sInt(w[2 + i], -4096, 4096, &r[i]))
                return false;
        return true;
    };
    UiControl* c = nullptr;
    if (kind == "edit")
    {
        if (!rect(4))
            return *reason = "usage: edit NAME X Y W H [multi] [password] [max N] [digits]", false;
        std::uint32_t flags = 0;
        int maximum = 0;
        bool digits = false;
        // Words 0 to 5 are the kind, the name and the four numbers, so options begin at 6.
        for (std::size_t i = 6; i < w.size(); ++i)
        {
            if (w[i] == "multi")
                flags |= EDIT_MULTI_LINE;
            else if (w[i] == "password")
                flags |= EDIT_PASSWORD;
            else if (w[i] == "digits")
                digits = true;
            else if (w[i] == "max" && i + 1 < w.size() && sInt(w[i + 1], 1, 100000, &maximum))
                ++i;
            else
                return *reason = "unknown option " + w[i], false;
        }
        // A multi-line box is created without a frame sprite. Otherwise the frame has the box's
        // size, capped at 256 a side.
        CelFile* frame =
            (flags & EDIT_MULTI_LINE) ? nullptr : sCel({{{40, 40, 48}}}, std::min(r[2], 256), std::min(r[3], 256));
        UiEditBox* b = VrWinEditBoxCreate(r[0], r[1], r[2], r[3], 4, 2, frame, sReturned, nullptr, flags, nullptr);
        VrWinEditBoxSetChangeHandler(b, sChanged);
        // 0 means that `max` was not given, which its range of 1 to 100000 makes unambiguous. The
        // box then keeps its default limit.
        if (maximum)
            VrWinEditBoxSetMaxLength(b, maximum);
        if (digits)
            VrWinEditBoxSetCharFilter(b, VrWinEditBoxDigitFilter);
        // The first edit box in the file asks for the focus, and later ones leave that request
        // alone. It takes effect when UiRunCommand applies it after the whole screen is read.
        if (!VrWinGetRequestedFocus())
            VrWinSetFocus(&b->header);
        c = &b->header;
    }
    else if (kind == "text")
    {
        if (!rect(4))
            return *reason = "usage: text NAME X Y W H [select] [scroll] [lines N]", false;
        std::uint32_t flags = 0;
        int lines = 0;
        for (std::size_t i = 6; i < w.size(); ++i)
        {
            if (w[i] == "select")
                flags |= TEXT_SELECTABLE;
            else if (w[i] == "scroll")
                flags |= TEXT_SCROLL_BAR;
            else if (w[i] == "lines" && i + 1 < w.size() && sInt(w[i + 1], 0, 10000, &lines))
                ++i;
            else
                return *reason = "unknown option " + w[i], false;
        }
        CelFile* bar = (flags & TEXT_SCROLL_BAR) ? sCel({{{90, 90, 90}},
                                                         {{90, 90, 90}},
                                                         {{160, 160, 160}},
                                                         {{160, 160, 160}},
                                                         {{200, 180, 60}},
                                                         {{50, 50, 50}}},
                                                        10, 10)
                                                 : nullptr;
        UiTextBox* t = VrWinTextBoxCreate(r[0], r[1], r[2], r[3], 4, 2, bar, sFired, flags, nullptr, nullptr);
        for (int i = 0; i < lines; ++i)
            VrWinTextBoxAddAsciiLine(t, ("Line " + std::to_string(i + 1)).c_str());
        c = &t->header;
        // The text box makes its own scroll bar. Listing it as NAME.bar lets a script show its
        // position, and only a bar that exists is listed.
        if (t->bar)
            sControls.push_back({name + ".bar", &t->bar->header});
    }
    else if (kind == "button")
    {
        if (!rect(4))
            return *reason = "usage: button NAME X Y W H [hotkey KEY] [press] [toggle] [label TEXT]", false;
        std::uint32_t flags = BUTTON_SILENT;
        // Stays 0 when no hotkey is given. The option is accepted only for a code above 0, so the
        // -1 of an unknown key ends in the error branch and never reaches the button.
        int hotkey = 0;
        std::string label;
        for (std::size_t i = 6; i < w.size(); ++i)
        {
            if (w[i] == "press")
                flags |= BUTTON_FIRE_ON_PRESS;
            else if (w[i] == "toggle")
                flags |= BUTTON_TOGGLE;
            else if (w[i] == "hotkey" && i + 1 < w.size() && (hotkey = sKeyCode(w[i + 1])) > 0)
                ++i;
            else if (w[i] == "label")
            {
                // The label is cut from the raw line, so spaces inside it are kept. It runs to the
                // end of the line, hence the break: other options must come before it. The 7 is
                // the length of " label " with its two spaces.
                const std::size_t at = line.find(" label ");
                label = at == std::string::npos ? std::string() : line.substr(at + 7);
                break;
            }
            else
                return *reason = "unknown option " + w[i], false;
        }
        const int tiles = ((r[3] + 255) / 256) * ((r[2] + 255) / 256);
        std::vector<std::array<int, 3>> frames;
        // The sprite holds two equal halves, normal frames and then pressed ones. A height of 300
        // needs (300 + 255) / 256 = 2 rows, so each half has 4 * 2 + 4 = 12 frames and
        // pressedOffset becomes 12. The second loop must use the same count, since the offset is
        // half the total.
        for (int i = 0; i < 4 * ((r[3] + 255) / 256) + 4; ++i)
            frames.push_back({{70, 60, 40}});
        for (int i = 0; i < 4 * ((r[3] + 255) / 256) + 4; ++i)
            frames.push_back({{150, 130, 70}});
        (void)tiles;
        CelFile* cel = sCel(frames, std::min(r[2], 256), std::min(r[3], 256));
        UiButton* b = VrWinButtonCreate(r[0], r[1], r[2], r[3], cel, sFired, hotkey, 0, flags, 0, sPaintNothing);
        // Pressed frames follow the normal ones at the tile count.
        b->pressedOffset = static_cast<std::uint32_t>(frames.size() / 2);
        if (!label.empty())
        {
            // UTF-8 never decodes to more units than it has bytes, so one per byte plus the
            // terminator is enough.
            std::vector<UChar> u(label.size() + 1, 0);
            UnicodeFromUtf8(u.data(), label.c_str(), u.size());
            VrWinButtonSetLabel(b, 0, u.data(), 0);
        }
        c = &b->header;
    }
    else if (kind == "list")
    {
        // Six words are the kind, name and rectangle, so a seventh is needed for at least one
        // string id.
        if (!rect(4) || w.size() < 7)
            return *reason = "usage: list NAME X Y W H STRINGID...", false;
        // One row per id plus a spare. The list is given no count, and make_unique zeroes the
        // array, so the spare row is left as a zero entry at the end: two ids give three rows.
        auto rows = std::make_unique<UiListRow[]>(w.size() - 6 + 1);
        for (std::size_t i = 6; i < w.size(); ++i)
        {
            int id = 0;
            if (!sInt(w[i], 1, 65535, &id))
                return *reason = "a string id is a number from 1 to 65535", false;
            rows[i - 6] = {id, 0, 0, sFired};
        }
        const std::int32_t font = 1;
        c = &VrWinListCreate(r[0], r[1], r[2], r[3], rows.get(), &font)->header;
        // Moving the unique_ptr does not move the array, so the pointer given to the list above
        // stays valid.
        sRows.push_back(std::move(rows));
    }
    else if (kind == "scroll")
    {
        if (!rect(4))
            return *reason = "usage: scroll NAME X Y H MAX", false;
        CelFile* cel = sCel({{{90, 90, 90}},
                             {{90, 90, 90}},
                             {{160, 160, 160}},
                             {{160, 160, 160}},
                             {{200, 180, 60}},
                             {{50, 50, 50}}},
                            10, 10);
        // Here r[2] is the height and r[3] the maximum. The width is fixed at 10, the same as the
        // sprite's frames.
        UiScrollBar* b = VrWinScrollBarCreate(r[0], r[1], 10, r[2], cel, nullptr);
        VrWinScrollBarSetMax(b, r[3]);
        c = &b->header;
    }
    else if (kind == "account")
    {
        if (!rect(4))
            return *reason = "usage: account NAME X Y W H NAME...", false;
        UiAccountList* a = VrWinAccountListCreate(r[0], r[1], r[2], r[3], 0, nullptr);
        // Each remaining word is one account name. With none the list starts empty.
        for (std::size_t i = 6; i < w.size(); ++i)
            VrWinAccountListAdd(a, w[i].c_str());
        c = &a->header;
    }
    else if (kind == "timer")
    {
        int ms = 0;
        // The upper limit is 24 hours in milliseconds. If a fourth word is present it must be
        // "repeat".
        if (w.size() < 3 || !sInt(w[2], 0, 86400000, &ms) || (w.size() > 3 && w[3] != "repeat"))
            return *reason = "usage: timer NAME MS [repeat]", false;
        const bool repeat = w.size() > 3;
        // A repeating timer is created with milliseconds, a single one with whole seconds. "timer
        // t 2500" passes 2, "timer t 2500 repeat" passes 2500, and a single timer under 1000 ms
        // passes 0.
        UiTimer* t = VrWinTimerCreate(repeat ? ms : ms / 1000, sFired);
        if (repeat)
            VrWinTimerSetRepeating(t);
        c = &t->header;
    }
    else if (kind == "video")
    {
        if (!rect(4) || w.size() < 7)
            return *reason = "usage: video NAME X Y W H FILE", false;
        UiVideo* v = VrWinSmackCreate(r[0], r[1], r[2], r[3], sFired);
        if (!VrWinSmackOpen(v, w[6].c_str(), 'p'))
            return *reason = "the path is 256 characters or more", false;
        c = &v->header;
    }
    else if (kind == "figure")
    {
        const char* usage = "usage: figure NAME CLASS MODE X Y [APPEARANCE32HEX COLOURS32HEX]";
        // The four numbers are class, mode, x and y, and the first two are checked against the
        // library's limits before use. The two hex blocks come together or not at all, which is
        // why only 6 or 8 words are accepted.
        if ((w.size() != 6 && w.size() != 8) || !rect(4) || r[0] < 0 || r[0] >= COMP_CLASSES || r[1] < 0 ||
            r[1] >= COMP_MODES)
            return *reason = usage, false;
        std::array<std::uint8_t, 16> look, colours;
        // Without hex blocks all 16 bytes of both arrays are 255.
        look.fill(255);
        colours.fill(255);
        if (w.size() == 8 && (!sHexBytes(w[6], look.data()) || !sHexBytes(w[7], colours.data())))
            return *reason = usage, false;
        VrCompRecord* f = VrCompCreate(r[0], r[1], look.data(), colours.data());
        if (!f)
            return *reason = "no figure: the hands hold no valid pair, or no component file can be read", false;
        VrCompSetX(f, r[2]);
        VrCompSetY(f, r[3]);
        // Widens the name one byte at a time, so it is meant for ASCII names. The zero added below
        // ends the text.
        const std::u16string label(name.begin(), name.end());
        std::vector<UChar> text(label.begin(), label.end());
        text.push_back(0);
        VrCompSetNameTexts(f, text.data(), text.data(), nullptr, nullptr, 1, COMP_PRODUCT_CLASSIC);
        // A figure returns here and does not reach the common push at the end, which stores
        // UiControl pointers.
        sFigures.push_back({name, f});
        return true;
    }
    else
        return *reason = "no control kind \"" + kind + "\"", false;
    // Controls are listed only after their branch has succeeded, so a rejected line adds no entry
    // under its own name.
    sControls.push_back({name, c});
    return true;
}

bool sReadScreen(const std::string& text, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        // Blank and comment lines count too, so the number in an error matches what a text editor
        // shows.
        ++number;
        // getline removes only the line feed, so the carriage return of a CRLF file is dropped
        // here. Otherwise it could end up in a label, which is cut from the raw line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // The test looks at the first word, so an indented '#' also starts a comment.
        if (w.empty() || w[0][0] == '#')
            continue;
        std::string reason;
        if (!sScreenLine(w, line, &reason))
        {
            *error = "ui run: screen line " + std::to_string(number) + ": " + line + ": " + reason;
            return false;
        }
    }
    return true;
}

// --- The verbs this command adds -------------------------------------------------------------
bool sPasteParse(PlayStep* step, std::string* reason)
{
    // 511 characters pass and 512 are refused, which also keeps the int cast in sPastePump well
    // within range.
    if (step->text.empty() || step->text.size() > 511)
        return *reason = "TEXT is 1 to 511 characters", false;
    return true;
}
PlayStepResult sPastePump(PlayStep* step, std::string* reason)
{
    if (!SetClipboardText(step->text.c_str(), static_cast<int>(step->text.size())))
        return *reason = "the clipboard refused the text", PLAY_STEP_FAILED;
    // 0x302 is the Windows message WM_PASTE. The clipboard is filled first because the message
    // carries no text. It goes straight to the window procedure and not through the queue, so it
    // is handled before this step returns.
    VrWinWindowProc(VrWinGetMainWindow(), 0x302, 0, 0);
    return PLAY_STEP_NEXT_FRAME;
}

bool sShowParse(PlayStep* step, std::string* reason)
{
    // The pump reads words[0] without checking, so the count is settled here.
    if (step->words.size() != 1)
        return *reason = "one control name", false;
    return true;
}
PlayStepResult sShowPump(PlayStep* step, std::string* reason)
{
    // Figures are tried first because they are not controls and would not be found by sFind.
    if (VrCompRecord* f = sFindFigure(step->words[0]))
    {
        // framePosition keeps its fraction in the low 8 bits, so shifting by 8 leaves the whole
        // frame: 0x0380 prints as 3. The weapon class token is cut to three characters.
        sOut("show " + step->words[0] + " class=" + std::to_string(f->charClass) +
             " mode=" + std::to_string(f->mode) +
             " wclass=" + std::string(VrCompWeaponClassToken(f->weaponClass)).substr(0, 3) +
             " frame=" + std::to_string(f->framePosition >> 8) + " frames=" + std::to_string(f->frameCount) +
             " direction=" + std::to_string(f->direction));
        return PLAY_STEP_DONE;
    }
    UiControl* c = sFind(step->words[0]);
    // An unknown name fails the step, so a misspelt script does not pass unnoticed.
    if (!c)
        return *reason = "no control named " + step->words[0], PLAY_STEP_FAILED;
    std::string line = "show " + step->words[0];
    // `kind` decides which structure the header belongs to, so each cast must stay under its own
    // case. Kinds without a case, such as timers, print only their name.
    switch (c->kind)
    {
    case UI_KIND_EDIT_BOX:
    {
        auto* b = reinterpret_cast<UiEditBox*>(c);
        line += " text=" + sAscii(b->text) + " length=" + std::to_string(UnicodeLength(b->text)) +
                " caret=" + std::to_string(b->caret) + " focus=" + std::to_string(VrWinGetFocus() == c);
        break;
    }
    case UI_KIND_BUTTON:
        line += " pressed=" + std::to_string(VrWinButtonIsPressed(reinterpret_cast<UiButton*>(c)));
        break;
    case UI_KIND_SCROLL_BAR:
        line += " pos=" + std::to_string(reinterpret_cast<UiScrollBar*>(c)->position);
        break;
    case UI_KIND_TEXT_BOX:
    {
        auto* t = reinterpret_cast<UiTextBox*>(c);
        line += " top=" + std::to_string(t->shownIndex) + " selected=" + std::to_string(t->selected);
        break;
    }
    case UI_KIND_LIST:
    {
        auto* l = reinterpret_cast<UiList*>(c);
        // Counts the entries before the focused one, so the first entry gives 0. With nothing
        // focused the walk runs to the end and the count is discarded for -1.
        int index = 0;
        for (UiListEntry* e = l->first; e && e != l->focused; e = e->next)
            ++index;
        line += " top=" + std::to_string(l->scroll) + " selected=" + std::to_string(l->focused ? index : -1);
        break;
    }
    case UI_KIND_ACCOUNT_LIST:
    {
        auto* a = reinterpret_cast<UiAccountList*>(c);
        // "-" stands for no selection, so the field is not left blank.
        line += std::string(" selected=") + (a->selected ? a->selected->name : "-");
        break;
    }
    default:
        break;
    }
    sOut(line);
    return PLAY_STEP_DONE;
}

// These are namespace-scope objects because PlayRegisterVerb is given their addresses.
const PlayVerb kPaste{"paste", "paste TEXT", sPasteParse, sPastePump};
const PlayVerb kShow{"show", "show NAME", sShowParse, sShowPump};

void sPushEvent(const SDL_Event* event)
{
    // SDL_PushEvent takes a non-const pointer, so the caller's const event is copied first. SDL
    // copies it again into its queue, which lets this local go out of scope.
    SDL_Event copy = *event;
    SDL_PushEvent(&copy);
}
bool sShot(const char* path, std::string* reason)
{
    UiFrame frame;
    // Both failures fill *reason: this one here, and a failed write through VrWinWritePng.
    if (!VrWinReadFrame(&frame))
        return *reason = "the frame cannot be read back", false;
    return VrWinWritePng(path, frame, reason);
}
void sForceEnd(int status)
{
    // _Exit neither flushes stdio nor runs destructors, so pending output has to be pushed out
    // first.
    std::fflush(stdout);
    std::_Exit(status);
}
// Set when the driver asks to quit and acted on in sPump, so the loop is not stopped in the middle
// of a step.
bool sQuitAsked;
void sQuit() { sQuitAsked = true; }

// One script step a frame: the driver runs only when the window's queue is empty, so a frame's
// input is all delivered before the next step; a quit stops the loop at an empty queue (a
// message taken later would set the loop running again).
void sPump()
{
    MSG msg{};
    // PM_NOREMOVE only looks, so the message stays queued for the window loop to handle.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
        return;
    if (sQuitAsked)
    {
        VrWinStopLoop();
        return;
    }
    // The script step runs before the platform events are pumped, so SDL events that it pushes are
    // already waiting when the pump collects them.
    PlayPump();
    EmuPumpPlatformEvents();
}

bool sSlurp(const char* path, std::string* out)
{
    // Binary mode keeps line ends as they are in the file. sReadScreen deals with carriage returns
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The limit is 1 << 20 = 1048576 bytes. A file of exactly that size is accepted, and a larger
    // one counts as unreadable.
    return out->size() <= 1 << 20;
}
} // namespace

// Returns -1 for wrong arguments, on which the caller prints the usage text. Otherwise the result
// is the exit status: 1 if the files, the library or the screen fail, else what PlayEnd gives.
int UiRunCommand(int argc, char** argv)
{
    if (argc < 4)
        return -1;
    const char* shots = ".";
    for (int i = 4; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--shots") && i + 1 < argc)
            shots = argv[++i];
        else
            return -1;
    }
    std::string screen, script, error;
    if (!sSlurp(argv[2], &screen) || !sSlurp(argv[3], &script))
    {
        std::fprintf(stderr, "ui run: %s: cannot read it\n", screen.empty() ? argv[2] : argv[3]);
        return 1;
    }
    // Registered before the script is read, since `paste` and `show` lines could not be recognised
    // otherwise.
    PlayRegisterVerb(&kPaste);
    PlayRegisterVerb(&kShow);
    std::vector<PlayStep> steps;
    // The script is parsed before the library opens, so a mistake in it is reported without
    // creating a window.
    if (!PlayReadScript(script.c_str(), &steps, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The last argument 1 replaces a value already in the environment, unlike the video driver
    // setting in UiToolOpen. SDL's dummy driver plays nothing, so a run needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Set before the media hosts and the library start, so they run on the manual clock from the
    // beginning.
    ClockSetManual(1000000);
    AppInstallMediaHosts();
    if (!UiToolOpen(&error))
    {
        std::fprintf(stderr, "ui run: %s\n", error.c_str());
        return 1;
    }
    // A missing string table is not an error here. The result is kept so that the table is
    // unloaded at the end only if it was loaded.
    const bool strings = StringTableLoad(0, "ENG", 1) == 1;
    if (!sReadScreen(screen, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        UiToolClose();
        return 1;
    }
    // Must come after the whole screen is read, because edit boxes only request the focus while
    // they are being created.
    VrWinApplyRequestedFocus();
    sQuitAsked = false;
    PlayServices services;
    services.pushEvent = sPushEvent;
    services.quit = sQuit;
    services.shot = sShot;
    services.forceEnd = sForceEnd;
    // Installed for the length of the run, so that text drawn by the fonts reaches the play
    // driver's notes. It is taken out again after PlayEnd.
    VrWinFontSetTextSink(PlayNoteText);
    PlayBegin(std::move(steps), services, shots);
    VrWinSetEventPump(sPump);
    // Runs until sPump stops it. There is no frame callback, so the script is driven entirely by
    // the event pump.
    VrWinRunLoop(nullptr);
    VrWinSetEventPump(nullptr);
    const int status = PlayEnd(0);
    VrWinFontSetTextSink(nullptr);
    // Asks for the first control again on each pass, because destroying one changes the list. This
    // has to happen before the library closes and before sCels is cleared, as the controls still
    // point to their cels.
    while (UiControl* c = VrWinGetFirstControl())
        VrWinControlDestroy(&c);
    UiToolClose();
    if (strings)
        StringTableUnload();
    VrCompDestroyAll();
    // The controls and figures are gone by now, so these entries hold dead pointers and are
    // dropped without being followed.
    sControls.clear();
    sFigures.clear();
    sCels.clear();
    return status;
}
