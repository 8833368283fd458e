/*
 * Writes and reads back snapshot file names, and picks which snapshots to thin. Parsing rebuilds
 * each name's time as a fixed-width "YYYY-MM-DDTHH:MM:SS" text, and sorting orders by that text,
 * then by serial. Thinning walks the sorted list newest first, so the first snapshot met in each
 * week or month is the one that stays.
 */
#include "store/snapshot_policy.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>

namespace velune {

namespace {

bool read_number(std::string_view text, long long& out) {
  // The digit check refuses the sign from_chars would accept, and fifteen digits always fit in a
  // long long.
  if (text.empty() || text.size() > 15) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// The bounds test comes first, so substr is never asked to start past the end.
bool digits_at(std::string_view text, size_t at, size_t count, long long& out) {
  return at + count <= text.size() && read_number(text.substr(at, count), out);
}

// The ISO week of a date with the year that week belongs to: the last days
// of December may fall in week 1 of the next year, early January in week 52
// or 53 of the last.
std::pair<int, int> iso_week(const GDate& date) {
  const int week = int(g_date_get_iso8601_week_of_year(&date));
  int year = int(g_date_get_year(&date));
  const int month = int(g_date_get_month(&date));
  // For example, Monday 2024-12-30 falls in ISO week 1, which belongs to 2025.
  if (month == 12 && week == 1) ++year;
  if (month == 1 && week >= 52) --year;
  return {year, week};
}

}  // namespace

bool is_snapshot_reason(std::string_view reason) {
  for (const SnapshotReason& known : kSnapshotReasons)
    if (reason == known.code) return true;
  return false;
}

std::string snapshot_name(const std::string& stamp, int serial, std::string_view reason,
                          long long dreams) {
  std::string name = stamp;
  if (serial > 1) name += "-" + std::to_string(serial);
  name.append("_").append(reason).append("_").append(std::to_string(dreams)).append(".sqlite3");
  return name;
}

std::optional<SnapshotInfo> parse_snapshot_name(std::string_view name) {
  constexpr std::string_view kExtension = ".sqlite3";
  if (name.size() <= kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension)
    return std::nullopt;
  std::string_view rest = name.substr(0, name.size() - kExtension.size());
  // YYYY-MM-DD_HHMMSS
  long long year, month, day, hour, minute, second;
  // Seventeen characters guarantee that positions 4, 7 and 10 exist before they are read;
  // "2026-12-16_093000" is exactly 17.
  if (rest.size() < 17 || !digits_at(rest, 0, 4, year) || rest[4] != '-' ||
      !digits_at(rest, 5, 2, month) || rest[7] != '-' || !digits_at(rest, 8, 2, day) ||
      rest[10] != '_' || !digits_at(rest, 11, 2, hour) || !digits_at(rest, 13, 2, minute) ||
      !digits_at(rest, 15, 2, second))
    return std::nullopt;
  // This rejects impossible dates such as February 30 as well as out-of-range times.
  if (!g_date_valid_dmy(GDateDay(day), GDateMonth(month), GDateYear(year)) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;
  SnapshotInfo info;
  rest.remove_prefix(17);
  // For "-2_importacion_120", end is 2, the serial read is "2", and "_importacion_120" remains. A
  // serial of 1 is refused because snapshot_name never writes one.
  if (!rest.empty() && rest[0] == '-') {
    const size_t end = rest.find('_');
    long long serial = 0;
    if (end == std::string_view::npos || !read_number(rest.substr(1, end - 1), serial) ||
        serial < 2 || serial > 999)
      return std::nullopt;
    info.serial = static_cast<int>(serial);
    rest.remove_prefix(end);
  }
  if (rest.empty() || rest[0] != '_') return std::nullopt;
  rest.remove_prefix(1);
  // The last underscore splits "importacion_120" into the reason "importacion" and 120 dreams.
  const size_t cut = rest.rfind('_');
  if (cut == std::string_view::npos) return std::nullopt;
  const std::string_view reason = rest.substr(0, cut);
  if (!is_snapshot_reason(reason) || !read_number(rest.substr(cut + 1), info.dreams))
    return std::nullopt;
  info.name = std::string(name);
  info.reason = std::string(reason);
  info.year = static_cast<int>(year);
  info.month = static_cast<int>(month);
  info.day = static_cast<int>(day);
  // Twenty bytes hold the 19 characters plus the terminator, since every field was bounded above.
  char date[20];
  g_snprintf(date, sizeof date, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", year, month, day,
             hour, minute, second);
  info.date = date;
  return info;
}

void sort_newest_first(std::vector<SnapshotInfo>& snapshots) {
  std::sort(snapshots.begin(), snapshots.end(), [](const SnapshotInfo& a, const SnapshotInfo& b) {
    // Fixed-width date texts compare in the same order as the times they hold.
    return std::tie(a.date, a.serial) > std::tie(b.date, b.serial);
  });
}

std::vector<std::string> snapshots_to_thin(std::vector<SnapshotInfo> snapshots, GDate today) {
  sort_newest_first(snapshots);
  std::vector<std::string> remove;
  std::map<std::pair<int, int>, bool> weeks_kept, months_kept;
  for (const SnapshotInfo& s : snapshots) {
    GDate date;
    g_date_clear(&date, 1);
    g_date_set_dmy(&date, GDateDay(s.day), GDateMonth(s.month), GDateYear(s.year));
    // The age is positive when the snapshot is older than today.
    const int age = g_date_days_between(&date, &today);
    if (age < 7) continue;  // also a snapshot dated after today: the clock moved back
    if (age <= 30) {
      const std::pair<int, int> week = iso_week(date);
      // Only the first snapshot of a week is inserted, and in newest-first order that is the
      // newest. With ages 10 and 12 in one ISO week, 10 stays and 12 is removed.
      if (weeks_kept.emplace(week, true).second) continue;
    } else if (age <= 365) {
      if (months_kept.emplace(std::pair{s.year, s.month}, true).second) continue;
    }
    // Reached by any snapshot over 365 days old, and by each later snapshot of a week or month
    // already kept.
    remove.push_back(s.name);
  }
  return remove;
}

}  // namespace velune
