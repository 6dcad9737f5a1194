#pragma once

#include <optional>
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

// What a module-info.class declares the module needs: each module it
// requires, and whether only at compile time (requires static), when the
// runtime resolves it only if something else does.
struct ModuleRequirement {
  std::string module;
  bool compileTimeOnly = false;
};
struct ModuleDescriptor {
  std::string name;
  std::vector<ModuleRequirement> requirements;
};
// Nothing when the class file is no whole module descriptor.
std::optional<ModuleDescriptor> moduleDescriptor(std::string_view classFile);

}  // namespace make_bundle
