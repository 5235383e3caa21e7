// Notices that files of a folder changed, by looking at them a few times a
// second: the size and modification time of every file under the parts of
// the folder watched, compared with the last look. Portable (no system
// notification service), and cheap for a game's few hundred files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tsuzuri {

class FileWatch {
public:
    // Real seconds between two looks of Poll.
    static constexpr double PollSeconds = 0.25;

    // Watches `parts` of `root` (folders, searched through, or files; each a
    // path relative to `root`; one that does not exist yet may come).
    FileWatch(std::filesystem::path root, std::vector<std::string> parts);

    // At most every PollSeconds: Look. Between looks, nothing.
    std::optional<std::vector<std::string>> Poll();
    // The files (relative to `root`, '/' between parts, sorted) that were
    // added, changed or removed since the last change reported, once they
    // have stayed as they are for one look more: a save that an editor
    // writes in several steps is reported once, when it is whole. Nothing
    // when no file changed, or while the change is still going on.
    std::optional<std::vector<std::string>> Look();

private:
    struct Stamp {
        uintmax_t size = 0;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp&) const = default;
    };
    using Stamps = std::map<std::string, Stamp>;
    Stamps take() const;

    std::filesystem::path root_;
    std::vector<std::string> parts_;
    Stamps reported_;                // as they were at the last change reported (or at the start)
    std::optional<Stamps> settling_; // a change seen at the last look, not yet reported
    std::chrono::steady_clock::time_point lastLook_;
};

} // namespace tsuzuri
