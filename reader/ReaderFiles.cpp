/*
 * Loads and saves the reader's settings and read-row record as JSON. Both Load methods go through
 * loadJson, start from default values and take over only the entries that pass their checks, so a
 * damaged file costs a default or a skipped row and not an exception. Both Save methods hand a
 * JSON object to saveJson. Load problems come back as text in the caller's string, while save
 * problems come back as a failed Result.
 */
#include "reader/ReaderFiles.h"

#include "platform/services/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace tsuzuri {

namespace fs = std::filesystem;

namespace {

// Writes `json` to `file` through a temporary file beside it.
Result<void> saveJson(const fs::path& file, const nlohmann::json& json) {
    // The error from creating the folder is not examined: if the folder is really absent, opening
    // the temporary file fails and the flush test reports it.
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << json.dump(2) << '\n';
        // The flush is tested inside the block so that a full disk shows before the rename;
        // leaving the block closes the stream, which some platforms require before a file can be
        // renamed.
        if (!out.flush()) return Fail("cannot write " + file.string());
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return Fail("cannot write " + file.string());
    }
    return {};
}

// The object of a JSON file; null when it is missing (no problem) or not
// an object (a problem that names it).
nlohmann::json loadJson(const fs::path& file, std::string& problem) {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as missing and
    // leaves `problem` alone.
    if (!fs::exists(file, ec)) return nullptr;
    Result<std::string> text = Resources::ReadFile(file);
    if (!text) {
        problem = "cannot read " + file.string() + "; the defaults serve";
        return nullptr;
    }
    // With exceptions turned off, bad syntax gives a discarded value, which is not an object, so
    // the next test catches it too.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        problem = file.string() + " is not a JSON object; the defaults serve";
        return nullptr;
    }
    return json;
}

} // namespace

std::string ReaderSettings::SpeedName() const {
    if (textSpeed == InstantTextSpeed) return "instant";
    // 0.5 needs its own case because the integer cast below would name it "0"; 2.0 becomes "2".
    if (textSpeed == 0.5f) return "0.5";
    return std::to_string(static_cast<int32_t>(textSpeed));
}

bool ReaderSettings::ParseSpeed(std::string_view name, float& speed) {
    if (name == "instant") {
        speed = InstantTextSpeed;
        return true;
    }
    // Names are compared with what SpeedName gives, so saving and loading cannot drift apart.
    // "1.0" is refused because SpeedName writes "1"; on failure `speed` is untouched.
    for (float s : TextSpeeds) {
        ReaderSettings probe;
        probe.textSpeed = s;
        if (probe.SpeedName() == name) {
            speed = s;
            return true;
        }
    }
    return false;
}

ReaderSettings ReaderSettings::Load(const fs::path& file, std::string& problem) {
    ReaderSettings settings;
    nlohmann::json json = loadJson(file, problem);
    if (!json.is_object()) return settings;
    auto bad = [&](const std::string& what) {
        // Only the first problem is kept, but the remaining keys are still read.
        if (problem.empty()) problem = file.string() + ": " + what;
    };
    if (auto it = json.find("textSpeed"); it != json.end()) {
        if (!it->is_string() || !ParseSpeed(it->get<std::string>(), settings.textSpeed))
            bad("textSpeed " + it->dump() +
                " is none of \"0.5\", \"1\", \"2\", \"4\", \"instant\"; 1 serves");
    }
    for (auto [key, value] :
         {std::pair{"bgmVolume", &settings.bgmVolume}, std::pair{"seVolume", &settings.seVolume}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        // The type test comes first because get throws on a string. 80.0 is refused as a real
        // number.
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 100)
            *value = static_cast<int32_t>(it->get<int64_t>());
        else
            bad(std::string(key) + " " + it->dump() + " is not 0 to 100; 100 serves");
    }
    return settings;
}

Result<void> ReaderSettings::Save(const fs::path& file) const {
    return saveJson(file,
                    {{"textSpeed", SpeedName()}, {"bgmVolume", bgmVolume}, {"seVolume", seVolume}});
}

ReadRecord ReadRecord::Load(const fs::path& file, std::string& problem) {
    ReadRecord record;
    nlohmann::json json = loadJson(file, problem);
    if (!json.is_object()) return record;
    auto it = json.find("rows");
    if (it == json.end() || !it->is_array()) {
        problem = file.string() + " has no list \"rows\"; no page counts as read";
        return record;
    }
    for (const nlohmann::json& row : *it) {
        // The limit counts distinct rows, since the set drops duplicates.
        if (record.rows.size() >= MaxRows) break;
        // The bound is 2147483648, so the largest row kept is 2147483647 and the cast below loses
        // nothing.
        if (row.is_number_integer() && row.get<int64_t>() >= 0 &&
            row.get<int64_t>() < int64_t{1} << 31)
            record.rows.insert(static_cast<int32_t>(row.get<int64_t>()));
        else if (problem.empty())
            problem = file.string() + ": row " + row.dump() + " is no row number; left out";
    }
    return record;
}

Result<void> ReadRecord::Save(const fs::path& file) const {
    return saveJson(file, {{"rows", rows}});
}

} // namespace tsuzuri
