/*
 * Converts doubles and 64-bit integers to and from text. FormatGeneralFloat rounds through
 * printf's exponent form to 15 significant digits and drops trailing zeros. It then lays the
 * digits out either plainly or with an E exponent. ParseGeneralFloat maps the given decimal
 * separator back to "." and hands the rest to from_chars. The overloads without a separator use
 * the LC_NUMERIC one. A leading "+" and surrounding spaces and tabs are handled here because
 * from_chars accepts neither.
 */
#include "statistics/float_text.h"

#include <langinfo.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm {

namespace {

// Only spaces and tabs are trimmed; any other whitespace stays and makes the parsers refuse the
// text.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// from_chars takes a "-" but no "+"; one "+" is dropped here, and a second sign after it refused.
bool StripPlusSign(std::string_view& number) {
    // Empty text is refused here, so both parsers return false for a blank or missing value.
    if (number.empty()) return false;
    if (number.front() != '+') return true;
    number.remove_prefix(1);
    return !number.empty() && number.front() != '+' && number.front() != '-';
}

}  // namespace

std::string LocaleDecimalSeparator() {
    const char* radix = nl_langinfo(RADIXCHAR);
    if (radix == nullptr || *radix == '\0') return ".";
    return radix;
}

std::string FormatGeneralFloat(double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // "%.14e" rounds to 15 significant digits: d.dddddddddddddde±x.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string_view text(buffer);
    std::string result;
    if (text.front() == '-') {
        result = "-";
        text.remove_prefix(1);
    }
    const size_t exponentAt = text.find('e');
    std::string digits;
    for (char c : text.substr(0, exponentAt)) {
        if (c != '.') digits += c;
    }
    // For example, 0.00012345 prints as 1.23450000000000e-04, so the exponent is -4 and the digits
    // become 12345 once the trailing zeros are trimmed.
    const int exponent = std::atoi(std::string(text.substr(exponentAt + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    constexpr int kPrecision = 15;
    // Outside this range the exponent form is used: 1.5e-7 gives 1.5E-7 and 1e15 gives 1E15.
    if (exponent < -5 || exponent >= kPrecision) {
        result += digits[0];
        if (digits.size() > 1) {
            result += decimalSeparator;
            result += digits.substr(1);
        }
        result += 'E';
        result += std::to_string(exponent);
        return result;
    }
    if (exponent < 0) {
        result += '0';
        result += decimalSeparator;
        // An exponent of -4 puts three zeros after the separator, giving 0.00012345.
        result.append(static_cast<size_t>(-exponent - 1), '0');
        result += digits;
        return result;
    }
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    // For 1500 the digits are 15 and the exponent is 3, so there are four integer digits and 15 is
    // padded with 00. For 12.5 the digits 125 split below into 12, the separator and 5.
    if (digits.size() <= integerDigits) {
        result += digits;
        result.append(integerDigits - digits.size(), '0');
        return result;
    }
    result += digits.substr(0, integerDigits);
    result += decimalSeparator;
    result += digits.substr(integerDigits);
    return result;
}

std::string FormatGeneralFloat(double value) { return FormatGeneralFloat(value, LocaleDecimalSeparator()); }

bool ParseGeneralFloat(std::string_view text, std::string_view decimalSeparator, double& value) {
    text = TrimSpaces(text);
    if (decimalSeparator.empty()) decimalSeparator = ".";
    std::string plain;
    for (size_t i = 0; i < text.size();) {
        // The separator is matched before the character test and as a whole string. With "," the
        // text "1,5" becomes "1.5", while a "." is rejected by the test below.
        if (text.substr(i, decimalSeparator.size()) == decimalSeparator) {
            plain += '.';
            i += decimalSeparator.size();
            continue;
        }
        const char c = text[i];
        const bool allowed = (c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!allowed) return false;  // also keeps out "inf", "nan" and a foreign separator
        plain += c;
        ++i;
    }
    std::string_view number(plain);
    if (!StripPlusSign(number)) return false;
    double parsed = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // The whole text must be consumed. Text such as "1e" or "1-2" parses only "1" and is refused,
    // and so are results out of range or not finite.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool ParseGeneralFloat(std::string_view text, double& value) {
    return ParseGeneralFloat(text, LocaleDecimalSeparator(), value);
}

bool ParseDecimalInt64(std::string_view text, int64_t& value) {
    text = TrimSpaces(text);
    if (!StripPlusSign(text)) return false;
    int64_t parsed = 0;
    // Base 10 only; a number beyond the int64 range gives a range error and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

}  // namespace qm
