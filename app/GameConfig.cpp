/*
 * Turns the text of game.json into a GameConfig, or into one message that names a fault. Load
 * finds the file in the game folder and checks its size, then Parse works in two passes:
 * PathTrackingSax builds the JSON tree and catches syntax errors, repeated keys and overflowing
 * numbers, and Reader then checks the keys and fills the config. The Reader methods share one
 * error string and return false once they have set it, which ends the reading. Top-level keys that
 * are absent keep the defaults of GameConfig, while unknown keys are faults.
 */
#include "app/GameConfig.h"

#include "core/GameLayout.h"
#include "platform/services/Resources.h"
#include "script/ScriptManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <set>

namespace tsuzuri {

using nlohmann::json;

namespace {

// Reads one object of game.json; the first fault ends the reading. Keys in
// messages are dotted paths from the top ("scenes.main.DebugMode").
class Reader {
public:
    // Only a reference is kept, so the string must outlive the reader, as the local one in Parse
    // does.
    explicit Reader(std::string& error) : error_(error) {}

    // Returns false in every case, so a check can set the message and leave in one statement. A
    // later call replaces the earlier message, which readMargin makes use of.
    bool fail(const std::string& key, const std::string& what) {
        error_ = "game.json: \"" + key + "\" " + what;
        return false;
    }

    bool readBool(const json& value, const std::string& key, bool& out) {
        if (!value.is_boolean()) return fail(key, "must be true or false");
        out = value.get<bool>();
        return true;
    }

    // Goes through a plain bool, so out stays empty on a fault and a given false stays distinct
    // from a key that was left out.
    bool readOptionalBool(const json& value, const std::string& key, std::optional<bool>& out) {
        bool given = false;
        if (!readBool(value, key, given)) return false;
        out = given;
        return true;
    }

    // The reader's language: "ja" or "en".
    bool readLanguage(const json& value, const std::string& key, std::string& out) {
        // The text is in out before it is checked. That does no harm, because Parse drops the
        // whole config when a method returns false.
        if (!readString(value, key, out)) return false;
        if (out != "ja" && out != "en") return fail(key, "must be \"ja\" or \"en\"");
        return true;
    }

    // A value written as 5.0 is refused, since the parser keeps it as a floating-point number.
    // maximum must not be negative: the cast to uint64_t below would turn it into a huge limit.
    bool readInt(const json& value, const std::string& key, int32_t& out, int32_t minimum,
                 int32_t maximum = std::numeric_limits<int32_t>::max()) {
        if (!value.is_number_integer()) return fail(key, "must be an integer");
        auto outside = [&] {
            return fail(key, "must be an integer from " + std::to_string(minimum) + " to " +
                                 std::to_string(maximum));
        };
        // An unsigned value beyond the signed range would wrap in get<int64_t>.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(maximum))
            return outside();
        // What is left fits in 64 signed bits and is compared before it is narrowed. Narrowed
        // first, -4294967295 would wrap to 1 and pass a minimum of 0.
        int64_t number = value.get<int64_t>();
        if (number < minimum || number > maximum) return outside();
        out = static_cast<int32_t>(number);
        return true;
    }

    bool readPositive(const json& value, const std::string& key, float& out) {
        if (!value.is_number()) return fail(key, "must be a number");
        double number = value.get<double>();
        // The finite test is made on the float, because 1e39 is finite as a double but becomes
        // infinity as a float.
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

    bool readPictureFit(const json& value, const std::string& key, PictureFit& out) {
        std::string name;
        if (!readString(value, key, name)) return false;
        std::optional<PictureFit> fit = ParsePictureFit(name);
        if (!fit) return fail(key, "must be \"stretch\", \"fill\" or \"fit\"");
        out = *fit;
        return true;
    }

    // A game id: a folder name of its own on every system (see GameConfig::id).
    bool readGameId(const json& value, const std::string& key, std::string& out) {
        if (!readString(value, key, out)) return false;
        // Compares ASCII ranges directly, so the answer does not depend on the locale and bytes of
        // non-ASCII text are refused. The narrower set for the first character rules out ".", ".."
        // and names that start with a dot.
        auto fine = [](char c, bool first) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   (!first && (c == '.' || c == '_' || c == '-'));
        };
        // The size counts bytes, which equals characters here because only ASCII passes the loop.
        bool ok = !out.empty() && out.size() <= 64;
        for (size_t i = 0; ok && i < out.size(); ++i)
            ok = fine(out[i], i == 0);
        if (!ok)
            return fail(key, "must be 1 to 64 letters, digits, '.', '_' or '-', starting with a "
                             "letter or a digit");
        return true;
    }

