// The control kinds: edit box, text box, buttons, images, timer, progress bar, list, scroll
// bar and account list. Each kind's unit builds its record after the shared header and its
// draw, input and destroy functions; VrWinControlsInstall puts the constructors, destroyers
// and the kind functions the dispatch calls in their tables.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"
#include "sound/banner.h"
#include "ui/ui_control.h"

// Call it before the first VrWinControlCreate, which returns null for a kind with no constructor.
// Without a destroyer, VrWinControlDestroy only unlinks the record and releases nothing the kind
// holds beside it.
void VrWinControlsInstall();

// --- Edit box ---------------------------------------------------------------------------
inline constexpr int EDIT_TEXT_CHARS = 256; // 255 characters and the terminator
inline constexpr int EDIT_MAX_CHARS = 255;
// With the terminator this fills the 512-byte buffer of VrWinClipboardGetText exactly, so the two
// sizes change together.
inline constexpr int EDIT_CLIPBOARD_MAX = 511;
inline constexpr std::uint32_t EDIT_DOUBLE_CLICK_MS = 299;

// Single bits combined by or: a password box with several lines passes 1 | 8 = 9. The next free
// bit is 64.
enum EditBoxFlags : std::uint32_t
{
    EDIT_PASSWORD = 1,
    EDIT_RETURN_EDITS = 2,
    EDIT_TAB_TO_FILTER = 4,
    EDIT_MULTI_LINE = 8,
    EDIT_ALLOW_14 = 16,
    EDIT_ALLOW_FF = 32,
};

struct UiEditBox;
using EditReturnFn = void (*)(const UChar* text); // null text: Escape
using EditFilterFn = int (*)(UiEditBox* box, int caret, UChar* c);
using EditChangeFn = void (*)(int zero);

struct UiEditBox
{
    // Must stay the first member, here and in the other control records: the list, callbacks and
    // destroyers hold a UiControl* that is cast back to the kind's own type, which works only
    // while both share one address.
    UiControl header;
    std::int32_t marginX;
    std::int32_t marginY;
    std::int32_t maxLength;
    std::int32_t firstShown;
    std::int32_t lastShown;
    std::int32_t anchor;
    std::int32_t selEnd;
    UChar text[EDIT_TEXT_CHARS];
    std::int32_t caret;
    std::uint32_t flags;
    EditReturnFn onReturn;
    EditFilterFn filter;
    EditChangeFn onChange;
    std::int32_t font;
    std::int32_t colour;
    // Separate from header.next, which belongs to the control list. VrWinControlUnlink rewrites
    // header.next and leaves these two as they are, so a box that goes away has to be taken out of
    // its neighbours by its own unit.
    UiEditBox* nextBox;
    UiEditBox* prevBox;
    std::int32_t dragging;
};

// fontColour: {font, colour} or null (font 1, colour 0).
UiEditBox* VrWinEditBoxCreate(int x, int y, int width, int height, int marginX, int marginY, CelFile* cel,
                              EditReturnFn onReturn, UiInputFn onClick, std::uint32_t flags,
                              const std::int32_t* fontColour);
// Fits UiDestroyFn, so it can stand in the destroyer table. VrWinControlDestroy reaches the
// installed destroyer and also clears the caller's pointer.
int VrWinEditBoxDestroy(UiControl* box);
// Held at most 256 (a longer maximum would let a paste pass the buffer).
void VrWinEditBoxSetMaxLength(UiEditBox* box, int n);
// The filter gets the character by pointer, so it can change the character as well as judge it.
void VrWinEditBoxSetCharFilter(UiEditBox* box, EditFilterFn fn);
void VrWinEditBoxSetChangeHandler(UiEditBox* box, EditChangeFn fn);
// Copies at most 255 characters whatever the caller passes.
void VrWinEditBoxSetText(UiEditBox* box, const UChar* text);
void VrWinEditBoxSetAsciiText(UiEditBox* box, const char* text);
const UChar* VrWinEditBoxGetText(UiEditBox* box);
void VrWinEditBoxLinkTab(UiEditBox* a, UiEditBox* b);
void VrWinEditBoxSelectAll(UiEditBox* box);
void VrWinEditBoxClearSelection(UiEditBox* box);
int VrWinEditBoxHasSelection(UiEditBox* box);
void VrWinEditBoxDeleteSelection(UiEditBox* box);
int VrWinEditBoxOnChar(UiEditBox* box, signed char c);
int VrWinEditBoxOnKeyDown(UiEditBox* box, int key);
int VrWinEditBoxOnCommand(UiEditBox* box, UINT message);
int VrWinEditBoxDigitFilter(UiEditBox* box, int caret, UChar* c);
int VrWinEditBoxGetCaretPoint(UiEditBox* box, int* x, int* y);
// The clipboard's text when it is 1 to 511 bytes, else empty (buffer of 512 bytes).
void VrWinClipboardGetText(char* buffer512);
int VrWinClipboardSetText(const char* text);

