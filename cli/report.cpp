// How the inspector reports an error: one line on stderr, or, when the command line
// asked for JSON, one JSON object there (docs/json.md, "Errors"); stdout stays empty.
#include <fmt/format.h>

#include "commands.h"
#include "render.h"
#include "suggest.h"

namespace inspector {

namespace {

// Read at the moment of each report, so an error reported before setJsonErrors(true) still goes
// out as plain text.
bool jsonErrors = false;

std::string_view kindOf(int code) {
    switch (code) {
        case kExitNotFound: return "not-found";
        case kExitUsage: return "usage";
        case kExitBadAnswer: return "bad-answer";
        default: return "failure";
    }
}

int report(int code, std::string_view message, std::optional<int32_t> status,
           const std::vector<std::string>* suggestions, std::string_view hint) {
    if (!jsonErrors) {
        fmt::print(stderr, "camdb: {}\n", message);
        if (!hint.empty()) fmt::print(stderr, "{}\n", hint);
        return code;
    }
    Json j = formatted(kErrorFormat);
    j["error"] = kindOf(code);
    j["message"] = message;
    j["status"] = status ? Json(*status) : Json(nullptr);
    j["exitCode"] = code;
    if (suggestions != nullptr) j["suggestions"] = *suggestions;
    if (!hint.empty()) j["hint"] = hint;
    fmt::print(stderr, "{}\n", j.dump(2));
    return code;
}

}  // namespace

void setJsonErrors(bool on) { jsonErrors = on; }

std::string statusWords(int32_t status) {
    switch (status) {
        case StatusOk: return "done (0)";
        case StatusNotAvailable: return "not available (96)";
        case StatusNoMoreItems: return "no more items (99)";
        default: return fmt::format("refused by the camera ({})", status);
    }
}

int fail(int code, std::string_view message, std::optional<int32_t> status, std::string_view hint) {
    return report(code, message, status, nullptr, hint);
}

int failSuggesting(int code, std::string_view message, const std::vector<std::string>& near, bool quoted,
                   std::optional<int32_t> status, std::string_view hint) {
    std::string text(message);
    for (std::size_t i = 0; i < near.size(); ++i) {
        text += i == 0 ? "; did you mean " : i + 1 == near.size() ? " or " : ", ";
        text += quoted ? quotedText(near[i]) : near[i];
    }
    if (!near.empty()) text += "?";
    return report(code, text, status, &near, hint);
}

std::string errorText(const camdb::Error& error) {
    // The layer ends the message of a refusal with the status's C name.
    std::string message = error.message;
    if (error.kind != camdb::ErrorKind::Status) return message;
    const std::string name = ": " + camdb::statusName(error.status);
    // The ": " belongs to the compared suffix, so a longer word that merely ends in the name does
    // not match. For status 96 the tail becomes ": not available (96)"; a message without the
    // suffix stays as it is.
    if (message.ends_with(name))
        message.replace(message.size() - name.size(), name.size(), ": " + statusWords(error.status));
    return message;
}

int fail(const camdb::Error& error) {
    switch (error.kind) {
        case camdb::ErrorKind::Status: return fail(kExitNotFound, errorText(error), error.status);
        case camdb::ErrorKind::BadArgument: return fail(kExitUsage, errorText(error));
        case camdb::ErrorKind::BadAnswer: return fail(kExitBadAnswer, errorText(error));
    }
    // Reached only by a kind the switch does not list, which is then reported as a bad answer.
    return fail(kExitBadAnswer, errorText(error));
}

int failUnknownModel(std::string_view name, const std::vector<std::string>& candidates,
                     const std::function<bool(const std::string&)>& accepted) {
    return failSuggesting(kExitNotFound, fmt::format("unknown model {}", quotedText(name)),
                          closestNames(name, candidates, accepted), true, StatusNotAvailable);
}

}  // namespace inspector
