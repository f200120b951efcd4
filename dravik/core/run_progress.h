#pragma once

// Progress of a run in the game's 128-byte units: the bar's maximum is ten units per 128 bytes of
// the log, its position nine units per 128-byte read taken, so reading ends at 90 % and the end of
// the run fills the bar. All arithmetic is 64-bit.

#include <cstdint>
#include <string>

namespace dravik {

inline constexpr std::int64_t ProgressUnit = 128;

// 10 × (size div 128).
std::int64_t ProgressMaximum(std::int64_t size);
// 9 × (bytes taken div 128), where the bytes taken are the consumed bytes rounded up to whole
// 128-byte reads, and no read goes past the end of the file. Inline: it runs for every line.
inline std::int64_t ProgressPosition(std::int64_t consumed, std::int64_t size)
{
    if (consumed <= 0 || size <= 0)
        return 0;
    // min(consumed rounded up to 128, size) div 128
    const std::int64_t reads = (consumed - 1) / ProgressUnit + 1;
    const std::int64_t whole = size / ProgressUnit;
    return 9 * (reads < whole ? reads : whole);
}
// position × 100 div maximum; 0 while the maximum is 0 (a log shorter than 128 bytes).
int ProgressPercent(std::int64_t position, std::int64_t maximum);
// The least position whose percentage is above percent (so a run needs to look again only there);
// the largest position when no position is.
std::int64_t NextPercentPosition(int percent, std::int64_t maximum);
// "Dravik (Processing N%)"
std::string ProgressTitle(int percent);

} // namespace dravik
