/*
 * Finds the length and strength of a moment's pulse in a small table, and passes reported moments
 * to the output held in GameServices.
 */
#include "game/app/Haptics.h"

#include <array>

#include "game/app/GameServices.h"

namespace {
struct MomentPulse {
  HapticMoment moment;
  HapticPulse pulse;
};
constexpr std::array<MomentPulse, 3> kPulses = {{
    {HapticMoment::HeroHit, {60, 0.8f}},
    {HapticMoment::HeavyStroke, {35, 0.5f}},
    {HapticMoment::Kill, {50, 0.65f}},
}};
}  // namespace

HapticPulse hapticPulse(HapticMoment moment) {
  for (const MomentPulse& p : kPulses)
    if (p.moment == moment) return p.pulse;
  // A moment without a row gets the first one, the HeroHit pulse.
  return kPulses.front().pulse;
}

// Takes ownership; an output installed earlier is destroyed.
void setHapticOutput(std::unique_ptr<HapticOutput> output) {
  GameServices::current().haptics = std::move(output);
}

void feelMoment(HapticMoment moment) {
  if (HapticOutput* output = GameServices::current().haptics.get()) output->pulse(moment);
}
