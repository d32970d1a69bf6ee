#pragma once
// Day counts between dates written as eight characters YYYYMMDD.
#include <ctime>
#include <string>
#include <string_view>

namespace setupui {

// Days between two dates in either order; -1 when either is not a valid date
// (shorter than eight characters, month outside 1..12, day outside its month).
int DayDifference(std::string_view first, std::string_view second);

// The days the program has been installed, counting both ends: 1 on the day
// of installation, 0 for a date that cannot be read.
int InstallDays(std::string_view installDate, std::string_view today);

// The local date of a moment as YYYYMMDD.
std::string DateText(std::time_t moment);
// Today's local date as YYYYMMDD.
std::string TodayText();

}  // namespace setupui
