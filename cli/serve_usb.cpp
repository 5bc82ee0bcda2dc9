#if defined(CAMDB_WITH_SERVE)

// camdb serve --usb and --usb-ffs: the models as USB cameras (serve/usb_gadget.h).

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "commands.h"
#include "serve/usb_gadget.h"
#include "serve_command.h"

namespace inspector {

namespace {

// SIGINT and SIGTERM blocked here, before the gadgets' threads start (they
// inherit the mask), and waited for.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

int waitForStop(const sigset_t& set) {
    int signal = 0;
    sigwait(&set, &signal);
    std::fprintf(stderr, "camdb serve: stopped on %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    return kExitOk;
}

void printServed(const std::string& where, const serve::Model& m, bool standard) {
    std::printf("%s  0x%08X  \"%s\"  %zu properties%s\n", where.c_str(), m.modelId(), m.key().c_str(),
                m.properties().size(), standard ? ", standard layout" : "");
}

}  // namespace

int runServeUsb(const UsbServeArgs& args, const std::vector<std::unique_ptr<serve::Model>>& models, bool verbose,
                bool standard) {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    serve::usb::GadgetOptions options;
    options.verbose = verbose;

    if (!args.ffsDir.empty()) {
        if (args.configfs || !args.udcs.empty() || models.size() != 1)
            return fail(kExitUsage, "--usb-ffs serves one model on the directory given: no --usb, --udc or second model");
        try {
            serve::usb::FunctionFs function(*models[0], args.ffsDir, options);
            printServed(args.ffsDir, *models[0], standard);
            std::fflush(stdout);
            return waitForStop(set);
        } catch (const std::exception& e) {
            return fail(kExitFailure, fmt::format("cannot serve on {}: {}", args.ffsDir, e.what()));
        }
    }

    std::vector<std::string> udcs = args.udcs.empty() ? serve::usb::deviceControllers() : args.udcs;
    if (udcs.size() < models.size()) {
        std::string found;
        for (const std::string& u : udcs) found += (found.empty() ? "" : ", ") + u;
        return fail(kExitFailure, fmt::format("{} model(s) need as many USB device controllers; {}: {}", models.size(),
                                              args.udcs.empty() ? "this machine has" : "--udc names",
                                              found.empty() ? "none (load dummy_hcd, or run on a board with one)" : found));
    }
    std::vector<std::unique_ptr<serve::usb::ConfigfsGadget>> gadgets;
    try {
        for (std::size_t i = 0; i < models.size(); ++i) {
            gadgets.push_back(std::make_unique<serve::usb::ConfigfsGadget>(*models[i], udcs[i], options));
            const std::string bus = serve::usb::hostBusOf(udcs[i]);
            printServed(bus.empty() ? udcs[i] : udcs[i] + " (" + bus + ")", *models[i], standard);
        }
    } catch (const std::exception& e) {
        return fail(kExitFailure, fmt::format("cannot serve over USB: {}", e.what()));
    }
    std::fflush(stdout);
    return waitForStop(set);
}

}  // namespace inspector

#endif
