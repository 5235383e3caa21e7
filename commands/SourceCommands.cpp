/*
 * Turns a story source into a game folder's tables and back, lays down a starter game, and prints
 * the command reference. Text is read whole into memory, converted there, and put on disk only
 * after the conversion has succeeded, so a source with errors leaves the folder as it was. File
 * output goes through WriteFileWhole, directly or by way of writeTables.
 */
#include "commands/SourceCommands.h"

#include "author/CommandTable.h"
#include "author/StorySource.h"
#include "commands/StarterGame.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tsuzuri {

namespace {

// Binary mode keeps the bytes as they are on disk, line ends included. An empty file gives an
// empty string, not an error.
Result<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(file.string() + " cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Writes every table of `tables` under `gameDir`, creating its folders.
Result<void> writeTables(const std::filesystem::path& gameDir, const StoryTables& tables) {
    // Stops at the first table that fails; those already written stay in place.
    for (const auto& [path, text] : tables) {
        const std::filesystem::path file = gameDir / path;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return Fail(file.parent_path().string() + " cannot be made: " + ec.message());
        TRY(WriteFileWhole(file, text));
    }
    return {};
}

} // namespace

Result<void> WriteFileWhole(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path temporary = file;
    // += extends the file name itself (a.csv becomes a.csv.tmp), where /= would add a folder
    // level. Staying in the same folder keeps the rename within one file system.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so the test comes after it: a full disk may show
        // only here. A failed open is caught by the same test.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return Fail(file.string() + " cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return Fail(file.string() + " cannot be written");
    }
    return {};
}

CommandResult RunBuild(const BuildOptions& options) {
    Result<std::string> source = readFile(options.source);
    if (!source) return CommandResult(ExitBadArguments, source.error());
    SourceBuild build = BuildStorySource(*source);
    if (!build.errors.empty()) {
        // Each error is printed as FILE:LINE: message, so one run shows them all; the result
        // carries only the count.
        for (const SourceError& error : build.errors)
            std::fprintf(stderr, "%s:%lld: %s\n", options.source.string().c_str(),
                         static_cast<long long>(error.line), error.message.c_str());
        return CommandResult(ExitFailure, std::to_string(build.errors.size()) +
                                              (build.errors.size() == 1 ? " error" : " errors") +
                                              " in " + options.source.string() +
                                              "; no table was written");
    }
    TRY(writeTables(options.gameDir, build.tables));
    print("wrote " + std::to_string(build.tables.size()) + " tables into " +
          options.gameDir.string() + ": " + std::to_string(build.chapters) +
          (build.chapters == 1 ? " chapter, " : " chapters, ") + std::to_string(build.pages) +
          (build.pages == 1 ? " page\n" : " pages\n"));
    return {};
}

CommandResult RunUnbuild(const UnbuildOptions& options) {
    std::error_code ec;
    // With ec given, a missing or unreachable path yields false instead of throwing, so both end
    // as bad arguments.
    if (!std::filesystem::is_directory(options.gameDir, ec))
        return CommandResult::BadArguments("game folder " + options.gameDir.string() +
                                           " cannot be read");
    StoryTables tables;
    for (const std::string& path : StoryTablePaths()) {
        const std::filesystem::path file = options.gameDir / path;
        // A game need not have every table: absent ones are left out, and only a folder with none
        // at all is refused below.
        if (!std::filesystem::exists(file, ec)) continue;
        Result<std::string> text = readFile(file);
        if (!text) return CommandResult::BadArguments(text.error());
        tables[path] = text.releaseValue();
    }
    if (tables.empty())
        return CommandResult(ExitFailure,
                             options.gameDir.string() + " holds no table under Csv/ to write back");
    // A path with a trailing slash has an empty filename: games/demo/ falls back to its parent
    // path games/demo, and so to demo.
    std::filesystem::path name = options.gameDir.filename();
    if (name.empty()) name = options.gameDir.parent_path().filename();
    Result<std::string> source = UnbuildStory(tables, name.string());
    if (!source)
        return CommandResult(ExitFailure, options.gameDir.string() + ": " + source.error());
    if (options.out.empty() || options.out == "-") {
        print(*source);
        return {};
    }
    TRY(WriteFileWhole(options.out, *source));
    return {};
}

CommandResult RunNew(const NewOptions& options) {
    std::error_code ec;
    if (std::filesystem::exists(options.gameDir, ec) &&
        !std::filesystem::is_empty(options.gameDir, ec))
        return CommandResult(ExitFailure, options.gameDir.string() +
                                              " exists and is not empty; name a new folder");
    StoryTables files = StarterGameFiles();
    // The story is built in memory before anything is written, so a failure here leaves no
    // half-made folder.
    SourceBuild build = BuildStorySource(files.at(StarterSourceFile));
    if (!build.errors.empty())
        return CommandResult(ExitFailure, "the starter story does not build: line " +
                                              std::to_string(build.errors.front().line) + ": " +
                                              build.errors.front().message);
    // merge keeps the entry already in files when both hold the same path, so a built table cannot
    // replace a starter file.
    files.merge(build.tables);
    TRY(writeTables(options.gameDir, files));
    const std::string dir = options.gameDir.string();
    print("wrote a starter game into " + dir + "\n" + "  tsuzuri play " + dir + "\n" +
          "  tsuzuri check " + dir + " --werror\n" + "  tsuzuri build " + dir + "/" +
          StarterSourceFile + " " + dir + "    (after changing the story)\n");
    return {};
}

CommandResult RunCommandReference() {
    print(CommandReferenceMarkdown());
    return {};
}

} // namespace tsuzuri
