#if defined(CAMDB_WITH_SERVE)

#include "serve_command.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "arguments.h"
#include "camdb/camdb.hpp"
#include "commands.h"
#include "library_version.h"
#include "model.h"
#include "serve/server.h"

namespace inspector {

namespace {

struct ServeArgs {
    std::string model;
    std::string listen = "127.0.0.1:15740";
    std::string mode;
    bool standard = false;
    bool keepValues = false;
    bool verbose = false;
    bool all = false;
    std::size_t maxConnections = 256;
    unsigned packetTimeoutMs = 5000;
    unsigned idleTimeoutMs = 0;
    std::optional<unsigned> dataPhaseTimeoutMs;
    unsigned threads = 0;
    std::vector<std::string> moreModels;  // over USB, one model per device controller
    UsbServeArgs usb;
};

int runServe(const ServeArgs& args, const CLI::Option* modeOption) {
    serve::ModelOptions options;
    options.standard = args.standard;
    options.keepValues = args.keepValues;
    if (modeOption->count() != 0) {
        const ModeArg m = parseMode(args.mode);
        if (!m.value) return fail(kExitUsage, m.problem);
        options.mode = m.value;
    }
    const std::optional<LibraryVersion> library = libraryVersion();
    options.deviceVersion = library && library->version ? *library->version : CAMDB_INSPECTOR_VERSION;

    const std::size_t colon = args.listen.rfind(':');
    if (colon == std::string::npos || colon + 1 == args.listen.size())
        return fail(kExitUsage, fmt::format("--listen takes ADDRESS:PORT, not \"{}\"", args.listen));
    std::string address = args.listen.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
    unsigned long port = 0;
    try {
        std::size_t used = 0;
        port = std::stoul(args.listen.substr(colon + 1), &used, 10);
        if (used != args.listen.size() - colon - 1 || port > 65535) throw std::out_of_range("port");
    } catch (const std::exception&) {
        return fail(kExitUsage, fmt::format("--listen: \"{}\" is no port (0 to 65535)", args.listen.substr(colon + 1)));
    }

    // The names to serve: one model, or each catalogue model under its model name.
    std::vector<std::string> names;
    if (args.all) {
        if (!args.model.empty()) return fail(kExitUsage, "--all serves every model: name none");
        camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
        if (!ids) return fail(ids.error());
        for (uint32_t id : *ids) {
            camdb::Result<camdb::Record> record = camdb::Record::byId(id);
            if (!record) return fail(record.error());
            camdb::Result<std::string> name = record->modelName();
            if (!name) return fail(name.error());
            names.push_back(*name);
        }
    } else {
        if (args.model.empty()) return fail(kExitUsage, "name a model to serve, or give --all");
        names.push_back(args.model);
    }
    if (!args.moreModels.empty() && !args.usb.chosen())
        return fail(kExitUsage, "several models are served over USB (--usb); over PTP/IP, one, or every one with --all");
    names.insert(names.end(), args.moreModels.begin(), args.moreModels.end());
    if (args.all && port != 0 && port + names.size() - 1 > 65535)
        return fail(kExitUsage, fmt::format("--all needs {} ports from {}", names.size(), port));

    std::vector<std::unique_ptr<serve::Model>> models;
    for (const std::string& name : names) {
        camdb::Result<serve::Model> m = serve::Model::load(name, options);
        if (!m) {
            if (m.error().status == StatusNotAvailable) {
                camdb::Result<std::vector<std::string>> candidates = modelNamesAndAliases();
                return failUnknownModel(name, candidates ? *candidates : std::vector<std::string>{},
                                        [](const std::string& n) { return static_cast<bool>(camdb::Record::byName(n)); });
            }
            return fail(m.error());
        }
        models.push_back(std::make_unique<serve::Model>(std::move(*m)));
    }

    if (args.usb.chosen()) return runServeUsb(args.usb, models, args.verbose, options.standard);

    serve::ServerOptions serverOptions;
    serverOptions.limits.verbose = args.verbose;
    serverOptions.maxConnections = args.maxConnections;
    serverOptions.limits.packetTimeout = std::chrono::milliseconds(args.packetTimeoutMs);
    serverOptions.limits.idleTimeout = std::chrono::milliseconds(args.idleTimeoutMs);
    serverOptions.limits.dataPhaseTimeout =
        std::chrono::milliseconds(args.dataPhaseTimeoutMs.value_or(args.packetTimeoutMs));
    serverOptions.threads = args.threads;
    serve::Server server(serverOptions);
    // Every port is bound before the map is printed: a port that is taken stops
    // the whole command with its one error, and no line claims a model is served.
    std::vector<uint16_t> bound;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const uint16_t wanted = port == 0 ? 0 : static_cast<uint16_t>(port + i);
        try {
            bound.push_back(server.listen(*models[i], address, wanted));
        } catch (const std::exception& e) {
            return fail(kExitFailure,
                        fmt::format("cannot listen on {}: {}", serve::formatAddress(address, wanted), e.what()));
        }
    }
    for (std::size_t i = 0; i < models.size(); ++i) {
        const serve::Model& m = *models[i];
        // The port map: one line per model, what a client needs to reach it.
        const std::string count =
            propertyCountText(countProperties(readProperties(m.key())), options.mode, m.properties().size());
        std::printf("%s  0x%08X  \"%s\"  %s%s%s\n", serve::formatAddress(address, bound[i]).c_str(), m.modelId(),
                    m.key().c_str(), count.c_str(), options.standard ? ", standard layout" : "",
                    options.keepValues ? ", values kept" : "");
    }
    std::fflush(stdout);
    const int signal = server.runUntilSignal();
    std::fprintf(stderr, "camdb serve: stopped on %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    return kExitOk;
}

}  // namespace

ServeCommand addServeCommand(CLI::App& parent) {
    auto args = std::make_shared<ServeArgs>();
    CLI::App* app = parent.add_subcommand(
        "serve", "Serve a catalogue model as a PTP/IP camera (or every model with --all), or with --usb as a USB "
                 "camera, until SIGINT or SIGTERM");
    app->add_option("model", args->model, "Model name or alias name to serve");
    app->add_option("more", args->moreModels, "With --usb, more models, each on the next device controller");
    app->add_option("--listen", args->listen,
                    "HOST:PORT to listen on: an address, [IPv6]:PORT, or a name such as localhost, every address of it "
                    "(default 127.0.0.1:15740; port 0: any free port); with --all the "
                    "first model's port, the next models' following it");
    CLI::Option* mode = app->add_option("--mode", args->mode,
                                        "Mode value passed to CDGetDevicePropDesc for every request (default: none)");
    app->add_flag("--standard", args->standard,
                  "Serve 0xD02C, 0xD01F and 0xD032 in the ISO 15740 layout (PTP strings, nothing after the form)");
    app->add_flag("--keep-values", args->keepValues,
                  "Keep the values SetDevicePropValue sets while the server runs, for every later session of the "
                  "model (without it a value lasts for its session)");
    app->add_flag("--verbose", args->verbose, "Log every request and response on stderr, one line each");
    app->add_flag("--all", args->all, "Serve every catalogue model, one port each, and print the port map");
    app->add_option("--connections", args->maxConnections, "Connections at once (default 256)");
    app->add_option("--timeout", args->packetTimeoutMs,
                    "Close a connection silent this long within a packet, or taking no answer this long "
                    "(default 5000)");
    app->add_option("--data-timeout", args->dataPhaseTimeoutMs,
                    "Close a connection whose data phase has not ended this long after its request "
                    "(default: --timeout's)");
    app->add_option("--idle", args->idleTimeoutMs,
                    "Close a connection with no packet this long (default 0: never)");
    app->add_option("--threads", args->threads, "I/O threads (default: one per core, at most 16)");
    app->add_flag("--usb", args->usb.configfs,
                  "Serve over USB instead: a configfs gadget per model, each bound to the next device controller "
                  "(needs root, libcomposite and usb_f_fs)");
    app->add_option("--udc", args->usb.udcs, "With --usb, the device controller (UDC) of each model in turn");
    app->add_option("--usb-ffs", args->usb.ffsDir,
                    "Serve over USB on this mounted FunctionFS directory, in a gadget set up by other tools");
    return ServeCommand{app, [args, mode] { return runServe(*args, mode); }};
}

}  // namespace inspector

#endif
