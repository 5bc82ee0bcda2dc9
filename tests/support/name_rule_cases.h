// Model names and the catalogue position each one selects (kNotFound: none), covering
// the alias rule: only the first occurrence of the input in an alias list counts, and
// an entry with aliases is never found by its own display name.
#pragma once

namespace expected {

inline constexpr int kNotFound = -1;

struct NameCase {
    const char* input;
    int position;
};

// Input, expected catalogue position.
inline constexpr NameCase kNameCases[] = {
    {"Fennic K1", 0},
    {"fennic k1", kNotFound},
    {"FENNIC K1", kNotFound},
    {"Fennic K1 ", kNotFound},
    {" Fennic K1", kNotFound},
    {"Fennic K", kNotFound},
    {"Fennic K1 Plus", 1},
    {"Vela Nuvo", 6},
    {"Nuvo Orla", 8},
    {"Vela Nuvo 70", 17},
    {"Fennic W7", 18},
    {"Tarn40, Wexa60", 27},
    {"Tarn40", kNotFound},
    {"Wexa60", kNotFound},
    {"Kiva73i", 30},
    {"Vela Kor 5", 31},
    {"Selen60 MC", 31},
    {"60 MC", 31},
    {"MC", 31},
    {"Selen60", kNotFound},
    {"Vela Kor5", kNotFound},
    {"Vela Kor5, Selen60", kNotFound},
    {"Vela Kor", kNotFound},
    {"Kiva7i MC", 32},
    {"Vela Nuvo 80", 34},
    {"Fennic W8", 34},
    {"Nuvo Orla 80", 34},
    {"Orla 80", 34},
    {"W8", 34},
    {"80", 34},
    {" Fennic W8", kNotFound},
    {"Fennic W8 ", kNotFound},
    {"Vela 80, RK W8, Orla 80", kNotFound},
    {"Vela 80", kNotFound},
    {"RK W8", kNotFound},
    {"Fennic W8,", kNotFound},
    {"Vela Nuvo 80,Fennic W8", kNotFound},
    {",", kNotFound},
    {"Vela Nuvo 90", 35},
    {"Fennic W9", 35},
    {"Nuvo Orla 90", 35},
    {"W9", 35},
    {"9", kNotFound},
    {"Orla 9", kNotFound},
    {"Vela 90, RK W9, Orla 90", kNotFound},
    {"Juno4, Dace4", 36},
    {"Juno4", kNotFound},
    {"Dace4", kNotFound},
    {"Joro4", 37},
    {"Fennic K8", 38},
    {"Vela Kor Q", 39},
    {"Pavo300 MC", 39},
    {"Q", 39},
    {"Vela Kor Q, Pavo300 MC", kNotFound},
    {"Kivax4i", 40},
    {"", kNotFound},
};

}  // namespace expected
