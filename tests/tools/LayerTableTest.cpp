// The layer table (tools/layers.txt) against the tree: every include of a
// source folder stays within what its row allows, every folder of sources
// has a row, and the Layout of docs/developing.md and the comment in CMakeLists.txt show
// the table as it is. A failure names the file and line.
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// This path also prefixes the parser's messages, so a table made up inside a test reports itself
// as tools/layers.txt although that file is not read for it.
constexpr const char* TablePath = "tools/layers.txt";

// A malformed or repeated row leaves only an entry in errors. A row that builds on an unknown
// folder is still entered in the other three members, with the unknown name kept in uses but
// adding nothing to reaches.
struct LayerTable {
    std::vector<std::string> folders;                     // in table order, bottom layer first
    std::map<std::string, std::vector<std::string>> uses; // the row as written
    std::map<std::string, std::set<std::string>> reaches; // the folder, its row and theirs
    std::vector<std::string> errors;                      // "tools/layers.txt:LINE: what"
};

// A file that cannot be opened gives an empty string, not an error, so callers have to notice
// missing content themselves.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Element i is line i + 1 of the text, which the messages rely on. A newline at the very end adds
// no empty element: "a\n" gives one line, "a\n\n" gives two.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// No items give an empty string, so the tests compare with "" to say that nothing was found, and a
// mismatch prints the whole list.
std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string result;
    for (const std::string& item : items)
        result += (result.empty() ? "" : separator) + item;
    return result;
}

// One pass from top to bottom is enough: a row may name only folders already entered, so cycles
// cannot arise and each reach is complete when a later row copies it. Errors are collected and
// parsing goes on, so one run shows them all.
LayerTable parseTable(const std::string& text) {
    LayerTable table;
    std::vector<std::string> rows = lines(text);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string line = rows[i].substr(0, rows[i].find('#'));
        if (words(line).empty()) continue;
        auto fail = [&](const std::string& what) {
            table.errors.push_back(std::string(TablePath) + ":" + std::to_string(i + 1) + ": " +
                                   what);
        };
        size_t colon = line.find(':');
        std::vector<std::string> head = words(line.substr(0, colon));
        // The missing colon has to be caught before the text after it is read: npos + 1 wraps to
        // 0, and the whole line would then pass for the list of used folders.
        if (colon == std::string::npos || head.size() != 1) {
            fail("\"" + rows[i] + "\" is not \"folder: folders it builds on\"");
            continue;
        }
        const std::string& folder = head[0];
        // The first row stays in force and the repeat is dropped.
        if (table.uses.count(folder)) {
            fail(folder + " has a second row");
            continue;
        }
        // The folder belongs to its own reach, so its files may include each other's headers even
        // when the row names nothing.
        std::set<std::string> reach{folder};
        std::vector<std::string> uses = words(line.substr(colon + 1));
        for (const std::string& used : uses) {
            // The folder itself is entered only after this loop, so "a: a" fails here just as a
            // name from a lower row does.
            if (!table.reaches.count(used)) {
                fail(folder + " builds on " + used + ", which no row above names");
                continue;
            }
            // The used folder's reach is taken whole, which makes the permission transitive: with
            // "mid: low" and "top: mid", top reaches low, mid and top.
            reach.insert(table.reaches[used].begin(), table.reaches[used].end());
        }
        table.folders.push_back(folder);
        table.uses[folder] = uses;
        table.reaches[folder] = reach;
    }
    return table;
}

// The header an include line names and its opening delimiter ('"' or '<').
bool includedHeader(std::string_view line, char& open, std::string& header) {
    constexpr std::string_view blank = " \t";
    size_t at = line.find_first_not_of(blank);
    if (at == std::string_view::npos || line[at] != '#') return false;
    // Blanks may stand before the '#', after it and after the word, so "  #  include
    // \"mid/Mid.h\"" is recognised.
    at = line.find_first_not_of(blank, at + 1);
    if (at == std::string_view::npos || line.substr(at, 7) != "include") return false;
    at = line.find_first_not_of(blank, at + 7);
    // An include that names a macro has no delimiter here and is passed over, and so is a longer
    // word such as include_next.
    if (at == std::string_view::npos || (line[at] != '"' && line[at] != '<')) return false;
    open = line[at];
    // The search ends at the matching delimiter, so a comment after the header is ignored. When
    // there is none, open has already been written but header has not, so callers use them only
    // after true.
    size_t end = line.find(open == '"' ? '"' : '>', at + 1);
    if (end == std::string_view::npos) return false;
    header = std::string(line.substr(at + 1, end - at - 1));
    return true;
}

// The match is exact: a file ending in .hpp or .cc is no source to either tree check.
bool isSource(const fs::path& file) {
    return file.extension() == ".h" || file.extension() == ".cpp";
}

