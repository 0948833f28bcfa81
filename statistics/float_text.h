#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The decimal separator of the process's numeric locale (LC_NUMERIC), "." when the locale gives none.
// Safe from any thread as long as nobody calls setlocale at the same time.
std::string LocaleDecimalSeparator();

// The general text form of a floating-point number: at most 15 significant digits, the shortest text that
// shows the rounded value, no thousands separator. Exponent notation ("1.5E-7", "2E20") is used only for
// magnitudes below 0.00001 or with more than 15 digits before the separator; 0 gives "0".
std::string FormatGeneralFloat(double value, std::string_view decimalSeparator);
std::string FormatGeneralFloat(double value);  // with LocaleDecimalSeparator()

// Reads a finite decimal floating-point number written with decimalSeparator (optional sign, optional
// exponent, spaces around it allowed). A "." where the separator is something else does not count as one.
// False, with value untouched, for an empty or malformed text.
bool ParseGeneralFloat(std::string_view text, std::string_view decimalSeparator, double& value);
bool ParseGeneralFloat(std::string_view text, double& value);  // with LocaleDecimalSeparator()

// Reads a whole decimal number (optional sign, spaces around it allowed) that fits 64 bits.
// False, with value untouched, for an empty, malformed or out-of-range text.
bool ParseDecimalInt64(std::string_view text, int64_t& value);

}  // namespace qm
