/*
 * Turns the rows, pictures and clips that played paths touched into a list, per table, of used and
 * unused lines. StoryCoverage walks the chapter scripts first and on the way collects the scenario
 * pages shown by rows that ran. The scenario table is filled from that set, so it has to come
 * after the scripts; the media tables are matched by name alone.
 */
#include "author/StoryCoverage.h"

#include <algorithm>

namespace tsuzuri {

int32_t TableCoverage::used() const {
    return static_cast<int32_t>(
        std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.used; }));
}

namespace {

bool showsPage(int32_t command) {
    return command >= 0 && command <= 5; // the display commands name a scenario page
}

TableCoverage media(const MediaTableFacts& facts, const char* what,
                    const std::set<std::string>& used, const std::string& prefix) {
    TableCoverage table;
    table.file = facts.file;
    table.what = what;
    for (size_t k = 0; k < facts.names.size(); ++k) {
        const std::string& name = facts.names[k];
        if (name.empty()) continue; // no row of this number
        table.lines.push_back({static_cast<int32_t>(k) + 1, name, used.count(prefix + name) > 0});
    }
    table.total = static_cast<int32_t>(table.lines.size());
    return table;
}

} // namespace

std::vector<TableCoverage> StoryCoverage(const StoryCoverageInput& input, const StoryUse& use) {
    std::vector<TableCoverage> tables;
    std::set<int32_t> pagesShown;
    for (int32_t chapter = 0; chapter < 6; ++chapter) {
        if (!input.story->chapterPresent[chapter]) continue;
        const auto& rows = input.story->chapters[chapter];
        TableCoverage table;
        table.file = input.scriptFiles[chapter];
        table.what = "rows";
        for (int32_t row = 0; row < static_cast<int32_t>(rows.size()); ++row) {
            const bool ran = use.rowsRun.count({chapter, row}) > 0;
            table.lines.push_back({row + 1, {}, ran});
            const StoryRow& r = rows[static_cast<size_t>(row)];
            // arg2 is a page only for the display commands. A page outside the scenario table
            // stays in the set but matches no line below.
            if (ran && showsPage(r.command)) pagesShown.insert(r.arg2);
        }
        table.total = static_cast<int32_t>(table.lines.size());
        tables.push_back(std::move(table));
    }
    TableCoverage pages;
    pages.file = input.scenarioFile;
    pages.what = "pages";
    for (int32_t page = 0; page < input.scenarioRows; ++page)
        pages.lines.push_back({page + 1, {}, pagesShown.count(page) > 0});
    pages.total = input.scenarioRows;
    tables.push_back(std::move(pages));
    if (input.bg && !input.bg->file.empty())
        tables.push_back(media(*input.bg, "pictures", use.pictures, "Image/bg/"));
    if (input.bgm && !input.bgm->file.empty())
        tables.push_back(media(*input.bgm, "BGM clips", use.bgm, ""));
    if (input.se && !input.se->file.empty())
        tables.push_back(media(*input.se, "SE clips", use.se, ""));
    return tables;
}

} // namespace tsuzuri
