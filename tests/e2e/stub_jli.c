/* A stand-in for the Java runtime's libjli: JLI_Launch records its fourteen
 * arguments to the file named by STUB_JLI_RECORD (appending, one call after
 * the other) and returns STUB_JLI_RESULT. STUB_JLI_ENVIRONMENT names a file
 * that gets the environment as the runtime finds it, each entry ended by a
 * NUL. With STUB_JLI_REENTER set, the first call enters the executable's
 * exported main again, as a runtime may, with other arguments. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void put(FILE* out, const char* name, const char* value) {
  fprintf(out, "%s=", name);
  if (value == NULL) {
    fputs("(null)", out);
  } else {
    for (const char* c = value; *c != '\0'; ++c) {
      if (*c == '\n')
        fputs("\\n", out);
      else if (*c == '\\')
        fputs("\\\\", out);
      else
        fputc(*c, out);
    }
  }
  fputc('\n', out);
}

static void putList(FILE* out, const char* name, int count, const char** items) {
  fprintf(out, "%s=%d\n", name, count);
  for (int i = 0; i < count; ++i) {
    char label[64];
    snprintf(label, sizeof label, "%s[%d]", name, i);
    put(out, label, items[i]);
  }
}

__attribute__((visibility("default"))) int JLI_Launch(int argc, char** argv, int jargc, const char** jargv,
                                                      int appclassc, const char** appclassv, const char* fullversion,
                                                      const char* dotversion, const char* pname, const char* lname,
                                                      unsigned char javaargs, unsigned char cpwildcard,
                                                      unsigned char javaw, int ergo) {
  const char* record = getenv("STUB_JLI_RECORD");
  if (record != NULL) {
    FILE* out = fopen(record, "a");
    if (out != NULL) {
      fputs("call\n", out);
      putList(out, "argv", argc, (const char**)argv);
      putList(out, "jargv", jargc, jargv);
      putList(out, "appclassv", appclassc, appclassv);
      put(out, "fullversion", fullversion);
      put(out, "dotversion", dotversion);
      put(out, "pname", pname);
      put(out, "lname", lname);
      fprintf(out, "javaargs=%d\ncpwildcard=%d\njavaw=%d\nergo=%d\n", javaargs, cpwildcard, javaw, ergo);
      fclose(out);
    }
  }
  const char* environment = getenv("STUB_JLI_ENVIRONMENT");
  if (environment != NULL) {
    FILE* out = fopen(environment, "w");
    if (out != NULL) {
      for (char** entry = environ; *entry != NULL; ++entry) fwrite(*entry, 1, strlen(*entry) + 1, out);
      fclose(out);
    }
  }
  static int entered = 0;
  if (getenv("STUB_JLI_REENTER") != NULL && entered++ == 0) {
    int (*entry)(int, char**) = NULL;
    void* symbol = dlsym(RTLD_DEFAULT, "main");
    memcpy(&entry, &symbol, sizeof entry);
    char* again[] = {"reentered", "--other-argument", NULL};
    if (entry != NULL) entry(2, again);
  }
  const char* result = getenv("STUB_JLI_RESULT");
  return result != NULL ? atoi(result) : 0;
}
