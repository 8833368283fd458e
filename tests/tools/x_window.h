/* Finding the application's window by its title, for the test tools that
 * speak to it over X. */
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>

/* Windows come and go while the tree is walked; a vanished one is skipped. */
static int ignore_x_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

/* The first mapped window under `root` whose title is `title`, or 0. */
static Window find_window(Display* display, Window root, const char* title) {
  Window parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  XTextProperty name;
  if (XGetWMName(display, root, &name) && name.value) {
    char** list = NULL;
    int n = 0;
    if (Xutf8TextPropertyToTextList(display, &name, &list, &n) >= 0 && n > 0 &&
        strcmp(list[0], title) == 0) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, root, &attributes) && attributes.map_state == IsViewable)
        found = root;
    }
    if (list) XFreeStringList(list);
    XFree(name.value);
  }
  if (found) return found;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i)
    found = find_window(display, children[i], title);
  if (children) XFree(children);
  return found;
}
