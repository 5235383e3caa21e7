#include "app/GameConfig.h"

#include "platform/services/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tsuzuri {

using nlohmann::json;

namespace {

// Reads one object of game.json; the first fault ends the reading. Keys in
// messages are dotted paths from the top ("scenes.main.DebugMode").
class Reader {
public:
    explicit Reader(std::string& error) : error_(error) {}

    bool fail(const std::string& key, const std::string& what) {
        error_ = "game.json: \"" + key + "\" " + what;
        return false;
    }

    bool readBool(const json& value, const std::string& key, bool& out) {
        if (!value.is_boolean()) return fail(key, "must be true or false");
        out = value.get<bool>();
        return true;
    }

    bool readInt(const json& value, const std::string& key, int32_t& out, int64_t minimum) {
        if (!value.is_number_integer()) return fail(key, "must be an integer");
        // An unsigned value beyond the signed range would wrap in get<int64_t>.
        if (value.is_number_unsigned() &&
            value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return fail(key, "must be an integer from " + std::to_string(minimum) + " to " +
                                 std::to_string(std::numeric_limits<int32_t>::max()));
        int64_t number = value.get<int64_t>();
        if (number < minimum || number > std::numeric_limits<int32_t>::max())
            return fail(key, "must be an integer from " + std::to_string(minimum) + " to " +
                                 std::to_string(std::numeric_limits<int32_t>::max()));
        out = static_cast<int32_t>(number);
        return true;
    }

    bool readPositive(const json& value, const std::string& key, float& out) {
        if (!value.is_number()) return fail(key, "must be a number");
        double number = value.get<double>();
        if (!(number > 0) || !std::isfinite(static_cast<float>(number)))
            return fail(key, "must be a number greater than 0");
        out = static_cast<float>(number);
        return true;
    }

    bool readString(const json& value, const std::string& key, std::string& out) {
        if (!value.is_string()) return fail(key, "must be a text");
        out = value.get<std::string>();
        return true;
    }

    bool readStringList(const json& value, const std::string& key,
                        std::optional<std::vector<std::string>>& out) {
        if (!value.is_array()) return fail(key, "must be a list of texts");
        std::vector<std::string> list;
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string())
                return fail(key + "[" + std::to_string(i) + "]", "must be a text");
            list.push_back(value[i].get<std::string>());
        }
        out = std::move(list);
        return true;
    }

    bool readScene(const json& value, const std::string& key, SceneConfig& out) {
        if (!value.is_object()) return fail(key, "must be an object");
        for (const auto& [name, item] : value.items()) {
            std::string itemKey = key + "." + name;
            bool ok = name == "DebugMode"           ? readBool(item, itemKey, out.DebugMode)
                      : name == "StartScriptNumber" ? readInt(item, itemKey, out.StartScriptNumber,
                                                              std::numeric_limits<int32_t>::min())
                                                    : unknown(itemKey);
            if (!ok) return false;
        }
        return true;
    }

    bool readScenes(const json& value, std::map<std::string, SceneConfig>& out) {
        if (!value.is_object()) return fail("scenes", "must be an object");
        for (const auto& [name, item] : value.items()) {
            if (name != "title" && name != "main" && name != "ticket")
                return unknown("scenes." + name);
            if (!readScene(item, "scenes." + name, out[name])) return false;
        }
        return true;
    }

    bool readDigits(const json& value, const std::string& key, size_t count, std::string& out) {
        bool ok = value.is_string() && value.get<std::string>().size() == count;
        if (ok)
            for (char c : value.get<std::string>())
                ok &= c >= '0' && c <= '9';
        if (!ok) return fail(key, "must be a text of " + std::to_string(count) + " decimal digits");
        out = value.get<std::string>();
        return true;
    }

    // The message never repeats the value: an API key is a secret.
    bool readApiKey(const json& value, const std::string& key, std::string& out) {
        bool ok = value.is_string() && value.get<std::string>().size() == 40;
        if (ok)
            for (char c : value.get<std::string>())
                ok &= (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!ok) return fail(key, "must be a text of 40 lowercase hexadecimal digits");
        out = value.get<std::string>();
        return true;
    }

