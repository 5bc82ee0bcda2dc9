// What the floors scan: their own copy of the row keys of every property table in
// table order (those of the every-model tables from the tests' fixture), so that a
// floor scans as many rows, and compares the same texts, as the library.
// PropertyTableKeys.TheBenchFloorsScanTheLibrarysKeysInTableOrder
// (tests/internal/props_table_keys_test.cpp) holds the copy to the library's tables,
// key by key, and names the first that differs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/expected_catalogue.h"

namespace bench {

// A table entry: one row key, or one row for each name of a name group.
struct KeyPiece {
    constexpr KeyPiece(const char* single) : name(single) {}
    template <std::size_t N>
    constexpr KeyPiece(const std::string_view (&names)[N]) : group(names) {}
    std::string_view name;
    std::span<const std::string_view> group;
};

// The name groups, in group order.
inline constexpr std::string_view kW8Group[] = {
    "Fennic W8",
    "Nuvo Orla 80",
    "Vela Nuvo 80",
    "RK W8",
    "Orla 80",
    "Vela 80",
    "Vela 80, RK W8, Orla 80",
};
inline constexpr std::string_view kW9Group[] = {
    "Fennic W9",
    "Nuvo Orla 90",
    "Vela Nuvo 90",
    "RK W9",
    "Orla 90",
    "Vela 90",
    "Vela 90, RK W9, Orla 90",
};

// The row keys shared by the tables every catalogue model answers, in table order:
// the tests' fixture's (one line per name there), not the library's.
template <std::size_t... I>
constexpr std::array<KeyPiece, sizeof...(I)> fixtureRowKeys(std::index_sequence<I...>) {
    return {KeyPiece(expected::kRowFacts[I].key)...};
}
inline constexpr auto kRowKeys = fixtureRowKeys(std::make_index_sequence<std::size(expected::kRowFacts)>());

// 0xD00A (the last row is reached by the name, or in mode 4 through the names below).
inline constexpr KeyPiece kD00aKeys[] = {
    "Fennic H1",
    "Fennic X5 ST",
    "Fennic H2",
    "Fennic W4",
    "Fennic W3",
    "Fennic K6",
    "Fennic K5",
    "Fennic K7",
    "Fennic K8",
    kW8Group,
    kW9Group,
    "Fennic W6",
    "Nuvo Orla 60",
    "Vela Nuvo 60",
    "Fennic K4",
    "Fennic K3",
    "Fennic W7",
    "Nuvo Orla 70",
    "Vela Nuvo 70",
    "ShootingModeM",
};
// 0xD00A: names whose mode-4 key is "ShootingModeM".
inline constexpr KeyPiece kD00aModeMNames[] = {
    "Fennic K6",
    "Fennic K5",
    kW8Group,
    kW9Group,
};
inline constexpr std::string_view kD00aModeMKey = "ShootingModeM";

// 0xD00C.
inline constexpr KeyPiece kD00cKeys[] = {
    "Fennic K6",
    "Fennic K5",
    kW8Group,
    kW9Group,
    "Fennic K7",
    "Fennic K8",
};
// 0xD00D, 0xD012.
inline constexpr KeyPiece kK6K5K7K8Groups[] = {
    "Fennic K6",
    "Fennic K5",
    "Fennic K7",
    "Fennic K8",
    kW8Group,
    kW9Group,
};
// 0xD010.
inline constexpr KeyPiece kD010Keys[] = {
    "Fennic K6",
    "Fennic K5",
    kW8Group,
    kW9Group,
};
// 0xD011.
inline constexpr KeyPiece kD011Keys[] = {
    "Fennic H1",
    "Fennic W6",
    "Nuvo Orla 60",
    "Vela Nuvo 60",
    "Fennic K4",
    "Fennic K3",
    "Fennic W7",
    "Nuvo Orla 70",
    "Vela Nuvo 70",
    "Fennic H2",
    "Fennic W4",
    "Fennic W3",
    "Fennic K6",
    "Fennic K5",
    "Fennic K7",
    "Fennic K8",
    kW8Group,
    kW9Group,
};
// 0xD013.
inline constexpr KeyPiece kD013Keys[] = {
    "Fennic H1",
    "Fennic X5 ST",
    "Fennic W6",
    "Nuvo Orla 60",
    "Vela Nuvo 60",
    "Fennic K4",
    "Fennic K3",
    "Fennic W7",
    "Nuvo Orla 70",
    "Vela Nuvo 70",
    "Fennic H2",
    "Fennic W4",
    "Fennic W3",
    "Fennic K6",
    "Fennic K5",
    "Fennic K7",
    "Fennic K8",
    kW8Group,
    kW9Group,
};

// 0xD01C: the names it maps (the first to its own rows), then its four rows.
inline constexpr KeyPiece kD01cNames[] = {
    "Fennic K7",
    "Fennic K6",
    "Fennic K5",
    "Fennic K8",
    kW8Group,
    kW9Group,
};
inline constexpr KeyPiece kD01cRows[] = {
    "Not K7",
    "Not K7 Exp",
    "Fennic K7",
    "K7 Exp",
};

// 0xD01D; also the names 0xD01E answers.
inline constexpr KeyPiece kGroupKeys[] = {
    kW8Group,
    kW9Group,
};
// 0xD01E: its two rows, chosen by mode value.
inline constexpr KeyPiece kD01eRows[] = {
    "Open",
    "Max",
};

// 0xD01F.
inline constexpr KeyPiece kD01fKeys[] = {
    "Fennic H1",
    "Fennic W6",
    "Nuvo Orla 60",
    "Vela Nuvo 60",
    "Fennic X5 ST",
    "Fennic K4",
    "Fennic K3",
    "Fennic W7",
    "Nuvo Orla 70",
    "Vela Nuvo 70",
    "Fennic H2",
    "Fennic W4",
    "Fennic W3",
    "Fennic K6",
    "Fennic K5",
    "Fennic K7",
    "Fennic K8",
    kW8Group,
    kW9Group,
};

// 0xD040 (0xD00D and 0xD012 have the same rows).
inline constexpr std::span<const KeyPiece> kD040Keys = kK6K5K7K8Groups;
// 0xD041.
inline constexpr KeyPiece kD041Keys[] = {
    "Fennic K6",
    "Fennic K5",
    "Fennic K7",
    kW8Group,
    "Fennic K8",
    kW9Group,
};

// The rows of kRowKeys that two tables leave out (kNoRow in the fixture).
inline std::vector<std::string_view> fixtureOmits(int64_t expected::RowFacts::*column) {
    std::vector<std::string_view> keys;
    for (const expected::RowFacts& r : expected::kRowFacts)
        if (r.*column == expected::kNoRow) keys.push_back(r.key);
    return keys;
}
inline const std::vector<std::string_view> k0001Omits = fixtureOmits(&expected::RowFacts::p0001);
inline const std::vector<std::string_view> kD046Omits = fixtureOmits(&expected::RowFacts::d046);

// The keys of a table, one per row, in table order; `omit` drops rows.
inline std::vector<std::string_view> flatten(std::span<const KeyPiece> pieces,
                                             std::span<const std::string_view> omit = {}) {
    std::vector<std::string_view> keys;
    auto add = [&](std::string_view key) {
        for (std::string_view o : omit)
            if (o == key) return;
        keys.push_back(key);
    };
    for (const KeyPiece& piece : pieces) {
        if (piece.group.empty())
            add(piece.name);
        else
            for (std::string_view name : piece.group) add(name);
    }
    return keys;
}

}  // namespace bench
