/*
 * Finds the output width and breaks long text to fit it. wrapLines cuts the text at newlines and
 * hands each line to wrapLine, which appends to one shared output string; a line over the width is
 * split into words and refilled greedily, under an indent chosen once per line. WrappingFormatter
 * sends CLI11's finished help text down the same path. Widths count bytes, so a multibyte
 * character counts more than once.
 */
#include "columns.h"

#include <algorithm>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace inspector {

std::size_t outputColumns() {
#if defined(_WIN32)
    // Fails when standard output is no console (a pipe, a file).
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) {
        // Both window edges are inclusive: 0 to 119 makes 120 columns.
        const int columns = console.srWindow.Right - console.srWindow.Left + 1;
        if (columns > 0) return static_cast<std::size_t>(columns);
    }
#else
    winsize size{};
    // A terminal whose size is unset can report 0 columns; that falls through to the default.
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return kDefaultColumns;
}

namespace {

std::size_t leadingBlanks(std::string_view line) {
    const std::size_t at = line.find_first_not_of(' ');
    return at == std::string_view::npos ? line.size() : at;
}

// Where a broken line's text goes on: after a name column of `hanging` columns
// ("  --mode TEXT" padded, then the description), else at the line's own indent.
std::size_t continuationIndent(std::string_view line, std::size_t hanging) {
    // With hanging 30, a blank at index 29 and text at index 30 mark a name column; the size check
    // comes first so that both indexes exist.
    if (hanging > 0 && line.size() > hanging && line[hanging - 1] == ' ' && line[hanging] != ' ' &&
        line.starts_with("  "))
        return hanging;
    return leadingBlanks(line);
}

std::size_t lengthOf(const std::vector<std::string_view>& words, std::size_t indent) {
    std::size_t length = indent;
    for (std::size_t i = 0; i < words.size(); ++i) length += (i ? 1 : 0) + words[i].size();
    return length;
}

void appendWords(std::string& out, std::string_view start, const std::vector<std::string_view>& words) {
    out += start;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += ' ';
        out += words[i];
    }
}

void wrapLine(std::string_view line, std::size_t width, std::size_t hanging, std::string& out) {
    if (line.size() <= width) {
        out.append(line);
        return;
    }
    const std::size_t indent = continuationIndent(line, hanging);
    // start becomes a view of this string, so it must live until the last appendWords.
    const std::string blanks(indent, ' ');
    std::string_view start = line.substr(0, indent);  // the first line's own columns, names included
    std::vector<std::string_view> words;
    for (std::size_t at = indent; at < line.size();) {
        // A run of blanks yields empty pieces, which are dropped, so a rewrapped line has single
        // blanks between its words.
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::string_view> current;
    for (std::string_view word : words) {
        if (!current.empty() && lengthOf(current, indent) + 1 + word.size() > width) {
            // The next line must not start with an option's dash: words go on with it.
            std::vector<std::string_view> carried;
            // At width 18, "  use it with --mode" needs 20, so "with" moves down too: "  use it",
            // then "  with --mode". One word always stays behind, so no line is put out without
            // text.
            while (current.size() > 1 && (carried.empty() ? word : carried.front()).starts_with('-')) {
                carried.insert(carried.begin(), current.back());
                current.pop_back();
            }
            appendWords(out, start, current);
            out += '\n';
            start = blanks;
            current = std::move(carried);
        }
        current.push_back(word);
    }
    appendWords(out, start, current);
}

}  // namespace

std::string wrapLines(std::string_view text, std::size_t width, std::size_t hangingIndent) {
    std::string out;
    // Newlines are copied through, so empty lines and a final newline survive.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        wrapLine(text.substr(at, end - at), width, hangingIndent, out);
        if (end == text.size()) break;
        out += '\n';
        at = end + 1;
    }
    return out;
}

std::string WrappingFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    return wrapLines(CLI::Formatter::make_help(app, std::move(name), mode), width_, get_column_width());
}

}  // namespace inspector