// --- Buttons, images, timer, progress bar --------------------------------------------------
enum ButtonFlags : std::uint32_t
{
    BUTTON_FIRE_ON_PRESS = 1,
    BUTTON_TOGGLE = 2,
    BUTTON_SILENT = 4,
    BUTTON_WHEEL_UP = 8,
    BUTTON_WHEEL_DOWN = 16,
    BUTTON_DISABLED_FRAMES = 32,
    BUTTON_TWO_LINES = 64,
};
inline constexpr const char* BUTTON_CLICK_SOUND = "data\\global\\sfx\\cursor\\button.wav";

using UiPaintFn = void (*)(ZMsgParams* params);

struct UiButton
{
    UiControl header;
    std::uint32_t flags;
    std::uint32_t pressed;
    std::uint32_t shownPressed;
    std::uint32_t flash;
    std::uint32_t hotkey;
    std::uint32_t pressedOffset;
    std::uint32_t disabledOffset;
    std::uint32_t baseFrame;
    std::uint32_t labelFont;
    UChar label[256];
    std::uint32_t labelColour;
    // Returns nothing, so it does not fit UiCallBack or VrWinCallInput, which run functions
    // returning int and raise the dispatch depth.
    UiPaintFn paint;
    std::uint32_t hover;
    std::uint32_t secondLabel;
};

UiButton* VrWinButtonCreate(int x, int y, int width, int height, CelFile* cel, UiInputFn onClick, int hotkey,
                            int baseFrame, std::uint32_t flags, int labelStringId, UiPaintFn paint);
int VrWinButtonDestroy(UiControl* button);
int VrWinButtonIsPressed(UiButton* b);
void VrWinButtonSetPressed(UiButton* b, int v);
// Copies at most 255 characters.
void VrWinButtonSetLabel(UiButton* b, int font, const UChar* text, int colour);
void VrWinButtonSetRect(UiButton* b, int x, int y, int width, int height);
void VrWinButtonSetCel(UiButton* b, int frame);
void VrWinButtonSetExtra(UiButton* b, int id);
void VrWinButtonActivate(ZMsgParams* params);
int VrWinButtonOnWheel(UiButton* b, int notches);
int VrWinButtonDraw(UiControl* control);

struct UiClickArea
{
    std::int32_t x, y, width, height;
    // When run through UiCallBack or VrWinCallInput, a callback finds its control in
    // params->window, stored as an HWND. It may destroy that control, since pending records are
    // not freed while the dispatch depth is above 0.
    UiInputFn callback;
};

struct UiImage
{
    UiControl header;
    std::uint32_t firstFrame;
    std::uint32_t drawMode;
    // Only a pointer: the table is not part of the record and has to live as long as the image
    // uses it.
    const UiClickArea* areas; // first form
    std::int32_t borderX;     // second form
    std::int32_t borderY;
};

UiImage* VrWinImageCreate(int x, int y, int width, int height, CelFile* cel, UiInputFn onClick,
                          const UiClickArea* areas, UiInputFn keyDown);
UiImage* VrWinImageCreateFramed(int x, int y, int width, int height, CelFile* cel, int borderX, int borderY);
int VrWinImageDestroy(UiControl* image);
void VrWinImageSetPosition(UiImage* image, int x, int y);
void VrWinImageSetFrame(UiImage* image, int n);
void VrWinImageResetDrawMode(UiImage* image);
int VrWinImageGetFrameCount(UiImage* image);

