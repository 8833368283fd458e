/* Test helper that presses keys on the application's window as a person at
 * the keyboard does: real X key events (XTest), which pass through GTK on
 * their way to the page. WebDriver's key actions go straight into the page
 * and never reach GTK, so they cannot prove what the host does with a key.
 *
 *   send-keys TITLE CHORD...   each chord a key name (X keysym names: z, s,
 *                              Tab, Return) after any of ctrl+, shift+, alt+
 *                              e.g. send-keys "Velune · diario de sueños" ctrl+z ctrl+shift+z
 *
 * The window gets the keyboard focus first. Exits 0 once every key is sent,
 * 1 when no such window is mapped, 2 on bad usage. */
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <string.h>

#include "x_window.h"

enum { kMaxKeys = 8 };

/* Splits "ctrl+shift+z" into key codes, modifiers first; returns how many, 0 when a name is unknown. */
static int parse_chord(Display* display, const char* chord, KeyCode* codes) {
  char copy[64];
  if (strlen(chord) >= sizeof copy) return 0;
  strcpy(copy, chord);
  int count = 0;
  for (char* part = strtok(copy, "+"); part; part = strtok(NULL, "+")) {
    KeySym sym = NoSymbol;
    if (strcmp(part, "ctrl") == 0)
      sym = XK_Control_L;
    else if (strcmp(part, "shift") == 0)
      sym = XK_Shift_L;
    else if (strcmp(part, "alt") == 0)
      sym = XK_Alt_L;
    else
      sym = XStringToKeysym(part);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (!code || count == kMaxKeys) return 0;
    codes[count++] = code;
  }
  return count;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: send-keys TITLE CHORD...\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  int event_base, error_base, major, minor;
  if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "send-keys: no display with the XTest extension\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const Window window = find_window(display, DefaultRootWindow(display), argv[1]);
  if (!window) {
    fprintf(stderr, "send-keys: no mapped window titled \"%s\"\n", argv[1]);
    return 1;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  for (int i = 2; i < argc; ++i) {
    KeyCode codes[kMaxKeys];
    const int count = parse_chord(display, argv[i], codes);
    if (!count) {
      fprintf(stderr, "send-keys: unknown key in \"%s\"\n", argv[i]);
      return 2;
    }
    for (int k = 0; k < count; ++k) XTestFakeKeyEvent(display, codes[k], True, CurrentTime);
    for (int k = count - 1; k >= 0; --k) XTestFakeKeyEvent(display, codes[k], False, CurrentTime);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
