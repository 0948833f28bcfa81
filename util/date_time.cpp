/*
 * Converts between TDateTime day numbers, calendar fields, the system clock and locale text.
 * Encoding goes through std::chrono civil-day arithmetic offset by kUnixEpochDay. Decoding rounds
 * to whole milliseconds and splits with floor division, so values before 1899-12-30 land on the
 * right day. Clock conversions pass through localtime_r and mktime and follow the process time
 * zone. Text goes through strftime and strptime, using ShortDateFormat and "%X".
 */
#include "util/date_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <langinfo.h>

namespace qm {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// 1970-01-01 expressed as a TDateTime.
constexpr int64_t kUnixEpochDay = 25569;
// This is the integer twin of kMsPerDay, used so that rounded milliseconds split into day and time
// exactly.
constexpr int64_t kMsPerDayInt = 86400000;
// 0001-01-01 and 9999-12-31: the range in which values are decoded.
constexpr double kMinValue = -693593.0;
constexpr double kMaxValue = 2958466.0;

// C++ division truncates toward zero, so this rounds toward minus infinity instead. For example,
// FloorDiv(-1, 86400000) is -1, so -1 ms falls on 1899-12-29 at 23:59:59.999 rather than on day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Day 25569 is the sys_days epoch, so day number 0 maps to 1899-12-30.
sys_days SysDaysOf(int64_t dayNumber) { return sys_days(days(dayNumber - kUnixEpochDay)); }

// strftime may need tm_wday and tm_yday (for "%a" or "%j"), and mktime is never called here, so
// both are worked out from the calendar. Setting tm_isdst to -1 lets a later mktime decide on
// daylight saving.
std::tm TmOf(TDateTime value) {
    std::tm tm{};
    int year, month, day, hour, minute, second, ms;
    DecodeDateTime(value, year, month, day, hour, minute, second, ms);
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    const sys_days sd{ymd};
    tm.tm_wday = static_cast<int>(std::chrono::weekday(sd).c_encoding());
    // The day of the year is counted from January 1 of the same year; for example, 2024-03-01
    // gives 60 (31 + 29).
    tm.tm_yday = static_cast<int>((sd - sys_days{ymd.year() / std::chrono::January / 1}).count());
    tm.tm_isdst = -1;
    return tm;
}

std::string Format(const char* format, TDateTime value) {
    const std::tm tm = TmOf(value);
    char buffer[256];
    // strftime returns 0 when the text would not fit in 256 bytes, which yields an empty string.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

TDateTime FromTm(const std::tm& tm) {
    TDateTime out = 0;
    // A leap second (tm_sec 60) is held at :59 rather than refused.
    const int second = std::min(tm.tm_sec, 59);
    if (!TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, second, 0, out)) {
        // A tm outside the encodable range, such as a year after 9999, becomes 0, the "no date"
        // value.
        return 0;
    }
    return out;
}

// Parses all of text with format; only trailing spaces may remain.
bool ParseWhole(const std::string& text, const char* format, std::tm& tm) {
    // strptime sets only the fields its format names, so clearing tm first makes a date-only parse
    // mean midnight.
    tm = std::tm{};
    const char* end = strptime(text.c_str(), format, &tm);
    if (end == nullptr) return false;
    while (*end == ' ') ++end;
    return *end == '\0';
}

}  // namespace

