/*
 * Tests the placement rules: place_window fits a remembered or default size into the work area
 * less the frame and raises it to the minimum. A remembered corner on the area is kept, or moved
 * back if the window would overhang; a corner off the area leaves the position unset, meaning
 * centred. It also checks that parse_window_state keeps only the sound parts of a key file, and
 * that written state parses back unchanged.
 */
#include "shell/window_state.h"

#include <gtest/gtest.h>

#include <string>

namespace velune {
namespace {

// kFrame is the extra room the frame takes: at 800 x 600 the window gets 800-8 by 600-48, that is
// 792 x 552, and the minimum shrinks to match.
constexpr WindowSize kDefault{1200, 750}, kMinimum{800, 600}, kFrame{8, 48};

// An unset position prints as "centred", so a failing case shows both positions readably in the
// gtest message.
std::string describe(const std::optional<WindowPoint>& p) {
  return p ? std::to_string(p->x) + "," + std::to_string(p->y) : "centred";
}

TEST(WindowState, OpensFittedToTheWorkArea) {
  const struct {
    const char* name;
    WindowState remembered;
    WorkArea area;
    WindowSize size, minimum;
    std::optional<WindowPoint> position;
  } cases[] = {
      {"first run on a large screen", {}, {0, 0, 1920, 1080}, {1200, 750}, {800, 600}, {}},
      {"first run at 800 x 600: the title bar fits too", {}, {0, 0, 800, 600}, {792, 552},
       {792, 552}, {}},
      {"first run at 1366 x 768 under a top panel", {}, {0, 27, 1366, 741}, {1200, 693},
       {800, 600}, {}},
      {"remembered size and place", {{{1000, 700}}, {{100, 80}}, false}, {0, 0, 1920, 1080},
       {1000, 700}, {800, 600}, {{100, 80}}},
      {"remembered on a larger screen: shrunk and moved back inside",
       {{{1800, 1000}}, {{900, 60}}, false}, {0, 0, 1366, 768}, {1358, 720}, {800, 600},
       {{0, 0}}},
      {"remembered on a monitor that is gone: centred", {{{1000, 700}}, {{2500, 100}}, false},
       {0, 0, 1920, 1080}, {1000, 700}, {800, 600}, {}},
      {"remembered on the second monitor", {{{1000, 700}}, {{2000, 100}}, false},
       {1920, 0, 1280, 1024}, {1000, 700}, {800, 600}, {{2000, 100}}},
      {"remembered smaller than the minimum", {{{300, 200}}, {}, false}, {0, 0, 1920, 1080},
       {800, 600}, {800, 600}, {}},
      {"a work area smaller than its frame", {}, {0, 0, 6, 40}, {1, 1}, {1, 1}, {}},
  };
  // Each case uses the same default, minimum and frame. For example, 1800 x 1000 at (900, 60) on
  // 1366 x 768 shrinks to 1358 x 720, which leaves no slack, so the corner becomes (0, 0).
  for (const auto& c : cases) {
    const WindowPlacement p = place_window(c.remembered, c.area, kDefault, kMinimum, kFrame);
    EXPECT_EQ(p.size, c.size) << c.name;
    EXPECT_EQ(p.minimum, c.minimum) << c.name;
    EXPECT_EQ(describe(p.position), describe(c.position)) << c.name;
    // Whatever was remembered, the window and its frame lie on the work area.
    if (p.position && c.area.width > kFrame.width && c.area.height > kFrame.height) {
      EXPECT_GE(p.position->x, c.area.x) << c.name;
      EXPECT_GE(p.position->y, c.area.y) << c.name;
      EXPECT_LE(p.position->x + p.size.width + kFrame.width, c.area.x + c.area.width) << c.name;
      EXPECT_LE(p.position->y + p.size.height + kFrame.height, c.area.y + c.area.height) << c.name;
    }
  }
}

// A maximised state still reports the remembered 1000 x 700 as its size, not one taken from the
// work area.
TEST(WindowState, MaximisedComesBackMaximisedWithItsOwnSize) {
  const WindowState remembered{{{1000, 700}}, {{100, 80}}, true};
  const WindowPlacement p = place_window(remembered, {0, 0, 1920, 1080}, kDefault, kMinimum, kFrame);
  EXPECT_TRUE(p.maximized);
  EXPECT_EQ(p.size, (WindowSize{1000, 700}));
}

// Width and height are kept or dropped as a pair, and so are x and y: a word for a width drops the
// size but keeps the corner. Only a [window] group counts, and "sí" leaves maximised false.
TEST(WindowState, ADamagedKeyFileKeepsOnlyItsSoundParts) {
  const struct {
    const char* name;
    std::string text;
    WindowState expected;
  } cases[] = {
      {"empty", "", {}},
      {"not a key file", std::string("\x00\xff\xfe garbage\n=", 14), {}},
      {"cut in the middle", "[window]\nwidth=10", {}},
      {"another group", "[ventana]\nwidth=1000\nheight=700\n", {}},
      {"complete", "[window]\nwidth=1000\nheight=700\nx=-20\ny=40\nmaximized=true\n",
       {{{1000, 700}}, {{-20, 40}}, true}},
      {"a word for a width", "[window]\nwidth=ancho\nheight=700\nx=5\ny=6\n", {{}, {{5, 6}}, false}},
      {"a height without a width", "[window]\nheight=700\n", {}},
      {"zero and negative sizes", "[window]\nwidth=0\nheight=-700\n", {}},
      {"a size past any screen", "[window]\nwidth=99999999\nheight=700\n", {}},
      {"a fraction for a corner", "[window]\nwidth=900\nheight=700\nx=1.5\ny=2\n",
       {{{900, 700}}, {}, false}},
      {"maximised in words", "[window]\nmaximized=sí\n", {}},
      {"padded numbers", "[window]\nwidth= 900 \nheight=700\n", {{{900, 700}}, {}, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_window_state(c.text), c.expected) << c.name;
}

// The round trip covers an empty state, a negative corner with maximised set, and a size with no
// corner.
TEST(WindowState, WhatIsWrittenReadsBackTheSame) {
  for (const WindowState& state : {WindowState{}, WindowState{{{1000, 700}}, {{-20, 40}}, true},
                                   WindowState{{{800, 600}}, {}, false}})
    EXPECT_EQ(parse_window_state(window_state_to_key_file(state)), state);
}

}  // namespace
}  // namespace velune
