// Starts a program and watches its window on the X display: when the window is mapped, when its
// first frame is drawn (and in what colour), when it shows the editor's background (#1b1d21),
// and when it is ready (that background, or the editor's accent-coloured button in its toolbar).
// Prints one line of JSON with the times in milliseconds from the launch and the processor time the
// program and its children (web and network processes) used until then, saves the first frame and
// the ready one as PPM pictures, then ends the program.
//
//   startup-frame-watch TITLE READY FIRST_FRAME.ppm READY_FRAME.ppm TIMEOUT_MS PROGRAM [ARGS...]
//
// READY is "dark" or "editor".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { poll_us = 5000, patch = 16, toolbar_rows = 56, accent_pixels_needed = 200 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Windows come and go while they are searched: a window gone by the time it is asked about is
// simply not the one watched.
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static Window find_window(Display* display, const char* title) {
  Window root = DefaultRootWindow(display), parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = NULL;
    if (XFetchName(display, children[i], &name) && name) {
      if (strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

struct Rgb {
  int r, g, b;
};

static struct Rgb pixel_rgb(XImage* image, int x, int y) {
  unsigned long p = XGetPixel(image, x, y);
  struct Rgb c = {(int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)};
  return c;
}

// Whether the patch at the window's centre is one colour: before its first frame the window
// shows the root window's two-colour weave.
static int uniform(XImage* image, struct Rgb* colour) {
  *colour = pixel_rgb(image, 0, 0);
  for (int y = 0; y < patch; ++y) {
    for (int x = 0; x < patch; ++x) {
      struct Rgb c = pixel_rgb(image, x, y);
      if (c.r != colour->r || c.g != colour->g || c.b != colour->b) return 0;
    }
  }
  return 1;
}

// The editor's background, #1b1d21.
static int dark(struct Rgb c) {
  return abs(c.r - 0x1b) < 12 && abs(c.g - 0x1d) < 12 && abs(c.b - 0x21) < 12;
}

// The editor's accent (#4f8cff) fills its primary toolbar button.
static int shows_accent(XImage* toolbar) {
  int count = 0;
  for (int y = 0; y < toolbar->height; ++y) {
    for (int x = 0; x < toolbar->width; ++x) {
      struct Rgb c = pixel_rgb(toolbar, x, y);
      if (abs(c.r - 0x4f) < 12 && abs(c.g - 0x8c) < 12 && abs(c.b - 0xff) < 12) ++count;
    }
  }
  return count >= accent_pixels_needed;
}

static void save_ppm(XImage* image, const char* path) {
  FILE* file = fopen(path, "wb");
  if (!file) return;
  fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      struct Rgb c = pixel_rgb(image, x, y);
      unsigned char bytes[3] = {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b};
      fwrite(bytes, 1, 3, file);
    }
  }
  fclose(file);
}

static void save_window(Display* display, Window window, const char* path) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  XImage* whole = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                            (unsigned)attributes.height, AllPlanes, ZPixmap);
  if (!whole) return;
  save_ppm(whole, path);
  XDestroyImage(whole);
}

// Processor time in milliseconds of `root` and every process descended from it.
static double tree_cpu_ms(pid_t root) {
  enum { max_processes = 32768 };
  static pid_t pids[max_processes], parents[max_processes];
  static double cpu[max_processes];
  int count = 0;
  DIR* proc = opendir("/proc");
  struct dirent* entry;
  while (proc && (entry = readdir(proc)) && count < max_processes) {
    pid_t pid = (pid_t)atoi(entry->d_name);
    if (pid <= 0) continue;
    char path[64], text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* file = fopen(path, "r");
    if (!file) continue;
    size_t size = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[size] = 0;
    // Fields after the name (which may hold spaces): state, ppid, …, utime (14th), stime.
    char* after = strrchr(text, ')');
    if (!after) continue;
    int ppid = 0;
    unsigned long utime = 0, stime = 0;
    if (sscanf(after + 2, "%*c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ppid, &utime,
               &stime) != 3)
      continue;
    pids[count] = pid;
    parents[count] = ppid;
    cpu[count] = (double)(utime + stime) * 1000.0 / (double)sysconf(_SC_CLK_TCK);
    ++count;
  }
  if (proc) closedir(proc);
  double total = 0;
  for (int i = 0; i < count; ++i) {
    for (pid_t p = pids[i]; p > 1;) {
      if (p == root) {
        total += cpu[i];
        break;
      }
      int j = 0;
      while (j < count && pids[j] != p) ++j;
      if (j == count) break;
      p = parents[j];
    }
  }
  return total;
}

int main(int argc, char** argv) {
  if (argc < 7) {
    fprintf(stderr,
            "usage: %s TITLE dark|editor FIRST_FRAME.ppm READY_FRAME.ppm TIMEOUT_MS PROGRAM "
            "[ARGS...]\n",
            argv[0]);
    return 2;
  }
  const char* title = argv[1];
  int want_editor = strcmp(argv[2], "editor") == 0;
  const char* first_frame_path = argv[3];
  const char* ready_frame_path = argv[4];
  double timeout = atof(argv[5]);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }

  XSetErrorHandler(ignore_error);
  double start = now_ms();
  pid_t program = fork();
  if (program == 0) {
    execvp(argv[6], argv + 6);
    _exit(127);
  }
  double mapped = -1, first = -1, dark_at = -1, ready = -1;
  struct Rgb first_colour = {0, 0, 0};
  Window window = 0;
  while (ready < 0 && now_ms() - start < timeout) {
    usleep(poll_us);
    if (!window) window = find_window(display, title);
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    double t = now_ms() - start;
    if (mapped < 0) mapped = t;
    XImage* centre = XGetImage(display, window, attributes.width / 2 - patch / 2,
                               attributes.height / 2 - patch / 2, patch, patch, AllPlanes, ZPixmap);
    if (!centre) continue;
    struct Rgb colour;
    int drawn = uniform(centre, &colour);
    XDestroyImage(centre);
    if (drawn && first < 0) {
      first = t;
      first_colour = colour;
      save_window(display, window, first_frame_path);
    }
    if (drawn && dark(colour) && dark_at < 0) dark_at = t;
    // The editor's stage is patterned, so once drawn its centre is no longer one colour.
    if (first < 0 || (!want_editor && dark_at < 0)) continue;
    if (!want_editor) {
      ready = t;
    } else {
      XImage* toolbar = XGetImage(display, window, 0, 0, (unsigned)attributes.width, toolbar_rows,
                                  AllPlanes, ZPixmap);
      if (toolbar && shows_accent(toolbar)) ready = t;
      if (toolbar) XDestroyImage(toolbar);
    }
  }
  double cpu = tree_cpu_ms(program);
  if (ready >= 0) save_window(display, window, ready_frame_path);
  kill(program, SIGTERM);
  waitpid(program, NULL, 0);
  XCloseDisplay(display);
  printf(
      "{\"mapped\":%.0f,\"first\":%.0f,\"firstColour\":\"#%02x%02x%02x\",\"dark\":%.0f,"
      "\"ready\":%.0f,\"cpu\":%.0f}\n",
      mapped, first, first_colour.r, first_colour.g, first_colour.b, dark_at, ready, cpu);
  return ready < 0 ? 1 : 0;
}
