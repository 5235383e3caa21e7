/*
 * Turns a font setting into a loaded FreeType face and gives out glyph metrics and bitmaps at
 * chosen pixel sizes. Resolve leads to a game file or an installed family; for a family,
 * FontRegistry asks its own map, then FontCache, then fontconfig, while the browser build searches
 * a packed folder. AtSize and ForDrawing return a Sized, which holds the font's lock while it
 * lives and fills a cache for that size on demand. A character the face lacks is measured and
 * drawn by a fill-in font.
 */
#include "platform/ui/Font.h"

#include "platform/services/Resources.h"
#include "platform/ui/FontCache.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

namespace tsuzuri {

namespace fs = std::filesystem;

namespace {

FT_Face asFace(void* face) {
    return static_cast<FT_Face>(face);
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

bool endsWithFontExtension(const std::string& setting) {
    static constexpr const char* extensions[] = {".ttf", ".otf", ".ttc", ".otc"};
    // Keeps size() - 4 from wrapping round, which would make substr throw. The listed extensions
    // are all four characters long, so one tail serves for them all.
    if (setting.size() < 4) return false;
    std::string tail = setting.substr(setting.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const char* e) { return tail == e; });
}

// "Title.OTF" is a file by its ending and "fonts/title" by its slash, while "Some Sans" is taken
// as a family name.
bool namesFile(const std::string& setting) {
    return setting.find('/') != std::string::npos || setting.find('\\') != std::string::npos ||
           endsWithFontExtension(setting);
}

#if !defined(__EMSCRIPTEN__)
// fontconfig, opened at its first use rather than at program start: a run
// whose fonts the font cache answers, and whose text its font draws whole,
// never loads it (nor the XML parser it stands on).
#define TSUZURI_FONTCONFIG_FUNCTIONS(X)                                                            \
    X(FcConfigSubstitute)                                                                          \
    X(FcDefaultSubstitute)                                                                         \
    X(FcFontMatch)                                                                                 \
    X(FcFontSort)                                                                                  \
    X(FcFontSetDestroy)                                                                            \
    X(FcNameParse)                                                                                 \
    X(FcPatternCreate)                                                                             \
    X(FcPatternDestroy)                                                                            \
    X(FcPatternAddString)                                                                          \
    X(FcPatternGetString)                                                                          \
    X(FcPatternGetInteger)                                                                         \
    X(FcPatternGetLangSet)                                                                         \
    X(FcPatternGetCharSet)                                                                         \
    X(FcLangSetHasLang)                                                                            \
    X(FcCharSetCopy)                                                                               \
    X(FcCharSetDestroy)                                                                            \
    X(FcCharSetHasChar)

// The pointers are null until fontconfig() resolves them, so `error` has to be found empty before
// a call goes through one.
struct Fontconfig {
#define TSUZURI_FONTCONFIG_POINTER(name) decltype(&::name) name = nullptr;
    TSUZURI_FONTCONFIG_FUNCTIONS(TSUZURI_FONTCONFIG_POINTER)
#undef TSUZURI_FONTCONFIG_POINTER
    std::string error; // why it cannot be used; empty when it can
};

// The library, opened on the first call; `error` says why it cannot be used.
const Fontconfig& fontconfig() {
    // Never destroyed: the font registry still frees fontconfig's sets at exit.
    static const Fontconfig* const loaded = [] {
        auto* library = new Fontconfig;
        void* handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            library->error = std::string("fontconfig cannot be loaded: ") + (why ? why : "?");
            return library;
        }
// Each name is looked up even after one is missing; `error` keeps the first miss.
#define TSUZURI_FONTCONFIG_RESOLVE(name)                                                           \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                     \
    if (!library->name && library->error.empty()) library->error = "fontconfig lacks " #name;
        TSUZURI_FONTCONFIG_FUNCTIONS(TSUZURI_FONTCONFIG_RESOLVE)
#undef TSUZURI_FONTCONFIG_RESOLVE
        return library;
    }();
    return *loaded;
}
#endif

// Where fontconfig found a font.
struct Location {
    fs::path file;
    // Handed to FreeType as the face index; 0 is the first face in the file.
    int32_t faceIndex = 0;
};

// Family names compare as fontconfig compares them: ignoring ASCII case and spaces.
bool sameFamily(std::string_view a, std::string_view b) {
    // Gives the next character that is not a space, in lower case, and moves `i` past it; -1 marks
    // the end and equals no character. So "Sans Mono" and "sansmono " run level to the end and are
    // the same family.
    auto next = [](std::string_view s, size_t& i) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        return i < s.size() ? std::tolower(static_cast<unsigned char>(s[i++])) : -1;
    };
    size_t i = 0, j = 0;
    while (true) {
        const int x = next(a, i), y = next(b, j);
        if (x != y) return false;
        if (x < 0) return true;
    }
}

