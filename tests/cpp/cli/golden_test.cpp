// Golden output of every inspector subcommand on a few models: the exact text,
// laid out by hand from the catalogue, the model-name list and the property
// layouts, compared byte for byte with what camdb prints. After a deliberate change
// of the output, CAMDB_UPDATE_GOLDEN=1 writes the new texts into this file
// (golden_update.h); the diff is then the review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "golden_update.h"
#include "run_camdb.h"
#include "tests/support/expected_catalogue.h"

namespace {

using inspector_test::runInspector;

// The output, or what `reduce` keeps of it: the listings of every model are held
// to the fixture line by line (below), and their golden texts keep a fixed few lines.
using Reduce = std::function<std::string(const std::string&)>;

// The running test's name alone picks the literal to rewrite, so two calls in one test could not
// be told apart. The exit code and stderr are held to the same demand in each call: 0 and empty.
void expectGolden(const std::vector<std::string>& args, const char* expected, const Reduce& reduce = {}) {
    const inspector_test::Run run = runInspector(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // An empty std::function converts to false, so the default argument keeps the whole output.
    // The reduction comes before the update branch, so that a rewritten golden text holds the same
    // few lines that a later run compares.
    const std::string out = reduce ? reduce(run.out) : run.out;
    if (inspector_test::updatingGolden()) {
        // The answer is a message about what went wrong. An empty one means that the text was
        // written.
        const std::string problem = inspector_test::updateGoldenFile(
            CAMDB_GOLDEN_SOURCE, ::testing::UnitTest::GetInstance()->current_test_info()->name(), out);
        EXPECT_EQ(problem, "");
        // The literal compiled into this binary is still the old text, so comparing it now would
        // report the very change that was just written.
        return;
    }
    EXPECT_EQ(out, expected);
}

// Splits at each '\n' and leaves the newline out. Empty lines inside the text are kept, but a
// final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty text gives no
// line at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A last line without its newline still counts. The result is therefore the same with and
        // without a final newline, which is why expectListing checks the last byte by itself.
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// ---- The listings of every model, written from the fixture

std::string hex8(uint32_t v) {
    // "0x", eight digits and the ending null make 11 bytes. A 32-bit value never needs more than
    // eight hex digits, so snprintf cuts nothing off.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// The inspector's table layout: two spaces between columns, each as wide as its
// widest cell or title, numbers to the right, no spaces at the end of a line.
struct Column {
    // Its length is the least width of the column, even when every cell is shorter.
    std::string title;
    // True puts the padding before the cell, false puts it after.
    bool right;
};
// Two passes: the first finds the width of each column, the second pads the cells to it. With the
// name columns and the rows {"0", "Fennic K1"} and {"27", "Tarn40"} the widths are 2 and 10, and
// the lines are " #  Model name", " 0  Fennic K1" and "27  Tarn40". A row must not have more cells
// than there are columns, because its cells index the widths.
std::vector<std::string> laidOut(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const Column& c : columns) widths.push_back(c.title.size());
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    // The header and the rows go through this one function, so that a title is aligned and trimmed
    // just as the cells below it.
    auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // The width is the maximum over all cells of the column, so this unsigned subtraction
            // cannot wrap around.
            const std::string pad(widths[c] - cells[c].size(), ' ');
            out += (c ? "  " : "") + (columns[c].right ? pad + cells[c] : cells[c] + pad);
        }
        // For a line of spaces only, find_last_not_of gives npos, and adding 1 wraps it to 0: the
        // result is the empty string.
        return out.substr(0, out.find_last_not_of(' ') + 1);
    };
    std::vector<std::string> heads;
    for (const Column& c : columns) heads.push_back(c.title);
    std::vector<std::string> lines{line(heads)};
    for (const auto& row : rows) lines.push_back(line(row));
    return lines;
}

// Shared by the expected listing and by modelsRows, which searches the printed header for these
// titles. They must match the header letter for letter, and keepModels relies on the position
// coming first and the model ID second.
const std::vector<Column> kModelsColumns = {
    {"Pos", true}, {"Model ID", false}, {"Model name", false}, {"Alias names", false}, {"Image sizes", false}};
const std::vector<Column> kNamesColumns = {{"#", true}, {"Model name", false}};

// The fixture holds the aliases as one text with bare commas, and the one-line layout puts a space
// after each: "A,B" becomes "A, B". No aliases give "-", so that the cell is never blank. The
// pointer must not be null.
std::string aliasCell(const char* aliases) {
    std::string cell;
    // Both branches are made std::string because the conditional operator needs one common type.
    for (const char* c = aliases; *c; ++c) cell += *c == ',' ? std::string(", ") : std::string(1, *c);
    return cell.empty() ? "-" : cell;
}

// The argument indexes the fixture's size lists and is not checked here. A list of two sizes reads
// "Large 1024x768, Small 512x384", and a list with a count of 0 reads "-".
std::string sizesCell(int list) {
    const expected::SizeList& sizes = expected::kSizeLists[list];
    std::string cell;
    for (uint32_t i = 0; i < sizes.count; ++i)
        cell += (i ? ", " : "") + std::string(sizes.sizes[i].label) + " " + std::to_string(sizes.sizes[i].width) + "x" +
                std::to_string(sizes.sizes[i].height);
    return cell.empty() ? "-" : cell;
}

