#pragma once

#include <string_view>

namespace tavolux {

// Whether an RGB colour profile (its bytes, as embedded) describes sRGB: converting 8-bit colours
// through it to sRGB moves no channel by more than a level of rounding, so the conversion can be
// skipped. Decided by converting a grid of colours the first time a profile is seen, then
// remembered for the few profiles seen last (photos from one camera or phone share theirs).
// Thread-safe.
bool describes_srgb(std::string_view profile);

}  // namespace tavolux