    // How the tables are written: "utf-8" or "shift_jis".
    bool readEncoding(const json& value, const std::string& key, TableEncoding& out) {
        std::string name;
        if (!readString(value, key, name)) return false;
        if (name == "utf-8")
            out = TableEncoding::Utf8;
        else if (name == "shift_jis")
            out = TableEncoding::ShiftJis;
        else
            return fail(key, "must be \"utf-8\" or \"shift_jis\"");
        return true;
    }

    // The start of a file name in the working directory: no folder part.
    bool readFileStart(const json& value, const std::string& key, std::string& out) {
        if (!readString(value, key, out)) return false;
        // The length 3 is given because the literal contains a NUL. Without it the view would end
        // before that NUL, and a text holding one would pass.
        if (out.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            return fail(key, "must be the start of a file name, without a folder or a NUL");
        return true;
    }

    bool readStringList(const json& value, const std::string& key,
                        std::optional<std::vector<std::string>>& out) {
        if (!value.is_array()) return fail(key, "must be a list of texts");
        // Counted before anything is copied, so an oversized list is refused at once.
        if (value.size() > GameConfig::MaxClipListNames)
            return fail(key, "has " + std::to_string(value.size()) +
                                 " names; a clip list holds at most " +
                                 std::to_string(GameConfig::MaxClipListNames));
        // Collected aside, so out is set only when every element is a text. An empty array gives a
        // list without names, which is not the same as an absent key.
        std::vector<std::string> list;
        list.reserve(value.size());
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
            // unknown() ends the chain and returns false like a failed read, so one test of ok
            // covers both cases. The other readers of objects follow the same pattern, and a new
            // key needs its own branch before that end.
            bool ok = name == "DebugMode" ? readBool(item, itemKey, out.DebugMode)
                      : name == "StartScriptNumber"
                          ? readInt(item, itemKey, out.StartScriptNumber, 0,
                                    ScriptManager::ScriptDataNumMax - 1)
                          : unknown(itemKey);
            if (!ok) return false;
        }
        return true;
    }

    bool readScenes(const json& value, std::map<std::string, SceneConfig>& out) {
        if (!value.is_object()) return fail("scenes", "must be an object");
        for (const auto& [name, item] : value.items()) {
            if (name != GameLayout::TitleScene && name != GameLayout::MainScene &&
                name != GameLayout::TicketScene)
                return unknown("scenes." + name);
            // out[name] creates the entry, so the name has to be checked first. A scene given as
            // {} is stored with the defaults of SceneConfig, the same values that
            // GameConfig::Scene returns for one that is not listed.
            if (!readScene(item, "scenes." + name, out[name])) return false;
        }
        return true;
    }

    // The value is kept as text, so leading zeros survive: with a count of 6, "001234" is stored
    // as written, while the bare number 123456 is refused.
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

    // spotDigits differs by advert: readAdverts passes 6 for the rewarded one and 7 for the
    // interstitial.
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
        // Both ends are accepted, so 0 and 3600 pass and 3600.5 does not.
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

    // A number from `minimum` to `maximum`.
    bool readBounded(const json& value, const std::string& key, float minimum, float maximum,
                     float& out) {
        // The message is built only when a check fails. %g drops trailing zeros, so the limits 0.5
        // and 4 read "from 0.5 to 4".
        auto range = [&] {
            char text[96];
            std::snprintf(text, sizeof text, "must be a number from %g to %g", minimum, maximum);
            return fail(key, text);
        };
        if (!value.is_number()) return range();
        double number = value.get<double>();
        // Both limits are allowed, and the double is compared before it is narrowed to float.
        if (!(number >= minimum && number <= maximum)) return range();
        out = static_cast<float>(number);
        return true;
    }