// The lines in which one of `keep` stands as a whole cell, under the header, laid
// out again as a table of their own: so that the golden text of a few models does not
// change when a new model's longer name widens a column of the whole listing (the
// fixture's test checks the whole listing's layout).
Reduce keepLines(std::vector<Column> columns, std::vector<std::string> keep) {
    // The returned function outlives this call, so it takes over the columns and the names instead
    // of referring to the parameters.
    return [columns = std::move(columns), keep = std::move(keep)](const std::string& out) {
        const std::vector<std::string> lines = linesOf(out);
        std::vector<std::vector<std::string>> rows;
        // Starts below the printed header, since laidOut writes a header of its own. Output
        // without any lines leaves the header alone, which then differs from the golden text.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Cells stand two or more spaces apart; none holds two spaces in a row.
            std::vector<std::string> cells;
            // A blank line gives npos here and so has no cells and is never kept.
            std::size_t at = lines[i].find_first_not_of(' ');
            while (at != std::string::npos) {
                // The cell ends at the first pair of spaces, so the single space in "Vela Kor5"
                // does not split it. In "27  Tarn40" the first cell ends at 2, the next starts at
                // 4, finds no further pair and runs to the end of the line.
                const std::size_t end = lines[i].find("  ", at);
                cells.push_back(lines[i].substr(at, end == std::string::npos ? std::string::npos : end - at));
                at = end == std::string::npos ? end : lines[i].find_first_not_of(' ', end);
            }
            // Whole cells are compared, so "Tarn40" does not also keep "Tarn40, Wexa60". The rows
            // stay in the order of the listing, not of `keep`, and a name that is not found simply
            // leaves its row out, which the golden comparison then shows.
            if (std::any_of(keep.begin(), keep.end(),
                            [&](const std::string& k) { return std::find(cells.begin(), cells.end(), k) != cells.end(); }))
                rows.push_back(std::move(cells));
        }
        std::string kept;
        for (const std::string& line : laidOut(columns, rows)) kept += line + "\n";
        return kept;
    };
}

// camdb models' lines cut at the columns of its header: a model's first line, then
// the lines below it that hold more of its aliases and image sizes (no position).
std::vector<std::vector<std::string>> modelsRows(const std::vector<std::string>& lines) {
    // Offsets of the titles in the printed header, so the cut follows whatever widths the listing
    // has. In the golden text of Models they are 0, 5, 17, 42 and 56. Output without a header
    // makes at(0) throw, which fails the test.
    std::vector<std::size_t> starts;
    for (const Column& c : kModelsColumns) starts.push_back(lines.at(0).find(c.title));
    // The position stands right-aligned under its title: its column starts at the line's start.
    starts[0] = 0;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells;
        // Cut at fixed offsets, not at pairs of spaces as in keepLines: a continuation line has
        // empty cells on its left, and splitting at spaces would move its alias into the first
        // column.
        for (std::size_t c = 0; c < starts.size(); ++c) {
            // The last column has no right neighbour and runs to the end of the line.
            const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : std::string::npos;
            // Lines carry no spaces at their end, so a line may stop before a later column starts.
            // That cell is empty, and the test is needed because substr throws for a start beyond
            // the end. With npos as the end, the count is merely too large and substr shortens it.
            std::string cell = starts[c] < lines[i].size() ? lines[i].substr(starts[c], end - starts[c]) : "";
            // Drops the padding of a right-aligned position, so "  0" becomes "0". A cell of
            // spaces only is erased whole, which is how a continuation line gets the empty
            // position that keepModels looks for.
            cell.erase(0, cell.find_first_not_of(' ') == std::string::npos ? cell.size() : cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The models whose model ID is one of `keep`, each with its lines, laid out again as
// a table of their own (as keepLines does for one-line rows).
Reduce keepModels(std::vector<std::string> keep) {
    return [keep = std::move(keep)](const std::string& out) {
        std::vector<std::vector<std::string>> kept;
        // Carries the decision made on a model's first line over to the lines below it, which have
        // neither position nor ID to decide by.
        bool keeping = false;
        for (std::vector<std::string>& row : modelsRows(linesOf(out))) {
            // A filled position cell marks the first line of a model, and only there is the choice
            // made anew. For 0x70333053 the line with position 34 turns keeping on, the two lines
            // below leave it on, and the line of position 35 decides again.
            if (!row[0].empty()) keeping = std::find(keep.begin(), keep.end(), row[1]) != keep.end();
            // The row is moved out last, after its position and ID have been read.
            if (keeping) kept.push_back(std::move(row));
        }
        std::string text;
        for (const std::string& line : laidOut(kModelsColumns, kept)) text += line + "\n";
        return text;
    };
}

// `camdb <command>`'s lines against the fixture's, one per model: a line that differs,
// is missing or has no model of the fixture is named by its model.
void expectListing(const std::string& command, const std::vector<std::string>& expectedLines,
                   const std::vector<std::string>& models) {
    // Runs the bare command, so the whole listing is compared, not a reduced one.
    const inspector_test::Run run = runInspector({command});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> printed = linesOf(run.out);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0], expectedLines[0]) << "the header of camdb " << command;
    // Runs to the longer of the two lists, so that missing lines and surplus lines are both
    // reported, each as a failure of its own, and the loop goes on after the first difference.
    for (std::size_t i = 1; i < std::max(printed.size(), expectedLines.size()); ++i) {
        // The models are indexed only where an expected line exists. A surplus printed line has no
        // entry there, so its own text is shown instead.
        if (i >= printed.size())
            ADD_FAILURE() << "camdb " << command << " has no line for " << models[i - 1] << "; the fixture's:\n"
                          << expectedLines[i];
        else if (i >= expectedLines.size())
            ADD_FAILURE() << "camdb " << command << " prints a line the fixture has no model for:\n" << printed[i];
        else
            EXPECT_EQ(printed[i], expectedLines[i]) << "camdb " << command << ", the line of " << models[i - 1];
    }
    // linesOf treats a last line with and without newline alike, so the newline that ends the
    // listing is checked here.
    EXPECT_EQ(run.out.empty() ? '\n' : run.out.back(), '\n');
}

// Builds the listing that the fixture calls for and hands it to expectListing. The one-line layout
// is tried first, and only when its widest line passes 100 characters is the stacked one built; a
// line of exactly 100 still counts as fitting.
TEST(InspectorListings, ModelsHasTheFixturesLineForEachCatalogueModel) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> models;
    for (std::size_t i = 0; i < std::size(expected::kCatalogue); ++i) {
        const expected::Model& m = expected::kCatalogue[i];
        // The cells stand in the order of kModelsColumns, and the position is the model's index in
        // the fixture's catalogue, counted from 0.
        rows.push_back({std::to_string(i), hex8(m.modelId), m.modelName, aliasCell(m.aliasNames), sizesCell(m.sizeList)});
        // Text for failure messages only: it names the model a differing line belongs to.
        models.push_back("catalogue model \"" + std::string(m.modelName) + "\" (" + hex8(m.modelId) + ")");
    }
    std::vector<std::string> lines = laidOut(kModelsColumns, rows);
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    if (widest > 100) {
        // Wider than the 100 columns of output that is no terminal: each alias and each
        // image size on a line of its own, below the model's first.
        std::vector<std::vector<std::string>> stacked;
        // A model now takes several lines, and expectListing looks models up by line, so the
        // model's text is repeated once for each of its lines.
        std::vector<std::string> lineModels;
        for (std::size_t i = 0; i < std::size(expected::kCatalogue); ++i) {
            const expected::Model& m = expected::kCatalogue[i];
            std::vector<std::string> aliases, sizes;
            // Splits the aliases at the commas, with no space added as in aliasCell. An empty list
            // ends the loop before its first turn and leaves no alias.
            for (const char* at = m.aliasNames; *at;) {
                const char* end = std::strchr(at, ',');
                aliases.emplace_back(at, end ? end : at + std::strlen(at));
                // Steps over the comma, or onto the ending null, which ends the loop.
                at = end ? end + 1 : at + std::strlen(at);
            }
            const expected::SizeList& list = expected::kSizeLists[m.sizeList];
            for (uint32_t k = 0; k < list.count; ++k)
                sizes.push_back(std::string(list.sizes[k].label) + " " + std::to_string(list.sizes[k].width) + "x" +
                                std::to_string(list.sizes[k].height));
            // As many lines as the longer of the two lists, but at least one, so that a model with
            // neither aliases nor sizes still appears. Fennic K1 has no alias and two sizes:
            // max(1, 0, 2) gives two lines.
            for (std::size_t k = 0; k < std::max<std::size_t>({1, aliases.size(), sizes.size()}); ++k) {
                // Position, ID and name stand on the first line only. A list that has run out
                // leaves its cell empty, except on the first line, where "-" says that the list
                // has no entry: Fennic K1's alias cells are "-" and then "".
                stacked.push_back({k ? "" : std::to_string(i), k ? "" : hex8(m.modelId), k ? "" : m.modelName,
                                   k < aliases.size() ? aliases[k] : k ? "" : "-", k < sizes.size() ? sizes[k] : k ? "" : "-"});
                lineModels.push_back(models[i]);
            }
        }
        lines = laidOut(kModelsColumns, stacked);
        // From here on the texts count lines, not models, to match the stacked layout that is
        // passed on below.
        models = lineModels;
        // Checks the expected lines themselves: should one name or alias grow so long that even
        // the stacked layout passes 100 columns, this fails with that line.
        for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << line;
    }
    expectListing("models", lines, models);
}

