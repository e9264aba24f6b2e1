/* Starts a program and waits until its window of the given role (the log-in
 * window's role is its object name, "PasswordDlg") is on the screen with its
 * content drawn; prints the wall time from the start to then in
 * milliseconds and ends the program. The window is known by what does not
 * change with its caption: the program's process id (_NET_WM_PID) and the
 * window's role (WM_WINDOW_ROLE). Any other window of the program (the
 * splash, an error box of a start that failed) does not count, so a failed
 * start runs into the time-out instead of being timed.
 *
 * Usage: paint_wait ROLE TIMEOUT_MS PROGRAM [ARGUMENTS...]
 *
 * "Drawn": the window is mapped and its picture (read back from the X
 * server every 2 ms) holds at least 4 different pixel values, so a window
 * still filled with its background only does not count. Exit status 0 when
 * the window was seen, 1 on a time-out, 2 when the program ended first.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Whether the window's 32-bit property of the type holds the value (a
 * cardinal or an atom) among its first 32 items. */
static int property_holds(Display* d, Window w, Atom property, Atom type, unsigned long wanted)
{
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  int found = 0;
  if (XGetWindowProperty(d, w, property, 0, 32, False, type, &actual, &format, &count, &after, &data) == Success &&
      data) {
    for (unsigned long i = 0; format == 32 && i < count && !found; ++i)
      found = ((unsigned long*)data)[i] == wanted;
    XFree(data);
  }
  return found;
}

/* Whether the window's WM_WINDOW_ROLE is the role. */
static int role_is(Display* d, Window w, Atom wm_window_role, const char* role)
{
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  int same = 0;
  if (XGetWindowProperty(d, w, wm_window_role, 0, 256, False, AnyPropertyType, &actual, &format, &count, &after,
                         &data) == Success &&
      data) {
    same = format == 8 && count == strlen(role) && memcmp(data, role, count) == 0;
    XFree(data);
  }
  return same;
}

static int drawn(Display* d, Window w)
{
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 8 || a.height < 8)
    return 0;
  XImage* image = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (!image)
    return 0;
  unsigned long seen[4];
  int distinct = 0;
  for (int y = 0; y < a.height && distinct < 4; y += 2)
    for (int x = 0; x < a.width && distinct < 4; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      int known = 0;
      for (int i = 0; i < distinct; ++i)
        known |= seen[i] == p;
      if (!known)
        seen[distinct++] = p;
    }
  XDestroyImage(image);
  return distinct >= 4;
}

static int ignore_errors(Display* d, XErrorEvent* e)
{
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv)
{
  if (argc < 4) {
    fprintf(stderr, "usage: paint_wait ROLE TIMEOUT_MS PROGRAM [ARGUMENTS...]\n");
    return 64;
  }
  const char* role = argv[1];
  const double timeout = atof(argv[2]);
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "paint_wait: no display\n");
    return 64;
  }
  XSetErrorHandler(ignore_errors);
  const Atom net_wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  const Atom wm_window_role = XInternAtom(d, "WM_WINDOW_ROLE", False);
  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  int result = 1;
  while (now_ms() - start < timeout) {
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "paint_wait: the program ended before its window was drawn\n");
      return 2;
    }
    Window root_return, parent_return, *children = NULL;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count)) {
      for (unsigned int i = 0; i < count && result != 0; ++i)
        if (property_holds(d, children[i], net_wm_pid, XA_CARDINAL, (unsigned long)child) &&
            role_is(d, children[i], wm_window_role, role) && drawn(d, children[i]))
          result = 0;
      if (children)
        XFree(children);
    }
    if (result == 0) {
      printf("%.1f\n", now_ms() - start);
      break;
    }
    usleep(2000);
  }
  if (result != 0)
    fprintf(stderr, "paint_wait: no drawn window \"%s\" of the program within %.0f ms\n", role, timeout);
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  XCloseDisplay(d);
  return result;
}
