// The scrolling list of the in-game widgets: up to 128 rows of up to six lines, a scroll bar
// of the slider art, and, for a list with a choose callback, a selection that the mouse, the
// arrows, the wheel and Enter move or choose. Without a callback it is a scrolling text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gameui/widgets/ui_widget.h"
#include "lang/unicode_text.h"

inline constexpr int LIST_ROWS_MAX = 128;
inline constexpr int LIST_ROW_LINES = 6;
inline constexpr std::size_t LIST_LINE_SIZE = 1024;
inline constexpr int LIST_OWN_FONT = 14;

class ListBoxImplementation : public UIWidget
{
  public:
    ListBoxImplementation(int x, int y, int width, int height, int rowGap, std::uint32_t defaultColour, int font,
                          void (*onChoose)(), bool tall);
    void Draw() override;
    int OnMouseWheel(ZMsgParams* p) override;
    int OnMouseDown(ZMsgParams* p) override;
    int OnMouseUp(ZMsgParams* p) override;
    int OnMouseMove(ZMsgParams* p) override;
    int OnChar(ZMsgParams* p) override;
    int OnArrowUp(ZMsgParams* p) override;
    int OnArrowDown(ZMsgParams* p) override;

    int GetSelection();
    void SetSelection(int row) { selection_ = row; }
    void DrawScrollBar();
    int GetRowCount() const { return rowCount_; }
    void Clear();
    void AddRow(const UChar* const lines[LIST_ROW_LINES], std::uint32_t userData, std::uint32_t colour,
                bool useDefaultColour, int font);
    std::uint32_t GetRowData(int row) const;

    // What the next draw shows (tests, the play driver): the first row, the rows that fit and
    // the thumb's steps (-1 without a thumb).
    int FirstRow();
    int VisibleRows();
    void Thumb(int* start, int* end);
    // A row's line as drawn: cut from its end to the list's width.
    std::vector<UChar> ShownLine(int row, int line);
    const UChar* Line(int row, int line) const;
    // Where a click chooses the row as it was last laid out; false for a row not shown.
    bool RowCentre(int row, int* x, int* y);

  private:
    struct Row
    {
        UChar lines[LIST_ROW_LINES][LIST_LINE_SIZE];
        std::uint32_t userData = 0, colour = 0;
        int font = 1;
    };
    int RowHeight(int row) const;
    int LineCount(int row) const;
    int RowFont(int row) const;
    void Clamp();
    void CountVisible();
    int HitRow(int px, int py);
    bool OnUpArrow(int px, int py) const;
    bool OnDownArrow(int px, int py) const;
    bool OnTrack(int px, int py) const;
    void Page(int py);
    void ViewRule();

    std::vector<Row> rows_;
    int x_, y_, width_, height_, trackLength_;
    std::uint32_t pressed_[5] = {};
    int firstRow_ = 0, pressedRow_ = -1, selection_ = -1, lineCount_ = 0;
    std::uint32_t defaultColour_;
    int font_, rowCount_ = 0;
    void (*onChoose_)();
    int visibleRows_ = 1, thumbStart_ = -1, thumbEnd_ = -1;
    int scrollX_, scrollY_, segments_, lineHeight_ = 14, rowGap_;
    std::uint32_t repeatCounter_ = 0, frameCounter_ = 0;
};

class ListBoxWrapper : public UIWidgetWrapper<ListBoxImplementation>
{
  public:
    ListBoxWrapper(int x, int y, int width, int height, int rowGap, std::uint32_t defaultColour, int font,
                   void (*onChoose)(), bool tall);
    int GetSelection() { return impl_->GetSelection(); }
    void AddRow(const UChar* const lines[LIST_ROW_LINES], std::uint32_t userData, std::uint32_t colour,
                bool useDefaultColour, int font)
    {
        impl_->AddRow(lines, userData, colour, useDefaultColour, font);
    }
    std::uint32_t GetRowData(int row) const { return impl_->GetRowData(row); }
    int GetRowCount() const { return impl_->GetRowCount(); }
    void Clear() { impl_->Clear(); }
};

// The slider art all lists share, loaded with the in-game UI.
void ListBoxLoadArt();
void ListBoxFreeArt();
