#include "sound/ClipList.h"

#include "platform/engine/Engine.h"

#include <filesystem>
#include <map>

namespace tsuzuri {

std::vector<ClipPtr> LoadClipList(Engine& engine, std::string_view folder,
                                  const std::optional<std::vector<std::string>>& names,
                                  std::string_view listName) {
    static constexpr std::string_view extensions[] = {".ogg", ".wav"};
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
    if (!names) {
        for (const std::string& fileName : engine.resources().ListFiles(folder, extensions)) {
            std::filesystem::path file = engine.resources().gameDir() / folder / fileName;
            load(file, file.stem().string());
        }
        return clips;
    }
    // A name listed again would load its clip again and repeat its warning.
    std::map<std::string_view, size_t> listed;
    for (const std::string& name : *names)
        ++listed[name];
    for (const auto& [name, times] : listed)
        if (times > 1)
            engine.log().Warning(std::string(listName) + ": clip \"" + std::string(name) +
                                 "\" is listed " + std::to_string(times) +
                                 " times; it counts once");
    for (const std::string& name : *names) {
        auto first = listed.find(name);
        if (first->second == 0) continue;
        first->second = 0;
        std::optional<std::filesystem::path> file =
            engine.resources().FindClip(std::string(folder) + "/" + name);
        if (file)
            load(*file, name);
        else
            engine.log().Warning(std::string(listName) + ": clip \"" + name + "\" has no file " +
                                 std::string(folder) + "/" + name + ".ogg or .wav; it is left out");
    }
    return clips;
}

} // namespace tsuzuri
