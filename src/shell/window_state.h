#pragma once

#include <optional>
#include <string>

namespace velune {

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct WindowPoint {
  int x = 0, y = 0;
  bool operator==(const WindowPoint&) const = default;
};

struct WorkArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// What the main window keeps between runs: its inner size when it was last
// neither maximised nor full screen, where its frame's top-left corner was,
// and whether it was maximised. A part that was never known stays empty.
struct WindowState {
  std::optional<WindowSize> size;
  std::optional<WindowPoint> position;
  bool maximized = false;
  bool operator==(const WindowState&) const = default;
};

// Reads the key file's text. A damaged file, a missing key or a value that is
// no sensible number leaves that part empty: the window then opens as on a
// first run, never at a size it cannot have.
WindowState parse_window_state(const std::string& key_file_text);
std::string window_state_to_key_file(const WindowState& state);

// How the window opens on a screen whose work area (the monitor less its
// panels) is `area`. `frame` is the room a window manager's title bar and
// borders may add around the inner size.
struct WindowPlacement {
  WindowSize size;
  WindowSize minimum;
  // Empty: centred.
  std::optional<WindowPoint> position;
  bool maximized = false;
};

// The remembered (or default) size, made to fit the work area with its frame;
// the minimum size shrinks too where the work area is smaller than it. A
// remembered position is kept, moved inside the work area, only while its
// corner still lies on that work area; otherwise the window is centred.
WindowPlacement place_window(const WindowState& remembered, const WorkArea& area,
                             WindowSize default_size, WindowSize minimum, WindowSize frame);

}  // namespace velune