// "Sans-Serif" counts as generic but "Sans Serif" does not: sameFamily skips spaces, and the
// hyphen is a character that must match.
bool isGenericFamily(const std::string& family) {
    static constexpr const char* generic[] = {"sans-serif", "serif",     "monospace", "sans",
                                              "mono",       "system-ui", "cursive",   "fantasy"};
    return std::any_of(std::begin(generic), std::end(generic),
                       [&](const char* g) { return sameFamily(family, g); });
}

#if !defined(__EMSCRIPTEN__)
// Matches `pattern` (consumed) and checks the match with `accept`.
template <typename Accept>
bool matchFont(const Fontconfig& fc, FcPattern* pattern, Location& found, Accept accept) {
    // Lets findJapaneseSans pass on what FcNameParse gave without checking it.
    if (!pattern) return false;
    // FcFontMatch expects a pattern that has been through both substitutions, the configured rules
    // first and then the defaults for what is still unset.
    fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.FcFontMatch(nullptr, pattern, &result);
    fc.FcPatternDestroy(pattern);
    if (!match) return false;
    bool ok = false;
    FcChar8* file = nullptr;
    // `found` is written only when the match has a file and `accept` agrees, so a failed search
    // leaves it as it was. The file name belongs to `match` and is copied before that is
    // destroyed.
    if (fc.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file && accept(match)) {
        int index = 0;
        if (fc.FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found.file = reinterpret_cast<const char*>(file);
        found.faceIndex = index;
        ok = true;
    }
    fc.FcPatternDestroy(match);
    return ok;
}

bool findFamily(const std::string& family, Location& found) {
    const Fontconfig& fc = fontconfig();
    if (!fc.error.empty()) return false;
    FcPattern* pattern = fc.FcPatternCreate();
    if (!pattern) return false;
    fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    const bool generic = isGenericFamily(family);
    // fontconfig always offers some font: keep it only when it bears the family asked for.
    return matchFont(fc, pattern, found, [&](FcPattern* match) {
        // A generic name is an alias: the match bears the name of some real family, which the
        // comparison below would reject.
        if (generic) return true;
        FcChar8* name = nullptr;
        // A font can list several family names, for instance one per language. Any of them will
        // do, and the loop ends at the first index that has none.
        for (int i = 0; fc.FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (sameFamily(reinterpret_cast<const char*>(name), family)) return true;
        return false;
    });
}

bool findJapaneseSans(Location& found) {
    const Fontconfig& fc = fontconfig();
    if (!fc.error.empty()) return false;
    FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    return matchFont(fc, pattern, found, [&fc](FcPattern* match) {
        FcLangSet* languages = nullptr;
        if (fc.FcPatternGetLangSet(match, FC_LANG, 0, &languages) != FcResultMatch) return false;
        // fontconfig offers its nearest font even when none covers Japanese, so the match itself
        // has to list the language; a variant for another territory is accepted too.
        const FcLangResult has =
            fc.FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja"));
        return has == FcLangEqual || has == FcLangDifferentTerritory;
    });
}

#else
bool findJapaneseSans(Location& found);

// The browser build has no font configuration: the installed fonts are the
// files of one folder that the site packs (TSUZURI_FONT_DIR, "/fonts" when
// unset), in the order of their names.
std::vector<fs::path> packedFonts() {
    const char* dir = std::getenv("TSUZURI_FONT_DIR");
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list rather than an
    // exception.
    for (const auto& entry : fs::directory_iterator(dir ? dir : "/fonts", ec))
        if (entry.is_regular_file(ec) && endsWithFontExtension(entry.path().filename().string()))
            files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the choice the same on each run.
    std::sort(files.begin(), files.end());
    // Fonts with kana come first, as a Japanese sans-serif request sorts them.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return files;
    auto hasKana = [&](const fs::path& file) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) return false;
        const bool has = FT_Get_Char_Index(face, U'\u3042') != 0;
        FT_Done_Face(face);
        return has;
    };
    // The partition is stable, so both groups keep their name order: with kana in b.ttf and c.ttf
    // only, a, b, c becomes b, c, a.
    std::stable_partition(files.begin(), files.end(), hasKana);
    FT_Done_FreeType(library);
    return files;
}

