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
    // CLI11 is given this function rather than its result, so the library is looked up only when
    // --version is used.
    std::string text = fmt::format("camdb inspector {}\n", CAMDB_INSPECTOR_VERSION);
    const std::optional<inspector::LibraryVersion> library = inspector::libraryVersion();
    if (!library) return text + "camdb library: not found";
    return text + fmt::format("camdb library {} ({})", library->version.value_or("of unknown version"), library->file);
}

using namespace inspector;

// Every command's options as the command line fills them, and the commands themselves.
struct Commands {
    bool json = false;
    CLI::App* models = nullptr;
    CLI::App* names = nullptr;

    RecordOptions recordOptions;
    CLI::App* record = nullptr;

    PropsOptions propsOptions;
    std::string propsMode;
    CLI::App* props = nullptr;
    CLI::Option* propsModel = nullptr;
    CLI::Option* propsModeOption = nullptr;

    PropOptions propOptions;
    std::string propCode, propMode;
    CLI::App* prop = nullptr;
    CLI::Option* propModeOption = nullptr;

    MatrixOptions matrixOptions;
    std::string matrixMode;
    CLI::App* matrix = nullptr;
    CLI::Option* matrixModeOption = nullptr;

    CLI::App* dump = nullptr;
    CatalogueOptions catalogueOptions;
    CLI::App* catalogue = nullptr;
    CLI::App* tour = nullptr;
#if defined(CAMDB_WITH_SERVE)
    ServeCommand serve;
#endif
};

// models, names, record: the catalogue and its records.
void addCatalogueCommands(CLI::App& app, Commands& c) {
    c.models = app.add_subcommand("models", "The catalogue as a table: position, model ID, name, aliases, "
                                            "image sizes");
    c.models->add_flag("--json", c.json, "Print JSON");

    c.names = app.add_subcommand("names", "The model-name list");
    c.names->add_flag("--json", c.json, "Print JSON");

    c.record = app.add_subcommand("record", "Every item of one record, decoded and labelled");
    c.record->add_option("model", c.recordOptions.target,
                         "Model name, or model ID (0x... hex or decimal digits) for a copy by ID")
        ->required();
    c.record->add_flag("--name", c.recordOptions.byName,
                       "Take the argument as a model name even if it looks like a number");
    c.record->add_flag("--json", c.recordOptions.json, "Print JSON");
}

// props, prop, matrix: the vendor properties.
void addPropertyCommands(CLI::App& app, Commands& c) {
    c.props = app.add_subcommand("props", "Every vendor property the model answers, decoded, one block each");
    c.propsModel = c.props->add_option("model", c.propsOptions.model, "Model name or property row key");
    c.propsModeOption = c.props->add_option("--mode", c.propsMode, kModeHelp);
    CLI::Option* propsCodes =
        c.props->add_flag("--codes", c.propsOptions.codes, "List the property codes the library knows, with their labels")
            ->excludes(c.propsModel)
            ->excludes(c.propsModeOption);
    c.props->add_flag("--keys", c.propsOptions.keys, "List the model names and row keys the property commands take")
        ->excludes(c.propsModel)
        ->excludes(c.propsModeOption)
        ->excludes(propsCodes);
    c.props->add_flag("--json", c.propsOptions.json, "Print JSON");

    c.prop = app.add_subcommand("prop", "One vendor property of a model, decoded");
    c.prop->add_option("model", c.propOptions.model, "Model name or property row key")->required();
    c.prop->add_option("code", c.propCode, "Property code (0 to 0xFFFF): 0x... hex, decimal, or four hex digits (D00A)")
        ->required();
    c.propModeOption = c.prop->add_option("--mode", c.propMode, kModeHelp);
    c.prop->add_flag("--value", c.propOptions.value, "Also ask CDGetDevicePropValue for the bare value");
    c.prop->add_flag("--hex", c.propOptions.hex, "Show the raw bytes");
    c.prop->add_flag("--json", c.propOptions.json, "Print JSON (raw bytes included)");

    c.matrix = app.add_subcommand("matrix", "Which row keys answer which property codes, as a grid");
    c.matrixModeOption = c.matrix->add_option(
        "--mode", c.matrixMode, "Ask the descriptions with this mode only (default: a cell counts when any mode answers)");
    c.matrix->add_option("--key", c.matrixOptions.keys, "Only these row keys (repeatable)");
    c.matrix->add_flag("--json", c.matrixOptions.json, "Print JSON");
}

