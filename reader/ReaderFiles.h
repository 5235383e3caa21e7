// The reader's own files of a game, never its preference store: the
// settings (text speed, master volumes) in the user's config folder and the
// record of the scenario rows already shown in the data folder. Both are
// small JSON files written whole to a temporary file and renamed into place,
// so a crash leaves the last good one. A file that is missing gives the
// defaults; one that cannot be read gives them with one line that names it.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace tsuzuri {

// The text speeds the reader can choose: a multiplier on the typing's
// pauses (2 types twice as fast), or instant (a page shows whole up to its
// next stop).
inline constexpr float TextSpeeds[] = {0.5f, 1.0f, 2.0f, 4.0f};
inline constexpr float InstantTextSpeed = 0; // stands for "instant"

struct ReaderSettings {
    float textSpeed = 1;     // one of TextSpeeds, or InstantTextSpeed
    int32_t bgmVolume = 100; // master volume of the music, percent, 0 to 100
    int32_t seVolume = 100;  // of the sound effects and voices

    // "instant", or the multiplier as written in an input action ("0.5", "2").
    std::string SpeedName() const;
    // The speed of a name SpeedName gives; false for any other name.
    static bool ParseSpeed(std::string_view name, float& speed);

    // A value out of range is left at its default, with a line in `problem`.
    static ReaderSettings Load(const std::filesystem::path& file, std::string& problem);
    Result<void> Save(const std::filesystem::path& file) const;
    friend bool operator==(const ReaderSettings&, const ReaderSettings&) = default;
};

// The scenario rows the reader has been shown, by row number.
struct ReadRecord {
    static constexpr size_t MaxRows = 100000; // more rows than any scenario table holds

    std::set<int32_t> rows;

    static ReadRecord Load(const std::filesystem::path& file, std::string& problem);
    Result<void> Save(const std::filesystem::path& file) const;
};

} // namespace tsuzuri
