/*
 * Parses YYYYMMDD texts into dates and counts the days between them with the Gregorian leap rule;
 * the install count adds one so that both ends are counted.
 */
#include "InstallDays.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

namespace setupui {
namespace {

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Parse checks the month before calling this, so the index stays within 0..11.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// A field read as a decimal number: its leading digits, 0 when there are none.
int Field(std::string_view text, size_t offset, size_t length) {
  // Only the leading digits count: Field("20240305", 4, 2) reads "03" as 3.
  const std::string field(text.substr(offset, length));
  return std::atoi(field.c_str());
}

bool Parse(std::string_view text, Date* date) {
  // Characters after the eighth are ignored.
  if (text.size() < 8) return false;
  date->year = Field(text, 0, 4);
  date->month = Field(text, 4, 2);
  date->day = Field(text, 6, 2);
  return date->year >= 0 && date->month >= 1 && date->month <= 12 && date->day >= 1 &&
         date->day <= DaysInMonth(date->year, date->month);
}

int DayOfYear(const Date& date) {
  // For 20240305: 5 + 31 + 29 = 65.
  int days = date.day;
  for (int month = 1; month < date.month; ++month) days += DaysInMonth(date.year, month);
  return days;
}

}  // namespace

int DayDifference(std::string_view first, std::string_view second) {
  Date a;
  Date b;
  if (!Parse(first, &a) || !Parse(second, &b)) return -1;
  if (a.year == b.year) return std::abs(DayOfYear(a) - DayOfYear(b));
  if (a.year > b.year) std::swap(a, b);
  // The rest of the earlier year plus the later year's part: 20231230 to 20240102 gives 365 - 364
  // + 2 = 3; full years between are added below.
  int days = DaysInYear(a.year) - DayOfYear(a) + DayOfYear(b);
  for (int year = a.year + 1; year < b.year; ++year) days += DaysInYear(year);
  return days;
}

int InstallDays(std::string_view installDate, std::string_view today) {
  // A date that cannot be read gives -1 + 1 = 0.
  return DayDifference(installDate, today) + 1;
}

std::string DateText(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char buffer[40];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(buffer, sizeof buffer, "%4d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return buffer;
}

std::string TodayText() { return DateText(std::time(nullptr)); }

}  // namespace setupui
