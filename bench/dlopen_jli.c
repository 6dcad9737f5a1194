/* The least a launcher must do: load libjli and resolve JLI_Launch. The
 * launcher's start-up is measured against this. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: dlopen_jli LIBJLI\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_LAZY);
  return library != NULL && dlsym(library, "JLI_Launch") != NULL ? 0 : 1;
}
