// The text of a number cell's value: the shortest decimal form that reads back as the same
// double. Plain notation always shows a fractional part ("300.0", "0.5"); from 1e16 up, and
// below 1e-4 (but not zero), exponent notation with a sign and at least two exponent digits
// ("1e+16", "2.5e-07"). Pure function; any thread may call it.
#pragma once

#include <string>

namespace quorvane {

std::string number_text(double number);

}  // namespace quorvane
