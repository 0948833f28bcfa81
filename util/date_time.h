#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace qm {

// A point in local time: days since 1899-12-30 00:00, the fraction being the time of day.
// Spans between two values are in days. 0 doubles as "no date" where a routine says so.
using TDateTime = double;

inline constexpr double kMsPerDay = 86400000.0;
inline constexpr double kSecondsPerDay = 86400.0;

// The current local time.
TDateTime Now();

// Builds a value from calendar fields. False (out untouched) for an impossible date or time:
// month 1..12, day within the month, year 1..9999, hour 0..23, minute and second 0..59, ms 0..999.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& out);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms, TDateTime& out);

// Splits a value into calendar fields; the value is first rounded to whole milliseconds.
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second, int& ms);

// Conversions between local date-time values and the system clock. The local time zone
// (including daylight saving) is that of the process.
TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point tp);
std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime value);
TDateTime DateTimeFromTimeT(std::time_t t);
std::time_t TimeTFromDateTime(TDateTime value);  // whole seconds, truncated

// The process locale's short-date format (LC_TIME's "%x") with a four-digit year: a
// two-digit year would not read back outside one century (the C locale's "%m/%d/%y").
std::string ShortDateFormat();

// Local text in the process locale's LC_TIME formats: the short date (ShortDateFormat) and
// the long time ("%X"). DateTimeToText joins them with one space and leaves the time out
// when the value stands exactly at midnight.
std::string DateToText(TDateTime value);
std::string TimeToText(TDateTime value);
std::string DateTimeToText(TDateTime value);

// Reads text written by DateTimeToText (date alone meaning midnight), by DateToText or by
// TimeToText (a time alone gives a value below 1). Surrounding spaces are ignored. False,
// with out untouched, when the text is not in those forms or names an impossible date.
bool TextToDateTime(std::string_view text, TDateTime& out);

}  // namespace qm