// dump, catalogue, tour, serve: the whole database, a session, a served camera.
void addDatabaseCommands(CLI::App& app, Commands& c) {
    c.dump = app.add_subcommand("dump", "The whole database as one JSON document (its only form; errors "
                                        "too), for diffing two library versions");

    c.catalogue = app.add_subcommand("catalogue", "The whole database as one self-contained HTML page: "
                                                  "models, coverage matrix, names, every record and property");
    c.catalogue
        ->add_option("--html", c.catalogueOptions.html, "Write the page to this file (- or none: to standard output)")
        ->required()
        ->expected(0, 1);
    // A file named from the root ("/tmp/x.html") is the option's value, never a
    // Windows-style option that would leave --html without one.
    c.catalogue->allow_windows_style_options(false);

    c.tour = app.add_subcommand("tour", "A typical host session with a simulated camera, narrated");
#if defined(CAMDB_WITH_SERVE)
    c.serve = addServeCommand(app);
#endif
}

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

// A command line CLI11 refused: the usage error, with the nearest command when the
// command itself is unknown, or the nearest options when one of them is.
int failParse(CLI::App& app, const CLI::ParseError& e, int argc, char** argv) {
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

// A --mode given as text into `out`; false after reporting a malformed one in `error`.
bool takeMode(const CLI::Option* option, const std::string& text, std::optional<int32_t>& out, int& error) {
    if (option->count() == 0) return true;
    const ModeArg m = parseMode(text);
    if (!m.value) {
        error = fail(kExitUsage, m.problem);
        return false;
    }
    out = m.value;
    return true;
}

// The command the parsed command line names, run.
int dispatch(Commands& c) {
    int error = kExitUsage;
    if (*c.models) return runModels(c.json);
    if (*c.names) return runNames(c.json);
    if (*c.record) return runRecord(c.recordOptions);
    if (*c.props) {
        if (c.propsModel->count() == 0 && !c.propsOptions.codes && !c.propsOptions.keys)
            return fail(kExitUsage, "props needs a model name or row key, or --codes or --keys", std::nullopt,
                        "Run 'camdb props --help' for usage.");
        if (!takeMode(c.propsModeOption, c.propsMode, c.propsOptions.mode, error)) return error;
        return runProps(c.propsOptions);
    }
    if (*c.prop) {
        const CodeArg code = parsePropertyCode(c.propCode);
        if (!code.value) return fail(kExitUsage, code.problem);
        c.propOptions.code = *code.value;
        if (!takeMode(c.propModeOption, c.propMode, c.propOptions.mode, error)) return error;
        return runProp(c.propOptions);
    }
    if (*c.matrix) {
        if (!takeMode(c.matrixModeOption, c.matrixMode, c.matrixOptions.mode, error)) return error;
        c.matrixOptions.anyMode = c.matrixModeOption->count() == 0;
        return runMatrix(c.matrixOptions);
    }
    if (*c.dump) return runDump();
    if (*c.tour) return runTour();
    if (*c.catalogue) return runCatalogue(c.catalogueOptions);
#if defined(CAMDB_WITH_SERVE)
    if (*c.serve.app) return c.serve.run();
#endif
    return fail(kExitUsage, "no command given");
}

int run(int argc, char** argv) {
    CLI::App app{"Inspect the camera-model database through its public API.", "camdb"};
    // Before the commands are added: each takes its parent's formatter.
    app.formatter(std::make_shared<WrappingFormatter>(outputColumns()));
    app.require_subcommand(1);
    app.footer(kFooter);
    app.set_version_flag("--version", versionText, "Print the inspector's and the library's version and exit");
    Commands commands;
    addCatalogueCommands(app, commands);
    addPropertyCommands(app, commands);
    addDatabaseCommands(app, commands);

    // A command line that asks for JSON gets its errors as JSON too, the command
    // line's own mistakes included; dump speaks JSON only.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--json" || (i == 1 && std::string_view(argv[i]) == "dump"))
            setJsonErrors(true);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return failParse(app, e, argc, argv);
    }
    return dispatch(commands);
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
        // Output may still sit in the buffer here, and a full disk may show only now. A failed
        // flush replaces the command's own code, so that a cut-off output is not taken for a
        // complete one.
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
