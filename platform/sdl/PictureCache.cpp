#include "platform/sdl/PictureCache.h"

#include "platform/sdl/PictureHeader.h"
#include "platform/sdl/PictureScale.h"
#include "platform/sdl/SdlLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace tsuzuri {

namespace {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A PNG through libpng's simplified reader, straight into 32-bit pixels.
// The size libpng read is checked again before the pixels are allocated.
Result<SDL_Surface*> decodePng(const SdlLibrary& sdl, std::FILE* in, uint32_t maxSide) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    auto failure = [&](const char* what) {
        std::string why = std::string(what) + " (" + image.message + ")";
        sdl.png_image_free(&image);
        return Fail(why);
    };
    if (!sdl.png_image_begin_read_from_stdio(&image, in))
        return failure("its PNG header cannot be read");
    std::string refusal =
        PictureSizeRefusal({PictureFormat::Png, image.width, image.height}, maxSide);
    if (!refusal.empty()) {
        sdl.png_image_free(&image);
        return Fail(refusal);
    }
    // Bytes B, G, R, A in memory are SDL's ARGB8888 on a little-endian machine.
    image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // 16-bit samples are taken as sRGB, as 8-bit ones are, not as linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    SDL_Surface* argb = sdl.SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                           static_cast<int>(image.height), 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!argb) {
        std::string why = std::string("no memory for its pixels (") + sdl.SDL_GetError() + ")";
        sdl.png_image_free(&image);
        return Fail(why);
    }
    if (!sdl.png_image_finish_read(&image, nullptr, argb->pixels, argb->pitch, nullptr)) {
        sdl.SDL_FreeSurface(argb);
        return failure("its PNG data cannot be read");
    }
    sdl.png_image_free(&image);
    return argb;
}

// A JPEG through SDL_image, whose JPEG loader reports through SDL's error
// and prints nothing; then into 32-bit pixels.
Result<SDL_Surface*> decodeJpeg(const SdlLibrary& sdl, std::FILE* in, const PictureHeader& header) {
    const SdlLibrary::LoadJpeg loadJpeg = TRY(SdlLibrary::JpegLoader());
    SDL_RWops* source = sdl.SDL_RWFromFP(in, SDL_FALSE);
    if (!source) return Fail(std::string("it cannot be read (") + sdl.SDL_GetError() + ")");
    SDL_Surface* decoded = loadJpeg(source);
    sdl.SDL_RWclose(source);
    if (!decoded)
        return Fail(std::string("its JPEG data cannot be read (") + sdl.SDL_GetError() + ")");
    // The decoder reads the frame header that was checked; a file that
    // changed in between is not shown.
    if (decoded->w != static_cast<int>(header.width) ||
        decoded->h != static_cast<int>(header.height)) {
        sdl.SDL_FreeSurface(decoded);
        return Fail("its JPEG data changed while it was read");
    }
    SDL_Surface* argb = sdl.SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    sdl.SDL_FreeSurface(decoded);
    if (!argb) return Fail(std::string("it cannot be converted (") + sdl.SDL_GetError() + ")");
    return argb;
}

// The picture `in` gives, as a 32-bit ARGB surface the caller frees.
Result<SDL_Surface*> decodeArgb(std::FILE* in, uint32_t maxSide) {
    // The header first: no decoder is handed a size that was not checked.
    const long start = std::ftell(in);
    const PictureHeader header = TRY(ReadPictureHeader(in));
    std::string refusal = PictureSizeRefusal(header, maxSide);
    if (!refusal.empty()) return Fail(refusal);
    if (start < 0 || std::fseek(in, start, SEEK_SET) != 0)
        return Fail(std::string("it cannot be read again (") + std::strerror(errno) + ")");
    const SdlLibrary* sdl = TRY(SdlLibrary::Get());
    return header.format == PictureFormat::Png ? decodePng(*sdl, in, maxSide)
                                               : decodeJpeg(*sdl, in, header);
}

Result<SDL_Surface*> decodeArgb(const std::filesystem::path& file) {
    FileHandle in(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!in) return Fail(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    return decodeArgb(in.get(), MaxPictureSide);
}

} // namespace

PictureCache::~PictureCache() {
    stopWorker();
    Clear();
}

