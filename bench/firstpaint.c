/* firstpaint — launch a program and watch, from outside, for its first
 * painted frame on an X display; then report its memory.
 *
 *   firstpaint [options] -- PROGRAM [ARGS...]
 *
 *   --title TEXT     the top-level window to watch is the mapped one whose
 *                    title (_NET_WM_NAME, else WM_NAME) is exactly TEXT
 *   --pid-window     ...or the largest mapped top-level window whose
 *                    _NET_WM_PID is the launched process (default)
 *   --skip-top PX    ignore this many pixels at the top of the window
 *                    (browser chrome above the page)
 *   --chrome-only    calibration: with a page that never paints (about:blank),
 *                    print "chrome_px N", the height of the drawn chrome
 *                    above the uniform page area once it has been stable for
 *                    half a second, and stop
 *   --timeout SEC    give up after this long (default 60)
 *   --settle MS      measure memory this long after first paint (default 1000)
 *   --until-still MS after the first paint, go on watching until the window
 *                    has not changed for MS ms; print when it last changed
 *                    (still_ms) and measure memory --settle ms after that
 *   --log FILE       the program's stdout and stderr go here (default /dev/null)
 *   --snapshot FILE  write the first painted frame of the window as a PPM
 *
 * How first paint is seen: the clock starts just before fork+exec. Every
 * ~3 ms the tool looks for the window (mapped, viewable). From then on,
 * whenever the screen is drawn to (X DAMAGE events on the root window, when
 * built with -DHAVE_XDAMAGE -lXdamage; otherwise every ~3 ms) and at least
 * every 50 ms, it reads a grid of 24 full-width rows and 16 full-height
 * columns of the window's content area from the screen (XGetImage on the
 * root window, so nothing in the program under test is touched), holding
 * the server meanwhile so that every sample shows the same moment. While the
 * program shows only an empty window (GTK's background, then the web view's
 * blank page) every sampled pixel has one colour; the first frame in which
 * the samples hold more than one colour is the first paint. Without the
 * grab, a look taken while the window changed from one blank colour to the
 * other read as painted long before the page was. Reacting to damage keeps
 * the observer from taking CPU away from the program while nothing is drawn.
 *
 * Output (stdout, one "key value" per line):
 *   map_ms N        launch -> window mapped
 *   paint_ms N      launch -> first non-uniform frame
 *   still_ms N      (--until-still) launch -> the last change before the
 *                   window stayed the same for the given time
 *   skip_top N      rows ignored at the top
 *   proc PID KIND PSS_KB   for the process and each descendant, read from
 *                   /proc/PID/smaps_rollup --settle ms after first paint
 *                   (after the window went still, with --until-still);
 *                   KIND is "UI" for the launched process, else its comm.
 * Exit: 0 measured; 2 bad usage / no display; 3 the program exited or could
 * not be run; 4 no window appeared; 5 the window never showed content.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef HAVE_XDAMAGE
#include <X11/extensions/Xdamage.h>
#endif
#include <ctype.h>
#include <poll.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
  if (ms <= 0) return;
  struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
  while (nanosleep(&t, &t) == -1 && errno == EINTR) {}
}

static int ignore_x_error(Display* d, XErrorEvent* e) { (void)d; (void)e; return 0; }

static Atom a_net_wm_name, a_utf8, a_net_wm_pid;

static int title_is(Display* d, Window w, const char* want) {
  Atom type; int format; unsigned long n, after; unsigned char* data = NULL; int ok = 0;
  if (XGetWindowProperty(d, w, a_net_wm_name, 0, 1024, False, a_utf8, &type, &format, &n, &after,
                         &data) == Success && data && type == a_utf8) {
    ok = strlen(want) == n && memcmp(data, want, n) == 0;
    XFree(data);
    return ok;
  }
  if (data) XFree(data);
  XTextProperty p;
  if (XGetWMName(d, w, &p) && p.value) {
    char** list = NULL; int count = 0;
    if (Xutf8TextPropertyToTextList(d, &p, &list, &count) >= 0 && count > 0)
      ok = strcmp(list[0], want) == 0;
    if (list) XFreeStringList(list);
    XFree(p.value);
  }
  return ok;
}

static long window_pid(Display* d, Window w) {
  Atom type; int format; unsigned long n, after; unsigned char* data = NULL; long pid = -1;
  if (XGetWindowProperty(d, w, a_net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                         &data) == Success && data && n == 1 && format == 32)
    pid = (long)*(unsigned long*)data;
  if (data) XFree(data);
  return pid;
}

/* Top-level windows are children of the root (no window manager runs). */
static Window find_window(Display* d, const char* title, pid_t pid) {
  Window root = DefaultRootWindow(d), r, p, *kids = NULL, best = 0;
  unsigned int n = 0; long best_area = 0;
  if (!XQueryTree(d, root, &r, &p, &kids, &n)) return 0;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable || a.override_redirect)
      continue;
    int match = title ? title_is(d, kids[i], title) : window_pid(d, kids[i]) == (long)pid;
    if (match && (long)a.width * a.height > best_area) {
      best = kids[i];
      best_area = (long)a.width * a.height;
    }
  }
  if (kids) XFree(kids);
  return best;
}

