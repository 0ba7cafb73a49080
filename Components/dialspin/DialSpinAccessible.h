// How screen readers see the spin edit: a spin button with its value and range, which they may
// also set, holding its arrows and its dial as named buttons.
#pragma once

class TDialSpinEdit;

namespace dialspin {

// Makes the spin edit's parts known to Qt's accessibility; once per program, from the first
// spin edit made.
void InstallAccessibility();

// Tells a listening screen reader that the value shown has changed.
void ValueChanged(TDialSpinEdit& edit);

}  // namespace dialspin
