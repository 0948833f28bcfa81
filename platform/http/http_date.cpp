/*
 * Formats a time_t as the fixed-width GMT date used in HTTP headers, through gmtime_r so no shared
 * static tm is touched.
 */
#include "platform/http/http_date.h"

#include <cstdio>

namespace qm {

std::string FormatHttpDate(std::time_t t) {
  struct tm utc;
  // A time that cannot be broken down gives an empty string.
  if (::gmtime_r(&t, &utc) == nullptr) return {};
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // tm_wday 0 is Sunday and tm_mon 0 is January, matching the order of the tables.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace qm
