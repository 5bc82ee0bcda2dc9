#include "suggest.h"

#include <algorithm>

namespace inspector {

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool alphanumeric(char c) { return (c >= '0' && c <= '9') || (folded(c) >= 'a' && folded(c) <= 'z'); }

// "K6" ends "Fennic K6" as whole words; "6" does not.
bool endsInWords(std::string_view name, std::string_view typed) {
    if (typed.empty() || typed.size() >= name.size()) return false;
    const std::size_t at = name.size() - typed.size();
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (folded(name[at + i]) != folded(typed[i])) return false;
    return alphanumeric(typed.front()) && !alphanumeric(name[at - 1]);
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
    // One row of the table at a time.
    std::vector<std::size_t> row(b.size() + 1);
    // Turning an empty text into the first j characters of b takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which row[j - 1] no longer holds once
        // overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t substitute = diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> closestNames(std::string_view typed, const std::vector<std::string>& candidates,
                                      const std::function<bool(const std::string&)>& accepted) {
    constexpr std::size_t kMost = 3;
    std::vector<std::string> out;
    // A name typed without its first words ("K6" for "Fennic K6") first.
    for (const std::string& name : candidates)
        if (out.size() < kMost && endsInWords(name, typed) && accepted(name)) out.push_back(name);

    const std::size_t limit = std::max<std::size_t>(1, typed.size() / 3);
    std::vector<std::pair<std::size_t, std::size_t>> near;  // distance, index
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t d = editDistance(typed, candidates[i]);
        if (d <= limit) near.emplace_back(d, i);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    bool found = false;
    std::size_t best = 0;
    for (const auto& [distance, index] : near) {
        if (out.size() == kMost || (found && distance > best)) break;
        const std::string& name = candidates[index];
        if (std::find(out.begin(), out.end(), name) != out.end()) continue;
        // Asked only of the closest, as asking may mean calls into the library.
        if (!accepted(name)) continue;
        if (!found) best = distance;
        found = true;
        out.push_back(name);
    }
    return out;
}

}  // namespace inspector
