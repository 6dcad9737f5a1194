/* Starts a program and ends once the pixel at the centre of $DISPLAY's
 * screen has the given colour, where the JDK's splash screen shows its image,
 * killing the program there: timed as a whole, one start-up to the first
 * pixel of its splash screen. The pixel is read every millisecond, for a
 * minute at most.
 * Usage: first_pixel RRGGBB COMMAND [ARGUMENT]... */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static pid_t start(char** command) {
  pid_t program = fork();
  if (program == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp(command[0], command);
    _exit(127);
  }
  return program;
}

static int shows(Display* display, Window root, int x, int y, unsigned long colour) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
  XDestroyImage(image);
  return pixel == colour;
}

int main(int argc, char** argv) {
  char* end = NULL;
  unsigned long colour = argc >= 3 ? strtoul(argv[1], &end, 16) : 0;
  if (argc < 3 || end == argv[1] || *end != '\0') {
    fprintf(stderr, "usage: first_pixel RRGGBB COMMAND [ARGUMENT]...\n");
    return 2;
  }
  /* Connected before the program starts: its time is the program's own. */
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "first_pixel: cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  int x = DisplayWidth(display, DefaultScreen(display)) / 2;
  int y = DisplayHeight(display, DefaultScreen(display)) / 2;
  pid_t program = start(argv + 2);
  if (program < 0) return 1;
  const struct timespec pause = {0, 1000000};
  for (int tries = 0; tries < 60000; ++tries) {
    if (shows(display, root, x, y, colour)) {
      kill(program, SIGKILL);
      waitpid(program, NULL, 0);
      return 0;
    }
    if (waitpid(program, NULL, WNOHANG) == program) {
      fprintf(stderr, "first_pixel: %s ended before its splash screen showed\n", argv[2]);
      return 1;
    }
    nanosleep(&pause, NULL);
  }
  fprintf(stderr, "first_pixel: %s showed no pixel of %s\n", argv[2], argv[1]);
  kill(program, SIGKILL);
  waitpid(program, NULL, 0);
  return 1;
}
