#pragma once

// No system, no string object: C++ sees only the type's name.
struct NSString;