// The counterpart for the plain list of names. It has two columns and one line for each name, so
// no stacked form is needed and the texts map to the lines one to one.
TEST(InspectorListings, NamesHasTheFixturesLineForEachListedName) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> models;
    for (std::size_t i = 0; i < std::size(expected::kModelNames); ++i) {
        // The number is the name's index in the fixture's list, counted from 0; it is not a
        // catalogue position.
        rows.push_back({std::to_string(i), expected::kModelNames[i]});
        models.push_back("listed name \"" + std::string(expected::kModelNames[i]) + "\"");
    }
    expectListing("names", laidOut(kNamesColumns, rows), models);
}

// The tour's summary of both lists, from the fixture; the golden text of the tour
// keeps a stand-in for these lines.
const std::string kTourIdsLine = "  " + std::to_string(std::size(expected::kCatalogue)) + " model IDs, " +
                                 hex8(expected::kCatalogue[0].modelId) + " first, " +
                                 hex8(std::end(expected::kCatalogue)[-1].modelId) + " last.";
// std::end(...)[-1] is the last element, so the fixture's list must hold at least one name. The
// two leading spaces are the tour's indentation and take part in the comparison.
const std::string kTourNamesLine = "  " + std::to_string(std::size(expected::kModelNames)) + " model names, \"" +
                                   expected::kModelNames[0] + "\" first, \"" + std::end(expected::kModelNames)[-1] +
                                   "\" last.";

// Checks the two summary lines against the fixture and then swaps them for fixed text. The golden
// text of the tour thus stays the same when a model is added, while the counts and the first and
// last entries are still verified.
std::string tourWithStandIns(const std::string& out) {
    std::string text;
    int summaries = 0;
    for (const std::string& line : linesOf(out)) {
        // The line is recognised by this phrase alone and then compared whole, so a wrong count or
        // ID fails the comparison instead of slipping by as an ordinary line.
        if (line.find(" model IDs, ") != std::string::npos) {
            EXPECT_EQ(line, kTourIdsLine) << "the tour's summary of the catalogue (first and last model, count)";
            text += "  <the fixture's catalogue: count, first and last model ID>\n";
            ++summaries;
        } else if (line.find(" model names, ") != std::string::npos) {
            EXPECT_EQ(line, kTourNamesLine) << "the tour's summary of the model-name list (first and last name, count)";
            text += "  <the fixture's model-name list: count, first and last name>\n";
            ++summaries;
        } else {
            text += line + "\n";
        }
    }
    // Without this count, a summary that vanished or changed its wording would never reach its
    // comparison above.
    EXPECT_EQ(summaries, 2) << "the tour prints both lists' summaries once";
    return text;
}

