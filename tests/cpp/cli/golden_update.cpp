/*
 * Replaces one raw string literal inside a C++ test source, so that a test's expected output
 * becomes its present output. withGoldenText does the splice on strings alone; updateGoldenFile
 * reads the whole file, hands it over and writes back only a result that differs. Failures travel
 * as text: an empty problem means success, and a non-empty one stops the write. The POSIX form
 * locks before it reads and unlocks after it writes, so that tests updating the same file side by
 * side keep each other's changes.
 */
#include "golden_update.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace inspector_test {

namespace {

// The opening takes in its newline, so the golden text starts on the next line. The closing has
// none before it, so the text must bring its own last newline if the closing is to stand on a
// separate line.
constexpr std::string_view kOpen = "R\"golden(\n";
constexpr std::string_view kClose = ")golden\"";

}  // namespace

bool updatingGolden() {
    const char* value = std::getenv("CAMDB_UPDATE_GOLDEN");
    return value != nullptr && std::string_view(value) == "1";
}

std::string withGoldenText(std::string_view source, std::string_view test, std::string_view text,
                           std::string& problem) {
    // A test starts a line; the closing parenthesis keeps "Record" from matching
    // "RecordByAliasName".
    const std::string heading = "TEST(InspectorGolden, " + std::string(test) + ")";
    // A heading at offset 0 has no newline before it and is tested apart. Otherwise this finds the
    // newline, one character early, and the second find moves on to the heading.
    std::size_t at = source.starts_with(heading) ? 0 : source.find("\n" + heading);
    if (at == std::string_view::npos) {
        problem = "no " + heading;
        return {};
    }
    at = source.find(heading, at);
    const std::size_t open = source.find(kOpen, at);
    // The next test bounds the search: a literal that opens beyond it belongs to another test and
    // must stay as it is. For the last test there is no bound.
    const std::size_t next = source.find("\nTEST(", at);
    if (open == std::string_view::npos || (next != std::string_view::npos && open > next)) {
        problem = heading + " has no golden text";
        return {};
    }
    const std::size_t start = open + kOpen.size();
    const std::size_t end = source.find(kClose, start);
    if (end == std::string_view::npos) {
        problem = heading + ": its golden text is not closed";
        return {};
    }
    if (text.find(kClose) != std::string_view::npos) {
        problem = heading + ": the output holds " + std::string(kClose) + " and cannot be a golden text";
        return {};
    }
    std::string out(source.substr(0, start));
    out += text;
    out += source.substr(end);
    return out;
}

#if defined(_WIN32)

// Under Wine the suite is one process: nothing else writes the file meanwhile.
std::string updateGoldenFile(const std::string& path, std::string_view test, std::string_view text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string problem;
    const std::string updated = withGoldenText(source, test, text, problem);
    if (!problem.empty()) return problem;
    if (updated == source) return {};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << updated;
    return out.flush() ? std::string() : "cannot write " + path;
}

#else

std::string updateGoldenFile(const std::string& path, std::string_view test, std::string_view text) {
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) return "cannot open " + path;
    std::string problem;
    // This waits until any other holder lets go. The read has to come later, or the splice could
    // start from text that another process is about to replace.
    if (flock(fd, LOCK_EX) != 0) problem = "cannot lock " + path;
    std::string source;
    char chunk[65536];
    for (ssize_t n; problem.empty() && (n = read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0) problem = "cannot read " + path;
        else source.append(chunk, static_cast<std::size_t>(n));
    }
    std::string updated;
    if (problem.empty()) updated = withGoldenText(source, test, text, problem);
    if (problem.empty() && updated != source) {
        // Reading left the offset at the end. Without the seek, the write after the truncation
        // would leave a gap of zero bytes at the front.
        bool written = lseek(fd, 0, SEEK_SET) == 0 && ftruncate(fd, 0) == 0;
        for (std::size_t at = 0; written && at < updated.size();) {
            // One write may take fewer bytes than asked, so the loop goes on from where it
            // stopped.
            const ssize_t n = write(fd, updated.data() + at, updated.size() - at);
            written = n > 0;
            if (written) at += static_cast<std::size_t>(n);
        }
        if (!written) problem = "cannot write " + path;
    }
    close(fd);  // releases the lock
    return problem;
}

#endif

}  // namespace inspector_test
