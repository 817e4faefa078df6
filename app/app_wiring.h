#pragma once
// The wiring room: every production fill of a slot, one room a subsystem
// (app/wiring/<subsystem>.cc), called in the order of the start-up sequence.
// A subsystem that lands adds its room; the slots no room fills yet run
// without their feature.

namespace bl {

// Fills every slot; appMain calls it once, before the first store wakes.
void wireApp();
// Empties what wireApp filled (tests).
void unwireAppForTest();

}  // namespace bl