// A generic family is the first packed font; a named one is not there.
bool findFamily(const std::string& family, Location& found) {
    return isGenericFamily(family) && findJapaneseSans(found);
}

bool findJapaneseSans(Location& found) {
    const std::vector<fs::path> files = packedFonts();
    if (files.empty()) return false;
    // If no packed font has kana, this is simply the first by name.
    found = {files.front(), 0};
    return true;
}
#endif

} // namespace

// Loaded faces by file and face index, fontconfig answers by request, and
// the fonts that fill in for missing characters, for the process.
struct FontRegistry {
    // An installed font that may fill in, with the characters it has.
    struct Candidate {
        Location location;
#if !defined(__EMSCRIPTEN__)
        // A reference of the registry's own, taken with FcCharSetCopy and given back in the
        // destructor.
        FcCharSet* characters;
#endif
        std::shared_ptr<Font> font; // loaded when first needed
    };

    // Held for every use of the fields below, except in the destructor.
    std::mutex mutex;
    // Keyed by place and not by request, so two requests that lead to the same file and index
    // share one Font.
    std::map<std::pair<fs::path, int32_t>, std::shared_ptr<Font>> byFile;
    // The empty request stands for the Japanese sans-serif font; a family is entered as "family:"
    // and its name as given.
    std::map<std::string, Location> byRequest;
    std::vector<Candidate> fillIns;
    bool fillInsListed = false;

    static FontRegistry& instance() {
        static FontRegistry registry;
        return registry;
    }
    ~FontRegistry() {
#if !defined(__EMSCRIPTEN__)
        // Candidates come from fontconfig only once it was loaded.
        for (Candidate& candidate : fillIns)
            fontconfig().FcCharSetDestroy(candidate.characters);
#endif
    }

    // Call with `mutex` held.
    Result<std::shared_ptr<Font>> open(const Location& location, const std::string& what) {
        auto key = std::make_pair(location.file, location.faceIndex);
        if (auto it = byFile.find(key); it != byFile.end()) return it->second;
        // Only a face that loads is stored, so one that failed is tried again at the next request.
        std::shared_ptr<Font> font = TRY(Font::load(location.file, location.faceIndex, what));
        byFile.emplace(std::move(key), font);
        return font;
    }

    Result<std::shared_ptr<Font>> resolveGameFile(const std::string& setting,
                                                  const Resources& resources) {
        const std::string what = "font file " + quoted(setting);
        Result<fs::path> found = resources.FindFile(setting);
        if (!found) return Fail("font file " + found.error());
        // A link inside the folder is the file it points to.
        std::error_code ec;
        fs::path real = fs::canonical(*found, ec);
        if (ec) real = *found;
        std::lock_guard lock(mutex);
        return open({real, 0}, what);
    }

