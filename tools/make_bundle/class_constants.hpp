#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace make_bundle {

// What a class file's constant pool names: the classes it refers to (in the
// class file's own form, java/sql/Driver, an array's element class without
// its brackets) and its string constants, which name the classes it loads by
// reflection. A malformed pool gives what was read before the fault; input
// that is no class file gives nothing.
struct ClassConstants {
  std::vector<std::string> classes;
  std::vector<std::string> strings;
};
ClassConstants classConstants(std::string_view classFile);

}  // namespace make_bundle
