/*
 * Turns resource paths into files inside one game folder and reads texts from them. A path first
 * passes checks on its wording alone; lookUp then finds the file, resolves its links and compares
 * the result with the folder's real path, all before LoadText opens it. The lookups differ mainly
 * in whether a refusal is returned or logged. Verdicts and resolved folders are kept in mutable
 * maps that the const lookups fill without a lock, so calls on one object must not overlap.
 */
#include "platform/services/Resources.h"

#include "platform/services/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include <sys/stat.h>

namespace tsuzuri {

namespace fs = std::filesystem;

// The body reads gameDir_ because the parameter has already been moved from. When the folder
// cannot be resolved, its absolute path stands in for the real one, and canonicalKnown_ stays
// false so that realFolder does not build on it.
Resources::Resources(fs::path gameDir, Log* log) : gameDir_(std::move(gameDir)), log_(log) {
    std::error_code ec;
    canonicalDir_ = fs::canonical(gameDir_, ec);
    canonicalKnown_ = !ec;
    if (ec) canonicalDir_ = fs::absolute(gameDir_, ec);
}

Result<std::string> Resources::ReadFile(const fs::path& file, std::string_view name) {
    std::string who = name.empty() ? file.string() : std::string(name);
    auto fail = [&](int error) {
        return Fail(who + ": cannot be read (" + std::strerror(error) + ")");
    };
    // The deleter closes the file on each return below; it is not run when fopen gives null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!in) return fail(errno);
    std::string text;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        text.append(buffer, count);
    // A folder opens on some systems and fails only at the first read.
    if (std::ferror(in.get())) return fail(errno ? errno : EIO);
    // A file that holds nothing but the mark gives an empty text, which is a success.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

// Why `path` may not be looked up in the folder, or null when it may.
static const char* refusal(std::string_view path) {
    // front() needs a non-empty path, so each caller tests for an empty one first.
    if (path.front() == '/') return "an absolute path";
    if (path.find('\\') != std::string_view::npos) return "a backslash in the path";
    // System calls stop at a NUL, so they would reach another file than the one the whole string
    // names.
    if (path.find('\0') != std::string_view::npos) return "a NUL byte in the path";
    // Whole parts are compared: "a..b" passes, while "a/../b" is refused although it would stay
    // inside.
    for (const fs::path& part : fs::path(path))
        if (part == "..") return "a '..' part leaves the game folder";
    return nullptr;
}

static const char* fileKind(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device";
    default:
        return "no file";
    }
}

Result<std::optional<fs::path>> Resources::lookUp(std::string_view path,
                                                  std::string_view extension) const {
    // The extension is appended as text, so a dot in the path survives: "v1.2" with ".png" gives
    // "v1.2.png".
    std::string relative = std::string(path) + std::string(extension);
    const fs::path candidate = gameDir_ / relative;
    std::error_code ec;
    // One stat that follows links: whether the file is there and what it is.
    const fs::file_status status = fs::status(candidate, ec);
    // A link whose target is gone also ends here, as absent rather than refused.
    if (ec || !fs::exists(status)) return std::optional<fs::path>();
    // Where a path leads is resolved once: resolving walks every part of it,
    // and a run asks for the same picture at every placement.
    auto known = confinement_.find(relative);
    if (known == confinement_.end()) {
        const fs::path real = resolve(candidate, ec);
        if (ec) return std::optional<fs::path>();
        // Compares parts, not characters: with the folder /games/a, the file /games/ab/x.png
        // differs at "ab" and counts as outside. The file is inside when every part of the folder
        // has been matched.
        auto [dirEnd, realIt] =
            std::mismatch(canonicalDir_.begin(), canonicalDir_.end(), real.begin(), real.end());
        // Both verdicts are kept, inside and outside. A path that could not be resolved is not, so
        // the next lookup tries it again.
        known = confinement_.emplace(std::move(relative), dirEnd == canonicalDir_.end()).first;
    }
    if (!known->second) return Fail("it links to a file outside the game folder");
    // Checked before any opening: a FIFO would stall the run until a writer came.
    if (!fs::is_regular_file(status))
        return Fail(std::string("it is ") + fileKind(status.type()) + ", not a regular file");
    // The path handed back still runs through gameDir_ and any links, not the resolved one.
    return std::optional<fs::path>(candidate);
}

// The real path of `folder`, as std::filesystem::canonical gives it. Below
// the game folder, whose real path `canonicalDir` is, a part that is a plain
// folder (no link) adds itself to the real path, so the parts above the game
// folder are not walked again for each folder; at a link, or outside the
// game folder, the whole path is resolved.
static fs::path realFolder(const fs::path& folder, const fs::path& gameDir,
                           const fs::path* canonicalDir, std::error_code& ec) {
    if (canonicalDir) {
        // With gameDir "game", really /data/game, the folder "game/Image/bg" leaves "Image" and
        // "bg" in `rest`, and the loop builds /data/game/Image/bg with one lstat for each.
        auto [gameEnd, rest] =
            std::mismatch(gameDir.begin(), gameDir.end(), folder.begin(), folder.end());
        if (gameEnd == gameDir.end()) {
            fs::path real = *canonicalDir;
            bool plain = true;
            for (; plain && rest != folder.end(); ++rest) {
                struct stat status {};
                // lstat does not follow a link, so a linked folder fails S_ISDIR and ends the
                // loop. `real` is then half built and is dropped in favour of the full resolve
                // below.
                plain = !rest->empty() && *rest != "." && *rest != ".." &&
                        ::lstat((real /= *rest).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
            }
            if (plain) {
                ec.clear();
                return real;
            }
        }
    }
    return fs::canonical(folder, ec);
}

// Only a last part that is itself a link needs the whole path resolved. Otherwise the folder's
// real path plus the name is the answer: if Image/bg links to /data/game/Pics, then
// Image/bg/sky.png is /data/game/Pics/sky.png.
fs::path Resources::resolve(const fs::path& candidate, std::error_code& ec) const {
    const fs::path name = candidate.filename();
    const fs::file_status own = fs::symlink_status(candidate, ec);
    if (ec || fs::is_symlink(own) || name.empty() || name == "." || name == "..")
        return fs::canonical(candidate, ec);
    // The folders' links are resolved once for all the files in them.
    const fs::path folder = candidate.parent_path();
    auto known = realFolders_.find(folder.native());
    if (known == realFolders_.end()) {
        fs::path real =
            realFolder(folder, gameDir_, canonicalKnown_ ? &canonicalDir_ : nullptr, ec);
        // Returns before the emplace, so a failed folder is not remembered.
        if (ec) return {};
        known = realFolders_.emplace(folder.native(), std::move(real)).first;
    }
    return known->second / name;
}

// Both maps are cleared together, since a verdict in the first was drawn from the folder paths in
// the second. canonicalDir_ and the names already reported as missing stay as they are.
void Resources::ForgetResolvedPaths() {
    confinement_.clear();
    realFolders_.clear();
}

std::optional<fs::path> Resources::Find(std::string_view path,
                                        std::span<const std::string_view> extensions) const {
    auto refuse = [&](const std::string& why) {
        if (log_) log_->Error("resource '" + std::string(path) + "' is refused: " + why);
    };
    if (path.empty()) return std::nullopt;
    if (const char* why = refusal(path)) {
        refuse(why);
        return std::nullopt;
    }
    // A refusal is logged and the search goes on, so a ".png" that links outside does not hide a
    // ".jpg" beside it. LoadText stops at the first refusal instead.
    for (std::string_view extension : extensions) {
        Result<std::optional<fs::path>> found = lookUp(path, extension);
        if (!found)
            refuse(found.error());
        else if (*found)
            return *found;
    }
    return std::nullopt;
}

Result<fs::path> Resources::FindFile(std::string_view relativePath) const {
    std::string name = "'";
    name.append(relativePath).append("'");
    const std::string missing = name + " is not in the game folder '" + gameDir_.string() + "'";
    if (relativePath.empty()) return Fail(missing);
    if (const char* why = refusal(relativePath)) return Fail(name + " is refused: " + why);
    Result<std::optional<fs::path>> found = lookUp(relativePath, "");
    if (!found) return Fail(name + " is refused: " + found.error());
    if (!*found) return Fail(missing);
    return **found;
}

std::vector<std::string> Resources::ListFiles(std::string_view folder,
                                              std::span<const std::string_view> extensions) const {
    std::vector<std::string> names;
    if (folder.empty() || refusal(folder)) return names;
    std::error_code ec;
    fs::directory_iterator it(gameDir_ / std::string(folder), ec);
    // An error while stepping ends the walk, and the names gathered so far are still returned.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::string extension = it->path().extension().string();
        // The match is exact, so ".PNG" is not taken for ".png".
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            continue;
        // Split into stem and extension because lookUp joins them again; each entry thus passes
        // the same link and file type checks as a direct lookup.
        std::string relative = std::string(folder) + "/" + it->path().stem().string();
        Result<std::optional<fs::path>> found = lookUp(relative, extension);
        if (!found && log_)
            log_->Error("resource '" + relative + extension + "' is refused: " + found.error());
        if (found && *found) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

Result<std::optional<TextFile>> Resources::LoadText(std::string_view path) const {
    static constexpr std::string_view extensions[] = {".csv", ".txt"};
    // Calls the virtual overload, so a subclass that overrides it serves this call too.
    return LoadText(path, extensions);
}

Result<std::optional<TextFile>>
Resources::LoadText(std::string_view path, std::span<const std::string_view> extensions) const {
    if (path.empty()) return std::optional<TextFile>();
    if (const char* why = refusal(path)) return Fail(std::string(path) + ": is refused: " + why);
    for (std::string_view extension : extensions) {
        std::string fileName = std::string(path) + std::string(extension);
        Result<std::optional<fs::path>> found = lookUp(path, extension);
        if (!found) return Fail(fileName + ": is refused: " + found.error());
        if (!*found) continue;
        std::string text = TRY(ReadFile(**found, fileName));
        return std::optional<TextFile>(TextFile{std::move(text), std::move(fileName)});
    }
    return std::optional<TextFile>();
}

std::optional<fs::path> Resources::FindPicture(std::string_view path) const {
    static constexpr std::string_view extensions[] = {".png", ".jpg"};
    return Find(path, extensions);
}

std::optional<fs::path> Resources::FindClip(std::string_view path) const {
    return Find(path, ClipExtensions);
}

std::string Resources::ClipExtensionList() {
    std::string list;
    const size_t count = std::size(ClipExtensions);
    for (size_t i = 0; i < count; ++i) {
        // With six extensions, entries 1 to 4 are preceded by a comma and entry 5, the last, by "
        // or ".
        if (i > 0) list += i + 1 == count ? " or " : ", ";
        list += ClipExtensions[i];
    }
    return list;
}

bool Resources::FirstReportOfMissing(std::string_view path) const {
    // emplace inserts only a path not yet in the set, and `second` tells whether it did.
    return reportedMissing_.emplace(path).second;
}

} // namespace tsuzuri
