/* The confirming key press of DialogBench: the XTest events xdotool sends,
   from a connection opened once, so that the time taken is the press itself
   and not a program's start. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <jni.h>
#include <time.h>

static Display* display;

/* Presses and releases the key named by an X keysym name; returns the time on
   CLOCK_MONOTONIC (System.nanoTime's clock) just before the press, or -1. */
JNIEXPORT jlong JNICALL Java_DialogBench_press(JNIEnv* env, jclass type, jstring key) {
  (void)type;
  if (display == NULL && (display = XOpenDisplay(NULL)) == NULL) return -1;
  const char* name = (*env)->GetStringUTFChars(env, key, NULL);
  if (name == NULL) return -1;
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
  (*env)->ReleaseStringUTFChars(env, key, name);
  if (code == 0) return -1;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
  return (jlong)now.tv_sec * 1000000000LL + now.tv_nsec;
}