struct rect { int x, y, w, h; };

/* The window's area on screen, clipped to the screen. */
static int window_rect(Display* d, Window w, struct rect* out) {
  XWindowAttributes a; Window child; int x, y;
  if (!XGetWindowAttributes(d, w, &a)) return 0;
  if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return 0;
  int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + a.width > sw ? sw : x + a.width, y1 = y + a.height > sh ? sh : y + a.height;
  if (x1 - x0 < 8 || y1 - y0 < 8) return 0;
  *out = (struct rect){x0, y0, x1 - x0, y1 - y0};
  return 1;
}

static unsigned long pixel_at(XImage* im, int x, int y) { return XGetPixel(im, x, y) & 0xffffff; }

/* Height of what is drawn above a uniform area that reaches the bottom of
 * the window: for 16 columns, the lowest row whose colour differs from the
 * run of bottom pixels below it; the largest of those. 0 = nothing drawn. */
static int chrome_height(Display* d, const struct rect* r) {
  int top = 0;
  for (int i = 0; i < 16; ++i) {
    int x = r->x + (int)((i + 0.5) * r->w / 16);
    XImage* col = XGetImage(d, DefaultRootWindow(d), x, r->y, 1, r->h, AllPlanes, ZPixmap);
    if (!col) return -1;
    unsigned long bg = pixel_at(col, 0, r->h - 1);
    int y = r->h - 1;
    while (y > 0 && pixel_at(col, 0, y - 1) == bg) --y;
    XDestroyImage(col);
    if (y > top) top = y;
  }
  return top;
}

/* The samples of one look at the window: 24 full-width rows and 16
 * full-height columns of area r, read while the server is held, so that
 * they all show one moment. A program draws a frame in several requests
 * (GTK fills the window with its background before the view paints over
 * it); rows read one by one without the grab can straddle two frames, and
 * two uniform frames of different colours then look like a painted one.
 * Returns the number of pixels stored in buf (sized for 24 w + 16 h), or
 * 0 when the window could not be read. */
static size_t sample(Display* d, const struct rect* r, unsigned long* buf) {
  Window root = DefaultRootWindow(d);
  size_t n = 0;
  int ok = 1;
  XGrabServer(d);
  for (int i = 0; i < 24 && ok; ++i) {
    int y = r->y + (int)((i + 0.5) * r->h / 24);
    XImage* im = XGetImage(d, root, r->x, y, r->w, 1, AllPlanes, ZPixmap);
    if (!im) { ok = 0; break; }
    for (int x = 0; x < r->w; ++x) buf[n++] = pixel_at(im, x, 0);
    XDestroyImage(im);
  }
  for (int i = 0; i < 16 && ok; ++i) {
    int x = r->x + (int)((i + 0.5) * r->w / 16);
    XImage* im = XGetImage(d, root, x, r->y, 1, r->h, AllPlanes, ZPixmap);
    if (!im) { ok = 0; break; }
    for (int y = 0; y < r->h; ++y) buf[n++] = pixel_at(im, 0, y);
    XDestroyImage(im);
  }
  XUngrabServer(d);
  XFlush(d);
  return ok ? n : 0;
}

/* 1 when the n samples hold more than one colour. */
static int non_uniform(const unsigned long* buf, size_t n) {
  for (size_t i = 1; i < n; ++i)
    if (buf[i] != buf[0]) return 1;
  return 0;
}

