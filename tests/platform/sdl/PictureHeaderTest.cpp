// The header a picture declares, read from its bytes as the decoders will
// read them: a JPEG's segments are skipped by their lengths, so a frame
// header hidden in a segment's contents is not the one that counts.
#include "platform/sdl/PictureHeader.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

// Presents the bytes as a FILE, which is what ReadPictureHeader reads from. The stream uses the
// string's own memory, and the cast is sound because "rb" only reads.
Result<PictureHeader> read(const std::string& bytes) {
    std::FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    Result<PictureHeader> header = ReadPictureHeader(in);
    std::fclose(in);
    return header;
}

// A JPEG whose frame header (of 30000x20000) comes after `before`.
std::string jpegAfter(const std::string& before) {
    const std::string jpeg = TinyJpeg(30000, 20000);
    // The first two bytes are the JPEG start marker, which must stay in front; `before` goes
    // between it and the first segment.
    return jpeg.substr(0, 2) + before + jpeg.substr(2);
}

struct HeaderCase {
    const char* name;
    // A literal given without a length ends at its first zero byte, so a case that needs the bytes
    // after one states the length.
    std::string bytes;
    uint32_t width, height; // 0: refused
    const char* why;        // the start of the refusal
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

// An APP1 segment whose contents look like a frame header of 16x16.
const std::string fakeFrame =
    std::string("\xFF\xE1\x00\x0B", 4) + std::string("\xFF\xC0\x00\x11\x08\x00\x10\x00\x10", 9);

// Must stay below fakeFrame, since globals of one file are initialised from top to bottom. The
// fake segment's length 0x000B is 11: two length bytes and nine of contents, so skipping by it
// lands just past the fake header. A PNG's height ends at byte 24 (8 of signature, 8 of chunk
// length and type, 4 of width, 4 of height), so 23 bytes cut it one short; its chunk type starts
// at offset 12, where "IDAT" is put in.
const HeaderCase headerCases[] = {
    {"Png", ZeroPng(30000, 20000, 1), 30000, 20000, nullptr},
    {"BaselineJpeg", TinyJpeg(30000, 20000), 30000, 20000, nullptr},
    {"ProgressiveJpeg", TinyJpeg(65000, 65000, true), 65000, 65000, nullptr},
    {"AFrameHeaderInsideASegmentIsSkipped", jpegAfter(fakeFrame), 30000, 20000, nullptr},
    {"FillBytesAndAStuffedZeroBeforeAMarker", jpegAfter(std::string("\xFF\x00\xFF\xFF", 4)), 30000,
     20000, nullptr},
    {"BytesBetweenSegmentsAreSkipped", jpegAfter("garbage"), 30000, 20000, nullptr},
    {"ARestartMarkerHasNoLength", jpegAfter("\xFF\xD0"), 30000, 20000, nullptr},
    {"Empty", "", 0, 0, "the file is empty"},
    {"Gif", "GIF89a\x01\x00\x01\x00", 0, 0, "it is neither a PNG nor a JPEG picture"},
    {"PngSignatureCutShort", "\x89PNG", 0, 0, "its PNG header is cut short"},
    {"PngIhdrCutShort", ZeroPng(30000, 20000, 1).substr(0, 23), 0, 0,
     "its PNG header is cut short"},
    {"PngWithoutIhdrFirst", ZeroPng(8, 8, 1).replace(12, 4, "IDAT"), 0, 0,
     "its PNG header does not begin with an IHDR chunk"},
    {"JpegStartAlone", "\xFF\xD8", 0, 0, "its JPEG header is cut short before its frame header"},
    {"JpegSegmentPastTheEnd", std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6), 0, 0,
     "its JPEG header is cut short before its frame header"},
    {"JpegFrameHeaderCutShort", TinyJpeg(30000, 20000).substr(0, 75), 0, 0,
     "its JPEG header is cut short before its frame header"},
    {"JpegSegmentLengthUnderTwo", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), 0, 0,
     "its JPEG data has a segment shorter than its length field"},
    {"JpegScanBeforeFrame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), 0, 0,
     "its JPEG data has a scan before its frame header"},
    {"JpegEndBeforeFrame", "\xFF\xD8\xFF\xD9", 0, 0, "its JPEG data ends before its frame header"},
    {"JpegWithoutHeight", TinyJpeg(30000, 0), 0, 0, "its JPEG frame header declares no height"},
};

class PictureHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeaderTest, ReadsTheDeclaredSizeOrSaysWhyNot) {
    const HeaderCase& c = GetParam();
    Result<PictureHeader> header = read(c.bytes);
    // A case with a reason expects a refusal, and its width and height are not looked at.
    if (c.why) {
        ASSERT_FALSE(header.ok());
        // Compared in full, so a change to the wording of a refusal must be made in the table too.
        EXPECT_EQ(header.error(), c.why);
        return;
    }
    ASSERT_TRUE(header.ok()) << header.error();
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    // The first byte tells the formats apart: 0xFF begins a JPEG, 0x89 a PNG. The empty case has
    // returned above, so there is a first byte.
    EXPECT_EQ(header->format, c.bytes[0] == '\xFF' ? PictureFormat::Jpeg : PictureFormat::Png);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Headers, PictureHeaderTest, ::testing::ValuesIn(headerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit is a separate step from reading: the reader reports 65000x65000 without objection. It
// holds for each side, not the area, so 8193x1 is refused though it has far fewer pixels than
// 8192x8192, which passes.
TEST(PictureSizeRefusal, AllowsUpTo8192ASideAndNoEmptyPicture) {
    EXPECT_EQ(PictureSizeRefusal({PictureFormat::Png, 8192, 8192}), "");
    EXPECT_EQ(PictureSizeRefusal({PictureFormat::Png, 540, 400}), "");
    EXPECT_EQ(PictureSizeRefusal({PictureFormat::Jpeg, 8193, 1}),
              "it declares 8193x1 pixels, more than the 8192x8192 a picture may have");
    EXPECT_EQ(PictureSizeRefusal({PictureFormat::Png, 1, 8193}),
              "it declares 1x8193 pixels, more than the 8192x8192 a picture may have");
    EXPECT_EQ(PictureSizeRefusal({PictureFormat::Png, 0, 5}), "it declares 0x5 pixels, none");
}

} // namespace
