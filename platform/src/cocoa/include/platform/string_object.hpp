#pragma once

// The string object is Foundation's own class. C++ sees it as an opaque
// type of the same name; GCC and clang mangle a pointer to an Objective-C
// class by its name, as a pointer to a struct, so both kinds of translation
// unit agree on the functions that take one.
#ifdef __OBJC__
@class NSString;
#else
struct NSString;
#endif
