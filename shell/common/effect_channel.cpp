// SPDX-License-Identifier: MIT
#include "shell/common/effect_channel.h"

namespace velno {

// Only a noStop effect is dropped, and only while the channel sounds; any other effect reaches
// start(), which cuts off whatever plays.
bool playOnEffectChannel(EffectOutput& output, int number, bool noStop) {
    if (decideEffect(output.isPlaying(), noStop) == EffectDecision::Drop) return false;
    return output.start(number);
}

}  // namespace velno
