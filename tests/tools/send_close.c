/* Test helper that speaks to the application's window the way a desktop
 * would, without a window manager:
 *
 *   send-close close TITLE      send WM_DELETE_WINDOW (the close button)
 *   send-close wait TITLE SECS  wait until a window with TITLE is mapped
 *   send-close geometry TITLE   print "W H X Y" of that window
 *   send-close frame TITLE      print "W H X Y" of the window with the frame
 *                               a window manager drew around it
 *   send-close state TITLE      print the window's _NET_WM_STATE atoms
 *
 * Exits 0 on success, 1 when no such window appears, 2 on bad usage. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include "x_window.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: send-close close|wait|geometry|frame|state TITLE [SECONDS]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "send-close: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const char* mode = argv[1];
  const char* title = argv[2];
  const double seconds = argc > 3 ? atof(argv[3]) : 0;
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  Window window = 0;
  for (;;) {
    window = find_window(display, DefaultRootWindow(display), title);
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (window || (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9 >= seconds)
      break;
    usleep(20000);
  }
  if (!window) {
    fprintf(stderr, "send-close: no mapped window titled \"%s\"\n", title);
    return 1;
  }
  if (strcmp(mode, "close") == 0) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  } else if (strcmp(mode, "geometry") == 0) {
    XWindowAttributes attributes;
    Window child;
    int x = 0, y = 0;
    XGetWindowAttributes(display, window, &attributes);
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    printf("%d %d %d %d\n", attributes.width, attributes.height, x, y);
  } else if (strcmp(mode, "frame") == 0) {
    /* The frame is the window's ancestor that is a child of the root. */
    Window root = 0, parent = 0, *children = NULL, frame = window;
    unsigned int count = 0;
    while (XQueryTree(display, frame, &root, &parent, &children, &count) && parent != root) {
      if (children) XFree(children);
      children = NULL;
      frame = parent;
    }
    if (children) XFree(children);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, frame, &attributes);
    printf("%d %d %d %d\n", attributes.width + 2 * attributes.border_width,
           attributes.height + 2 * attributes.border_width, attributes.x, attributes.y);
  } else if (strcmp(mode, "state") == 0) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
      for (unsigned long i = 0; i < count; ++i) {
        char* name = XGetAtomName(display, ((Atom*)data)[i]);
        printf("%s%s", i ? " " : "", name ? name : "?");
        if (name) XFree(name);
      }
      XFree(data);
    }
    printf("\n");
  } else if (strcmp(mode, "wait") != 0) {
    fprintf(stderr, "send-close: unknown mode %s\n", mode);
    return 2;
  }
  XCloseDisplay(display);
  return 0;
}
