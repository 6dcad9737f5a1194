/*
 * Holds the entry count and first arguments that main and enterRuntime share.
 */
#include "launch_count.hpp"

int launchCount = 0;
int progargc = 0;
char** progargv = nullptr;