// Every include of every source file of a row's folder that its row does not
// allow, as "FILE:LINE: what".
std::vector<std::string> includesAgainstTable(const fs::path& root, const LayerTable& table) {
    std::vector<std::string> found;
    for (const std::string& folder : table.folders) {
        std::vector<fs::path> files;
        // Only files directly in the folder are read, since a subfolder is a layer of its own and
        // needs its own row. A row whose folder does not exist makes the iterator throw.
        for (const fs::directory_entry& entry : fs::directory_iterator(root / folder))
            if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting keeps the messages in one order, which
        // the test on the temporary tree compares as a single string.
        std::sort(files.begin(), files.end());
        const std::set<std::string>& allowed = table.reaches.at(folder);
        // The set is sorted by name, so the list for the message is rebuilt in table order, bottom
        // layer first.
        std::vector<std::string> allowedInOrder;
        for (const std::string& f : table.folders)
            if (allowed.count(f)) allowedInOrder.push_back(f);
        for (const fs::path& file : files) {
            std::vector<std::string> text = lines(readText(file));
            for (size_t i = 0; i < text.size(); ++i) {
                char open = 0;
                std::string header;
                if (!includedHeader(text[i], open, header)) continue;
                // "low/Low.h" gives "low", while "Mid.h" gives an empty string. A quoted header
                // without its folder is therefore reported even when it lies beside the including
                // file.
                std::string from = fs::path(header).parent_path().string();
                bool quoted = open == '"';
                // An angled include is a system header unless it names a folder of the table.
                if (!quoted && !table.uses.count(from)) continue;
                if (allowed.count(from)) continue;
                found.push_back(fs::relative(file, root).string() + ":" + std::to_string(i + 1) +
                                ": #include " + (quoted ? "\"" : "<") + header +
                                (quoted ? "\"" : ">") + ": " + folder + " may include only " +
                                joined(allowedInOrder, ", ") + " (" + TablePath + ")");
            }
        }
    }
    return found;
}

// Folders holding sources that have no row; tests/, bench/, fuzz/ and build
// folders are not layers.
std::vector<std::string> foldersWithoutRow(const fs::path& root, const LayerTable& table) {
    static const std::set<std::string> notLayers{"tests", "bench", "fuzz"};
    std::set<std::string> found;
    // The iterator is kept in a variable because the loop needs its depth and has to steer its
    // descent.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        std::string name = path.filename().string();
        // Only folders directly under the root are exempt; a folder named tests further down is
        // checked like any other. A CMakeCache.txt marks a build folder whatever its name.
        if (it->is_directory() && it.depth() == 0 &&
            (name.starts_with(".") || name.starts_with("build") || notLayers.count(name) ||
             fs::exists(path / "CMakeCache.txt"))) {
            // Going on to the next entry alone would still descend into this folder, so the
            // descent is cancelled before the iterator advances.
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !isSource(path)) continue;
        // Nested folders keep their path from the root, as in "platform/base", and need a row of
        // that name. Sources lying in the root itself give ".".
        std::string folder = fs::relative(path.parent_path(), root).string();
        if (!table.uses.count(folder)) found.insert(folder);
    }
    return {found.begin(), found.end()};
}

// The backquoted names of a Markdown table cell.
std::vector<std::string> quotedNames(const std::string& cell) {
    std::vector<std::string> names;
    for (size_t open = cell.find('`'); open != std::string::npos;) {
        size_t close = cell.find('`', open + 1);
        // A backquote without a partner ends the scan, and the names found before it are kept.
        if (close == std::string::npos) break;
        names.push_back(cell.substr(open + 1, close - open - 1));
        // The search resumes after the closing backquote; otherwise that one would open the next
        // name, and "`a`, `b`" would also yield ", ".
        open = cell.find('`', close + 1);
    }
    return names;
}

const fs::path SourceRoot = TSUZURI_SOURCE_DIR;

// A missing table file gives a table without rows and without errors, so a test has to check for
// rows itself.
LayerTable sourceTable() {
    return parseTable(readText(SourceRoot / TablePath));
}

TEST(LayerTable, EveryIncludeKeepsToItsRow) {
    LayerTable table = sourceTable();
    ASSERT_EQ(joined(table.errors, "\n"), "");
    // Without rows the include check would look at no file and pass.
    ASSERT_FALSE(table.folders.empty());
    for (const std::string& folder : foldersWithoutRow(SourceRoot, table))
        ADD_FAILURE() << folder << " holds sources and has no row in " << TablePath;
    for (const std::string& include : includesAgainstTable(SourceRoot, table))
        ADD_FAILURE() << include;
}