// The rewrite itself, on a small source: only the named test's text changes, whole.
TEST(InspectorGoldenUpdate, ReplacesTheNamedTestsTextOnly) {
    // The first test's name begins with the second's, and it comes first: a search for "Record"
    // that accepted a mere prefix would rewrite the text of RecordByName. The second text has two
    // lines, so that replacing only one of them would show.
    const std::string source =
        "TEST(InspectorGolden, RecordByName) {\n    expectGolden({\"record\"}, R\"golden(\nold 1\n)golden\" + 1);\n}\n"
        "TEST(InspectorGolden, Record) {\n    expectGolden({\"record\"}, R\"golden(\nold 2\nmore\n)golden\" + 1);\n}\n";
    std::string problem;
    // The whole source comes back with the new text in place, and the delimiters and the "+ 1"
    // after them are untouched.
    EXPECT_EQ(inspector_test::withGoldenText(source, "Record", "new\n", problem),
              "TEST(InspectorGolden, RecordByName) {\n    expectGolden({\"record\"}, R\"golden(\nold 1\n)golden\" + 1);\n}\n"
              "TEST(InspectorGolden, Record) {\n    expectGolden({\"record\"}, R\"golden(\nnew\n)golden\" + 1);\n}\n");
    EXPECT_EQ(problem, "");

    struct Refusal {
        // The first three are the arguments of the call, the last is the message it must give.
        std::string source, test, text, problem;
    };
    // Each refusal guards the source file: the caller gets a reason and no text to write. The last
    // case matters because an output that holds the closing delimiter would end the raw string
    // early and leave a source that no longer compiles as meant.
    const Refusal refusals[] = {
        {source, "Names", "x\n", "no TEST(InspectorGolden, Names)"},
        // Named elsewhere than at the start of a line, as in this very table.
        {"x = \"TEST(InspectorGolden, A) { R\"golden(\na\n)golden\"\";\n", "A", "x\n", "no TEST(InspectorGolden, A)"},
        // A test without a literal of its own must not take the next test's.
        {"TEST(InspectorGolden, A) {}\nTEST(InspectorGolden, B) { R\"golden(\nb\n)golden\"; }\n", "A", "x\n",
         "TEST(InspectorGolden, A) has no golden text"},
        {"TEST(InspectorGolden, A) { R\"golden(\na\n", "A", "x\n", "TEST(InspectorGolden, A): its golden text is not closed"},
        {source, "Record", "a )golden\" b\n",
         "TEST(InspectorGolden, Record): the output holds )golden\" and cannot be a golden text"},
    };
    for (const Refusal& r : refusals) {
        // A fresh string for each case, so that a message from the case before cannot satisfy the
        // comparison.
        std::string why;
        // An empty result stands for a refusal, and the reason comes through the last argument.
        EXPECT_EQ(inspector_test::withGoldenText(r.source, r.test, r.text, why), "") << r.test;
        EXPECT_EQ(why, r.problem);
    }
}

// The layout on a fixed few models (one of each kind of cell: no alias, aliases,
// a combined name, sizes without Large, the other ID range); every line is the
// fixture's in InspectorListings.ModelsHasTheFixturesLineForEachCatalogueModel.
TEST(InspectorGolden, Models) {
    // The "+ 1" after the literal skips the newline that follows the opening delimiter, so that
    // the text can start at the left margin; the other golden texts do the same. In the lines of
    // Juno4 the size's label is itself "1488X1128", so the cell shows the size twice, once as
    // label and once as width and height.
    expectGolden({"models"}, R"golden(
Pos  Model ID    Model name               Alias names   Image sizes
  0  0x70333031  Fennic K1                -             Large 1024x768
                                                        Small 512x384
 23  0x7033304A  Astra-9X                 -             Large 2464x1648
                                                        Small 1232x824
 31  0x70333050  Vela Kor5, Selen60       Vela Kor 5    Large 1024x768
                                          Selen60 MC    Small 640x480
 34  0x70333053  Vela 80, RK W8, Orla 80  Vela Nuvo 80  Large 1600x1200
                                          Fennic W8     Middle 1024x768
                                          Nuvo Orla 80  Small 640x480
 36  0x70333058  Juno4, Dace4             -             1488X1128 1488x1128
                                                        640X480 640x480
 38  0x01170000  Fennic K8                -             Large 1600x1200
                                                        Middle 1024x768
                                                        Small 640x480
)golden" + 1,
                 keepModels({"0x70333031", "0x7033304A", "0x70333050", "0x70333053", "0x70333058", "0x01170000"}));
}

// The layout on a fixed few names; every line is the fixture's in
// InspectorListings.NamesHasTheFixturesLineForEachListedName.
TEST(InspectorGolden, Names) {
    // The position column is two wide because of 27, 31 and 47, so 0 is padded. The names are
    // matched as whole cells, and the rows come in the order of the list.
    expectGolden({"names"}, R"golden(
 #  Model name
 0  Fennic K1
27  Tarn40
31  Vela Kor5
47  Kivax4i
)golden" + 1,
                 keepLines(kNamesColumns, {"Fennic K1", "Tarn40", "Vela Kor5", "Kivax4i"}));
}