    // "#rrggbb", opaque.
    bool readColor(const json& value, const std::string& key, Color& out) {
        // The order of the tests matters: get<std::string>() throws on a value that is not a text,
        // and the first character is looked at only once the size is known to be 7.
        bool ok = value.is_string() && value.get<std::string>().size() == 7 &&
                  value.get<std::string>()[0] == '#';
        uint8_t bytes[3] = {};
        for (size_t i = 0; ok && i < 3; ++i) {
            // The pairs start at 1, 3 and 5. "#f792f2" gives f7, 92 and f2, which are 247, 146 and
            // 242.
            const std::string digits = value.get<std::string>().substr(1 + 2 * i, 2);
            // Checked before stoi, which would accept "+1" or " 1" and throw on "zz".
            ok = digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
            if (ok) bytes[i] = static_cast<uint8_t>(std::stoi(digits, nullptr, 16));
        }
        if (!ok) return fail(key, "must be a colour \"#rrggbb\"");
        out = Color::FromBytes(bytes[0], bytes[1], bytes[2]);
        return true;
    }

    // A margin: one number for both sides, or [across, down].
    bool readMargin(const json& value, const std::string& key, float& x, float& y) {
        // [8, 4] sets x to 8 and y to 4, and a plain 8 sets both. A bad element of a pair is named
        // with its index, as in "margin[1]"; anything else that is wrong gets the general message
        // at the end, which replaces the one from readBounded.
        if (value.is_array() && value.size() == 2)
            return readBounded(value[0], key + "[0]", 0, 200, x) &&
                   readBounded(value[1], key + "[1]", 0, 200, y);
        if (value.is_number() && readBounded(value, key, 0, 200, x)) {
            y = x;
            return true;
        }
        return fail(key, "must be a number of canvas units from 0 to 200, or a list of two");
    }

    bool readPanel(const json& value, const std::string& key, TextBacking& out) {
        if (!value.is_object()) return fail(key, "must be an object");
        // A given panel starts from black at opacity 0.6 without margins, not from what out held.
        // A panel under "up" or "down" therefore replaces the shared one whole: if it sets only
        // the opacity, the shared colour and margin are lost to that screen.
        Color color = {0, 0, 0, 1};
        float opacity = 0.6f;
        out.panelMarginX = out.panelMarginY = 0;
        for (const auto& [name, item] : value.items()) {
            std::string itemKey = key + "." + name;
            bool ok = name == "color"     ? readColor(item, itemKey, color)
                      : name == "opacity" ? readBounded(item, itemKey, 0, 1, opacity)
                      : name == "margin"
                          ? readMargin(item, itemKey, out.panelMarginX, out.panelMarginY)
                          : unknown(itemKey);
            if (!ok) return false;
        }
        // readColor yields an opaque colour and the opacity has a key of its own, so the two are
        // joined only after the loop.
        out.panelColor = {color.r, color.g, color.b, opacity};
        return true;
    }

    // An outline or a shadow: a colour and a width of 0 to 4 canvas units.
    bool readEdge(const json& value, const std::string& key, Color& color, float& width) {
        if (!value.is_object()) return fail(key, "must be an object");
        // The width restarts at 1, but the colour keeps what it held. An outline under "up" with
        // only a width of 2 thus keeps the shared outline colour, while one with only a colour
        // gets width 1 whatever the shared width was.
        width = 1;
        for (const auto& [name, item] : value.items()) {
            std::string itemKey = key + "." + name;
            bool ok = name == "color"   ? readColor(item, itemKey, color)
                      : name == "width" ? readBounded(item, itemKey, 0, 4, width)
                                        : unknown(itemKey);
            if (!ok) return false;
        }
        return true;
    }

