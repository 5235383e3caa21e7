// What the reader's comforts keep for the whole run, across scenes: the
// settings and the record of rows read (with the files they are kept in),
// the modes that are on, and the backlog of pages shown. Each scene's
// ReaderControls works on the one session the assembly made.
#pragma once

#include "platform/services/Log.h"
#include "reader/ReaderFiles.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tsuzuri {

// Both screens' texts as they stood (mark-up included).
struct BacklogPage {
    std::u16string upper, lower;
    friend bool operator==(const BacklogPage&, const BacklogPage&) = default;
};

struct ReaderSession {
    static constexpr size_t BacklogPagesMax = 200; // the oldest go first

    // Settings and files; no file: kept for this run only.
    ReaderSettings settings;
    ReadRecord record;
    std::optional<std::filesystem::path> settingsFile, recordFile;
    bool confirmQuit = false;               // closing or quitting asks first
    std::string language;                   // "ja", "en", or empty: the story's Language flag
    std::function<void()> toggleFullscreen; // none headless
    // Called as each page starts, with its scenario number (play --watch
    // follows the pages a run showed).
    std::function<void(int32_t pageNum)> pageShown;

    // Modes of this run.
    bool autoForward = false;
    bool skipRead = false;
    bool skipHeld = false; // Ctrl held
    bool holdHeld = false; // Down, Space or the gamepad's south button held
    bool hidden = false;

    // The backlog: pages shown, newest last.
    std::deque<BacklogPage> backlog;
    BacklogPage latest; // the screens' last texts that were not empty
    void Commit() {
        if (latest.upper.empty() && latest.lower.empty()) return;
        if (!backlog.empty() && backlog.back() == latest) return;
        backlog.push_back(latest);
        if (backlog.size() > BacklogPagesMax) backlog.pop_front();
    }

    bool recordChanged = false;
    void SaveSettings(Log& log) const {
        if (!settingsFile) return;
        if (Result<void> saved = settings.Save(*settingsFile); !saved)
            log.Warning(saved.error() + "; the reader's settings hold for this run only");
    }
    void SaveRecord(Log& log) {
        if (!recordFile || !recordChanged) return;
        recordChanged = false;
        if (Result<void> saved = record.Save(*recordFile); !saved) {
            log.Warning(saved.error() + "; the pages read are kept for this run only");
            recordFile.reset();
        }
    }
};

} // namespace tsuzuri