// "Fennic W8" is the second of three aliases, so the lookup has to find one entry inside the list.
// The heading repeats the name that was asked, while item 2 shows the record's own. Three
// qualities for each of three sizes give the 9 estimates counted by item 18.
TEST(InspectorGolden, RecordByAliasName) {
    expectGolden({"record", "Fennic W8"}, R"golden(
Record for model name "Fennic W8"
   1  Model ID             0x70333053
   2  Model name           Vela 80, RK W8, Orla 80
   3  Alias names          Vela Nuvo 80
                           Fennic W8
                           Nuvo Orla 80
   4  Item4Kind            2
   5  Item5Flag            0
   6  Item6Flag            1
   7  Image-size count     3
   8  Image sizes          Large   1600 x 1200
                           Middle  1024 x  768
                           Small    640 x  480
   9  Item9Flag            1
  10  Item10Mask           0x1F00
  11  Thumbnail area       left 0, right 0, top 0, bottom 0
  12  Item12Flags          0x00000007
  13  Item13Nibbles        0x00000
  14  Item14Level          110
  15  Item15Flag           0
  16  Thumbnail size       160 x 120
  17  Item17Flag           1
  18  Size-estimate count  9
  19  Size estimates       Quality  Format  Size                Bytes
                                 5       1  0 Large           979,968
                                 3       1  0 Large           625,664
                                 2       1  0 Large           309,248
                                 5       1  1 Middle/Medium1  460,800
                                 3       1  1 Middle/Medium1  301,056
                                 2       1  1 Middle/Medium1  158,720
                                 5       1  2 Small           212,992
                                 3       1  2 Small           144,384
                                 2       1  2 Small            80,896
)golden" + 1);
}

// Looks the record up by its ID. The estimates follow the record's own order, not the number of
// the size: Medium2 has number 3 and stands before Small with number 2. Three qualities for four
// sizes and one row of format 2 make the 13 of item 18.
TEST(InspectorGolden, RecordFourImageSizes) {
    expectGolden({"record", "0x70333047"}, R"golden(
Record for model ID 0x70333047
   1  Model ID             0x70333047
   2  Model name           Fennic H2
   3  Alias names          (none)
   4  Item4Kind            2
   5  Item5Flag            1
   6  Item6Flag            1
   7  Image-size count     4
   8  Image sizes          Large    2272 x 1704
                           Medium1  1600 x 1200
                           Medium2  1024 x  768
                           Small     640 x  480
   9  Item9Flag            1
  10  Item10Mask           0x1F00
  11  Thumbnail area       left 0, right 0, top 0, bottom 0
  12  Item12Flags          0x00000007
  13  Item13Nibbles        0x11111
  14  Item14Level          110
  15  Item15Flag           0
  16  Thumbnail size       160 x 120
  17  Item17Flag           0
  18  Size-estimate count  13
  19  Size estimates       Quality  Format  Size                  Bytes
                                 5       1  0 Large           2,050,048
                                 3       1  0 Large           1,142,784
                                 2       1  0 Large             569,344
                                 5       1  1 Middle/Medium1  1,026,048
                                 3       1  1 Middle/Medium1    571,392
                                 2       1  1 Middle/Medium1    284,672
                                 5       1  3 Medium2           583,680
                                 3       1  3 Medium2           327,680
                                 2       1  3 Medium2           174,080
                                 5       1  2 Small             254,976
                                 3       1  2 Small             153,600
                                 2       1  2 Small              86,016
                                 0       2  0 Large           2,930,688
)golden" + 1);
}

// The thumbnail differs from the 160 x 120 of the other records here, and its area is not all
// zero. With no middle size, the size numbers go from 0 to 2, and the Size column is narrower than
// in the records above because no "Middle/Medium1" has to fit.
TEST(InspectorGolden, RecordThumbnail168x112) {
    expectGolden({"record", "0x7033304A"}, R"golden(
Record for model ID 0x7033304A
   1  Model ID             0x7033304A
   2  Model name           Astra-9X
   3  Alias names          (none)
   4  Item4Kind            2
   5  Item5Flag            0
   6  Item6Flag            0
   7  Image-size count     2
   8  Image sizes          Large  2464 x 1648
                           Small  1232 x  824
   9  Item9Flag            0
  10  Item10Mask           0x1F00
  11  Thumbnail area       left 0, right 159, top 7, bottom 112
  12  Item12Flags          0x00000000
  13  Item13Nibbles        0x10020
  14  Item14Level          0
  15  Item15Flag           1
  16  Thumbnail size       168 x 112
  17  Item17Flag           0
  18  Size-estimate count  4
  19  Size estimates       Quality  Format  Size         Bytes
                                 3       1  0 Large  2,516,582
                                 2       1  0 Large  1,363,148
                                 3       1  2 Small  1,153,433
                                 0       2  0 Large  5,033,164
)golden" + 1);
}

// The size is the sum of the fields: 2 for the code, 2 for the type, 1 for the access, 1 each for
// default and current, 1 for the form, 2 for the number of values and 3 for the values make 13.
// The mode matters: without one, the same property lists 5 values, as the tour shows.
TEST(InspectorGolden, PropEnumerationWithBytes) {
    expectGolden({"prop", "Fennic K6", "0xD00A", "--mode", "4", "--hex"}, R"golden(
Property 0xD00A of "Fennic K6", mode 4
  Label        Capture enum D00A
  Data type    UINT8 (0x0002)
  Access       get/set
  Default      0xFF (255)
  Current      0x00 (0)
  Form         enumeration, 3 values
               0x00  0x02  0x06
  Size         13 bytes
  Bytes        0A D0 02 00 01 FF 00 02 03 00 00 02 06
)golden" + 1);
}

