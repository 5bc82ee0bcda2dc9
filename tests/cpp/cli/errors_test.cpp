// Bad input to the inspector: the message on stderr, the exit code, nothing on
// stdout. And the arguments that look wrong but are not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "run_camdb.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using inspector_test::runInspector;

struct ErrorCase {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the whole of stderr
};

TEST(InspectorErrors, MessagesAndExitCodes) {
    auto outOfRange = [](const char* mode) {
        return std::string("camdb: mode out of range \"").append(mode).append(
            "\" (-2147483648 to 2147483647, or 0x0 to 0xFFFFFFFF)\n");
    };
    const std::string codesHint = "Run 'camdb props --codes' for the property codes and their labels.\n";
    const std::string matrixHint = "Run 'camdb matrix' for the row keys and what each answers.\n";
    const ErrorCase cases[] = {
        // Unknown model or code: exit 1.
        {{"record", "Nope"}, 1, "camdb: unknown model \"Nope\"\n"},
        {{"record", "0x1234"}, 1, "camdb: unknown model ID 0x00001234\n"},
        {{"record", "80"}, 1, "camdb: unknown model ID 0x00000050\n"},
        // A row key of the property tables, but no name of a record.
        {{"record", "Vela 80"}, 1, "camdb: unknown model \"Vela 80\"\n"},
        {{"record", "Fennic K"}, 1,
         "camdb: unknown model \"Fennic K\"; did you mean \"Fennic K1\", \"Fennic K2\" or \"Fennic K4\"?\n"},
        {{"prop", "Fennic Q", "0xD00A"}, 1,
         "camdb: unknown model \"Fennic Q\"; did you mean \"Fennic K1\", \"Fennic X3\" or \"Fennic K2\"?\n"},
        {{"props", "fennic k1"}, 1, "camdb: unknown model \"fennic k1\"; did you mean \"Fennic K1\"?\n"},
        // A shared row inside one table answers no call by its name: said so, with its use.
        {{"props", "Open"}, 1,
         "camdb: \"Open\" is no model but a shared row of 0xD01E's table (the list answered in mode 0x7FFF), "
         "answered only for the models that table maps to it\n" + matrixHint},
        {{"matrix", "--key", "Fennic K6", "--key", "Not K7"}, 1,
         "camdb: \"Not K7\" is no model but a shared row of 0xD01C's table (the list answered for the Fennic K5, "
         "K6, K8 and the W8 and W9 groups in modes other than 4), answered only for the models that table maps to "
         "it\n" + matrixHint},
        {{"prop", "Max", "0xD01E", "--mode", "0x7FFE"}, 1,
         "camdb: \"Max\" is no model but a shared row of 0xD01E's table (the list answered in mode 0x7FFE, the "
         "first 43 values of Open), answered only for the models that table maps to it\n" + matrixHint},
        {{"props", "ShootingMode"}, 1, "camdb: unknown model \"ShootingMode\"; did you mean \"ShootingModeM\"?\n"},
        // A model typed without its maker's name.
        {{"record", "K6"}, 1, "camdb: unknown model \"K6\"; did you mean \"Fennic K6\"?\n"},
        {{"props", "w8"}, 1, "camdb: unknown model \"w8\"; did you mean \"Fennic W8\" or \"RK W8\"?\n"},
        // An unknown code: the registry's codes one hex digit away, and where the list is.
        {{"prop", "Fennic K6", "0xD0AA"}, 1,
         "camdb: unknown property code 0xD0AA; did you mean 0xD00A?\n" + codesHint},
        {{"prop", "Fennic K1", "0xD00B"}, 1,
         "camdb: unknown property code 0xD00B; did you mean 0xD00A, 0xD00C or 0xD00D?\n" + codesHint},
        {{"prop", "Fennic K1", "0x1234"}, 1, "camdb: unknown property code 0x1234\n" + codesHint},
        {{"prop", "Fennic K1", "0xD00A"}, 1, "camdb: \"Fennic K1\" has no property 0xD00A\n"},
        {{"prop", "Fennic K6", "0xD040"}, 1,
         "camdb: property 0xD040 of \"Fennic K6\" is not available with mode none; it answers with mode 1, 4\n"},
        {{"prop", "Fennic W8", "0xD01E", "--mode", "0"}, 1,
         "camdb: property 0xD01E of \"Fennic W8\" is not available with mode 0; it answers with mode 0x7FFE, "
         "0x7FFF\n"},
        // Malformed or out-of-range numbers: exit 2.
        {{"record", "0x12G"}, 2, "camdb: malformed number \"0x12G\"\n"},
        {{"record", "0x"}, 2, "camdb: malformed number \"0x\"\n"},
        {{"record", "0x100000000"}, 2, "camdb: model ID out of range \"0x100000000\" (a model ID has 32 bits)\n"},
        {{"prop", "Fennic K6", "0xD0ZZ"}, 2, "camdb: malformed number \"0xD0ZZ\"\n"},
        {{"prop", "Fennic K6", "-1"}, 2, "camdb: malformed number \"-1\"\n"},
        {{"prop", "Fennic K6", "0x10000"}, 2, "camdb: property code out of range \"0x10000\" (0 to 0xFFFF)\n"},
        // Four hex digits with a letter are a code as the labels write it; others are no number.
        {{"prop", "Fennic K6", "D0A"}, 2, "camdb: malformed number \"D0A\"\n"},
        {{"prop", "Fennic K6", "D00AB"}, 2, "camdb: malformed number \"D00AB\"\n"},
        {{"prop", "Fennic K6", "D0ZA"}, 2, "camdb: malformed number \"D0ZA\"\n"},
        {{"prop", "Fennic K6", "D0AA"}, 1, "camdb: unknown property code 0xD0AA; did you mean 0xD00A?\n" + codesHint},
        // Four decimal digits stay decimal: 1234 is 0x04D2.
        {{"prop", "Fennic K6", "1234"}, 1, "camdb: unknown property code 0x04D2\n" + codesHint},
        // A mistyped option: the nearest options of that command, or of camdb itself.
        {{"models", "--jsn"}, 2,
         "camdb: unknown option \"--jsn\" of models; did you mean \"--json\"?\nRun 'camdb models --help' for its "
         "options.\n"},
        {{"prop", "Fennic K6", "0xD00A", "--vlaue"}, 2,
         "camdb: unknown option \"--vlaue\" of prop; did you mean \"--value\"?\nRun 'camdb prop --help' for its "
         "options.\n"},
        {{"props", "Fennic K6", "--mode=4", "--cdes"}, 2,
         "camdb: unknown option \"--cdes\" of props; did you mean \"--codes\"?\nRun 'camdb props --help' for its "
         "options.\n"},
        {{"record", "--colour", "Fennic K1"}, 2,
         "camdb: unknown option \"--colour\" of record\nRun 'camdb record --help' for its options.\n"},
        {{"--verison"}, 2,
         "camdb: unknown option \"--verison\"; did you mean \"--version\"?\nRun 'camdb --help' for its options.\n"},
        {{"prop", "Fennic K6", "0xD00A", "--mode", "99999999999"}, 2, outOfRange("99999999999")},
        {{"prop", "Fennic K6", "0xD00A", "--mode", "-2147483649"}, 2, outOfRange("-2147483649")},
        {{"prop", "Fennic K6", "0xD00A", "--mode", "0x100000000"}, 2, outOfRange("0x100000000")},
        {{"prop", "Fennic K6", "0xD00A", "--mode", "4x"}, 2, "camdb: malformed number \"4x\"\n"},
        {{"props", "Fennic K6", "--mode", ""}, 2, "camdb: malformed number \"\"\n"},
        {{"matrix", "--mode", "four"}, 2, "camdb: malformed number \"four\"\n"},
        {{"bogus"}, 2, "camdb: unknown command \"bogus\"\nRun 'camdb --help' for the commands.\n"},
        {{"recrod"}, 2, "camdb: unknown command \"recrod\"; did you mean \"record\"?\nRun 'camdb --help' for the commands.\n"},
        {{"prop", "x", "1"}, 1, "camdb: unknown model \"x\"\n"},
        {{"props"}, 2, "camdb: props needs a model name or row key, or --codes or --keys\nRun 'camdb props --help' for usage.\n"},
        // A page that cannot be written is the inspector's failure, and no half file.
        {{"catalogue", "--html", "/no such directory/camdb-catalogue.html"}, 4,
         "camdb: cannot write \"/no such directory/camdb-catalogue.html\": No such file or directory\n"},
    };
    for (const ErrorCase& c : cases) {
        std::string call = "camdb";
        for (const std::string& a : c.args) call.append(" [").append(a).append("]");
        SCOPED_TRACE(call);
        const inspector_test::Run run = runInspector(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        // Words for the user, never the C API's status names.
        EXPECT_THAT(run.err, Not(HasSubstr("Status")));
    }
}

TEST(InspectorErrors, AnUnknownModelIsOneErrorInEveryCommand) {
    // The same name mistyped in each command that takes one: the same message, the
    // same exit code, nothing on stdout; the suggestion is a name that command takes.
    const std::vector<std::vector<std::string>> calls = {
        {"record", "fennic k6"},
        {"props", "fennic k6"},
        {"prop", "fennic k6", "0xD00A"},
        {"prop", "fennic k6", "0xD00A", "--mode", "4", "--value"},
        {"matrix", "--key", "fennic k6"},
        {"matrix", "--key", "Fennic K1", "--key", "fennic k6", "--mode", "0"},
    };
    for (const std::vector<std::string>& args : calls) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const inspector_test::Run run = runInspector(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "camdb: unknown model \"fennic k6\"; did you mean \"Fennic K6\"?\n");
        EXPECT_EQ(run.out, "");
    }
    // What is suggested is taken: the record's names and the property tables' keys
    // differ, and so do the suggestions.
    EXPECT_EQ(runInspector({"record", "tarn40, wexa60"}).err,
              "camdb: unknown model \"tarn40, wexa60\"; did you mean \"Tarn40, Wexa60\"?\n");
    EXPECT_EQ(runInspector({"record", "Tarn4"}).err, "camdb: unknown model \"Tarn4\"\n");
    EXPECT_EQ(runInspector({"props", "Tarn4"}).err, "camdb: unknown model \"Tarn4\"; did you mean \"Tarn40\"?\n");
}

