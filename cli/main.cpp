// camdb: a command-line inspector of the camera-model database, built on camdb.hpp.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "arguments.h"
#include "columns.h"
#include "commands.h"
#include "library_version.h"
#include "render.h"
#include "serve_command.h"
#include "suggest.h"

namespace {

constexpr const char* kFooter =
    "Exit codes: 0 done; 1 the library has no answer (unknown model, code or mode);\n"
    "2 bad command line (malformed number, value out of range); 3 the library's answer\n"
    "does not hold together; 4 the output could not be written.";

constexpr const char* kModeHelp =
    "Mode value passed to CDGetDevicePropDesc: decimal (-2147483648 to 2147483647) or hex "
    "(0x0 to 0xFFFFFFFF); without it the mode pointer is null";

// Both versions, and which library file answers: the inspector may run against
// another build of the library than its own.
std::string versionText() {
    std::string text = fmt::format("camdb inspector {}\n", CAMDB_INSPECTOR_VERSION);
    const std::optional<inspector::LibraryVersion> library = inspector::libraryVersion();
    if (!library) return text + "camdb library: not found";
    return text + fmt::format("camdb library {} ({})", library->version.value_or("of unknown version"), library->file);
}

using namespace inspector;

// The long options a command (or camdb itself) takes: "--json", "--help".
std::vector<std::string> longOptions(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

// A long option that the command it follows does not take, named with the closest
// ones it does: "--jsn" of models, "did you mean --json?". Nothing when every long
// option is known (the command line is wrong otherwise).
std::optional<int> failUnknownOption(const CLI::App& app, int argc, char** argv) {
    const CLI::App* command = &app;
    std::string where = "camdb", of;
    int first = 1;
    if (argc > 1 && argv[1][0] != '-') {
        try {
            command = app.get_subcommand(argv[1]);
        } catch (const CLI::OptionNotFound&) {
            return std::nullopt;
        }
        where = std::string("camdb ") + argv[1];
        of = std::string(" of ") + argv[1];
        first = 2;
    }
    const std::vector<std::string> known = longOptions(*command);
    for (int i = first; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (!arg.starts_with("--") || arg.size() == 2) continue;
        const std::string name(arg.substr(0, arg.find('=')));
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        return failSuggesting(kExitUsage, fmt::format("unknown option {}{}", quotedText(name), of),
                              closestNames(name, known, [](const std::string&) { return true; }), true, std::nullopt,
                              fmt::format("Run '{} --help' for its options.", where));
    }
    return std::nullopt;
}

int run(int argc, char** argv) {
    using namespace inspector;

    CLI::App app{"Inspect the camera-model database through its public API.", "camdb"};
    // Before the commands are added: each takes its parent's formatter.
    app.formatter(std::make_shared<WrappingFormatter>(outputColumns()));
    app.require_subcommand(1);
    app.footer(kFooter);
    app.set_version_flag("--version", versionText, "Print the inspector's and the library's version and exit");

    bool json = false;

    CLI::App* models = app.add_subcommand("models", "The catalogue as a table: position, model ID, name, aliases, "
                                                    "image sizes");
    models->add_flag("--json", json, "Print JSON");

    CLI::App* names = app.add_subcommand("names", "The model-name list");
    names->add_flag("--json", json, "Print JSON");

    RecordOptions recordOptions;
    CLI::App* record = app.add_subcommand("record", "Every item of one record, decoded and labelled");
    record->add_option("model", recordOptions.target,
                       "Model name, or model ID (0x... hex or decimal digits) for a copy by ID")
        ->required();
    record->add_flag("--name", recordOptions.byName, "Take the argument as a model name even if it looks like a number");
    record->add_flag("--json", recordOptions.json, "Print JSON");

    PropsOptions propsOptions;
    std::string propsMode;
    CLI::App* props = app.add_subcommand("props", "Every vendor property the model answers, decoded, one block each");
    CLI::Option* propsModel = props->add_option("model", propsOptions.model, "Model name or property row key");
    CLI::Option* propsModeOption = props->add_option("--mode", propsMode, kModeHelp);
    CLI::Option* propsCodes =
        props->add_flag("--codes", propsOptions.codes, "List the property codes the library knows, with their labels")
            ->excludes(propsModel)
            ->excludes(propsModeOption);
    props->add_flag("--keys", propsOptions.keys, "List the model names and row keys the property commands take")
        ->excludes(propsModel)
        ->excludes(propsModeOption)
        ->excludes(propsCodes);
    props->add_flag("--json", propsOptions.json, "Print JSON");

    PropOptions propOptions;
    std::string propCode, propMode;
    CLI::App* prop = app.add_subcommand("prop", "One vendor property of a model, decoded");
    prop->add_option("model", propOptions.model, "Model name or property row key")->required();
    prop->add_option("code", propCode, "Property code (0 to 0xFFFF): 0x... hex, decimal, or four hex digits (D00A)")
        ->required();
    CLI::Option* propModeOption = prop->add_option("--mode", propMode, kModeHelp);
    prop->add_flag("--value", propOptions.value, "Also ask CDGetDevicePropValue for the bare value");
    prop->add_flag("--hex", propOptions.hex, "Show the raw bytes");
    prop->add_flag("--json", propOptions.json, "Print JSON (raw bytes included)");

    MatrixOptions matrixOptions;
    std::string matrixMode;
    CLI::App* matrix = app.add_subcommand("matrix", "Which row keys answer which property codes, as a grid");
    CLI::Option* matrixModeOption = matrix->add_option(
        "--mode", matrixMode, "Ask the descriptions with this mode only (default: a cell counts when any mode answers)");
    matrix->add_option("--key", matrixOptions.keys, "Only these row keys (repeatable)");
    matrix->add_flag("--json", matrixOptions.json, "Print JSON");

    CLI::App* dump = app.add_subcommand("dump", "The whole database as one JSON document (its only form; errors "
                                                "too), for diffing two library versions");

    CatalogueOptions catalogueOptions;
    CLI::App* catalogue = app.add_subcommand("catalogue", "The whole database as one self-contained HTML page: "
                                                          "models, coverage matrix, names, every record and property");
    catalogue
        ->add_option("--html", catalogueOptions.html, "Write the page to this file (- or none: to standard output)")
        ->required()
        ->expected(0, 1);
    // A file named from the root ("/tmp/x.html") is the option's value, never a
    // Windows-style option that would leave --html without one.
    catalogue->allow_windows_style_options(false);

    CLI::App* tour = app.add_subcommand("tour", "A typical host session with a simulated camera, narrated");
#if defined(CAMDB_WITH_SERVE)
    const ServeCommand serve = addServeCommand(app);
#endif

    // A command line that asks for JSON gets its errors as JSON too, the command
    // line's own mistakes included; dump speaks JSON only.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--json" || (i == 1 && std::string_view(argv[i]) == "dump"))
            setJsonErrors(true);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        if (argc > 2 && std::string_view(argv[1]) == "dump")
            for (int i = 2; i < argc; ++i)
                if (std::string_view(argv[i]) == "--json")
                    return fail(kExitUsage, "dump takes no --json: its output is JSON only", std::nullopt,
                                "Run 'camdb dump --help' for usage.");
        if (argc > 1 && argv[1][0] != '-') {
            const std::string_view command = argv[1];
            std::vector<std::string> commands;
            for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
                commands.push_back(sub->get_name());
            if (std::find(commands.begin(), commands.end(), command) == commands.end())
                return failSuggesting(kExitUsage, fmt::format("unknown command {}", quotedText(command)),
                                      closestNames(command, commands, [](const std::string&) { return true; }), true,
                                      std::nullopt, "Run 'camdb --help' for the commands.");
        }
        if (const std::optional<int> unknown = failUnknownOption(app, argc, argv)) return *unknown;
        return fail(kExitUsage, e.what(), std::nullopt, "Run 'camdb --help' or 'camdb <command> --help' for usage.");
    }

    auto mode = [](const CLI::Option* option, const std::string& text, std::optional<int32_t>& out,
                   int& error) -> bool {
        if (option->count() == 0) return true;
        const ModeArg m = parseMode(text);
        if (!m.value) {
            error = fail(kExitUsage, m.problem);
            return false;
        }
        out = m.value;
        return true;
    };
    int error = kExitUsage;

    if (*models) return runModels(json);
    if (*names) return runNames(json);
    if (*record) return runRecord(recordOptions);
    if (*props) {
        if (propsModel->count() == 0 && !propsOptions.codes && !propsOptions.keys)
            return fail(kExitUsage, "props needs a model name or row key, or --codes or --keys", std::nullopt,
                        "Run 'camdb props --help' for usage.");
        if (!mode(propsModeOption, propsMode, propsOptions.mode, error)) return error;
        return runProps(propsOptions);
    }
    if (*prop) {
        const CodeArg code = parsePropertyCode(propCode);
        if (!code.value) return fail(kExitUsage, code.problem);
        propOptions.code = *code.value;
        if (!mode(propModeOption, propMode, propOptions.mode, error)) return error;
        return runProp(propOptions);
    }
    if (*matrix) {
        if (!mode(matrixModeOption, matrixMode, matrixOptions.mode, error)) return error;
        matrixOptions.anyMode = matrixModeOption->count() == 0;
        return runMatrix(matrixOptions);
    }
    if (*dump) return runDump();
    if (*tour) return runTour();
    if (*catalogue) return runCatalogue(catalogueOptions);
#if defined(CAMDB_WITH_SERVE)
    if (*serve.app) return serve.run();
#endif
    return fail(kExitUsage, "no command given");
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes as on every other platform: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    try {
        const int code = run(argc, argv);
        if (std::fflush(stdout) != 0) return inspector::kExitFailure;
        return code;
    } catch (const std::exception& e) {
        // Writing to a closed pipe, or memory running out: report it if stderr
        // still works, and never end in std::terminate.
        try {
            return inspector::fail(inspector::kExitFailure, e.what());
        } catch (const std::exception&) {
            return inspector::kExitFailure;
        }
    }
}