    // An empty family asks for a Japanese sans-serif font.
    Result<std::shared_ptr<Font>> resolveInstalled(const std::string& family) {
        const std::string request = family.empty() ? std::string() : "family:" + family;
        std::lock_guard lock(mutex);
        auto what = [&](const Location& location) {
            return (family.empty() ? std::string("the Japanese sans-serif font")
                                   : "font family " + quoted(family)) +
                   " at " + quoted(location.file.string());
        };
        // Answers are sought from the cheapest up: this run's map, the kept cache, then a real
        // search.
        if (auto it = byRequest.find(request); it != byRequest.end())
            return open(it->second, what(it->second));
        // The prefix in `request` keeps a family that happens to be called "sans-serif:lang=ja"
        // apart from this key: it becomes "family:sans-serif:lang=ja".
        const std::string cacheKey = family.empty() ? "sans-serif:lang=ja" : request;
#if !defined(__EMSCRIPTEN__)
        // An answer kept by an earlier run spares starting fontconfig; one
        // whose file no longer opens is looked up anew.
        const FontCache cache(FontCache::DefaultFile());
        if (std::optional<CachedFont> kept = cache.Find(cacheKey)) {
            const Location location{kept->file, kept->faceIndex};
            // A failure here drops its error and falls through to the search below.
            if (Result<std::shared_ptr<Font>> font = open(location, what(location))) {
                byRequest.emplace(request, location);
                return font;
            }
        }
#endif
        Location location;
        const bool found =
            family.empty() ? findJapaneseSans(location) : findFamily(family, location);
#if !defined(__EMSCRIPTEN__)
        // The search above has already started fontconfig, so its error tells a library that
        // cannot be used from a font that is not there.
        if (!found && !fontconfig().error.empty())
            return Fail("the installed fonts cannot be looked up (" + fontconfig().error + ")");
#endif
        if (!found)
            return Fail(family.empty() ? "no Japanese sans-serif font is installed (fontconfig "
                                         "found none for 'sans-serif:lang=ja')"
                                       : "font family " + quoted(family) + " is not installed");
        // Entered before the file is opened: if opening fails, the next request goes straight to
        // the same file again. The cache below is given only a location that opened.
        byRequest.emplace(request, location);
        Result<std::shared_ptr<Font>> font = open(location, what(location));
#if !defined(__EMSCRIPTEN__)
        if (font) cache.Keep(cacheKey, {location.file, location.faceIndex});
#endif
        return font;
    }

#if !defined(__EMSCRIPTEN__)
    // The installed fonts in the order fontconfig sorts them for Japanese
    // sans-serif text. Call with `mutex` held.
    void listFillIns() {
        // Set before the early returns, so a listing that fails leaves no fill-ins and is not
        // repeated for each missing character.
        fillInsListed = true;
        const Fontconfig& fc = fontconfig();
        if (!fc.error.empty()) return;
        FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
        if (!pattern) return;
        fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        fc.FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcTrue trims the list: a font whose characters are all covered by the fonts before it is
        // left out.
        FcFontSet* sorted = fc.FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        fc.FcPatternDestroy(pattern);
        if (!sorted) return;
        for (int k = 0; k < sorted->nfont; ++k) {
            FcPattern* font = sorted->fonts[k];
            FcChar8* file = nullptr;
            FcCharSet* characters = nullptr;
            if (fc.FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file ||
                fc.FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
                !characters)
                continue;
            int index = 0;
            if (fc.FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            // The path and the character set belong to `sorted`, so the one is copied and the
            // other gets a reference of its own before `sorted` is destroyed.
            fillIns.push_back({{reinterpret_cast<const char*>(file), index},
                               fc.FcCharSetCopy(characters),
                               nullptr});
        }
        fc.FcFontSetDestroy(sorted);
    }

#else
    // Every packed font may fill in. Call with `mutex` held.
    void listFillIns() {
        fillInsListed = true;
        for (const fs::path& file : packedFonts())
            fillIns.push_back({{file, 0}, nullptr});
    }
#endif

    // The first installed font that has `codePoint` and is not `font` itself, or null.
    Font* fillInFor(char32_t codePoint, const Font& font) {
        // Called while the asking font's mutex is held, so the order is font first, then registry.
        // Code that holds this mutex must therefore not lock a font that others share, or two
        // threads could wait for each other.
        std::lock_guard lock(mutex);
        if (!fillInsListed) listFillIns();
        for (Candidate& candidate : fillIns) {
#if !defined(__EMSCRIPTEN__)
            // The character set answers without opening the file, so a font is loaded only once it
            // is wanted.
            if (!fontconfig().FcCharSetHasChar(candidate.characters, codePoint)) continue;
#endif
            if (candidate.location.file == font.file() &&
                candidate.location.faceIndex == font.faceIndex())
                continue;
            if (!candidate.font) {
                // A face of its own, apart from the shared ones, so that a fill-in
                // never waits for a font that may be waiting for it.
                Result<std::shared_ptr<Font>> loaded =
                    Font::load(candidate.location.file, candidate.location.faceIndex,
                               quoted(candidate.location.file.string()));
                // A file that does not load is passed over for the next candidate that has the
                // character.
                if (!loaded) continue;
                candidate.font = std::move(*loaded);
                candidate.font->isFallback_ = true;
            }
#if defined(__EMSCRIPTEN__)
            // No character set is known in this build, so the face has to be loaded and asked.
            if (!candidate.font->HasGlyph(codePoint)) continue;
#endif
            // The pointer stays good for as long as the registry lives: the list is filled once
            // and keeps each font it has loaded.
            return candidate.font.get();
        }
        return nullptr;
    }
};

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TSUZURI_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TSUZURI_ADDRESS_SANITIZER 1
#endif

#ifdef TSUZURI_ADDRESS_SANITIZER
// fontconfig loses a few bytes while it parses its configuration files, and
// libdbus a buffer of the session-bus connection SDL's video subsystem opens
// in a window run; those leaks are not ours.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    // As a weak symbol this gives way to a definition elsewhere in the program. Each entry names a
    // library to look for in a leak's call stack.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

Result<std::shared_ptr<Font>> Font::Resolve(const std::string& fontSetting,
                                            const Resources& resources) {
    // An empty setting skips the file test and goes on as the empty family, which asks for the
    // Japanese sans-serif font.
    if (!fontSetting.empty() && namesFile(fontSetting))
        return FontRegistry::instance().resolveGameFile(fontSetting, resources);
    return FontRegistry::instance().resolveInstalled(fontSetting);
}

Result<std::shared_ptr<Font>> Font::ResolveInstalled(const std::string& family) {
    return FontRegistry::instance().resolveInstalled(family);
}

// Asks this face alone and ignores fill-ins; glyph index 0 is FreeType's answer for a character
// the face lacks.
bool Font::HasGlyph(char32_t codePoint) {
    std::lock_guard lock(mutex_);
    return FT_Get_Char_Index(asFace(face_), codePoint) != 0;
}

// Call with `mutex_` held. A fill-in has no fill-in of its own, which keeps the chain one step
// deep. The answer is remembered even when it is null, so a character that no installed font has
// is searched for once per font.
Font* Font::fallbackFor(char32_t codePoint) {
    if (isFallback_) return nullptr;
    auto it = fallbacks_.find(codePoint);
    if (it == fallbacks_.end())
        it = fallbacks_.emplace(codePoint, FontRegistry::instance().fillInFor(codePoint, *this))
                 .first;
    return it->second;
}

Result<std::shared_ptr<Font>> Font::load(const fs::path& file, int32_t faceIndex,
                                         const std::string& what) {
    // Owned from the start, so each early return below frees the library and the face as far as
    // they were set. Every Font has an FT_Library of its own, which lets its mutex alone guard the
    // FreeType calls on it.
    std::shared_ptr<Font> font(new Font());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return Fail(what + " cannot be opened: FreeType does not start");
    font->library_ = library;
    FT_Face face = nullptr;
    if (FT_Error code = FT_New_Face(library, file.c_str(), faceIndex, &face); code != 0)
        return Fail(what + " cannot be read as a font (FreeType error " + std::to_string(code) +
                    ")");
    font->face_ = face;
    // The metrics divide by units_per_EM and the box comes from an outline, so a face that has
    // only bitmaps is refused.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return Fail(what + " has no outlines to scale");
    // FT_Get_Char_Index reads its argument through the selected map, and the callers here pass
    // Unicode code points.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return Fail(what + " has no Unicode character map");
    font->file_ = file;
    font->faceIndex_ = faceIndex;
    font->familyName_ = face->family_name ? face->family_name : "";
    return font;
}

// The face goes first, because ending the library also frees the faces still open in it. Either
// may be null after a load that stopped early.
Font::~Font() {
    if (face_) FT_Done_Face(asFace(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

Font::Sized Font::AtSize(int32_t pixelSize) {
    return sized(pixelSize, false);
}

Font::Sized Font::ForDrawing(int32_t pixelSize) {
    return sized(pixelSize, true);
}

// Finds or makes the cache for one clamped size and wraps it in a Sized. `drawingOnly` marks a
// size that only ForDrawing has asked for; such sizes may be dropped again, while one that AtSize
// asked for stays in `sizes_`.
Font::Sized Font::sized(int32_t pixelSize, bool drawingOnly) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    std::unique_lock lock(mutex_);
    std::shared_ptr<SizeCache> cache;
    for (const auto& size : sizes_)
        if (size->pixelSize == pixelSize) cache = size;
    if (!cache) {
        cache = std::make_shared<SizeCache>();
        cache->pixelSize = pixelSize;
        cache->drawingOnly = drawingOnly;
        const FT_Face face = asFace(face_);
        // Turns font units into pixels: at 50 pixels with 1000 units per em the scale is 0.05, so
        // an ascender of 880 becomes 44 and a descender of -120 becomes -6.
        const float scale = static_cast<float>(pixelSize) / static_cast<float>(face->units_per_EM);
        FontLineMetrics& line = cache->line;
        line.ascender = static_cast<float>(face->ascender) * scale;
        line.descender = static_cast<float>(face->descender) * scale;
        line.lineHeight = static_cast<float>(face->height) * scale;
        // If the font states no height, the 44 and -6 from above give 44 - (-6) = 50 pixels; the
        // descender is negative, hence the subtraction. The pixel size is the last resort.
        if (line.lineHeight <= 0) line.lineHeight = line.ascender - line.descender;
        if (line.lineHeight <= 0) line.lineHeight = static_cast<float>(pixelSize);
        sizes_.push_back(cache);
        // Past DrawingSizes sizes for drawing alone, the one used longest ago
        // goes; a Sized or a draw list that still holds it keeps it alive.
        size_t drawing = 0;
        for (const auto& size : sizes_)
            drawing += size->drawingOnly;
        for (; drawing > DrawingSizes; --drawing) {
            // The new cache is passed over by identity, because its lastUse is set only further
            // down and cannot be compared yet.
            auto oldest = sizes_.end();
            for (auto it = sizes_.begin(); it != sizes_.end(); ++it)
                if ((*it)->drawingOnly && *it != cache &&
                    (oldest == sizes_.end() || (*it)->lastUse < (*oldest)->lastUse))
                    oldest = it;
            if (oldest == sizes_.end()) break;
            sizes_.erase(oldest);
        }
    }
    // One request through AtSize makes the size permanent; a later ForDrawing does not turn it
    // back.
    if (!drawingOnly) cache->drawingOnly = false;
    cache->lastUse = ++useCount_;
    // Sized locks `mutex_` while this function still holds it, so the mutex has to be one that a
    // thread can lock twice. The overlap leaves no gap in which another thread could get in.
    Sized sized(*this, std::move(cache));
    lock.unlock(); // the Sized holds its own lock
    return sized;
}

// Shares ownership of the cache, so the size stays usable here even after it is dropped from
// `sizes_`.
Font::Sized::Sized(Font& font, std::shared_ptr<SizeCache> cache)
    : lock_(font.mutex_), font_(&font), cache_(std::move(cache)) {}

int32_t Font::Sized::pixelSize() const {
    return cache_->pixelSize;
}

const FontLineMetrics& Font::Sized::lineMetrics() const {
    return cache_->line;
}

// Measures on first use, then answers from the cache. `boxed` means the box has been worked out,
// `loaded` that the advance is known. An entry that advance() filled is loaded but not boxed, and
// is measured anew here.
const GlyphMetrics& Font::Sized::glyph(char32_t codePoint) {
    if (codePoint > 0x10FFFF) codePoint = 0xFFFD;
    if (codePoint < 0x10000) {
        MetricsEntry& entry = cache_->entryOf(codePoint);
        if (entry.boxed) return entry.metrics;
        // loadMetrics may fill the caches of a fill-in font but adds nothing to this one, so
        // `entry` still refers to the same place afterwards.
        entry.metrics = font_->loadMetrics(codePoint, cache_->pixelSize, cache_->drawingOnly);
        entry.loaded = true;
        entry.boxed = true;
        return entry.metrics;
    }
    auto it = cache_->astral.find(codePoint);
    if (it == cache_->astral.end())
        it = cache_->astral
                 .emplace(codePoint,
                          font_->loadMetrics(codePoint, cache_->pixelSize, cache_->drawingOnly))
                 .first;
    return it->second;
}

// Spares the outline work of glyph(), so the result may come without its box: rely on the advance,
// not on the width or height. An entry that glyph() has filled serves as well.
const GlyphMetrics& Font::Sized::advance(char32_t codePoint) {
    if (codePoint > 0x10FFFF) codePoint = 0xFFFD;
    if (codePoint >= 0x10000) return glyph(codePoint); // rare: measured whole
    MetricsEntry& entry = cache_->entryOf(codePoint);
    if (entry.loaded) return entry.metrics;
    entry.metrics = font_->loadMetrics(codePoint, cache_->pixelSize, cache_->drawingOnly, false);
    entry.loaded = true;
    return entry.metrics;
}

// For code points below 0x10000, the only ones its callers pass: U+3042 is place 0x42 of page
// 0x30. A place holds the entry's index plus one, so that 0 can mean not made yet; the first entry
// made gets 1 and is entries[0].
Font::MetricsEntry& Font::SizeCache::entryOf(char32_t codePoint) {
    std::unique_ptr<MetricsPage>& page = bmp[codePoint >> 8];
    if (!page) page = std::make_unique<MetricsPage>();
    uint32_t& place = page->entry[codePoint & 0xFF];
    if (place == 0) {
        entries.emplace_back();
        place = static_cast<uint32_t>(entries.size());
    }
    return entries[place - 1];
}

const GlyphBitmap& Font::Sized::bitmap(char32_t codePoint) {
    if (codePoint > 0x10FFFF) codePoint = 0xFFFD;
    auto it = cache_->bitmaps.find(codePoint);
    if (it == cache_->bitmaps.end()) {
        // This comes before the look into `fallbacks_`, because measuring is what records a
        // fill-in there. A character the face has gets no record.
        const GlyphMetrics metrics = glyph(codePoint);
        auto fallback = font_->fallbacks_.find(codePoint);
        // A glyph index means something only in its own face, so a character measured by a fill-in
        // must be drawn by it too. With no fill-in the face draws its own glyph 0. The bitmap is
        // copied while the temporary Sized still holds the fill-in's lock.
        GlyphBitmap bitmap =
            fallback != font_->fallbacks_.end() && fallback->second
                ? fallback->second->sized(cache_->pixelSize, cache_->drawingOnly).bitmap(codePoint)
                : font_->renderBitmap(metrics, cache_->pixelSize);
        it = cache_->bitmaps.emplace(codePoint, std::move(bitmap)).first;
    }
    return it->second;
}

// Call with `mutex_` held. All sizes share one face, so its current size is noted and changed only
// when another is wanted; a failed change leaves the note as it was.
bool Font::selectSize(int32_t pixelSize) {
    if (selectedSize_ == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(asFace(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    selectedSize_ = pixelSize;
    return true;
}

// Unhinted outlines throughout, so that metrics scale linearly and the bitmap
// FreeType renders has the box that loading the glyph announced.
static constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Call with `mutex_` held. Failures are not reported: the result then keeps what was worked out so
// far, for example an advance without a box.
GlyphMetrics Font::loadMetrics(char32_t codePoint, int32_t pixelSize, bool drawingOnly,
                               bool withBox) {
    const FT_Face face = asFace(face_);
    GlyphMetrics metrics;
    metrics.glyphIndex = FT_Get_Char_Index(face, codePoint);
    if (metrics.glyphIndex == 0)
        if (Font* fallback = fallbackFor(codePoint)) {
            // The flag is handed on so that the fill-in can drop its drawing sizes too. The
            // metrics are copied out before this Sized unlocks, and their glyph index belongs to
            // the fill-in's face.
            Sized sized = fallback->sized(pixelSize, drawingOnly);
            return withBox ? sized.glyph(codePoint) : sized.advance(codePoint);
        }
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives font units, free of rounding to whole pixels: 600 units at 20 pixels
    // with 1000 units per em are an advance of 12.
    if (FT_Get_Advance(face, metrics.glyphIndex, FT_LOAD_NO_SCALE, &advance) == 0)
        metrics.advance = static_cast<float>(advance) * static_cast<float>(pixelSize) /
                          static_cast<float>(face->units_per_EM);
    // The box needs the outline, by far the larger part of the work.
    if (!withBox || !selectSize(pixelSize) ||
        FT_Load_Glyph(face, metrics.glyphIndex, kLoadFlags) != 0)
        return metrics;
    const FT_GlyphSlot slot = face->glyph;
    // A space has no contours: it keeps its advance and gets no box.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0) return metrics;
    // The pixel box that covers the outline, as the renderer will fill it.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The box is in 1/64 pixels with y upwards; minimum edges round down and maximum edges up. An
    // xMin of -10 gives -1 and an xMax of 130 gives 193 >> 6 = 3, so the glyph starts at -1 and is
    // 4 pixels wide.
    const FT_Pos xMin = box.xMin >> 6, yMin = box.yMin >> 6;
    const FT_Pos xMax = (box.xMax + 63) >> 6, yMax = (box.yMax + 63) >> 6;
    if (xMax <= xMin || yMax <= yMin) return metrics;
    metrics.left = static_cast<int32_t>(xMin);
    metrics.top = static_cast<int32_t>(yMax);
    metrics.width = static_cast<int32_t>(xMax - xMin);
    metrics.height = static_cast<int32_t>(yMax - yMin);
    return metrics;
}

// An empty box gives an empty bitmap, and a FreeType failure gives a blank one of full size, so
// the bitmap has the measured size either way.
GlyphBitmap Font::renderBitmap(const GlyphMetrics& metrics, int32_t pixelSize) {
    GlyphBitmap bitmap;
    bitmap.width = metrics.width;
    bitmap.height = metrics.height;
    bitmap.coverage.assign(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height),
                           0);
    if (bitmap.coverage.empty()) return bitmap;
    const FT_Face face = asFace(face_);
    // Loaded again because the face's slot holds only the glyph loaded last, which may be another
    // by now.
    if (!selectSize(pixelSize) || FT_Load_Glyph(face, metrics.glyphIndex, kLoadFlags) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return bitmap;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& source = slot->bitmap;
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY || !source.buffer) return bitmap;
    // Copied into the announced box, so a one-pixel disagreement in FreeType's
    // rounding can shift nothing the layout placed.
    const int32_t dx = slot->bitmap_left - metrics.left;
    // With a left of -1 announced and 0 drawn, dx is 1 and columns move one to the right; with a
    // top of 12 announced and 11 drawn, dy is 1 and rows move one down. Pixels that fall outside
    // the box are skipped.
    const int32_t dy = metrics.top - slot->bitmap_top;
    const int32_t rows = static_cast<int32_t>(source.rows);
    const int32_t columns = static_cast<int32_t>(source.width);
    const int32_t pitch = source.pitch;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t y = row + dy;
        if (y < 0 || y >= bitmap.height) continue;
        // A negative pitch means the rows are stored bottom first: with 10 rows and a pitch of -8,
        // row 0 starts at byte 72.
        const unsigned char* line =
            source.buffer + (pitch >= 0 ? static_cast<ptrdiff_t>(row) * pitch
                                        : static_cast<ptrdiff_t>(rows - 1 - row) * -pitch);
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t x = column + dx;
            if (x < 0 || x >= bitmap.width) continue;
            bitmap.coverage[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) +
                            static_cast<size_t>(x)] = line[column];
        }
    }
    return bitmap;
}

} // namespace tsuzuri