    // The keys of one look; `screens` are the looks they set.
    bool readLookKey(const std::string& name, const json& item, const std::string& key,
                     std::initializer_list<TextBoxLook*> screens) {
        // The item is read once for each look, so every look gets its own values. A fault shows on
        // the first look, and the rest are left alone.
        for (TextBoxLook* look : screens) {
            bool ok =
                name == "linePitch" ? readBounded(item, key, 0.5f, 4, look->linePitch)
                : name == "panel"   ? readPanel(item, key, look->backing)
                : name == "outline"
                    ? readEdge(item, key, look->backing.outlineColor, look->backing.outlineWidth)
                : name == "shadow"
                    ? readEdge(item, key, look->backing.shadowColor, look->backing.shadowWidth)
                    : unknown(key);
            if (!ok) return false;
        }
        return true;
    }

    // "textBox": keys for both screens, and "up" and "down" with keys for one,
    // which win over the keys for both.
    bool readTextBox(const json& value, TextBoxLook (&out)[2]) {
        if (!value.is_object()) return fail("textBox", "must be an object");
        // The shared keys need a pass of their own before the sides. nlohmann's object is sorted
        // by name, so in a single pass "linePitch" would come after "down" and overwrite it. With
        // linePitch 1.5 and a linePitch of 2 under "down", the upper screen gets 1.5 and the lower
        // one 2.
        for (const auto& [name, item] : value.items())
            if (name != "up" && name != "down" &&
                !readLookKey(name, item, "textBox." + name, {&out[0], &out[1]}))
                return false;
        for (int32_t screen = 0; screen < 2; ++screen) {
            const char* side = screen == 0 ? "up" : "down";
            // operator[] on a const object requires the key to exist, so contains is asked first.
            if (!value.contains(side)) continue;
            const json& one = value[side];
            const std::string key = std::string("textBox.") + side;
            if (!one.is_object()) return fail(key, "must be an object");
            for (const auto& [name, item] : one.items())
                if (!readLookKey(name, item, key + "." + name, {&out[screen]})) return false;
        }
        return true;
    }

    bool readLineBreakRule(const json& value, const std::string& key, LineBreakRule& out) {
        std::optional<LineBreakRule> rule;
        if (value.is_string()) rule = ParseLineBreakRule(value.get<std::string>());
        // rule is empty both for a value that is not a text and for a name that is not known, so
        // one message serves both.
        if (!rule) return fail(key, "must be \"basic\" or \"japanese\"");
        out = *rule;
        return true;
    }

    bool unknown(const std::string& key) {
        error_ = "game.json: unknown key \"" + key + "\"";
        return false;
    }

private:
    std::string& error_;
};

// Builds the document as nlohmann's own reader does and keeps the dotted
// path of the value being read, so that a number too large for a double
// ("1e999") is an error that names its key, as every other fault is.
class PathTrackingSax {
public:
    // `text` is the document; `read` points at the first byte the parser has not read yet.
    PathTrackingSax(json& root, std::string_view text, const char* const& read)
        : dom_(root, false), text_(text), read_(read) {}

