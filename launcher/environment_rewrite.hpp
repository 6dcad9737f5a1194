#pragma once

#include <string>

// Replaces "$APP_ROOT" by the bundle path in every environment value that
// holds it.
void rewriteEnvironment(const std::string& bundlePath);