static void write_ppm(Display* d, const struct rect* r, const char* path) {
  XImage* im = XGetImage(d, DefaultRootWindow(d), r->x, r->y, r->w, r->h, AllPlanes, ZPixmap);
  if (!im) fprintf(stderr, "firstpaint: could not read the window for %s\n", path);
  FILE* f = im ? fopen(path, "wb") : NULL;
  if (f) {
    fprintf(f, "P6\n%d %d\n255\n", r->w, r->h);
    for (int y = 0; y < r->h; ++y)
      for (int x = 0; x < r->w; ++x) {
        unsigned long p = XGetPixel(im, x, y);
        unsigned char rgb[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
        fwrite(rgb, 1, 3, f);
      }
    fclose(f);
  }
  if (im) XDestroyImage(im);
}

/* ---- process tree and memory ---------------------------------------------- */

#define MAXP 65536
static pid_t tree[4096];
static int tree_n;

static pid_t parent_of(pid_t pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  char* close_paren = strrchr(buf, ')');
  if (!close_paren) return -1;
  char state; int ppid;
  if (sscanf(close_paren + 2, "%c %d", &state, &ppid) != 2) return -1;
  return ppid;
}

/* The launched process and every descendant, in tree order. */
static void collect_tree(pid_t rootpid) {
  static pid_t pids[MAXP], ppids[MAXP];
  int n = 0;
  DIR* dir = opendir("/proc");
  struct dirent* e;
  while (dir && (e = readdir(dir)) && n < MAXP) {
    if (!isdigit((unsigned char)e->d_name[0])) continue;
    pids[n] = (pid_t)atoi(e->d_name);
    ppids[n] = parent_of(pids[n]);
    n++;
  }
  if (dir) closedir(dir);
  tree_n = 0;
  tree[tree_n++] = rootpid;
  for (int i = 0; i < tree_n && tree_n < 4096; ++i)
    for (int j = 0; j < n && tree_n < 4096; ++j)
      if (ppids[j] == tree[i]) tree[tree_n++] = pids[j];
}

static long pss_kb(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
  FILE* f = fopen(path, "r");
  long kb = -1;
  if (!f) return -1;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "Pss: %ld kB", &kb) == 1) break;
  fclose(f);
  return kb;
}

static void comm_of(pid_t pid, char* out, size_t size) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/comm", (int)pid);
  FILE* f = fopen(path, "r");
  out[0] = 0;
  if (f) {
    if (fgets(out, (int)size, f)) out[strcspn(out, "\n")] = 0;
    fclose(f);
  }
  for (char* c = out; *c; ++c) if (isspace((unsigned char)*c)) *c = '_';
  if (!out[0]) snprintf(out, size, "?");
}

static void end_tree(pid_t child) {
  collect_tree(child);
  for (int i = tree_n - 1; i >= 0; --i) kill(tree[i], SIGTERM);
  for (int k = 0; k < 100; ++k) { /* up to 2 s */
    if (waitpid(child, NULL, WNOHANG) == child) break;
    sleep_ms(20);
  }
  for (int i = tree_n - 1; i >= 0; --i) kill(tree[i], SIGKILL);
  waitpid(child, NULL, WNOHANG);
}

static pid_t child_pid;
static void on_signal(int sig) {
  if (child_pid > 0) kill(child_pid, SIGKILL);
  _exit(128 + sig);
}

int main(int argc, char** argv) {
  const char *title = NULL, *log = "/dev/null", *snapshot = NULL, *skip = "0";
  double timeout_s = 60, settle = 1000, until_still = 0;
  int chrome_only = 0;
  int i = 1;
  for (; i < argc; ++i) {
    if (!strcmp(argv[i], "--")) { ++i; break; }
    if (!strcmp(argv[i], "--chrome-only")) { chrome_only = 1; continue; }
    if (i + 1 >= argc && strcmp(argv[i], "--pid-window")) { fprintf(stderr, "firstpaint: %s needs a value\n", argv[i]); return 2; }
    if (!strcmp(argv[i], "--title")) title = argv[++i];
    else if (!strcmp(argv[i], "--pid-window")) title = NULL;
    else if (!strcmp(argv[i], "--skip-top")) skip = argv[++i];
    else if (!strcmp(argv[i], "--timeout")) timeout_s = atof(argv[++i]);
    else if (!strcmp(argv[i], "--settle")) settle = atof(argv[++i]);
    else if (!strcmp(argv[i], "--until-still")) until_still = atof(argv[++i]);
    else if (!strcmp(argv[i], "--log")) log = argv[++i];
    else if (!strcmp(argv[i], "--snapshot")) snapshot = argv[++i];
    else { fprintf(stderr, "firstpaint: unknown option %s\n", argv[i]); return 2; }
  }
  if (i >= argc) { fprintf(stderr, "usage: firstpaint [options] -- PROGRAM [ARGS...]\n"); return 2; }

  Display* d = XOpenDisplay(NULL);
  if (!d) { fprintf(stderr, "firstpaint: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)"); return 2; }
  XSetErrorHandler(ignore_x_error);
  a_net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  a_utf8 = XInternAtom(d, "UTF8_STRING", False);
  a_net_wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);

  int errpipe[2];
  if (pipe2(errpipe, O_CLOEXEC) != 0) return 2;
  const double t0 = now_ms();
  child_pid = fork();
  if (child_pid < 0) { perror("firstpaint: fork"); return 3; }
  if (child_pid == 0) {
    close(errpipe[0]);
    setpgid(0, 0);
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) { dup2(fd, 1); dup2(fd, 2); close(fd); }
    execvp(argv[i], argv + i);
    int e = errno;
    if (write(errpipe[1], &e, sizeof e) < 0) {}
    _exit(127);
  }
  close(errpipe[1]);
  int exec_errno = 0;
  if (read(errpipe[0], &exec_errno, sizeof exec_errno) == (ssize_t)sizeof exec_errno) {
    fprintf(stderr, "firstpaint: cannot run %s: %s\n", argv[i], strerror(exec_errno));
    waitpid(child_pid, NULL, 0);
    return 3;
  }
  close(errpipe[0]);

  int damage_event = -1;
