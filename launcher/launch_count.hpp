#pragma once

// Process-wide state that outlives one run of the launch: the runtime may
// enter main again while it runs.
extern int launchCount;  // calls of the runtime entry so far
extern int progargc;     // the first entry's arguments after the program path
extern char** progargv;
