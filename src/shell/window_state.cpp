/*
 * Converts the window record to and from key-file text in one group, and works out how the window
 * opens on a given work area. Parsing keeps each part only when all its keys read sensibly, so a
 * damaged file gives defaults rather than failing. Writing stores only the known parts, but always
 * writes the maximised flag.
 */
#include "shell/window_state.h"

#include <glib.h>

#include <algorithm>

namespace velune {

namespace {

constexpr char kGroup[] = "window";
// Larger than any screen: a value past it is damage, not a size.
constexpr int kLargest = 100000;

// Trims spaces and reads a base-10 integer within plus or minus kLargest; a missing key,
// non-numeric text or out-of-range value all give empty.
std::optional<int> read_int(GKeyFile* file, const char* key) {
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* text = g_key_file_get_value(file, kGroup, key, &error);
  if (!text) return std::nullopt;
  gint64 value = 0;
  if (!g_ascii_string_to_signed(g_strstrip(text), 10, -kLargest, kLargest, &value, nullptr))
    return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

WindowState parse_window_state(const std::string& key_file_text) {
  WindowState state;
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_data(file, key_file_text.data(), key_file_text.size(), G_KEY_FILE_NONE,
                                 nullptr))
    return state;
  const auto width = read_int(file, "width"), height = read_int(file, "height");
  // Width and height are kept only together and only when both are positive.
  if (width && height && *width > 0 && *height > 0) state.size = WindowSize{*width, *height};
  const auto x = read_int(file, "x"), y = read_int(file, "y");
  if (x && y) state.position = WindowPoint{*x, *y};
  g_autoptr(GError) error = nullptr;
  const gboolean maximized = g_key_file_get_boolean(file, kGroup, "maximized", &error);
  // A missing or non-boolean value sets the error, which counts as not maximised.
  state.maximized = !error && maximized;
  return state;
}

std::string window_state_to_key_file(const WindowState& state) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (state.size) {
    g_key_file_set_integer(file, kGroup, "width", state.size->width);
    g_key_file_set_integer(file, kGroup, "height", state.size->height);
  }
  if (state.position) {
    g_key_file_set_integer(file, kGroup, "x", state.position->x);
    g_key_file_set_integer(file, kGroup, "y", state.position->y);
  }
  g_key_file_set_boolean(file, kGroup, "maximized", state.maximized);
  g_autofree gchar* text = g_key_file_to_data(file, nullptr, nullptr);
  return text;
}

WindowPlacement place_window(const WindowState& remembered, const WorkArea& area,
                             WindowSize default_size, WindowSize minimum, WindowSize frame) {
  // Room is the work area less the frame, never below 1; for example, a 1366x768 area with a 0x37
  // frame leaves 1366x731.
  const WindowSize room{std::max(1, area.width - frame.width), std::max(1, area.height - frame.height)};
  WindowPlacement placement;
  placement.minimum = {std::min(minimum.width, room.width), std::min(minimum.height, room.height)};
  const WindowSize wanted = remembered.size.value_or(default_size);
  placement.size = {std::clamp(wanted.width, placement.minimum.width, room.width),
                    std::clamp(wanted.height, placement.minimum.height, room.height)};
  placement.maximized = remembered.maximized;
  if (const auto& corner = remembered.position) {
    const bool on_area = corner->x >= area.x && corner->x < area.x + area.width &&
                         corner->y >= area.y && corner->y < area.y + area.height;
    // Pulls the corner back so window and frame end inside the area: corner x 1300, area x 0 and
    // width 1366, size 800, no frame gives min(1300, 566) = 566.
    if (on_area)
      placement.position = WindowPoint{
          std::min(corner->x, area.x + area.width - placement.size.width - frame.width),
          std::min(corner->y, area.y + area.height - placement.size.height - frame.height)};
  }
  return placement;
}

}  // namespace velune
