/*
 * Builds the clips of one folder and words the warnings for those left out. LoadClipList either
 * scans the folder or walks through the given names; both ways end in the same `load` step, which
 * appends the clip or logs a warning and carries on. WhyNoClipFile supplies the reason when a name
 * finds no file, so one bad entry costs one clip and not the list.
 */
#include "sound/ClipList.h"

#include "platform/engine/Engine.h"
#include "platform/services/Resources.h"

#include <filesystem>
#include <map>

namespace tsuzuri {

// "FILE's format (.m4a) does not play: a clip is a .ogg, ... file".
static std::string unplayableFormat(const std::string& fileName) {
    return std::filesystem::path(fileName).extension().string() +
           " is not a clip format that plays (a clip is a " + Resources::ClipExtensionList() +
           " file)";
}

std::string WhyNoClipFile(const Resources& resources, std::string_view folder,
                          std::string_view name, bool namingSearchedFolder) {
    const std::string path = std::string(folder) + "/" + std::string(name);
    // The checks run from a file in a playable format, to one in another sound format, to none.
    // LoadClipList asks only after this same lookup found nothing, so its answer comes from the
    // later checks.
    if (std::optional<std::filesystem::path> file = resources.FindClip(path))
        return "has the file " + path + file->extension().string() +
               ", which is not among the clips in force (game.json's list leaves it out, or it "
               "does not decode: see the warning about it)";
    if (std::optional<std::filesystem::path> other =
            resources.Find(path, Resources::OtherSoundExtensions))
        return "has the file " + path + other->extension().string() + ", but " +
               unplayableFormat(other->filename().string());
    std::string why = "has no file " + path + Resources::ClipExtensionList();
    if (namingSearchedFolder) why += " (looked in " + (resources.gameDir() / folder).string() + ")";
    return why;
}

std::vector<ClipPtr> LoadClipList(Engine& engine, std::string_view folder,
                                  const std::optional<std::vector<std::string>>& names,
                                  std::string_view listName) {
    std::vector<ClipPtr> clips;
    auto load = [&](const std::filesystem::path& file, const std::string& name) {
        Result<ClipPtr> clip = engine.audio().LoadClip(file, name);
        if (clip) {
            clips.push_back(*clip);
            return;
        }
        std::string relative = std::string(folder) + "/" + name + file.extension().string();
        engine.log().Warning(std::string(listName) + ": " + relative + ": " + clip.error() +
                             "; the clip \"" + name + "\" is left out");
    };
    // No list and an empty list differ: an empty one skips the scan and yields no clips.
    if (!names) {
        for (const std::string& fileName :
             engine.resources().ListFiles(folder, Resources::ClipExtensions)) {
            // The stem drops only the last extension, so "a.b.ogg" becomes the clip "a.b".
            std::filesystem::path file = engine.resources().gameDir() / folder / fileName;
            load(file, file.stem().string());
        }
        // A sound in another format is the author's to hear of, not to find missing later.
        for (const std::string& fileName :
             engine.resources().ListFiles(folder, Resources::OtherSoundExtensions))
            engine.log().Warning(std::string(listName) + ": " + std::string(folder) + "/" +
                                 fileName + ": " + unplayableFormat(fileName) + "; it is left out");
        return clips;
    }
    // A name listed again would load its clip again and repeat its warning.
    std::map<std::string_view, size_t> listed;
    // The keys are views into the strings of `names`, which must stay unchanged while the map is
    // in use.
    for (const std::string& name : *names)
        ++listed[name];
    for (const auto& [name, times] : listed)
        if (times > 1)
            engine.log().Warning(std::string(listName) + ": clip \"" + std::string(name) +
                                 "\" is listed " + std::to_string(times) +
                                 " times; it counts once");
    for (const std::string& name : *names) {
        // Every name was counted above, so the lookup cannot miss. A count of 0 marks a name
        // already handled, loaded or not: for a, b, a the counts start at 2 and 1, the first a
        // sets its count to 0, and the last a is skipped.
        auto first = listed.find(name);
        if (first->second == 0) continue;
        first->second = 0;
        std::optional<std::filesystem::path> file =
            engine.resources().FindClip(std::string(folder) + "/" + name);
        if (file)
            load(*file, name);
        else
            engine.log().Warning(std::string(listName) + ": clip \"" + name + "\" " +
                                 WhyNoClipFile(engine.resources(), folder, name, false) +
                                 "; it is left out");
    }
    return clips;
}

} // namespace tsuzuri
