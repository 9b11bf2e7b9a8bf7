// The lines of a source text, as every tool writer reads them: split at '\n',
// with a '\r' before it dropped, so files from any system read alike.
#pragma once

#include <cstddef>
#include <string_view>

class LineReader
{
  public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    // The next line without its end; false once the text is used up. A text that ends
    // with '\n' has no empty line after it.
    bool next(std::string_view* line)
    {
        if (rest_.empty())
            return false;
        const std::size_t end = rest_.find('\n');
        *line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        if (!line->empty() && line->back() == '\r')
            line->remove_suffix(1);
        return true;
    }

  private:
    std::string_view rest_;
};
