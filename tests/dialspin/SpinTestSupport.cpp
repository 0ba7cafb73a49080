/*
 * Gives a spin edit its limits before its value, since writing a value clamps it.
 */
#include "tests/dialspin/SpinTestSupport.h"

BeepCounter::BeepCounter() = default;
BeepCounter::~BeepCounter() = default;

void ConfigureAsPort(TDialSpinEdit& edit) {
  edit.SetDialIncrement(1);
  edit.SetIncrement(1);
  edit.SetMaxValue(65535);
  edit.SetMinValue(1);
  edit.SetValue(6667);
  edit.SetZeroSign("0");
}
