// The manual page (dist/tsuzuri.6) against the program's own help: every
// command the help lists has an entry, every option of a command is under
// that command's heading in OPTIONS, and every option the page describes
// is one the program takes. A new option or command fails here until the
// page has it.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tsuzuri::testing;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// What one `--help` lists: the options ("--name") and the subcommands.
struct Help {
    std::set<std::string> options, commands;
};

Help readHelp(const std::string& text) {
    Help help;
    std::string section;
    for (const std::string& line : lines(text)) {
        if (!line.empty() && line[0] != ' ') {
            section = line;
            continue;
        }
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        std::string first = line.substr(start, line.find(' ', start) - start);
        if (section == "Subcommands:") help.commands.insert(first);
        if (section == "Options:")
            for (size_t at = first.find("--"); at != std::string::npos;
                 at = first.find("--", at + 2))
                help.options.insert(first.substr(at, first.find(',', at) - at));
    }
    return help;
}

// The page's option headings by OPTIONS subsection ("" before the first):
// the "\-\-name" parts of each line after a .TP.
std::map<std::string, std::set<std::string>> pageOptions(const std::vector<std::string>& page) {
    std::map<std::string, std::set<std::string>> options;
    std::string heading, subsection;
    bool afterTP = false;
    for (const std::string& line : page) {
        if (line.starts_with(".SH ")) heading = line.substr(4), subsection.clear();
        if (line.starts_with(".SS ")) subsection = line.substr(4);
        if (heading == "OPTIONS" && afterTP) {
            for (size_t at = line.find("\\-\\-"); at != std::string::npos;
                 at = line.find("\\-\\-", at + 4)) {
                size_t end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz\\-", at + 4);
                std::string name = line.substr(at, end - at);
                // "\-\-max\-paths" is "--max-paths"; a trailing "\-" is no part of it.
                std::string plain;
                for (size_t i = 0; i < name.size(); ++i)
                    if (name[i] != '\\') plain += name[i];
                while (plain.ends_with('-'))
                    plain.pop_back();
                options[subsection].insert(plain);
            }
        }
        afterTP = line == ".TP";
    }
    return options;
}

TEST(ManPage, ListsEveryCommandAndOptionOfTheHelpAndNoOther) {
    PlayRunner runner;
    std::vector<std::string> page = lines(
        PlayRunner::ReadBytes(std::filesystem::path(TSUZURI_SOURCE_DIR) / "dist" / "tsuzuri.6"));
    ASSERT_FALSE(page.empty());
    auto entry = [&](const std::string& command) {
        for (const std::string& line : page)
            if (line == ".B " + command || line.starts_with(".BI " + command + " ")) return true;
        return false;
    };

    RunResult top = runner.Run({"--help"});
    ASSERT_EQ(top.exitCode, 0) << top.err;
    Help topHelp = readHelp(top.out);
    ASSERT_FALSE(topHelp.commands.empty()) << top.out;
    // Options by command: a command's own and those of its actions (prefs set --text).
    std::map<std::string, std::set<std::string>> helpOptions;
    helpOptions[""] = topHelp.options;
    for (const std::string& command : topHelp.commands) {
        EXPECT_TRUE(entry(command)) << "no entry for the command " << command;
        RunResult sub = runner.Run({command, "--help"});
        ASSERT_EQ(sub.exitCode, 0) << command << ": " << sub.err;
        Help help = readHelp(sub.out);
        helpOptions[command].insert(help.options.begin(), help.options.end());
        for (const std::string& action : help.commands) {
            EXPECT_TRUE(entry(action)) << "no entry for the action " << command << " " << action;
            RunResult actionHelp = runner.Run({command, action, "--help"});
            ASSERT_EQ(actionHelp.exitCode, 0) << command << " " << action << ": " << actionHelp.err;
            Help more = readHelp(actionHelp.out);
            helpOptions[command].insert(more.options.begin(), more.options.end());
        }
        helpOptions[command].erase("--help"); // described once, for them all
    }

    std::map<std::string, std::set<std::string>> described = pageOptions(page);
    for (const auto& [command, options] : helpOptions)
        for (const std::string& option : options)
            EXPECT_TRUE(described[command].count(option))
                << "the page has no " << option << " under "
                << (command.empty() ? "OPTIONS" : command);
    for (const auto& [command, options] : described)
        for (const std::string& option : options)
            EXPECT_TRUE(helpOptions[command].count(option))
                << "the page describes " << option << " under "
                << (command.empty() ? "OPTIONS" : command) << ", which the program lacks";
}

} // namespace