TEST(InspectorErrors, CommandLineMistakesGoToStderrWithUsageHint) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"prop", "Fennic K6"},
        {"prop", "Fennic K6", "0xD00A", "--mode"},
        {"record"},
        {"models", "--colour"},
        {"catalogue"},
        {"props", "Fennic K6", "--codes"},
        {"props", "--codes", "--keys"},
        {"props", "--keys", "--mode", "4"},
    };
    for (const std::vector<std::string>& args : cases) {
        const inspector_test::Run run = runInspector(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_THAT(run.err, StartsWith("camdb: "));
        EXPECT_THAT(run.err, HasSubstr("--help"));
        EXPECT_EQ(run.out, "");
    }
}

TEST(InspectorErrors, EveryCommandHasHelp) {
    for (const char* command : {"models", "names", "record", "props", "prop", "matrix", "dump", "catalogue", "tour"}) {
        const inspector_test::Run run = runInspector({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_EQ(run.err, "") << command;
        EXPECT_THAT(run.out, HasSubstr(std::string("Usage: camdb ") + command)) << command;
        EXPECT_THAT(run.out, HasSubstr("Exit codes:")) << command;
    }
    const inspector_test::Run top = runInspector({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    for (const char* command : {"models", "names", "record", "props", "prop", "matrix", "dump", "catalogue", "tour"})
        EXPECT_THAT(top.out, HasSubstr(std::string("\n  ") + command + " ")) << command;
}

TEST(InspectorErrors, VersionNamesTheInspectorAndTheLoadedLibrary) {
    const inspector_test::Run run = runInspector({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string inspector = std::string("camdb inspector ") + CAMDB_VERSION + "\n";
    const std::string library = std::string("camdb library ") + CAMDB_VERSION + " (";
    ASSERT_THAT(run.out, StartsWith(inspector + library));
#if defined(_WIN32)
    const std::string file = "\\camdb.dll)\n";
#else
    const std::string file = std::string("/libcamdb.so.") + CAMDB_VERSION + ")\n";
#endif
    EXPECT_THAT(run.out, EndsWith(file));
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
    // A flag of the program, not of a command.
    EXPECT_EQ(runInspector({"models", "--version"}).exitCode, 2);
}

TEST(InspectorErrors, ArgumentsThatOnlyLookWrong) {
    // A name that looks like a number, taken as a name: "80" ends an alias of position 34.
    const inspector_test::Run byName = runInspector({"record", "--name", "80"});
    EXPECT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_THAT(byName.out, HasSubstr("   2  Model name           Vela 80, RK W8, Orla 80\n"));
    // A decimal model ID.
    const inspector_test::Run decimal = runInspector({"record", "1882402891"});
    EXPECT_EQ(decimal.exitCode, 0) << decimal.err;
    EXPECT_THAT(decimal.out, HasSubstr("Record for model ID 0x7033304B\n   1  Model ID             0x7033304B\n"));
    // A negative mode, and a hex mode taken as the 32-bit pattern: both answer 0xD00A
    // for "Fennic K6" with its own row, not the one of mode 4.
    for (const char* mode : {"-1", "0xFFFFFFFF", "0x10004"}) {
        const inspector_test::Run run = runInspector({"prop", "Fennic K6", "0xD00A", "--mode", mode});
        EXPECT_EQ(run.exitCode, 0) << mode << ": " << run.err;
        EXPECT_THAT(run.out, HasSubstr("enumeration, 5 values")) << mode;
    }
    // Decimal codes.
    const inspector_test::Run code = runInspector({"prop", "Fennic K1", "53321", "--value"});
    EXPECT_EQ(code.exitCode, 0) << code.err;
    EXPECT_THAT(code.out, HasSubstr("Property 0xD049 of \"Fennic K1\""));
    // A code as its label writes it, four hex digits, in either case: the same answer as 0xD00A.
    const inspector_test::Run hex = runInspector({"prop", "Fennic K6", "0xD00A", "--mode", "4"});
    for (const char* bare : {"D00A", "d00a"}) {
        const inspector_test::Run run = runInspector({"prop", "Fennic K6", bare, "--mode", "4"});
        EXPECT_EQ(run.exitCode, 0) << bare << ": " << run.err;
        EXPECT_EQ(run.out, hex.out) << bare;
    }
}

TEST(InspectorOutput, TheCataloguePageGoesToStandardOutputWithoutAFile) {
    const std::string path = ::testing::TempDir() + "camdb-catalogue-stdout-test.html";
    const inspector_test::Run toFile = runInspector({"catalogue", "--html", path});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "wrote " + path + "\n");
    std::string page;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) page.append(buffer, n);
        std::fclose(file);
    }
    std::remove(path.c_str());
    ASSERT_THAT(page, StartsWith("<!DOCTYPE html>"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"catalogue", "--html"}, std::vector<std::string>{"catalogue", "--html", "-"}}) {
        const inspector_test::Run run = runInspector(args);
        EXPECT_EQ(run.exitCode, 0) << args.size() << ": " << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out == page) << args.size() << " arguments: the page alone, byte for byte";
    }
}

// Output that is no terminal fits 100 columns: every --help, wrapped with nothing
// lost, and the model listing.
TEST(InspectorOutput, HelpAndListingsFit100Columns) {
    auto words = [](const std::string& text) {
        std::string out;
        for (char c : text)
            if (c != ' ' && c != '\n') out += c;
            else if (!out.empty() && out.back() != ' ') out += ' ';
        return out;
    };
    std::vector<std::vector<std::string>> calls = {{"--help"}, {"models"}};
    for (const char* command : {"models", "names", "record", "props", "prop", "matrix", "dump", "catalogue", "tour"})
        calls.push_back({command, "--help"});
#if !defined(_WIN32)
    calls.push_back({"serve", "--help"});
#endif
    for (const std::vector<std::string>& args : calls) {
        SCOPED_TRACE(args[0]);
        const inspector_test::Run run = runInspector(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::size_t at = 0;
        while (at < run.out.size()) {
            const std::size_t end = std::min(run.out.find('\n', at), run.out.size());
            EXPECT_LE(end - at, 100u) << run.out.substr(at, end - at);
            at = end + 1;
        }
    }
    EXPECT_THAT(words(runInspector({"props", "--help"}).out),
                HasSubstr("Mode value passed to CDGetDevicePropDesc: decimal (-2147483648 to 2147483647) or hex (0x0 "
                          "to 0xFFFFFFFF); without it the mode pointer is null"));
    EXPECT_THAT(words(runInspector({"--help"}).out),
                HasSubstr("catalogue The whole database as one self-contained HTML page: models, coverage matrix, "
                          "names, every record and property"));
}

}  // namespace