#ifdef HAVE_XDAMAGE
  Damage damage = 0;
  {
    int event_base, error_base;
    if (!chrome_only && XDamageQueryExtension(d, &event_base, &error_base)) {
      damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportNonEmpty);
      damage_event = event_base + XDamageNotify;
    }
  }
#endif

  Window w = 0;
  double map_ms = -1, paint_ms = -1, still_ms = -1, stable_since = 0, last_sample = 0;
  int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  size_t cap = (size_t)24 * sw + (size_t)16 * sh, n_prev = 0;
  unsigned long* buf = malloc(cap * sizeof *buf);
  unsigned long* prev = malloc(cap * sizeof *prev);
  if (!buf || !prev) { fprintf(stderr, "firstpaint: out of memory\n"); return 2; }
  struct rect area = {0};
  int status, skip_px = atoi(skip), chrome = -1;
  while (now_ms() - t0 < timeout_s * 1000) {
    if (waitpid(child_pid, &status, WNOHANG) == child_pid) {
      fprintf(stderr, "firstpaint: %s exited before its first paint (%s %d)\n", argv[i],
              WIFEXITED(status) ? "status" : "signal",
              WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
      return 3;
    }
    int drawn = damage_event < 0; /* without DAMAGE, sample on every poll */
    while (XPending(d)) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == damage_event) drawn = 1;
    }
#ifdef HAVE_XDAMAGE
    if (drawn && damage) XDamageSubtract(d, damage, None, None);
#endif
    if (!w) {
      w = find_window(d, title, child_pid);
      if (w) { map_ms = now_ms() - t0; drawn = 1; }
    }
    struct rect r;
    if (w && window_rect(d, w, &r)) {
      if (chrome_only) {
        int h = chrome_height(d, &r);
        if (h != chrome || h <= 0) { chrome = h; stable_since = now_ms(); }
        else if (now_ms() - stable_since >= 500) {
          printf("chrome_px %d\n", chrome);
          end_tree(child_pid);
          return 0;
        }
      } else if (skip_px < r.h - 8 && (drawn || now_ms() - last_sample >= 50)) {
        area = r;
        area.y += skip_px;
        area.h -= skip_px;
        last_sample = now_ms();
        size_t n = sample(d, &area, buf);
        if (n && paint_ms < 0 && non_uniform(buf, n)) {
          paint_ms = still_ms = now_ms() - t0;
          if (snapshot) write_ppm(d, &area, snapshot);
          if (until_still <= 0) break;
        } else if (n && paint_ms >= 0 && (n != n_prev || memcmp(buf, prev, n * sizeof *buf))) {
          still_ms = now_ms() - t0;
        }
        if (n) {
          unsigned long* t = prev; prev = buf; buf = t;
          n_prev = n;
        }
      }
      if (paint_ms >= 0 && now_ms() - t0 - still_ms >= until_still) break;
    }
    if (w && damage_event >= 0) {
      struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
      poll(&pfd, 1, 3);
    } else {
      sleep_ms(3);
    }
  }
  if (paint_ms < 0) {
    fprintf(stderr, "firstpaint: %s\n", w ? "the window never showed content" : "no window appeared");
    end_tree(child_pid);
    return w ? 5 : 4;
  }
  free(buf);
  free(prev);
  printf("map_ms %.1f\npaint_ms %.1f\nskip_top %d\n", map_ms, paint_ms, skip_px);
  if (until_still > 0) {
    if (now_ms() - t0 - still_ms >= until_still)
      printf("still_ms %.1f\n", still_ms);
    else
      fprintf(stderr, "firstpaint: the window was still changing when the time ran out\n");
  }
  fflush(stdout);

  sleep_ms(t0 + (until_still > 0 ? now_ms() - t0 : paint_ms) + settle - now_ms());
  collect_tree(child_pid);
  for (int k = 0; k < tree_n; ++k) {
    char comm[64];
    long kb = pss_kb(tree[k]);
    if (kb < 0) continue;
    comm_of(tree[k], comm, sizeof comm);
    printf("proc %d %s %ld\n", (int)tree[k], k == 0 ? "UI" : comm, kb);
  }
  fflush(stdout);
  end_tree(child_pid);
  XCloseDisplay(d);
  return 0;
}