// One state of an animated image: its picture, an overlay drawn over it, and the frame time
// (in 40 ms units).
struct UiAnimState
{
    // Points at a variable rather than at the cel, so a constant table can be written before the
    // cels are loaded.
    CelFile** cel;
    CelFile** overlay;
    std::int32_t overlayDrawMode;
    // A value of 5 is 200 ms a frame, or five frames a second.
    std::int32_t frameTime;
};
// Numbered from 0 in step with the five rows of UiAnimImage::states, so ANIM_RELEASING, 4, is the
// last row. Reordering one means reordering the other.
enum AnimImageState : std::int32_t
{
    ANIM_IDLE = 0,
    ANIM_OVER = 1,
    ANIM_PRESSING = 2,
    ANIM_PRESSED = 3,
    ANIM_RELEASING = 4,
};

struct UiAnimImage
{
    UiControl header;
    const UiAnimState* states; // five, or null for a plain animation of the header's cel
    std::uint32_t frameTime;
    std::uint32_t start;
    std::int32_t frame;
    std::int32_t state;
    std::int32_t drawMode;
    UiInputFn onStateChange; // the record's lParam holds the new state
    std::int32_t animating;
};

UiAnimImage* VrWinAnimImageCreate(int x, int y, int width, int height, CelFile* cel, int frameTime,
                                  UiInputFn onClick, const UiAnimState* states, int drawMode,
                                  UiInputFn onStateChange);
int VrWinAnimImageGetState(UiAnimImage* a);
int VrWinAnimImageAdvanceState(UiAnimImage* a);
void VrWinAnimImageSetValue(UiAnimImage* a, int v);

struct UiProgressBar
{
    UiControl header;
    float fraction;
};
UiProgressBar* VrWinProgressBarCreate(int x, int y, int width, int height);

struct UiTimer
{
    UiControl header;
    std::uint32_t interval;
    // Unsigned, so a difference now - start stays right when the tick count wraps: 0x10 -
    // 0xFFFFFFF0 gives 0x20, 32 ticks.
    std::uint32_t start;
    std::uint32_t due; // repeating timers: each its own
};
// The record's interval is unsigned, so a negative value stored there would become a very long
// wait: -1 is 4294967295. Pass 0 or more.
UiTimer* VrWinTimerCreate(int interval, UiInputFn callback);
void VrWinTimerClearKeyHandler(UiTimer* t);
void VrWinTimerSetRepeating(UiTimer* t);

// --- List, scroll bar, account list ------------------------------------------------------
struct UiListRow
{
    std::int32_t stringId;
    std::int32_t hotkey;
    std::int32_t keyCode;
    UiInputFn callback;
};

struct UiListEntry
{
    UChar text[256];
    std::int32_t width;
    UiInputFn callback;
    std::int32_t left, right, top, bottom;
    // Narrower than the hotkey of UiListRow: it holds -128 to 127, and 200 stored here would read
    // back as -56. The keyCode below holds 0 to 65535, against 32 bits in the row.
    signed char hotkey;
    std::uint16_t keyCode;
    UiListEntry* next;
};

struct UiList
{
    UiControl header;
    std::uint32_t font;
    std::uint32_t step;
    std::uint32_t quarter;
    std::int32_t scroll;
    std::uint32_t count;
    // Signed beside an unsigned count: in a direct comparison -1 turns into 4294967295, so convert
    // count first.
    std::int32_t focusedIndex;
    std::int32_t lastVisible;
    std::uint32_t markerFrame;
    std::uint32_t widest;
    // The entries hang from the record rather than lie in it. VrWinFreePendingControls frees just
    // the record, so the list's destroyer has to release the chain before then.
    UiListEntry* first;
    UiListEntry* focused;
};

UiList* VrWinListCreate(int x, int y, int width, int height, const UiListRow* rows, const std::int32_t* font);
int VrWinListDestroy(UiControl* list);

