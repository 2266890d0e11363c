#pragma once
// 16-bit PCM mono WAV writer.

#include <filesystem>

#include "synth.h"

namespace synth {

/// Writes the buffer as a 44.1 kHz 16-bit mono WAV; throws std::runtime_error on failure.
void writeWav(const std::filesystem::path& file, const Buffer& b);

}  // namespace synth
