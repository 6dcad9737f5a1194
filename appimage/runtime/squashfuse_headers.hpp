#pragma once

// libsquashfuse's C headers, its low-level FUSE part with them; its
// config.h sets the FUSE API version before libfuse's headers are read.
extern "C" {
#include <squashfuse/ll.h>
#include <squashfuse/squashfuse.h>
}
