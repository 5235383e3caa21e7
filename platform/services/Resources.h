// Resources of the game folder, loaded by a path without its extension
// ("Csv/script/script0", "Image/bg/sky"). A path never leaves the folder: an
// absolute path, a ".." part, a backslash or a link that points outside
// refuses the resource, and so does a file that is not a regular one (a
// folder, a FIFO), which is never opened.
//
// Errors: `LoadText` and `FindFile` pass every problem back and log nothing;
// `Find` and the lookups of pictures and clips log a refusal in one line that
// names the resource and give nothing.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

class Log;

// A text resource as read, and the name of its file relative to the game
// folder ("Csv/script/script0.csv"), for messages.
struct TextFile {
    std::string text;
    std::string fileName;
};

// How a game's data tables are written (game.json's "encoding"). A table
// that is valid UTF-8 is read as UTF-8 whatever the setting.
enum class TableEncoding : int32_t { Utf8, ShiftJis };

class Resources {
public:
    explicit Resources(std::filesystem::path gameDir, Log* log = nullptr);
    virtual ~Resources() = default;

    const std::filesystem::path& gameDir() const { return gameDir_; }
    // Where refusals are reported; the engine sets its own log.
    void SetLog(Log* log) { log_ = log; }
    // The encoding the game's tables are read in; the table reader decodes them.
    void SetTableEncoding(TableEncoding encoding) { tableEncoding_ = encoding; }
    TableEncoding tableEncoding() const { return tableEncoding_; }

    // A text resource: ".csv", then ".txt". Read byte for byte; a leading
    // byte-order mark is skipped. Nothing when no such file exists (the
    // caller says what is missing); a failure "NAME: what" when the path is
    // refused, or the file is not a regular file or cannot be read.
    Result<std::optional<TextFile>> LoadText(std::string_view path) const;
    // The same with the extensions given; {""} names a file with its
    // extension ("game.json").
    // Virtual, so that tools and fuzz targets can serve texts from memory.
    virtual Result<std::optional<TextFile>>
    LoadText(std::string_view path, std::span<const std::string_view> extensions) const;
    // The extensions of the clip formats a game may use, in the order they
    // are looked for: what both the window's mixer and the headless length
    // reader play (OGG Vorbis, WAV, Ogg audio, Opus, FLAC, MP3).
    static constexpr std::string_view ClipExtensions[] = {".ogg",  ".wav",  ".oga",
                                                          ".opus", ".flac", ".mp3"};
    // ".ogg, .wav, .oga, .opus, .flac or .mp3", for messages.
    static std::string ClipExtensionList();
    // Extensions of other sound formats, which no clip is read from: a file
    // of one is named as a format that does not play.
    static constexpr std::string_view OtherSoundExtensions[] = {
        ".m4a", ".aac", ".mp4", ".wma", ".aif", ".aiff", ".mid",  ".midi",
        ".ape", ".wv",  ".caf", ".amr", ".ac3", ".mka",  ".webm", ".mp2"};
    // The file of a picture (".png", then ".jpg") or a clip (`ClipExtensions`).
    std::optional<std::filesystem::path> FindPicture(std::string_view path) const;
    std::optional<std::filesystem::path> FindClip(std::string_view path) const;

    // The file for `path` with the first of `extensions` that exists inside the folder.
    std::optional<std::filesystem::path> Find(std::string_view path,
                                              std::span<const std::string_view> extensions) const;
    // The names of the files directly in `folder` ("Sound/bgm") whose extension
    // is one of `extensions`, in byte order of name; none when the folder is
    // missing. Links that point outside the game folder are left out.
    std::vector<std::string> ListFiles(std::string_view folder,
                                       std::span<const std::string_view> extensions) const;
    // A file inside the folder by its path as given, with its extension
    // ("Fonts/text.ttf"), confined the same way. On failure one line that
    // names the path, not logged: the caller reports it in its own words.
    Result<std::filesystem::path> FindFile(std::string_view relativePath) const;

    // True the first time a missing resource `path` is reported with this
    // folder, so that one asked for again and again is named once per run.
    bool FirstReportOfMissing(std::string_view path) const;

    // Forgets where the paths looked up so far lead (each is resolved once,
    // link by link): for a folder whose links may have been changed since.
    void ForgetResolvedPaths();

    // The text of a file, byte for byte, without a leading byte-order mark.
    // The failure reads "NAME: cannot be read (why)", NAME being `name` or,
    // when empty, the file's path.
    static Result<std::string> ReadFile(const std::filesystem::path& file,
                                        std::string_view name = {});

private:
    // The file for `path` + `extension` inside the folder: none when there is
    // none, a failure saying why (without the path) when it links outside or
    // is not a regular file.
    Result<std::optional<std::filesystem::path>> lookUp(std::string_view path,
                                                        std::string_view extension) const;
    // The real path of `candidate`, as std::filesystem::canonical gives it.
    std::filesystem::path resolve(const std::filesystem::path& candidate,
                                  std::error_code& ec) const;

    std::filesystem::path gameDir_;
    std::filesystem::path canonicalDir_;
    bool canonicalKnown_ = false; // canonicalDir_ is the folder's real path
    Log* log_;
    TableEncoding tableEncoding_ = TableEncoding::Utf8;
    mutable std::set<std::string, std::less<>> reportedMissing_;
    // Whether each path looked up ("Image/bg/sky.png") resolves inside the folder.
    mutable std::map<std::string, bool, std::less<>> confinement_;
    // Where each folder of those paths leads ("Image/bg" to its real path):
    // a file that is no link lies where its folder leads.
    mutable std::map<std::string, std::filesystem::path, std::less<>> realFolders_;
};

} // namespace tsuzuri
