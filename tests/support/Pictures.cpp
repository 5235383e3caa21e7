#include "tests/support/Pictures.h"

#include <array>
#include <vector>

namespace tsuzuri::testing {

namespace {

// Deflate's bits, packed from the low bit of each byte up.
class BitWriter {
public:
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    // A Huffman code goes out from its highest bit.
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i)
            bit((code >> i) & 1);
    }
    std::string Take() {
        if (used_ > 0) bytes_.push_back(static_cast<char>(current_));
        return std::move(bytes_);
    }

private:
    void bit(uint32_t b) {
        current_ |= static_cast<uint8_t>(b << used_);
        if (++used_ == 8) {
            bytes_.push_back(static_cast<char>(current_));
            current_ = 0;
            used_ = 0;
        }
    }
    std::string bytes_;
    uint8_t current_ = 0;
    int used_ = 0;
};

// A zlib stream of `count` (at least 1) zero bytes in one dynamic Huffman
// block that knows three symbols: literal 0 ("10"), end of block ("11") and
// a copy of 258 bytes ("0") at distance 1 ("0"); two bits per 258 bytes.
std::string zlibZeros(uint64_t count) {
    BitWriter out;
    out.Bits(1, 1);         // the final block
    out.Bits(2, 2);         // dynamic codes
    out.Bits(286 - 257, 5); // literal and length codes 0 to 285
    out.Bits(0, 5);         // one distance code
    out.Bits(18 - 4, 4);    // code-length code lengths given, in their order:
    const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int symbol : order)
        out.Bits(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
    // The code lengths, in the code-length code: 18 is "0", 1 is "10", 2 is "11".
    auto zeros = [&](int n) {
        while (n > 0) {
            int run = n > 138 ? 138 : n;
            out.Code(0, 1);
            out.Bits(static_cast<uint32_t>(run - 11), 7);
            n -= run;
        }
    };
    out.Code(3, 2); // literal 0: length 2
    zeros(255);     // 1 to 255
    out.Code(3, 2); // 256, end of block: length 2
    zeros(28);      // 257 to 284
    out.Code(2, 2); // 285, a length of 258: length 1
    out.Code(2, 2); // distance code 0: length 1
    // Canonical codes: 285 is "0", literal 0 "10", end of block "11"; distance 0 is "0".
    out.Code(2, 2);
    uint64_t left = count - 1;
    for (; left >= 258; left -= 258)
        out.Code(0, 2);
    for (; left > 0; --left)
        out.Code(2, 2);
    out.Code(3, 2);
    std::string stream = "\x78\x01" + out.Take();
    // Adler-32 of zero bytes: the sum stays 1, the sum of sums grows by one a byte.
    const uint32_t adler = static_cast<uint32_t>(count % 65521) << 16 | 1;
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<char>(adler >> shift));
    return stream;
}

uint32_t crc32(const std::string& bytes, size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void bigEndian(std::string& out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    bigEndian(png, static_cast<uint32_t>(data.size()), 4);
    const size_t start = png.size();
    png += type;
    png += data;
    bigEndian(png, crc32(png, start), 4);
}

void segment(std::string& jpeg, uint8_t marker, const std::string& data) {
    jpeg.push_back('\xFF');
    jpeg.push_back(static_cast<char>(marker));
    bigEndian(jpeg, static_cast<uint32_t>(data.size() + 2), 2);
    jpeg += data;
}

} // namespace

std::string ZeroPng(uint32_t width, uint32_t height, uint32_t rows, PngColor color,
                    uint32_t paletteRgb) {
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    bigEndian(header, width, 4);
    bigEndian(header, height, 4);
    header += {'\x08', static_cast<char>(color), '\0', '\0', '\0'};
    chunk(png, "IHDR", header);
    if (color == PngColor::Palette) {
        std::string palette;
        bigEndian(palette, paletteRgb, 3);
        chunk(png, "PLTE", palette);
    }
    const uint64_t rowBytes = 1 + uint64_t{width} * (color == PngColor::Rgb ? 3 : 1);
    chunk(png, "IDAT", zlibZeros(rowBytes * (rows < height ? rows : height)));
    chunk(png, "IEND", "");
    return png;
}

std::string TinyJpeg(uint32_t width, uint32_t height, bool progressive) {
    std::string jpeg = "\xFF\xD8";
    segment(jpeg, 0xDB, std::string(1, '\0') + std::string(64, '\x01')); // one table of ones
    std::string frame = "\x08";
    bigEndian(frame, height, 2);
    bigEndian(frame, width, 2);
    frame += '\x03';
    for (char id : {'\x01', '\x02', '\x03'})
        frame += {id, '\x11', '\0'}; // no subsampling, table 0
    segment(jpeg, progressive ? 0xC2 : 0xC0, frame);
    // A DC and an AC table of one code each, "0": no difference, end of block.
    std::string tables;
    for (char tableClass : {'\x00', '\x10'})
        tables += std::string(1, tableClass) + '\x01' + std::string(15, '\0') + '\0';
    segment(jpeg, 0xC4, tables);
    std::string scan = "\x03";
    for (char id : {'\x01', '\x02', '\x03'})
        scan += {id, '\0'};
    // Baseline: coefficients 0 to 63; progressive: the first DC scan.
    scan += progressive ? std::string("\0\0\0", 3) : std::string("\0\x3F\0", 3);
    segment(jpeg, 0xDA, scan);
    jpeg += std::string(16, '\0');
    jpeg += "\xFF\xD9";
    return jpeg;
}

} // namespace tsuzuri::testing
