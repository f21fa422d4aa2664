#pragma once
// Sample-level operations on blocks of 16-bit stereo PCM (left sample first), in place.
// A sample is scaled by multiplying in floating point and truncating toward zero; a result
// beyond full scale is held at full scale instead of wrapping to the opposite sign.

#include <cstddef>
#include <cstdint>

namespace vx {

// Largest absolute sample value of the block; -32768 counts as 32767.
int16_t PeakLevel(const void* block, size_t bytes);

// Lowers minimum and raises maximum over the samples; true, stopping at once, as soon as
// the minimum reaches -32768 or the maximum reaches 32767.
bool ScanPeaks(const void* block, size_t samples, int16_t& minimum, int16_t& maximum);

// Every sample becomes trunc(sample * gain), held within -32768..32767.
void ScaleBlock(void* block, size_t samples, double gain);
// The same in single precision, as the file normaliser computes.
void ScaleBlock(void* block, size_t samples, float gain);

// choice 1: each frame's right sample becomes its left; choice 0: the left becomes the right.
void CopyChannel(void* block, size_t samples, int choice);

// Exchanges the two samples of every frame.
void SwapChannels(void* block, size_t bytes);

// Exchanges the two bytes of every sample.
void SwapBytes(void* block, size_t bytes);

// Gain that brings a track with peak (from PeakLevel) to percent of full scale. A silent
// track (peak 0) is left as it is.
double NormalizeGain(int percent, int peak);

// Gain from the running minimum and maximum of ScanPeaks: the larger swing reaches
// percent of full scale. A side without samples of its sign does not limit the gain; a
// silent file is left as it is.
double NormalizeGainFromRange(int percent, int minimum, int maximum);

} // namespace vx
