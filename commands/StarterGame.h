// The starter game of `tsuzuri new`: a title and two chapters with one
// choice, one picture, one BGM and one SE, all made here (the pictures
// drawn and the clips synthesised), and the story source they are built from.
#pragma once

#include "author/StorySource.h"

namespace tsuzuri {

inline constexpr const char* StarterSourceFile = "story.txt";

// Every file of the starter game by its path in the game folder, the story
// source among them; its tables are built from the source.
StoryTables StarterGameFiles();

// A PNG of 8-bit RGBA pixels (width x height x 4 bytes), stored without compression.
std::string EncodePngStored(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
// A mono 16-bit PCM WAV of `samples` at `rate` per second.
std::string EncodeWav(const std::vector<int16_t>& samples, int32_t rate);

} // namespace tsuzuri
