// Pictures, by file: PNG (through libpng) and JPEG (through the image
// library). A file's header is read once, when it is first asked for: its
// format comes from its bytes and its declared size is checked (at most
// `MaxPictureSide` pixels a side, PictureHeader.h) before a decoder sees it.
// A picture is decoded only for a view of it (the part a sprite shows, at
// the size it is shown at), scaled once with an area-averaging filter
// (PictureScale.h), and only the view is kept: a 4000x3000 picture shown at
// 540x400 costs 540x400 pixels, its full size only for the time of the
// decoding. At most `ViewsKept` views of a picture are kept (the one of the
// last size and the one before, while a window is resized).
//
// Views are made at once, or, with `SetBackground`, by a worker thread of
// the cache's own, so that a frame never waits for a decoder; the drawing
// takes a made view and keeps it as a texture, and the cache forgets it.
//
// A file that cannot be decoded is remembered too, so its error is reported
// once, in one line that says why. No display is needed.
#pragma once

#include "platform/sdl/PictureHeader.h"
#include "platform/services/Renderer.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace tsuzuri {

class PictureCache {
public:
    static constexpr size_t ViewsKept = 2;

    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    ~PictureCache();

    // The file's picture, its header read and checked; 0 when it is refused
    // (the warning names it on the first try only). Nothing is decoded yet.
    WithWarning<PictureId> Load(const std::filesystem::path& file);
    // The size the header declares; 0 x 0 for 0 and unknown ids.
    PictureInfo Info(PictureId picture) const;

    // Views are made by a worker thread (true) or at once (false, the default).
    void SetBackground(bool background) { background_ = background; }
    // Makes `view` of `picture`, or starts making it in the background.
    // Ready once it is made (and until it is taken, or taken since);
    // Failed, with the warning the first time, when the file cannot be decoded.
    WithWarning<PictureState> Prepare(PictureId picture, const PictureView& view);
    // The made `view` of `picture`, 32-bit ARGB of the view's size, handed
    // to the caller, who frees it; null when it is not made or was taken.
    // Views the worker finished come in with `Prepare` and `TakeArrivals`
    // only, so none arrives in the middle of a frame's drawing.
    SDL_Surface* Take(PictureId picture, const PictureView& view);
    // The caller has dropped what it took: every view taken is made again
    // when it is next prepared.
    void ForgetTaken();
    // The pictures of which a view made in the background has become ready
    // (or failed) since the last call: a frame that looked the same may now
    // draw more where they are shown.
    std::vector<PictureId> TakeArrivals();

    // Forgets every picture; `generation` counts the clearings, so that
    // textures made from the old pictures can be dropped.
    void Clear();
    uint64_t generation() const { return generation_; }

    // Decodes a picture file into RGBA pixels, outside any cache (tests,
    // screenshots read back). The failure reads "FILE cannot be decoded: why".
    static Result<PixelImage> Decode(const std::filesystem::path& file);
    // The same for the bytes `in` gives from its position; the failure is
    // the reason alone ("it declares 30000x30000 pixels, more than ..."). A
    // smaller `maxSide` refuses more (the fuzz target's, to keep runs short).
    static Result<PixelImage> Decode(std::FILE* in, uint32_t maxSide = MaxPictureSide);
    // The file decoded and made into `view`, as a surface the caller frees.
    static Result<SDL_Surface*> MakeView(const std::filesystem::path& file,
                                         const PictureView& view);

private:
    enum class ViewState {
        Unmade, // asked for, or taken and forgotten since
        Making, // a job of the worker's
        Ready,  // made, in `made`
        Taken,  // handed to the caller
    };
    struct View {
        PictureView view;
        ViewState state = ViewState::Unmade;
        SDL_Surface* made = nullptr; // while Ready
        uint64_t used = 0;           // when it was last prepared
    };
    struct Picture {
        std::filesystem::path file;
        PictureInfo size;
        std::vector<View> views; // at most ViewsKept
        std::string failure;     // why it cannot be decoded, once it failed
        bool reported = false;   // the failure was handed out
    };
    struct Job {
        PictureId picture = 0;
        std::filesystem::path file;
        PictureView view;
        uint64_t generation = 0;
    };
    struct Done {
        Job job;
        Result<SDL_Surface*> made = Fail("");
    };

    View& viewFor(Picture& picture, const PictureView& view);
    void freeView(View& view);
    void collect();
    void queue(Job job);
    bool startWorker();
    void work();
    void stopWorker();

    std::unordered_map<std::string, PictureId> byFile_; // 0 for a file that was refused
    std::vector<Picture> pictures_;                     // id - 1
    uint64_t generation_ = 0;
    uint64_t uses_ = 0;
    bool background_ = false;
    std::vector<PictureId> arrived_;

    // Shared with the worker, under `mutex_`.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tsuzuri