// With both options, two dumps are printed: the description's 14 bytes (2 + 2 + 1 + 4 + 4 + 1) and
// the value's 4 bytes alone, low byte first. Without a form there is neither a number of values
// nor a list after the last flag.
TEST(InspectorGolden, PropValueWithBytes) {
    expectGolden({"prop", "Astra-9X", "0x5A02", "--value", "--hex"}, R"golden(
Property 0x5A02 of "Astra-9X", mode none
  Label        Fixed value 5A02
  Data type    UINT32 (0x0006)
  Access       get
  Default      0x00000001 (1)
  Current      0x00000001 (1)
  Form         none
  Size         14 bytes
  Bytes        02 5A 06 00 00 01 00 00 00 01 00 00 00 00
  Value        0x00000001 (1)
  Value bytes  01 00 00 00
)golden" + 1);
}

// An array takes 4 bytes for its length and 4 for each element, so six elements take 28. The
// dataset is 5 bytes of head, 56 for default and current, 3 for form and number of values and 8 x
// 28 = 224 for the values: 288. The 16 zero bytes bring the size to 304.
TEST(InspectorGolden, PropArrayEnumeration) {
    expectGolden({"prop", "Astra-9X", "0xD02C", "--mode", "1"}, R"golden(
Property 0xD02C of "Astra-9X", mode 1
  Label        Image types
  Data type    AUINT32 (0x4006)
  Access       get
  Default      {0, 0, 0, 0, 0, 0}
  Current      {0, 0, 0, 0, 0, 0}
  Form         enumeration, 8 values
               {1648, 2464, 6, 0, 0, 0}
               {824, 1232, 10, 0, 0, 0}
               {1648, 2464, 11, 0, 0, 0}
               {824, 1232, 15, 0, 0, 0}
               {1648, 2464, 16, 0, 0, 0}
               {1648, 2464, 16, 1648, 2464, 6}
               {1648, 2464, 16, 824, 1232, 10}
               {1648, 2464, 16, 1648, 2464, 11}
  Size         304 bytes (dataset 288, then 16 zero bytes)
  Note         not standard PTP: 16 zero bytes follow the form (counted in the size)
)golden" + 1);
}

// The dataset is 10 bytes of head and 17 one-byte values, 27 in all, and the two zeros make 29.
// The text also fixes the wrapping: eight values and sixteen bytes to a line, with later lines
// indented to the same column.
TEST(InspectorGolden, PropTrailingZeros) {
    expectGolden({"prop", "Fennic H1", "0xD01F", "--hex"}, R"golden(
Property 0xD01F of "Fennic H1", mode none
  Label        Exposure enum D01F
  Data type    UINT8 (0x0002)
  Access       get
  Default      0xFF (255)
  Current      0x00 (0)
  Form         enumeration, 17 values
               0x08  0x0B  0x0C  0x0D  0x10  0x13  0x14  0x15
               0x18  0x1B  0x1C  0x1D  0x20  0x23  0x24  0x25
               0x28
  Size         29 bytes (dataset 27, then 2 zero bytes)
  Bytes        1F D0 02 00 00 FF 00 02 11 00 08 0B 0C 0D 10 13
               14 15 18 1B 1C 1D 20 23 24 25 28 00 00
  Note         not standard PTP: 2 zero bytes follow the form (counted in the size)
)golden" + 1);
}

// The size is 5 + 261 + 261 + 1 = 528. A PTP string has a count byte and two bytes for each
// character, the ending null included, so the nine characters of the name take 1 + 10 x 2 = 21
// bytes, which leaves 261 - 21 = 240 unread. In the description, 5 + 21, one byte for an empty
// current string and one for the form give 28, which leaves 500.
TEST(InspectorGolden, PropCountedName) {
    expectGolden({"prop", "Fennic K1", "0xD032", "--value"}, R"golden(
Property 0xD032 of "Fennic K1", mode none
  Label        Model name
  Data type    STR (0xFFFF)
  Access       get
  Default      "Fennic K1"
  Current      "Fennic K1"
  Form         none
  Size         528 bytes
  Value        "Fennic K1"
  Note         not standard PTP: default and value are 261-byte counted 8-bit texts, not PTP strings; a standard parser ends the form at offset 28 (500 bytes unread) and the value at offset 21 (240 bytes unread)
)golden" + 1);
}

// --value on a code the value function never answers: the description all the
// same, and the reason where the value would be.
TEST(InspectorGolden, PropDescriptionOnlyWithValue) {
    // expectGolden also demands exit code 0 and an empty stderr, so the missing value is part of
    // the answer here and not an error.
    expectGolden({"prop", "Fennic K6", "0xD00A", "--mode", "4", "--value"}, R"golden(
Property 0xD00A of "Fennic K6", mode 4
  Label        Capture enum D00A
  Data type    UINT8 (0x0002)
  Access       get/set
  Default      0xFF (255)
  Current      0x00 (0)
  Form         enumeration, 3 values
               0x00  0x02  0x06
  Size         13 bytes
  Value        none: the value function does not answer 0xD00A (the registry lists it as description only)
)golden" + 1);
}

// The 23 codes are the same, in the same order, as the columns of the matrix texts below, and they
// are the "of 23" in the heading of props. These texts belong together when a code is added or
// removed.
TEST(InspectorGolden, PropsCodes) {
    expectGolden({"props", "--codes"}, R"golden(
23 property codes, from the registry (camdb/properties.h)
Code    Answers             Label                  Modes told apart
0x0001  description, value  Fixed value 0001
0x5A01  description, value  Fixed value 5A01
0x5A02  description, value  Fixed value 5A02
0xD00A  description         Capture enum D00A      4
0xD00C  description         Capture enum D00C
0xD00D  description         Capture constant D00D
0xD010  description         Capture enum D010
0xD011  description         Capture enum D011
0xD012  description         Capture enum D012
0xD013  description         Capture enum D013
0xD01C  description         Exposure enum D01C     4
0xD01D  description         Exposure enum D01D
0xD01E  description         Exposure enum D01E     0x7FFF, 0x7FFE
0xD01F  description         Exposure enum D01F
0xD02C  description, value  Image types
0xD02D  description, value  Thumbnail area
0xD032  description, value  Model name
0xD040  description         Setting enum D040      1, 4, 0
0xD041  description         Setting enum D041
0xD046  description, value  Scalar D046
0xD047  description, value  Scalar D047
0xD048  description, value  Size estimates
0xD049  description, value  Model ID
)golden" + 1);
}

