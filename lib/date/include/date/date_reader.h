// Readers of date texts "year-month-day" in the proleptic Gregorian calendar.
#pragma once

#include <string_view>

#include "base/result.h"
#include "date/civil.h"
#include "date/date_read_error.h"

namespace date {

// Reads optional white space, year, optional white space, "-", optional white space,
// month, optional white space, "-", optional white space, day, optional white space.
// White space is any Unicode White_Space character. The year is a sign and one or more
// digits, or one to four digits; month and day have one or two digits each. The text
// must scan completely before the values are checked against the calendar.
base::Result<CivilDate, DateReadError> read_date_lenient(std::string_view text);

// As read_date_lenient, but white space is allowed only in front of the year, the
// month and the day: none before a "-" and none after the day.
base::Result<CivilDate, DateReadError> read_date_strict(std::string_view text);

}  // namespace date
