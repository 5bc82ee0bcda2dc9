// The inspector's subcommands. Each prints to stdout, reports problems on stderr and
// returns the process exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camdb/camdb.hpp"

namespace inspector {

enum ExitCode : int {
    kExitOk = 0,
    kExitNotFound = 1,   // the library has no answer: unknown model, code, or mode
    kExitUsage = 2,      // the command line is wrong: malformed number, out of range
    kExitBadAnswer = 3,  // the library's answer does not hold together
    kExitFailure = 4,    // the inspector itself failed: output not writable, no memory
};

// Prints "camdb: <message>" on stderr, then the hint (where to look next) on a line
// of its own, or the error as one JSON object there after setJsonErrors(true)
// (docs/json.md, "Errors"), and returns code. `status` is the library's status when
// the error stems from its refusal.
int fail(int code, std::string_view message, std::optional<int32_t> status = std::nullopt,
         std::string_view hint = {});
// As fail, the message followed by "; did you mean A, B or C?" for the suggestions
// (quoted as texts when `quoted`), which JSON lists as `suggestions`, none included.
int failSuggesting(int code, std::string_view message, const std::vector<std::string>& near, bool quoted,
                   std::optional<int32_t> status = std::nullopt, std::string_view hint = {});
// The exit code for an error of the layer; a status named in plain words.
int fail(const camdb::Error& error);
// Exit 1 for a name no call takes: "unknown model "X"", with the closest names
// that `accepted` takes as "did you mean".
int failUnknownModel(std::string_view name, const std::vector<std::string>& candidates,
                     const std::function<bool(const std::string&)>& accepted);
void setJsonErrors(bool on);

// "not available (96)": a status in words, its number after.
std::string statusWords(int32_t status);
// An error of the layer as the user reads it: a status in words.
std::string errorText(const camdb::Error& error);

// Every row key the inspector asks about: the model-name list (from the library),
// then the combined and internal keys it knows of, each once.
camdb::Result<std::vector<std::string>> allRowKeys();
// Every name a model goes by: the model-name list, then each catalogue model's name
// and alias names, each once.
camdb::Result<std::vector<std::string>> modelNamesAndAliases();

struct PropsOptions {
    std::string model;
    std::optional<int32_t> mode;
    bool json = false;
    bool codes = false;  // the registry's codes instead, no model
    bool keys = false;   // the row keys the property commands take instead, no model
};
struct PropOptions {
    std::string model;
    uint16_t code = 0;
    std::optional<int32_t> mode;
    bool value = false;
    bool hex = false;
    bool json = false;
};
struct MatrixOptions {
    std::optional<int32_t> mode;
    bool anyMode = true;  // no --mode given: a cell counts when any known mode answers
    std::vector<std::string> keys;
    bool json = false;
};
struct RecordOptions {
    std::string target;
    bool byName = false;  // take target as a name even when it looks like a number
    bool json = false;
};

// One cell of the coverage matrix: whether a description answers in any of the
// modes, and whether the value function answers. `camdb matrix` asks it of the
// library for any modes given; the catalogue page counts the same from the
// catalogue model (PropertyAnswers::describedInSomeMode), over every known mode.
struct Coverage {
    bool description = false;
    bool value = false;
};
camdb::Result<Coverage> coverage(std::string_view key, uint16_t code, const std::vector<std::optional<int32_t>>& modes);

struct CatalogueOptions {
    std::string html;  // the file to write; "" or "-" for standard output
};

// Writes text to the file `path` and says so on stdout, or to stdout alone when
// path is "" or "-"; a file that cannot be written is a failure with the system's
// reason.
int writeOutput(std::string_view text, const std::string& path);

int runModels(bool json);
int runNames(bool json);
int runRecord(const RecordOptions& options);
int runProps(const PropsOptions& options);
int runProp(const PropOptions& options);
int runMatrix(const MatrixOptions& options);
int runDump();
int runTour();
int runCatalogue(const CatalogueOptions& options);

}  // namespace inspector
