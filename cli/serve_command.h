// camdb serve: catalogue models as PTP/IP cameras (the responder is serve/).
#pragma once

#if defined(CAMDB_WITH_SERVE)

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "serve/camera.h"

namespace inspector {

// Adds the command to the app; the returned function runs it once parsed.
struct ServeCommand {
    CLI::App* app = nullptr;
    std::function<int()> run;
};
ServeCommand addServeCommand(CLI::App& parent);

// --usb and --usb-ffs (serve_usb.cpp).
struct UsbServeArgs {
    bool configfs = false;
    std::vector<std::string> udcs;
    std::string ffsDir;
    bool chosen() const { return configfs || !ffsDir.empty() || !udcs.empty(); }
};
int runServeUsb(const UsbServeArgs& args, const std::vector<std::unique_ptr<serve::Model>>& models, bool verbose,
                bool standard);

}  // namespace inspector

#endif