TEST(LayerTable, AnIncludeOutsideTheRowIsNamedByFileAndLine) {
    TempDir root;
    root.Write("low/Low.h", "#pragma once\n#include <vector>\n");
    root.Write("mid/Mid.h", "#pragma once\n#include \"low/Low.h\"\n");
    root.Write("side/Side.h", "#include \"low/Low.h\"\n");
    root.Write("top/Top.cpp", "#include \"mid/Mid.h\"\n#include \"side/Side.h\"\n");
    // Upward, sideways, a header named without its folder, and one in angles.
    root.Write("low/Low.cpp", "#include \"low/Low.h\"\n\n  #  include \"mid/Mid.h\" // up\n");
    root.Write("mid/Mid.cpp",
               "#include \"side/Side.h\"\n#include \"Mid.h\"\n#include <top/Top.h>\n");
    // No row names this folder, so only foldersWithoutRow can find it; the include check walks the
    // table's folders and never opens it.
    root.Write("loose/Loose.cpp", "\n");
    LayerTable table = parseTable("low:\nmid: low  # comment\nside: low\ntop: mid side\n");
    ASSERT_EQ(joined(table.errors, "\n"), "");
    // Comparing the whole text also proves that the permitted includes and <vector> are not
    // reported, and fixes the order: by row, then file name, then line.
    EXPECT_EQ(joined(includesAgainstTable(root.path(), table), "\n"),
              "low/Low.cpp:3: #include \"mid/Mid.h\": low may include only low "
              "(tools/layers.txt)\n"
              "mid/Mid.cpp:1: #include \"side/Side.h\": mid may include only low, mid "
              "(tools/layers.txt)\n"
              "mid/Mid.cpp:2: #include \"Mid.h\": mid may include only low, mid "
              "(tools/layers.txt)\n"
              "mid/Mid.cpp:3: #include <top/Top.h>: mid may include only low, mid "
              "(tools/layers.txt)");
    EXPECT_EQ(joined(foldersWithoutRow(root.path(), table), "\n"), "loose");
}

TEST(LayerTable, ARowBuildsOnlyOnRowsAboveIt) {
    // Each table has to yield exactly its one error, since all of a table's errors are joined
    // before the comparison.
    struct Case {
        const char* table;
        const char* error;
    } cases[] = {
        {"a: b\nb:\n", "tools/layers.txt:1: a builds on b, which no row above names"},
        {"a: a\n", "tools/layers.txt:1: a builds on a, which no row above names"},
        {"a:\n# b\na:\n", "tools/layers.txt:3: a has a second row"},
        {"a b: c\n", "tools/layers.txt:1: \"a b: c\" is not \"folder: folders it builds on\""},
        {"a\n", "tools/layers.txt:1: \"a\" is not \"folder: folders it builds on\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(parseTable(c.table).errors, "\n"), c.error) << c.table;
}

// The Layout table of docs/developing.md has a row for each folder (a row
// may name several folders that build on the same ones), whose second
// column names the folders of its row in the layer table.
TEST(LayerTable, TheDocumentedLayoutShowsTheTable) {
    LayerTable table = sourceTable();
    std::vector<std::string> readme = lines(readText(SourceRoot / "docs" / "developing.md"));
    auto section = std::find(readme.begin(), readme.end(), "## Layout");
    ASSERT_NE(section, readme.end()) << "docs/developing.md has no Layout section";
    std::vector<std::string> shown;
    // The section runs to the next second-level heading; a "### " line does not start with "## "
    // and stays inside.
    for (auto it = section + 1; it != readme.end() && !it->starts_with("## "); ++it) {
        // The table's head and its rule of dashes do not open with a backquoted name, so they are
        // skipped here.
        if (!it->starts_with("| `")) continue;
        std::vector<std::string> cells;
        // Dropping the first bar makes cells[0] the first column. "| `a` | `b` | text |" gives
        // three cells, as nothing follows the last bar.
        std::istringstream row(it->substr(1));
        for (std::string cell; std::getline(row, cell, '|');)
            cells.push_back(cell);
        ASSERT_GE(cells.size(), 3u) << *it;
        std::vector<std::string> uses = quotedNames(cells[1]);
        for (const std::string& folder : quotedNames(cells[0])) {
            shown.push_back(folder);
            ASSERT_TRUE(table.uses.count(folder))
                << "docs/developing.md shows " << folder << ", which has no row in " << TablePath;
            // The names are compared in order, so the document has to list them as the row does.
            EXPECT_EQ(joined(uses, " "), joined(table.uses[folder], " "))
                << "docs/developing.md: what " << folder << " builds on";
        }
    }
    // This catches folders the document leaves out, repeats or shows in another order, which the
    // checks inside the loop cannot see.
    EXPECT_EQ(joined(shown, " "), joined(table.folders, " "))
        << "docs/developing.md: the Layout's rows";
}

// The comment above the libraries in CMakeLists.txt names each folder at the
// start of a line of its own ("#   folder  what it holds"), in table order.
TEST(LayerTable, TheCMakeCommentListsTheLayersInOrder) {
    LayerTable table = sourceTable();
    std::vector<std::string> listed;
    for (const std::string& line : lines(readText(SourceRoot / "CMakeLists.txt"))) {
        if (!line.starts_with("#   ")) continue;
        // The name starts at index 4 and ends at the first double space: "#   low  the base" has
        // it at 7 and gives "low". A line indented further has it at 4 and gives an empty name, as
        // does a line without one, so neither is listed.
        size_t end = line.find("  ", 4);
        std::string name = line.substr(4, end == std::string::npos ? 0 : end - 4);
        if (!name.empty() &&
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz/") == std::string::npos)
            listed.push_back(name);
    }
    EXPECT_EQ(joined(listed, " "), joined(table.folders, " "));
}

} // namespace
