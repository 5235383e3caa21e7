#include "platform/sdl/PngEncoder.h"

#include "platform/sdl/SdlLibrary.h"

#include <array>
#include <cstring>
#include <limits>

namespace tsuzuri {

namespace {

// Deflate's level: 2 is as fast as 1 on drawn frames and a little smaller.
constexpr int DeflateLevel = 2;
// The compressed bytes are cut into IDAT chunks of at most this many.
constexpr size_t ChunkBytes = 1 << 20;

void put32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Appends a chunk of `type` and `data` with its length and CRC.
void putChunk(const SdlLibrary& z, std::vector<uint8_t>& out, const char (&type)[5],
              const uint8_t* data, size_t size) {
    put32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    put32(out, static_cast<uint32_t>(
                   z.crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Deletes a deflate stream however the encoding ends.
struct Deflater {
    const SdlLibrary& z;
    z_stream stream{};
    bool open = false;
    ~Deflater() {
        if (open) z.deflateEnd(&stream);
    }
};

} // namespace

Result<std::vector<uint8_t>> EncodePngRgb(const PixelImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return Fail("no picture to encode");
    // A row with its filter byte must fit deflate's input counter.
    const size_t rowBytes = 1 + static_cast<size_t>(image.width) * 3;
    if (rowBytes > std::numeric_limits<uInt>::max() / 2)
        return Fail("PNG encoding failed: the picture is too wide");
    Result<const SdlLibrary*> library = SdlLibrary::Get();
    if (!library) return Fail("PNG encoding failed: " + library.error());
    const SdlLibrary& z = **library;

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::array<uint8_t, 13> header{};
    for (int i = 0; i < 4; ++i) {
        header[static_cast<size_t>(i)] = static_cast<uint8_t>(image.width >> (24 - 8 * i));
        header[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(image.height >> (24 - 8 * i));
    }
    header[8] = 8;  // bits a channel
    header[9] = 2;  // RGB
    header[10] = 0; // deflate
    header[11] = 0; // the five row filters
    header[12] = 0; // not interlaced
    putChunk(z, out, "IHDR", header.data(), header.size());

    Deflater deflater{z};
    if (z.deflateInit2_(&deflater.stream, DeflateLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY,
                        ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK)
        return Fail("PNG encoding failed: zlib cannot start");
    deflater.open = true;
    z_stream& stream = deflater.stream;
    std::vector<uint8_t> row(rowBytes), compressed(ChunkBytes);
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    // Hands the full buffer on as an IDAT chunk.
    auto drain = [&] {
        const size_t size = compressed.size() - stream.avail_out;
        if (size == 0) return;
        putChunk(z, out, "IDAT", compressed.data(), size);
        stream.next_out = compressed.data();
        stream.avail_out = static_cast<uInt>(compressed.size());
    };
    const uint8_t* rgba = image.rgba.data();
    for (int32_t y = 0; y < image.height; ++y) {
        row[0] = 0; // no filter
        uint8_t* rgb = row.data() + 1;
        for (int32_t x = 0; x < image.width; ++x, rgba += 4, rgb += 3)
            std::memcpy(rgb, rgba, 3);
        const bool last = y + 1 == image.height;
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        for (;;) {
            const int status = z.deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_END) break;
            if (status != Z_OK && status != Z_BUF_ERROR)
                return Fail("PNG encoding failed: zlib error " + std::to_string(status));
            if (stream.avail_out == 0) {
                drain();
                continue;
            }
            if (!last && stream.avail_in == 0) break;
            // Room left and yet not done: zlib cannot go on.
            return Fail("PNG encoding failed: zlib stopped short");
        }
    }
    drain();
    putChunk(z, out, "IEND", nullptr, 0);
    return out;
}

} // namespace tsuzuri
