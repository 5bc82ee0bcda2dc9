// camdb/property_tables.hpp: which names the vendor-property tables answer, and the
// names they leave out on purpose, with the reason. Header-only C++20 data, for
// hosts and tools that show the tables (the inspector, a page of them); it calls no
// library function. The tests hold the library to it.
//
// The contract of every property table:
// - A catalogue model answers, under its model name and under each of its alias
//   names, every property of each family it belongs to (camdb::tableFamilies), in at
//   least one mode of the registry (or none), and no other property; the exceptions
//   are camdb::tableGaps.
// - Every row key of every table is a catalogue model name, an alias name, a name of
//   the model-name list, one of the names a combined model name joins with ", ", or
//   one of camdb::internalRowKeys, which name a shared row rather than a camera.
#ifndef CAMDB_PROPERTY_TABLES_HPP
#define CAMDB_PROPERTY_TABLES_HPP

#include <cstdint>
#include <span>
#include <string_view>

#include "camdb/properties.hpp"

namespace camdb {

// Catalogue models whose tables hold rows for the same properties.
struct TableFamily {
    std::string_view name;
    std::span<const std::string_view> models;  // model names (item 2); empty: every catalogue model
    std::span<const uint16_t> codes;           // registered codes, each in one family
};

// A catalogue model name or alias name that properties of its families refuse in
// every mode, in both functions.
struct TableGap {
    std::string_view name;
    std::span<const uint16_t> codes;
    std::string_view reason;
};

// A row key that names no camera: a row that a property's key mapping picks.
struct InternalRowKey {
    std::string_view key;
    uint16_t code;
    std::string_view use;
};

namespace detail::tables {
inline constexpr uint16_t kEveryModel[] = {0x0001, 0x5A01, 0x5A02, 0xD02C, 0xD02D,
                                           0xD032, 0xD046, 0xD047, 0xD048, 0xD049};

inline constexpr std::string_view kLaterStillModels[] = {
    "Fennic H1", "Fennic X5 ST", "Vela Nuvo 60", "Fennic W6", "Nuvo Orla 60", "Fennic K4", "Fennic K3",
    "Vela Nuvo 70", "Fennic W7", "Nuvo Orla 70", "Fennic H2", "Fennic W4", "Fennic W3", "Fennic K6",
    "Fennic K5", "Fennic K7", "Vela 80, RK W8, Orla 80", "Vela 90, RK W9, Orla 90", "Fennic K8",
};
inline constexpr uint16_t kLaterStill[] = {0xD00A, 0xD011, 0xD013, 0xD01F};

inline constexpr std::string_view kK5ToK8Models[] = {
    "Fennic K6", "Fennic K5", "Fennic K7", "Vela 80, RK W8, Orla 80", "Vela 90, RK W9, Orla 90", "Fennic K8",
};
inline constexpr uint16_t kK5ToK8[] = {0xD00C, 0xD00D, 0xD010, 0xD012, 0xD01C, 0xD040, 0xD041};

inline constexpr std::string_view kW8W9Models[] = {"Vela 80, RK W8, Orla 80", "Vela 90, RK W9, Orla 90"};
inline constexpr uint16_t kW8W9[] = {0xD01D, 0xD01E};

inline constexpr uint16_t k0001[] = {0x0001};
inline constexpr uint16_t k0001D032[] = {0x0001, 0xD032};
inline constexpr uint16_t kD010[] = {0xD010};
inline constexpr uint16_t kD011[] = {0xD011};
inline constexpr uint16_t kD032[] = {0xD032};
inline constexpr uint16_t kD046[] = {0xD046};

inline constexpr std::string_view kCombinedName =
    "a combined name joins the names of one camera; 0xD032 answers the model-name list, which holds each of them "
    "alone";
inline constexpr std::string_view kOtherSpelling =
    "an alias spelled otherwise than the tables' keys, which name this camera \"Vela Kor5\" and \"Selen60\" (as the "
    "model-name list does) and by its combined name";
inline constexpr std::string_view kNo70Row =
    "0xD046's table, otherwise keyed as 0xD047's, has no row for two of the three 70-series cameras; Nuvo Orla 70 "
    "has one";
inline constexpr std::string_view kNoK7K8Row =
    "0xD010's table holds the Fennic K5, the K6 and the W8 and W9 groups only, not the K7 and K8";
}  // namespace detail::tables

inline constexpr TableFamily tableFamilies[] = {
    {"every catalogue model", {}, detail::tables::kEveryModel},
    {"the still cameras from the Fennic H1 on", detail::tables::kLaterStillModels, detail::tables::kLaterStill},
    {"the Fennic K5 to K8, W8 and W9", detail::tables::kK5ToK8Models, detail::tables::kK5ToK8},
    {"the Fennic W8 and W9", detail::tables::kW8W9Models, detail::tables::kW8W9},
};

inline constexpr TableGap tableGaps[] = {
    {"Kiva73i", detail::tables::k0001D032,
     "the one single camera of the catalogue that the model-name list leaves out: 0xD032 answers only listed names, "
     "and 0x0001's table, otherwise keyed as 0x5A01's, leaves it out too"},
    {"Fennic W7", detail::tables::kD046, detail::tables::kNo70Row},
    {"Vela Nuvo 70", detail::tables::kD046, detail::tables::kNo70Row},
    {"Fennic X5 ST", detail::tables::kD011,
     "the one still camera from the Fennic H1 on that 0xD011's table leaves out; 0xD00A, 0xD013 and 0xD01F "
     "answer it"},
    {"Fennic K7", detail::tables::kD010, detail::tables::kNoK7K8Row},
    {"Fennic K8", detail::tables::kD010, detail::tables::kNoK7K8Row},
    {"Tarn40, Wexa60", detail::tables::kD032, detail::tables::kCombinedName},
    {"Vela Kor5, Selen60", detail::tables::kD032, detail::tables::kCombinedName},
    {"Vela 80, RK W8, Orla 80", detail::tables::kD032, detail::tables::kCombinedName},
    {"Vela 90, RK W9, Orla 90", detail::tables::kD032, detail::tables::kCombinedName},
    {"Juno4, Dace4", detail::tables::kD032, detail::tables::kCombinedName},
    {"Vela Kor Q, Pavo300 MC", detail::tables::kD032, detail::tables::kCombinedName},
    {"Vela Kor 5", detail::tables::kEveryModel, detail::tables::kOtherSpelling},
    {"Selen60 MC", detail::tables::kEveryModel, detail::tables::kOtherSpelling},
};

inline constexpr InternalRowKey internalRowKeys[] = {
    {"ShootingModeM", 0xD00A,
     "the list answered in mode 4 for the Fennic K5, K6 and the W8 and W9 groups; also answered under this name"},
    {"Not K7", 0xD01C, "the list answered for the Fennic K5, K6, K8 and the W8 and W9 groups in modes other than 4"},
    {"Not K7 Exp", 0xD01C, "the list answered for the Fennic K5, K6, K8 and the W8 and W9 groups in mode 4"},
    {"K7 Exp", 0xD01C, "the list answered for the Fennic K7 in mode 4"},
    {"Open", 0xD01E, "the list answered in mode 0x7FFF"},
    {"Max", 0xD01E, "the list answered in mode 0x7FFE, the first 43 values of Open"},
};

namespace detail::tables {
// Each registered code in exactly one family, and every code here registered.
constexpr bool familiesPartitionTheRegistry() {
    for (uint16_t code : propertyCodes) {
        int families = 0;
        for (const TableFamily& family : tableFamilies)
            for (uint16_t member : family.codes) families += member == code;
        if (families != 1) return false;
    }
    for (const TableFamily& family : tableFamilies)
        for (uint16_t code : family.codes)
            if (!isRegistered(code)) return false;
    return true;
}
static_assert(familiesPartitionTheRegistry(), "camdb::tableFamilies: each registered code in exactly one family");

constexpr bool registered(std::span<const TableGap> gaps, std::span<const InternalRowKey> keys) {
    for (const TableGap& gap : gaps)
        for (uint16_t code : gap.codes)
            if (!isRegistered(code)) return false;
    for (const InternalRowKey& key : keys)
        if (!isRegistered(key.code)) return false;
    return true;
}
static_assert(registered(tableGaps, internalRowKeys), "camdb::tableGaps, camdb::internalRowKeys: registered codes only");
}  // namespace detail::tables

}  // namespace camdb

#endif  // CAMDB_PROPERTY_TABLES_HPP