WithWarning<PictureId> PictureCache::Load(const std::filesystem::path& file) {
    // Looked up by the path's own string first: a sprite asks every frame it
    // is drawn, and a copy of the name would cost an allocation each time.
    if (auto known = byFile_.find(file.native()); known != byFile_.end())
        return {known->second, {}};
    auto [it, fresh] = byFile_.try_emplace(file.string(), 0);
    if (!fresh) return {it->second, {}};
    // The header alone: the decoding waits for a view of it.
    Result<PictureHeader> header = Fail("");
    {
        FileHandle in(std::fopen(file.c_str(), "rb"), std::fclose);
        header = in ? ReadPictureHeader(in.get())
                    : Fail(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    }
    std::string refusal = header ? PictureSizeRefusal(*header) : header.error();
    if (!refusal.empty())
        return {0, "picture " + file.string() + " cannot be decoded (" + refusal +
                       "); it is not shown"};
    Picture& picture = pictures_.emplace_back();
    picture.file = file;
    picture.size = {static_cast<int32_t>(header->width), static_cast<int32_t>(header->height)};
    it->second = static_cast<PictureId>(pictures_.size());
    return {it->second, {}};
}

PictureInfo PictureCache::Info(PictureId picture) const {
    if (picture == 0 || picture > pictures_.size()) return {};
    return pictures_[picture - 1].size;
}

void PictureCache::freeView(View& view) {
    if (view.made) (*SdlLibrary::Get())->SDL_FreeSurface(view.made); // it made the surface
    view.made = nullptr;
}

// The record of `view`, made anew (in place of the one least recently
// prepared, when `ViewsKept` are there) when it has none.
PictureCache::View& PictureCache::viewFor(Picture& picture, const PictureView& view) {
    for (View& v : picture.views)
        if (v.view == view) return v;
    if (picture.views.size() >= ViewsKept) {
        auto oldest =
            std::min_element(picture.views.begin(), picture.views.end(),
                             [](const View& a, const View& b) { return a.used < b.used; });
        freeView(*oldest);
        picture.views.erase(oldest);
    }
    View& made = picture.views.emplace_back();
    made.view = view;
    return made;
}

WithWarning<PictureState> PictureCache::Prepare(PictureId id, const PictureView& view) {
    if (id == 0 || id > pictures_.size()) return {PictureState::Failed, {}};
    collect();
    Picture& picture = pictures_[id - 1];
    auto failed = [&]() -> WithWarning<PictureState> {
        if (picture.reported) return {PictureState::Failed, {}};
        picture.reported = true;
        return {PictureState::Failed, "picture " + picture.file.string() + " cannot be decoded (" +
                                          picture.failure + "); it is not shown"};
    };
    if (!picture.failure.empty()) return failed();
    View& v = viewFor(picture, view);
    v.used = ++uses_;
    switch (v.state) {
    case ViewState::Making:
        return {PictureState::Making, {}};
    case ViewState::Ready:
    case ViewState::Taken:
        return {PictureState::Ready, {}};
    case ViewState::Unmade:
        break;
    }
    if (background_ && startWorker()) {
        v.state = ViewState::Making;
        queue({id, picture.file, view, generation_});
        return {PictureState::Making, {}};
    }
    Result<SDL_Surface*> made = MakeView(picture.file, view);
    if (!made) {
        picture.failure = made.error();
        return failed();
    }
    v.made = *made;
    v.state = ViewState::Ready;
    return {PictureState::Ready, {}};
}

SDL_Surface* PictureCache::Take(PictureId id, const PictureView& view) {
    if (id == 0 || id > pictures_.size()) return nullptr;
    for (View& v : pictures_[id - 1].views) {
        if (!(v.view == view) || v.state != ViewState::Ready) continue;
        v.state = ViewState::Taken;
        SDL_Surface* made = v.made;
        v.made = nullptr;
        return made;
    }
    return nullptr;
}

void PictureCache::ForgetTaken() {
    for (Picture& picture : pictures_)
        for (View& v : picture.views)
            if (v.state == ViewState::Taken) v.state = ViewState::Unmade;
}

std::vector<PictureId> PictureCache::TakeArrivals() {
    collect();
    std::vector<PictureId> arrived;
    arrived.swap(arrived_);
    return arrived;
}

// The worker's finished jobs, into their views; a job for a view no longer
// wanted (cleared since, or replaced by another size) is dropped.
void PictureCache::collect() {
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_.empty()) return;
        done.swap(done_);
    }
    for (Done& d : done) {
        View* wanted = nullptr;
        if (d.job.generation == generation_ && d.job.picture <= pictures_.size())
            for (View& v : pictures_[d.job.picture - 1].views)
                if (v.view == d.job.view && v.state == ViewState::Making) wanted = &v;
        if (!wanted) {
            if (d.made) (*SdlLibrary::Get())->SDL_FreeSurface(*d.made);
            continue;
        }
        if (d.made) {
            wanted->made = *d.made;
            wanted->state = ViewState::Ready;
        } else {
            Picture& picture = pictures_[d.job.picture - 1];
            picture.failure = d.made.error();
            wanted->state = ViewState::Unmade;
        }
        if (std::find(arrived_.begin(), arrived_.end(), d.job.picture) == arrived_.end())
            arrived_.push_back(d.job.picture);
    }
}

