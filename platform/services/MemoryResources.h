// Resources whose text resources are served from memory: a text set here
// stands for the file of its path, and every other resource comes from the
// game folder as usual. The fuzz targets load thousands of tables a second
// through it without writing a file.
#pragma once

#include "platform/services/Resources.h"

#include <map>
#include <string>

namespace tsuzuri {

class MemoryResources : public Resources {
public:
    explicit MemoryResources(std::filesystem::path gameDir, Log* log = nullptr)
        : Resources(std::move(gameDir), log) {}

    // Serves `text` for `path` (without its extension) as the file "PATH.csv".
    void SetText(const std::string& path, std::string text) { texts_[path] = std::move(text); }
    // Makes `path` missing, whatever the folder holds.
    void Hide(const std::string& path) { texts_[path] = std::nullopt; }
    void Clear() { texts_.clear(); }

    using Resources::LoadText;
    Result<std::optional<TextFile>>
    LoadText(std::string_view path, std::span<const std::string_view> extensions) const override;

private:
    std::map<std::string, std::optional<std::string>, std::less<>> texts_;
};

} // namespace tsuzuri