    bool readAdvert(const json& value, const std::string& key, size_t spotDigits, AdvertKeys& out) {
        if (!value.is_object()) return fail(key, "must be an object");
        for (const auto& [name, item] : value.items()) {
            std::string itemKey = key + "." + name;
            bool ok = name == "spotId"   ? readDigits(item, itemKey, spotDigits, out.spotId)
                      : name == "apiKey" ? readApiKey(item, itemKey, out.apiKey)
                                         : unknown(itemKey);
            if (!ok) return false;
        }
        return true;
    }

    bool readSeconds(const json& value, const std::string& key, double& out) {
        if (!value.is_number()) return fail(key, "must be a number");
        double number = value.get<double>();
        if (!(number >= 0) || !std::isfinite(number) || number > 3600)
            return fail(key, "must be a number of seconds from 0 to 3600");
        out = number;
        return true;
    }

    bool readSimulation(const json& value, const std::string& key, AdSimulation& out) {
        if (!value.is_object()) return fail(key, "must be an object");
        for (const auto& [name, item] : value.items()) {
            std::string itemKey = key + "." + name;
            bool ok = name == "loadSeconds"      ? readSeconds(item, itemKey, out.loadSeconds)
                      : name == "videoSeconds"   ? readSeconds(item, itemKey, out.videoSeconds)
                      : name == "failLoad"       ? readBool(item, itemKey, out.failLoad)
                      : name == "currencyName"   ? readString(item, itemKey, out.currencyName)
                      : name == "currencyAmount" ? readInt(item, itemKey, out.currencyAmount, 0)
                                                 : unknown(itemKey);
            if (!ok) return false;
        }
        return true;
    }

    bool readAdverts(const json& value, AdvertsConfig& out) {
        if (!value.is_object()) return fail("adverts", "must be an object");
        for (const auto& [name, item] : value.items()) {
            std::string key = "adverts." + name;
            bool ok = name == "rewarded"       ? readAdvert(item, key, 6, out.rewarded)
                      : name == "interstitial" ? readAdvert(item, key, 7, out.interstitial)
                      : name == "simulation"   ? readSimulation(item, key, out.simulation)
                                               : unknown(key);
            if (!ok) return false;
        }
        return true;
    }

    bool unknown(const std::string& key) {
        error_ = "game.json: unknown key \"" + key + "\"";
        return false;
    }

private:
    std::string& error_;
};

} // namespace

SceneConfig GameConfig::Scene(const std::string& sceneName) const {
    auto it = scenes.find(sceneName);
    return it == scenes.end() ? SceneConfig{} : it->second;
}

std::optional<GameConfig> GameConfig::Parse(std::string_view text, std::string& error) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // what() is "[json.exception.parse_error.101] parse error at line L, column C: ...".
        std::string what = e.what();
        if (size_t end = what.find("] "); what.starts_with("[json.") && end != std::string::npos)
            what.erase(0, end + 2);
        error = "game.json: " + what;
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "game.json: the top level must be an object";
        return std::nullopt;
    }

    GameConfig config;
    Reader reader(error);
    for (const auto& [key, value] : root.items()) {
        bool ok = key == "title"           ? reader.readString(value, key, config.title)
                  : key == "scenes"        ? reader.readScenes(value, config.scenes)
                  : key == "MaxSE"         ? reader.readInt(value, key, config.MaxSE, 0)
                  : key == "BGMList"       ? reader.readStringList(value, key, config.BGMList)
                  : key == "SEList"        ? reader.readStringList(value, key, config.SEList)
                  : key == "SnapName"      ? reader.readString(value, key, config.SnapName)
                  : key == "BlinkPeriod"   ? reader.readPositive(value, key, config.BlinkPeriod)
                  : key == "BlinkDispTime" ? reader.readPositive(value, key, config.BlinkDispTime)
                  : key == "font"          ? reader.readString(value, key, config.font)
                  : key == "adverts"       ? reader.readAdverts(value, config.adverts)
                                           : reader.unknown(key);
        if (!ok) return std::nullopt;
    }
    return config;
}

std::optional<GameConfig> GameConfig::Load(const std::filesystem::path& gameDir,
                                           std::string& error) {
    std::filesystem::path file = gameDir / "game.json";
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return GameConfig{};
    if (ec) {
        error = "game.json: cannot be read (" + ec.message() + ")";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "game.json: is not a file";
        return std::nullopt;
    }
    std::optional<std::string> text = Resources::ReadFile(file);
    if (!text) {
        error = "game.json: cannot be read";
        return std::nullopt;
    }
    return Parse(*text, error);
}

} // namespace tsuzuri
