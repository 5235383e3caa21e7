// The WAV header reader that gives a clip's length, on arbitrary bytes: the
// first eight bytes are the file's size, the rest its first bytes. A length
// is finite and not negative, or there is one message.
#include "fuzz/FuzzGame.h"
#include "platform/audio/ClipLength.h"

#include <cmath>
#include <cstring>

using namespace tsuzuri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    uint64_t fileSize = 0;
    std::memcpy(&fileSize, data, sizeof fileSize);
    Result<double> length = WavLength(fuzz::AsText(data + 8, size - 8), fileSize);
    if (length && !(std::isfinite(*length) && *length >= 0))
        fuzz::Fail("a WAV length that is negative or not finite");
    if (!length && length.error().empty()) fuzz::Fail("a refused WAV header gave no message");
    return 0;
}
