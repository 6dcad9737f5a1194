// What the bundle tool's tests share: the end-to-end tests' support, the
// tool started in the background, the programs left running, the newer JDK
// that makes AOT caches, stand-ins, desktop entries, lintian and icons.
#pragma once

#include "desktop_entries.hpp"
#include "jdks.hpp"
#include "lintian.hpp"
#include "png_image.hpp"
#include "support.hpp"
#include "tool_start.hpp"