// Only the codes that answer get a block; the other 13 are left out and show in the heading's
// count alone. The value is printed without being asked for by an option, and the notes on
// non-standard layouts that prop prints for 0xD02C and 0xD032 do not appear.
TEST(InspectorGolden, PropsOfOneModel) {
    // The sizes can be checked by hand: code, type, access and form take 6 bytes, and default and
    // current come on top. Two UINT16 give 10, two UINT32 give 14, two arrays of four give 6 + 2 x
    // 20 = 46, and two arrays of sixteen give 6 + 2 x 68 = 142.
    expectGolden({"props", "Fennic K1"}, R"golden(
Properties of "Fennic K1", mode none: 10 of 23 codes answer

Property 0x0001
  Label        Fixed value 0001
  Data type    UINT32 (0x0006)
  Access       get
  Default      0x00000000 (0)
  Current      0x00000000 (0)
  Form         none
  Size         14 bytes
  Value        0x00000000 (0)

Property 0x5A01
  Label        Fixed value 5A01
  Data type    UINT32 (0x0006)
  Access       get
  Default      0x00000000 (0)
  Current      0x00000000 (0)
  Form         none
  Size         14 bytes
  Value        0x00000000 (0)

Property 0x5A02
  Label        Fixed value 5A02
  Data type    UINT32 (0x0006)
  Access       get
  Default      0x00000000 (0)
  Current      0x00000000 (0)
  Form         none
  Size         14 bytes
  Value        0x00000000 (0)

Property 0xD02C
  Label        Image types
  Data type    AUINT32 (0x4006)
  Access       get
  Default      {0, 0, 0, 0, 0, 0}
  Current      {0, 0, 0, 0, 0, 0}
  Form         enumeration, 5 values
               {768, 1024, 6, 0, 0, 0}
               {768, 1024, 11, 0, 0, 0}
               {384, 512, 10, 0, 0, 0}
               {384, 512, 15, 0, 0, 0}
               {768, 1024, 16, 0, 0, 0}
  Size         220 bytes (dataset 204, then 16 zero bytes)
  Value        {0, 0, 0, 0, 0, 0}

Property 0xD02D
  Label        Thumbnail area
  Data type    AUINT32 (0x4006)
  Access       get
  Default      {119, 0, 159, 0}
  Current      {119, 0, 159, 0}
  Form         none
  Size         46 bytes
  Value        {119, 0, 159, 0}

Property 0xD032
  Label        Model name
  Data type    STR (0xFFFF)
  Access       get
  Default      "Fennic K1"
  Current      "Fennic K1"
  Form         none
  Size         528 bytes
  Value        "Fennic K1"

Property 0xD046
  Label        Scalar D046
  Data type    UINT16 (0x0004)
  Access       get
  Default      0x0100 (256)
  Current      0x0100 (256)
  Form         none
  Size         10 bytes
  Value        0x0100 (256)

Property 0xD047
  Label        Scalar D047
  Data type    UINT16 (0x0004)
  Access       get
  Default      0x0001 (1)
  Current      0x0001 (1)
  Form         none
  Size         10 bytes
  Value        0x0001 (1)

Property 0xD048
  Label        Size estimates
  Data type    AUINT32 (0x4006)
  Access       get
  Default      {0, 0, 0, 0, 0, 1048576, 0, 0,
                0, 409600, 462080, 0, 0, 0, 204800, 3145728}
  Current      {0, 0, 0, 0, 0, 1048576, 0, 0,
                0, 409600, 462080, 0, 0, 0, 204800, 3145728}
  Form         none
  Size         142 bytes
  Value        {0, 0, 0, 0, 0, 1048576, 0, 0,
                0, 409600, 462080, 0, 0, 0, 204800, 3145728}

Property 0xD049
  Label        Model ID
  Data type    UINT32 (0x0006)
  Access       get
  Default      0x70333031 (1882402865)
  Current      0x70333031 (1882402865)
  Form         none
  Size         14 bytes
  Value        0x70333031 (1882402865)
)golden" + 1);
}

// A code is read downwards over the two header lines: D0 above 0A is 0xD00A. Fennic K6 has 21
// answers in its row although props with no mode counts 20, because 0xD040 answers only with mode
// 1 or 4 and the grid takes any of the listed modes. ShootingModeM is chosen to bring out the note
// on shared rows.
TEST(InspectorGolden, MatrixOfChosenKeys) {
    expectGolden({"matrix", "--key", "Fennic K6", "--key", "Vela 80", "--key", "Kiva73i", "--key", "ShootingModeM"}, R"golden(
Row key       00 5A 5A D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0
              01 01 02 0A 0C 0D 10 11 12 13 1C 1D 1E 1F 2C 2D 32 40 41 46 47 48 49
Fennic K6      #  #  #  d  d  d  d  d  d  d  d  .  .  d  #  #  #  d  d  #  #  #  #
Vela 80        #  #  #  d  d  d  d  d  d  d  d  d  d  d  #  #  .  d  d  #  #  #  #
Kiva73i        .  #  #  .  .  .  .  .  .  .  .  .  .  .  #  #  .  .  .  #  #  #  #
ShootingModeM  .  .  .  d  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .

# description and value  d description only  v value only  . no answer
A description counts when it answers in any of the modes none, 0, 1, 4, 0x7FFE, 0x7FFF.
Row keys that name no camera: shared rows of one property's table, answered for the models that
table maps to them (asked by their own names, they answer what the grid shows):
  ShootingModeM  0xD00A  the list answered in mode 4 for the Fennic K5, K6 and the W8 and W9 groups;
                         also answered under this name
)golden" + 1);
}

