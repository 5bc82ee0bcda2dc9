// How wide the inspector's text may be: the terminal's (or console's) width when standard output
// is one, else 100 columns; and text wrapped to it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace inspector {

inline constexpr std::size_t kDefaultColumns = 100;

// The terminal's columns when standard output is a terminal that says, else 100.
std::size_t outputColumns();

// Each line of `text` longer than `width` broken at blanks; a broken line goes on
// indented as far as its text starts after the first `hangingIndent` columns when
// those are a name column (CLI11's help), else as far as the line is indented. A
// word too long for a line stays whole, and a continuation never starts with "-",
// so that an option named inside a description is never read as a line's option.
std::string wrapLines(std::string_view text, std::size_t width, std::size_t hangingIndent = 0);

// CLI11's help, every line wrapped to `width`.
class WrappingFormatter : public CLI::Formatter {
public:
    explicit WrappingFormatter(std::size_t width) : width_(width) {}
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;

private:
    std::size_t width_;
};

}  // namespace inspector
