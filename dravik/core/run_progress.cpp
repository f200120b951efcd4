/*
 * Turns a log's size and the bytes read so far into the progress bar's maximum and position, the
 * whole percentage between them, the next position where that percentage can rise, and the window
 * title that shows it.
 */
#include "dravik/core/run_progress.h"

#include <algorithm>
#include <limits>

namespace dravik {

std::int64_t ProgressMaximum(std::int64_t size)
{
    // Example: a 1000-byte log has 7 whole units of 128, so the maximum is 70; a log under 128
    // bytes gives 0.
    return size > 0 ? 10 * (size / ProgressUnit) : 0;
}

int ProgressPercent(std::int64_t position, std::int64_t maximum)
{
    if (maximum <= 0 || position <= 0)
        return 0;
    const std::int64_t whole = position / maximum;
    const std::int64_t rest = position % maximum;
    // rest × 100 overflows only for files of some 10^16 bytes; go through long double there.
    const std::int64_t part = rest <= std::numeric_limits<std::int64_t>::max() / 100
        ? rest * 100 / maximum
        : static_cast<std::int64_t>(static_cast<long double>(rest) * 100 / maximum);
    return static_cast<int>(std::min<std::int64_t>(whole * 100 + part, std::numeric_limits<int>::max()));
}

std::int64_t NextPercentPosition(int percent, std::int64_t maximum)
{
    if (maximum <= 0 || percent < 0)
        return std::numeric_limits<std::int64_t>::max();
    // ceil((percent + 1) × maximum / 100), split so that nothing overflows
    const std::int64_t next = percent + 1;
    // Example: percent 64, maximum 70: next is 65, so 65 × 0 + (65 × 70 + 99) / 100 = 46, and 46 ×
    // 100 / 70 rounds down to 65, while 45 gives 64.
    return next * (maximum / 100) + (next * (maximum % 100) + 99) / 100;
}

std::string ProgressTitle(int percent)
{
    return "Dravik (Processing " + std::to_string(percent) + "%)";
}

} // namespace dravik