struct UiTextBox;
struct UiScrollBar
{
    UiControl header;
    std::uint32_t upPressed;
    std::uint32_t downPressed;
    std::int32_t maximum;
    std::int32_t position;
    std::int32_t pageStep;
    // The other half of the pair is UiTextBox::bar. VrWinControlUnlink clears neither, so when one
    // of the two goes first, its pointer in the other has to be cleared or it leads to freed
    // memory.
    UiTextBox* textBox;
    std::uint32_t dragging;
    UiInputFn onChange;
};

UiScrollBar* VrWinScrollBarCreate(int x, int y, int width, int height, CelFile* cel, UiInputFn callback);
int VrWinScrollBarDestroy(UiControl* bar);
int VrWinScrollBarGetMax(UiScrollBar* bar);
void VrWinScrollBarSetMax(UiScrollBar* bar, int n);
int VrWinScrollBarGetPos(UiScrollBar* bar);
void VrWinScrollBarSetPos(UiScrollBar* bar, int n);
void VrWinScrollBarSetTextBox(UiScrollBar* bar, UiTextBox* box);
void VrWinScrollBarSetChangeHandler(UiScrollBar* bar, UiInputFn fn);
void VrWinScrollBarSetPageStep(UiScrollBar* bar, int n);
int VrWinScrollBarOnWheel(ZMsgParams* params, UiScrollBar* bar, int notches);

struct UiAccountItem
{
    // Room for 51 bytes and the terminator; a longer name has to be cut before it is stored.
    char name[52];
    UiAccountItem* next;
};

struct UiAccountList
{
    UiControl header;
    UiAccountItem* first;
    // Points into the chain that starts at first, so it is not released separately and must be
    // reset when its item goes.
    UiAccountItem* selected;
    std::int32_t firstShown;
    std::intptr_t word;
    std::int32_t font;
    std::int32_t fontWord;
};

UiAccountList* VrWinAccountListCreate(int x, int y, int width, int height, std::intptr_t word,
                                      const std::int32_t* fontPair);
int VrWinAccountListDestroy(UiControl* list);
// Appends an item the list owns from then on (the owner's way to fill it).
void VrWinAccountListAdd(UiAccountList* list, const char* name);

// --- Text box ----------------------------------------------------------------------------
enum TextBoxFlags : std::uint32_t
{
    TEXT_SELECTABLE = 1,
    TEXT_CENTRE = 2,
    TEXT_SCROLL_BAR = 4,
    TEXT_CLICK_BELOW_LAST = 8,
    TEXT_RIGHT = 16,
    TEXT_NO_WRAP = 32,
    TEXT_MARQUEE = 64,
    TEXT_CREDITS = 128,
};
inline constexpr int TEXT_LINE_CHARS = 1024;

struct TextBoxLine
{
    // Five, as in columnX and columnFlags of UiTextBox: valid columns are 0 to 4, and a change of
    // the number has to be made in all three arrays. The cells are pointers, so the texts lie
    // outside the line.
    UChar* cells[5];
    std::uint32_t colour;
    std::uint8_t continued;
    TextBoxLine* next;
};

struct UiTextBox
{
    UiControl header;
    std::int32_t marginX;
    std::int32_t marginY;
    TextBoxLine* firstLine;
    // Keeping the tail lets a line be added without the walk that sAppendTo makes for controls.
    // Adding the first line or removing the only one has to change both ends.
    TextBoxLine* lastLine;
    TextBoxLine* shownLine;
    std::int32_t count;
    std::int32_t shownIndex;
    std::uint32_t flags;
    std::int32_t selected;
    std::int32_t columns;
    std::int32_t columnX[5];
    std::uint32_t columnFlags[5];
    UiScrollBar* bar;
    std::int32_t font;
    std::int32_t fontWord;
    std::int32_t offset;
    std::int32_t gapWrapped;
    std::int32_t gapEnding;
    std::int32_t languageGap;
};

// barRect: {x, y, height} or null.
UiTextBox* VrWinTextBoxCreate(int x, int y, int width, int height, int marginX, int marginY, CelFile* cel,
                              UiInputFn onClick, std::uint32_t flags, const std::int32_t* fontPair,
                              const std::int32_t* barRect);
