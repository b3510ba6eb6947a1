#pragma once

#include <string>

namespace orvex::text {

// "%.2f": exactly two decimals, rounded to nearest from the exact binary value (ties to
// even), a leading minus for any negative value (-0.001 gives -0.00), no thousands
// separators, whatever the locale of the process.
std::string formatFixed2(double d);

}  // namespace orvex::text