    // sax_parse finds these methods by name, without a base class, so their names and parameters
    // must stay as nlohmann expects. They pass the event on to dom_, and value() then counts a
    // finished value in the array around it.
    bool null() { return value(dom_.null()); }
    bool boolean(bool v) { return value(dom_.boolean(v)); }
    bool number_integer(json::number_integer_t v) { return value(dom_.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return value(dom_.number_float(v, s));
    }
    bool string(json::string_t& v) { return value(dom_.string(v)); }
    bool binary(json::binary_t& v) { return value(dom_.binary(v)); }
    bool start_object(std::size_t n) {
        path_.push_back({false, {}, 0, {}});
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        // Stored before the check for a repeat, so dottedPath() already ends in this key when the
        // message is built.
        path_.back().key = k;
        // nlohmann keeps the last of two equal keys; which one the reader
        // then sees would depend on their order, so a second is an error.
        if (!path_.back().keys.insert(k).second) {
            error_ = "game.json: \"" + dottedPath() + "\" is given twice (again at line " +
                     std::to_string(lineRead()) + "); give each key once";
            return false;
        }
        return dom_.key(k);
    }
    bool end_object() {
        // Popped before value() runs, so the count goes up in the array that holds this object. In
        // [{}, 1e999] the bad number is then named [1]. The same order is needed in end_array.
        path_.pop_back();
        return value(dom_.end_object());
    }
    bool start_array(std::size_t n) {
        path_.push_back({true, {}, 0, {}});
        return dom_.start_array(n);
    }
    bool end_array() {
        path_.pop_back();
        return value(dom_.end_array());
    }
    bool parse_error(std::size_t, const std::string& lastToken,
                     const nlohmann::detail::exception& e) {
        // Error 406 is a number that overflows; the others are syntax errors.
        if (e.id == 406) {
            std::string key = dottedPath();
            error_ = "game.json: ";
            // The path is empty when the whole document is a single number, which has no key to
            // name.
            if (key.empty())
                error_.append("the number ").append(lastToken).append(" is out of range");
            else
                error_.append("\"")
                    .append(key)
                    .append("\" is out of range (")
                    .append(lastToken)
                    .append(")");
            return false;
        }
        // what() is "[json.exception.parse_error.101] parse error at line L, column C: ...".
        std::string what = e.what();
        // Cuts up to and including "] ", so the message goes on with "parse error at line". Text
        // in another form is kept whole.
        if (size_t end = what.find("] "); what.starts_with("[json.") && end != std::string::npos)
            what.erase(0, end + 2);
        error_ = "game.json: " + what;
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // One open object or array; path_ holds them from the outermost inwards. An object uses key
    // and keys, an array only index.
    struct Level {
        bool array;
        std::string key;
        size_t index;               // of the next element of an array
        std::set<std::string> keys; // of an object, so far
    };
    // The line of the last byte read, from 1.
    size_t lineRead() const {
        // read_ refers to the pointer in Parse that ReadingIterator moves, so the difference is
        // the number of bytes taken so far. With two line ends among them the line is 3.
        size_t end = static_cast<size_t>(read_ - text_.data());
        return 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + end, '\n'));
    }
    bool value(bool ok) {
        // index is advanced only after a value is complete, so during a fault it still names the
        // element being read. In [1, 2, 1e999] it stands at 2 when the overflow is reported.
        if (!path_.empty() && path_.back().array) ++path_.back().index;
        return ok;
    }
    std::string dottedPath() const {
        std::string path;
        // Keys are joined with dots and an index follows without one: the third element of BGMList
        // is BGMList[2], and a key inside two objects reads adverts.rewarded.spotId.
        for (const Level& level : path_) {
            if (level.array)
                path += "[" + std::to_string(level.index) + "]";
            else
                path += (path.empty() ? "" : ".") + level.key;
        }
        return path;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Level> path_;
    std::string error_;
    std::string_view text_;
    const char* const& read_;
};

// A character iterator over the document that keeps the parser's reading
// position in `read`, so that a fault found between tokens can name its line.
class ReadingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The begin and end iterators share one read pointer, and only an increment writes to it.
    ReadingIterator(const char* at, const char** read) : at_(at), read_(read) {}
    reference operator*() const { return *at_; }
    // Afterwards read points just past the byte that was taken, so lineRead() counts that byte
    // too.
    ReadingIterator& operator++() {
        *read_ = ++at_;
        return *this;
    }
    ReadingIterator operator++(int) {
        ReadingIterator before = *this;
        // Goes through the prefix form, so read is kept up to date here as well.
        ++*this;
        return before;
    }
    bool operator==(const ReadingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** read_;
};

// Shared by the check on the file's size in Load and the check on the text in Parse, so both give
// the same message.
std::string tooLarge(uintmax_t bytes) {
    return "game.json: the file has " + std::to_string(bytes) +
           " bytes; a game.json may have at most " + std::to_string(GameConfig::MaxFileBytes) +
           " (1 MiB)";
}

} // namespace

// Returns a copy, and plain defaults for a scene that is not listed, so a caller need not test
// whether it was.
SceneConfig GameConfig::Scene(const std::string& sceneName) const {
    auto it = scenes.find(sceneName);
    return it == scenes.end() ? SceneConfig{} : it->second;
}

Result<GameConfig> GameConfig::Parse(std::string_view text) {
    // Checked here as well as in Load, because Load passes over its check when the size cannot be
    // read, and Parse can be given any text.
    if (text.size() > MaxFileBytes) return Fail(tooLarge(text.size()));
    json root;
    // The iterators write to this variable and sax keeps a reference to it, so it must be declared
    // before them and live until the parse has ended.
    const char* read = text.data();
    PathTrackingSax sax(root, text, read);
    // Both the result and the recorded error are tested, and the general text is used when the
    // parse failed without a message.
    if (!json::sax_parse(ReadingIterator(text.data(), &read),
                         ReadingIterator(text.data() + text.size(), &read), &sax) ||
        !sax.error().empty())
        return Fail(sax.error().empty() ? "game.json: cannot be parsed" : sax.error());
    if (!root.is_object()) return Fail("game.json: the top level must be an object");

    GameConfig config;
    std::string error;
    Reader reader(error);
    // items() goes by sorted key, not by the order in the file. With faults in both "title" and
    // "BGMList" the message names BGMList, because capitals sort first.
    for (const auto& [key, value] : root.items()) {
        bool ok = key == "id"              ? reader.readGameId(value, key, config.id)
                  : key == "title"         ? reader.readString(value, key, config.title)
                  : key == "scenes"        ? reader.readScenes(value, config.scenes)
                  : key == "MaxSE"         ? reader.readInt(value, key, config.MaxSE, 0)
                  : key == "BGMList"       ? reader.readStringList(value, key, config.BGMList)
                  : key == "SEList"        ? reader.readStringList(value, key, config.SEList)
                  : key == "SnapName"      ? reader.readFileStart(value, key, config.SnapName)
                  : key == "BlinkPeriod"   ? reader.readPositive(value, key, config.BlinkPeriod)
                  : key == "BlinkDispTime" ? reader.readPositive(value, key, config.BlinkDispTime)
                  : key == "font"          ? reader.readString(value, key, config.font)
                  : key == "encoding"      ? reader.readEncoding(value, key, config.encoding)
                  : key == "pictureFit"    ? reader.readPictureFit(value, key, config.pictureFit)
                  : key == "adverts"       ? reader.readAdverts(value, config.adverts)
                  : key == "textBox"       ? reader.readTextBox(value, config.textBox)
                  : key == "confirmQuit"   ? reader.readOptionalBool(value, key, config.confirmQuit)
                  : key == "readerLanguage" ? reader.readLanguage(value, key, config.readerLanguage)
                  : key == "lineBreakRule"
                      ? reader.readLineBreakRule(value, key, config.lineBreakRule)
                  : key == "pressCues" ? reader.readBool(value, key, config.pressCues)
                                       : reader.unknown(key);
        // config may be partly filled at this point; it is dropped, and only the message is
        // returned.
        if (!ok) return Fail(error);
    }
    return config;
}

Result<GameConfig> GameConfig::Load(const std::filesystem::path& gameDir) {
    // Read as a resource, so it is confined to the game folder like every other file.
    static constexpr std::string_view asNamed[] = {""};
    Resources resources(gameDir);
    // The size is checked before the file is read, so a huge one costs nothing.
    if (Result<std::filesystem::path> found = resources.FindFile("game.json")) {
        std::error_code ec;
        // With an error_code file_size does not throw. If it fails, the check is skipped and Parse
        // tests the size of the text.
        uintmax_t bytes = std::filesystem::file_size(*found, ec);
        if (!ec && bytes > MaxFileBytes) return Fail(tooLarge(bytes));
    }
    std::optional<TextFile> file = TRY(resources.LoadText("game.json", asNamed));
    // Having no game.json is not a fault: the result is a config made of defaults.
    if (!file) return GameConfig{};
    return Parse(file->text);
}

} // namespace tsuzuri