// With a mode given, the grid shows that mode alone, and the legend says so. 0xD01E is "." here
// because it answers for Fennic W8 only in modes 0x7FFE and 0x7FFF. No shared row is among the
// keys, so the note on them is absent.
TEST(InspectorGolden, MatrixWithOneMode) {
    expectGolden({"matrix", "--key", "Fennic W8", "--mode", "0"}, R"golden(
Row key   00 5A 5A D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0 D0
          01 01 02 0A 0C 0D 10 11 12 13 1C 1D 1E 1F 2C 2D 32 40 41 46 47 48 49
Fennic W8  #  #  #  d  d  d  d  d  d  d  d  d  .  d  #  #  #  .  d  #  #  #  #

# description and value  d description only  v value only  . no answer
Descriptions asked with mode 0; the value function takes no mode.
)golden" + 1);
}

// The summaries of both lists are the fixture's (tourWithStandIns); the golden
// text keeps a stand-in for them.
TEST(InspectorGolden, Tour) {
    // The camera is simulated, so the transcript repeats exactly and can be fixed in full,
    // including the number and order of the requests that reach the camera: one more or one fewer
    // query fails the test. The two descriptions of 0xD00A show what a mode changes: 5 values in
    // 15 bytes without one, 3 values in 13 bytes with mode 4.
    expectGolden({"tour"}, R"golden(
camdb tour: a host's session with the library, step by step.

1. List the supported models
RKEnumCamModelID at positions 0, 1, 2 ... until StatusNoMoreItems:
  <the fixture's catalogue: count, first and last model ID>
CDEnumCamModelName, a size query and then the list:
  <the fixture's model-name list: count, first and last name>

2. Connect a camera
RKCamDataResetByConnection with the simulated camera, connection 0x5EED0001.
The library asked the camera:
  GetCameraDescriptor
  QueryCamera kRequestVersion (7): 0x0600
  GetCapabilityCount: 48
  QueryCamera kRequestDeviceInfo (9)
The catalogue does not know "SimCam 100", so the library built the record from the
camera's device information; the record keeps the camera for items 18 and 19.

3. Read the items
RKGetCamData for items 1 to 19, each a size query and then the fill:
   1  Model ID             0x7033306A
   2  Model name           SimCam 100
   3  Alias names          (none)
   4  Item4Kind            2
   5  Item5Flag            1
   6  Item6Flag            1
   7  Image-size count     3
   8  Image sizes          Large    2592 x 1944
                           Medium1  2048 x 1536
                           Small     640 x  480
   9  Item9Flag            1
  10  Item10Mask           0x1F00
  11  Thumbnail area       left 0, right 159, top 7, bottom 112
  12  Item12Flags          0x00000003
  13  Item13Nibbles        0x11111
  14  Item14Level          110
  15  Item15Flag           1
  16  Thumbnail size       160 x 120
  17  Item17Flag           1
  18  Size-estimate count  5
  19  Size estimates       Quality  Format  Size                  Bytes
                                 5       1  0 Large           2,400,000
                                 3       1  0 Large           1,200,000
                                 3       1  1 Middle/Medium1    760,000
                                 3       1  2 Small             150,000
                                 0       2  0 Large           9,000,000
The library asked the camera:
  SendRequest kRequestEstimateListLength (27): 38 bytes
  SendRequest kRequestEstimateList (28): 5 entries
  SendRequest kRequestEstimateListLength (27): 38 bytes
  SendRequest kRequestEstimateListLength (27): 38 bytes
  SendRequest kRequestEstimateList (28): 5 entries
  SendRequest kRequestEstimate (29) for size 0, format 1, quality 5: 2400000 bytes
  SendRequest kRequestEstimate (29) for size 0, format 1, quality 3: 1200000 bytes
  SendRequest kRequestEstimate (29) for size 1, format 1, quality 3: 760000 bytes
  SendRequest kRequestEstimate (29) for size 2, format 1, quality 3: 150000 bytes
  SendRequest kRequestEstimate (29) for size 0, format 2, quality 0: 9000000 bytes

4. Describe the properties of a catalogue model
The property functions take a model name, not a record.

CDGetDevicePropDesc for "Fennic K6", property 0xD00A, mode none:
  Data type    UINT8 (0x0002)
  Access       get/set
  Default      0xFF (255)
  Current      0x00 (0)
  Form         enumeration, 5 values
               0x00  0x01  0x02  0x05  0x06
  Size         15 bytes

CDGetDevicePropDesc for "Fennic K6", property 0xD00A, mode 4:
  Data type    UINT8 (0x0002)
  Access       get/set
  Default      0xFF (255)
  Current      0x00 (0)
  Form         enumeration, 3 values
               0x00  0x02  0x06
  Size         13 bytes

CDGetDevicePropDesc and CDGetDevicePropValue for "Fennic K6", property 0xD032, mode none:
  Data type    STR (0xFFFF)
  Access       get
  Default      "Fennic K6"
  Current      "Fennic K6"
  Form         none
  Size         528 bytes
  Value        "Fennic K6"

CDGetDevicePropDesc and CDGetDevicePropValue for "Fennic K6", property 0xD049, mode none:
  Data type    UINT32 (0x0006)
  Access       get
  Default      0x7033304B (1882402891)
  Current      0x7033304B (1882402891)
  Form         none
  Size         14 bytes
  Value        0x7033304B (1882402891)

5. Release the record
RKCamDataRelease freed the record; the camera object stays the host's.
The library did not call the camera.
)golden" + 1,
                 tourWithStandIns);
}

}  // namespace