TDateTime Now() { return DateTimeFromTimePoint(std::chrono::system_clock::now()); }

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok()) return false;
    // For example, 1970-01-02 is sys_days count 1, plus 25569, giving 25570.
    out = static_cast<double>(sys_days{ymd}.time_since_epoch().count() + kUnixEpochDay);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999) {
        return false;
    }
    // For example, 12:00:00.000 is 43200000 / 86400000 = 0.5.
    out = ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + ms) / kMsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms, TDateTime& out) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, ms, time)) return false;
    // The time is always added as a positive fraction. For example, -1 (1899-12-29) plus 0.5 gives
    // -0.5, which DecodeDateTime floors back to 1899-12-29 12:00.
    out = date + time;
    return true;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second, int& ms) {
    // NaN, infinities and values outside years 1 to 9999 decode as 0 (1899-12-30 00:00), so the
    // chrono fields below stay valid.
    if (!std::isfinite(value) || value < kMinValue || value >= kMaxValue) value = 0;
    // Rounding to whole milliseconds before splitting means a value a hair below midnight becomes
    // the next day's 00:00:00.000 rather than 23:59:59 with 1000 ms.
    const int64_t totalMs = std::llround(value * kMsPerDay);
    const int64_t dayNumber = FloorDiv(totalMs, kMsPerDayInt);
    int64_t msOfDay = totalMs - dayNumber * kMsPerDayInt;
    const std::chrono::year_month_day ymd{SysDaysOf(dayNumber)};
    year = static_cast<int>(ymd.year());
    month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    hour = static_cast<int>(msOfDay / 3600000);
    msOfDay %= 3600000;
    minute = static_cast<int>(msOfDay / 60000);
    msOfDay %= 60000;
    second = static_cast<int>(msOfDay / 1000);
    ms = static_cast<int>(msOfDay % 1000);
}

TDateTime DateTimeFromTimeT(std::time_t t) {
    std::tm tm{};
    // localtime_r applies the process time zone and daylight saving; its failure gives 0.
    if (localtime_r(&t, &tm) == nullptr) return 0;
    return FromTm(tm);
}

std::time_t TimeTFromDateTime(TDateTime value) {
    std::tm tm = TmOf(value);
    return std::mktime(&tm);
}

TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point tp) {
    // floor, rather than a cast, keeps the millisecond remainder non-negative for times before
    // 1970; the remainder is then added as a fraction of a day.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(tp);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp - seconds).count();
    return DateTimeFromTimeT(std::chrono::system_clock::to_time_t(seconds)) + static_cast<double>(ms) / kMsPerDay;
}

std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime value) {
    int year, month, day, hour, minute, second, ms;
    DecodeDateTime(value, year, month, day, hour, minute, second, ms);
    // mktime yields whole seconds only, so the milliseconds from DecodeDateTime are added back.
    return std::chrono::system_clock::from_time_t(TimeTFromDateTime(value)) + std::chrono::milliseconds(ms);
}

std::string ShortDateFormat() {
    // D_FMT is the LC_TIME pattern behind "%x"; an empty answer falls back to the C locale's
    // pattern with a four-digit year.
    std::string format = nl_langinfo(D_FMT);
    if (format.empty()) format = "%m/%d/%Y";
    // Each "%y" becomes "%Y", so "%m/%d/%y" turns into "%m/%d/%Y". The search resumes after the
    // replaced pair.
    for (size_t at = format.find("%y"); at != std::string::npos; at = format.find("%y", at + 2)) format[at + 1] = 'Y';
    return format;
}

std::string DateToText(TDateTime value) { return Format(ShortDateFormat().c_str(), value); }

std::string TimeToText(TDateTime value) { return Format("%X", value); }

std::string DateTimeToText(TDateTime value) {
    int year, month, day, hour, minute, second, ms;
    DecodeDateTime(value, year, month, day, hour, minute, second, ms);
    // At exact midnight the date alone is written, which TextToDateTime reads back as midnight.
    if (hour == 0 && minute == 0 && second == 0 && ms == 0) return DateToText(value);
    return DateToText(value) + " " + TimeToText(value);
}

bool TextToDateTime(std::string_view text, TDateTime& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // strptime sees the text through c_str, so an embedded NUL would hide everything after it;
    // such text is refused.
    if (text.empty() || text.find('\0') != std::string_view::npos) return false;
    const std::string s(text);
    std::tm tm{};
    TDateTime result = 0;
    const std::string date = ShortDateFormat();
    // ParseWhole requires the whole text to match. The date and time form is tried first, then the
    // date alone, then the time alone.
    if (ParseWhole(s, (date + " %X").c_str(), tm) || ParseWhole(s, date.c_str(), tm)) {
        if (!TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0,
                               result)) {
            return false;
        }
    } else if (ParseWhole(s, "%X", tm)) {
        // A time alone is encoded on day 0, giving a value below 1.
        if (!TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, 0, result)) return false;
    } else {
        return false;
    }
    out = result;
    return true;
}

}  // namespace qm