int VrWinTextBoxDestroy(UiControl* box);
void VrWinTextBoxAddLine(UiTextBox* box, const UChar* text, std::uint32_t colour, int continued, int wrapMode);
void VrWinTextBoxAddPlainLine(UiTextBox* box, const UChar* text);
void VrWinTextBoxAddAsciiLine(UiTextBox* box, const char* text);
void VrWinTextBoxAddLines(UiTextBox* box, const UChar* text, int count, std::uint32_t colour, int continued);
int VrWinTextBoxClear(UiTextBox* box);
void VrWinTextBoxSetCell(UiTextBox* box, const UChar* text, int line, int column);
const UChar* VrWinTextBoxGetCellText(UiTextBox* box, int line, int column);
void VrWinTextBoxSetColumnCount(UiTextBox* box, int n);
void VrWinTextBoxSetColumnX(UiTextBox* box, int column, int x);
void VrWinTextBoxSetColumnParam(UiTextBox* box, int column, std::uint32_t flags);
void VrWinTextBoxSetSpacing(UiTextBox* box, int gapWrapped, int gapEnding);
int VrWinTextBoxGetLineCount(UiTextBox* box);
int VrWinTextBoxGetTopLine(UiTextBox* box);
int VrWinTextBoxGetSelection(UiTextBox* box);
int VrWinTextBoxGetVisibleLines(UiTextBox* box);
int VrWinTextBoxGetLineHeight(UiTextBox* box);
const UChar* VrWinTextBoxGetSelectedText(UiTextBox* box);
void VrWinTextBoxSetSelection(UiTextBox* box, int n);
void VrWinTextBoxSetLineColor(UiTextBox* box, int line, std::uint32_t colour);
void VrWinTextBoxSetTopLine(UiTextBox* box, int n);
// Takes no box, so the setting is shared by the text boxes rather than kept in one record.
void VrWinSetTightLineSpacing(int flag);
void VrWinTextBoxAddSystemLine(UiTextBox* box, const char* text, std::uint32_t colour);
void VrWinTextBoxSetCellAscii(UiTextBox* box, const char* text, int line, int column);
void VrWinTextBoxClearLineCells(UiTextBox* box, int line);
int VrWinTextBoxGetLastLineIndex(UiTextBox* box);
// Forwarders to the owned scroll bar (nothing without one).
void VrWinTextBoxSetScrollMax(UiTextBox* box, int n);
int VrWinTextBoxGetScrollPos(UiTextBox* box);
void VrWinTextBoxSetScrollPos(UiTextBox* box, int n);
void VrWinTextBoxSetScrollbarLink(UiTextBox* box, UiTextBox* linked);
void VrWinTextBoxSetScrollbarParamA(UiTextBox* box, UiInputFn onChange);
void VrWinTextBoxSetScrollbarParamB(UiTextBox* box, int pageStep);

// --- Video control -----------------------------------------------------------------------
inline constexpr int VIDEO_PATH_CHARS = 256;
inline constexpr int VIDEO_PICTURE_WIDTH = 468;
inline constexpr int VIDEO_PICTURE_HEIGHT = 60;

struct UiVideo
{
    UiControl header;
    char path[VIDEO_PATH_CHARS];
    // Lies inside the control's block, which VrWinFreePendingControls frees without closing
    // anything, so an open picture has to be closed before then.
    VideoRecord record;
};

// Takes no path: the picture is given afterwards, by calling VrWinSmackOpen on the control
// returned here.
UiVideo* VrWinSmackCreate(int x, int y, int width, int height, UiInputFn onClick);
// 0, nothing changed, for a path of 256 characters or more.
int VrWinSmackOpen(UiVideo* control, const char* path, char mode);
// Closes the picture; deletes its file only when it lies in the game's temporary folder
// (where banner pictures are written) and no display switch came since.
int VrWinSmackStop(UiVideo* control);
// Takes no control, so a display switch is noted for the video controls together; a VrWinSmackStop
// that follows leaves the picture's file in place.
void VrWinSmackMarkDisplayChanged();
int VrWinSmackDestroy(UiControl* control);
// Whether a file path lies in the game's temporary folder.
bool VrWinSmackIsTemporaryFile(const char* path);
