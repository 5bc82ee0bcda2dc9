// The model-name list, in a header so that the answers built from it can be
// prepared at compile time.
#pragma once

#include <string_view>

namespace camdb {

// The model-name list, in the order hosts receive it. Not derived from the catalogue:
// it names single models where the catalogue joins regional names.
inline constexpr std::string_view kModelNames[] = {
    "Fennic K1",
    "Fennic K1 Plus",
    "Fennic X3",
    "Fennic K2",
    "Fennic W1",
    "Fennic W2",
    "Vela Nuvo",
    "Fennic W5",
    "Nuvo Orla",
    "Astra Y3",
    "Fennic H1",
    "Fennic X5 ST",
    "Vela Nuvo 60",
    "Fennic W6",
    "Nuvo Orla 60",
    "Fennic K4",
    "Fennic K3",
    "Fennic W7",
    "Vela Nuvo 70",
    "Nuvo Orla 70",
    "Fennic H2",
    "Fennic W4",
    "Fennic W3",
    "Astra-9X",
    "Fennic K6",
    "Fennic K5",
    "Astra Y6",
    "Tarn40",
    "Wexa60",
    "Wexa55",
    "Kiva75i",
    "Vela Kor5",
    "Selen60",
    "Kiva7i MC",
    "Fennic K7",
    "Vela Nuvo 80",
    "Fennic W8",
    "Nuvo Orla 80",
    "Vela Nuvo 90",
    "Fennic W9",
    "Nuvo Orla 90",
    "Juno4",
    "Dace4",
    "Joro4",
    "Fennic K8",
    "Vela Kor Q",
    "Pavo300 MC",
    "Kivax4i",
};

}  // namespace camdb
