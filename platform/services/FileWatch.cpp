/*
 * Detects changes by comparing snapshots of file sizes and times. Poll() limits how often Look()
 * runs; Look() holds a fresh snapshot against reported_, the baseline, and settling_, the
 * candidate from the look before. A change is returned once two looks in a row agree on it, and
 * then becomes the baseline.
 */
#include "platform/services/FileWatch.h"

#include <algorithm>

namespace tsuzuri {

namespace fs = std::filesystem;

FileWatch::FileWatch(fs::path root, std::vector<std::string> parts)
    : root_(std::move(root)), parts_(std::move(parts)), reported_(take()),
      lastLook_(std::chrono::steady_clock::now()) {}

std::optional<std::vector<std::string>> FileWatch::Poll() {
    auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < std::chrono::duration<double>(PollSeconds)) return std::nullopt;
    lastLook_ = now;
    return Look();
}

std::optional<std::vector<std::string>> FileWatch::Look() {
    Stamps now = take();
    // Also reached when a change was undone before it was reported, so the waiting candidate is
    // dropped.
    if (now == reported_) {
        settling_.reset();
        return std::nullopt;
    }
    // If a file of 10 bytes is seen at 20, then 35, then 35 again, the first two looks only store
    // a candidate and the third reports it.
    if (!settling_ || *settling_ != now) {
        settling_ = std::move(now);
        return std::nullopt;
    }
    std::vector<std::string> changed;
    for (const auto& [name, stamp] : now) {
        auto was = reported_.find(name);
        if (was == reported_.end() || !(was->second == stamp)) changed.push_back(name);
    }
    for (const auto& [name, stamp] : reported_)
        if (!now.contains(name)) changed.push_back(name);
    std::sort(changed.begin(), changed.end());
    reported_ = std::move(now);
    settling_.reset();
    return changed;
}

FileWatch::Stamps FileWatch::take() const {
    Stamps stamps;
    auto note = [&](const fs::path& file) {
        std::error_code ec;
        Stamp stamp;
        stamp.size = fs::file_size(file, ec);
        if (ec) return; // gone in between, or not readable: seen at the next look
        stamp.time = fs::last_write_time(file, ec);
        if (ec) return;
        // The path is the map key, so a file found through two overlapping parts is still listed
        // once.
        stamps[file.lexically_relative(root_).generic_string()] = stamp;
    };
    for (const std::string& part : parts_) {
        const fs::path path = root_ / part;
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) {
            note(path);
            continue;
        }
        if (!fs::is_directory(path, ec)) continue;
        // A folder that goes away while it is read ends its part of this look.
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied,
                                            ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) note(it->path());
    }
    return stamps;
}

} // namespace tsuzuri
