// The model the serve fuzz targets serve: Fennic K6, as the library writes its
// answers and with --standard, loaded once.
#pragma once

#include <memory>

#include "serve/camera.h"

namespace fuzz {

inline const serve::Model& servedModel(bool standard) {
    auto load = [](bool standardLayout) {
        serve::ModelOptions o;
        o.deviceVersion = "fuzz";
        o.standard = standardLayout;
        return std::make_unique<serve::Model>(*serve::Model::load("Fennic K6", o));
    };
    static const std::unique_ptr<serve::Model> models[2] = {load(false), load(true)};
    return *models[standard ? 1 : 0];
}

}  // namespace fuzz
