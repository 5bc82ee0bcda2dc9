// camdb serve: catalogue models as PTP/IP cameras (the responder is serve/).
#pragma once

#if defined(CAMDB_WITH_SERVE)

#include <functional>

#include <CLI/CLI.hpp>

namespace inspector {

// Adds the command to the app; the returned function runs it once parsed.
struct ServeCommand {
    CLI::App* app = nullptr;
    std::function<int()> run;
};
ServeCommand addServeCommand(CLI::App& parent);

}  // namespace inspector

#endif