// A job for the worker. A job of the same picture still waiting is dropped
// (its view goes back to unmade): while a window is resized, only the
// last size is worth decoding.
void PictureCache::queue(Job job) {
    const PictureId id = job.picture;
    std::vector<PictureView> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (it->picture == job.picture) {
                dropped.push_back(it->view);
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
        jobs_.push_back(std::move(job));
    }
    for (View& v : pictures_[id - 1].views)
        for (const PictureView& view : dropped)
            if (v.view == view && v.state == ViewState::Making) v.state = ViewState::Unmade;
    wake_.notify_one();
}

// The worker, started by the first job. Where no thread can be started (a
// build without threads, the process's limit reached), views are made at
// once from then on.
bool PictureCache::startWorker() {
    if (worker_.joinable()) return true;
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        background_ = false;
        return false;
    }
    return true;
}

// The worker: one job at a time, the oldest first.
void PictureCache::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Done done{std::move(job), Fail("")};
        done.made = MakeView(done.job.file, done.job.view);
        lock.lock();
        done_.push_back(std::move(done));
    }
}

void PictureCache::stopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    worker_.join();
    for (Done& d : done_)
        if (d.made) (*SdlLibrary::Get())->SDL_FreeSurface(*d.made);
    done_.clear();
}

Result<SDL_Surface*> PictureCache::MakeView(const std::filesystem::path& file,
                                            const PictureView& view) {
    SDL_Surface* decoded = TRY(decodeArgb(file));
    const SdlLibrary* sdl = *SdlLibrary::Get(); // it decoded the picture
    const PictureRect& part = view.part;
    // The file is read again for its pixels; one that changed since its
    // header was read may no longer hold the part.
    if (part.x < 0 || part.y < 0 || part.width < 1 || part.height < 1 ||
        part.x + part.width > decoded->w || part.y + part.height > decoded->h) {
        sdl->SDL_FreeSurface(decoded);
        return Fail("it changed while it was read");
    }
    if (part.x == 0 && part.y == 0 && part.width == decoded->w && part.height == decoded->h &&
        view.width == decoded->w && view.height == decoded->h)
        return decoded;
    SDL_Surface* scaled = sdl->SDL_CreateRGBSurfaceWithFormat(0, view.width, view.height, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!scaled) {
        std::string why = std::string("no memory for its pixels (") + sdl->SDL_GetError() + ")";
        sdl->SDL_FreeSurface(decoded);
        return Fail(why);
    }
    ScalePixels(static_cast<const uint32_t*>(decoded->pixels), decoded->pitch, part,
                static_cast<uint32_t*>(scaled->pixels), scaled->pitch, view.width, view.height);
    sdl->SDL_FreeSurface(decoded);
    return scaled;
}

Result<PixelImage> PictureCache::Decode(const std::filesystem::path& file) {
    FileHandle in(std::fopen(file.c_str(), "rb"), std::fclose);
    Result<PixelImage> image =
        in ? Decode(in.get())
           : Fail(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    if (!image) return Fail(file.string() + " cannot be decoded: " + image.error());
    return image;
}

Result<PixelImage> PictureCache::Decode(std::FILE* in, uint32_t maxSide) {
    SDL_Surface* s = TRY(decodeArgb(in, maxSide));
    const SdlLibrary* sdl = *SdlLibrary::Get(); // it decoded the picture
    PixelImage image{s->w, s->h, {}};
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    const int converted =
        sdl->SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch,
                               SDL_PIXELFORMAT_RGBA32, image.rgba.data(), s->w * 4);
    sdl->SDL_FreeSurface(s);
    if (converted != 0)
        return Fail(std::string("it cannot be converted (") + sdl->SDL_GetError() + ")");
    return image;
}

void PictureCache::Clear() {
    // Pictures exist only once the library has been opened; a job under
    // way finishes into `done_` and is dropped there by its generation.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.clear();
    }
    for (Picture& picture : pictures_)
        for (View& v : picture.views)
            freeView(v);
    pictures_.clear();
    byFile_.clear();
    ++generation_;
    collect();
}

} // namespace tsuzuri
