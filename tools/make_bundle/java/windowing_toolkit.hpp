#pragma once

#include <filesystem>
#include <vector>

namespace make_bundle {

// Whether the application opens windows: a class in one of its jars refers
// to java.awt, javax.swing, javafx or org.eclipse.swt, or a jar carries one
// of those toolkits. An application that does not is one for a terminal.
// Reads the class files' bytes, where the constant pool names every class a
// class uses, and stops at the first reference; past 256 MiB of classes it
// goes by the entries' names only, and says so. Throws InputError when a jar
// cannot be read.
bool usesWindowingToolkit(const std::vector<std::filesystem::path>& jars);

}  // namespace make_bundle
