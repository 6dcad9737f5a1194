// What the end-to-end tests share: the test support library, the built
// artefacts, bundles to launch and what the probe and the stub runtime
// report.
#pragma once

#include <filesystem>

#include "artefacts.hpp"
#include "bundle_builder.hpp"
#include "probe_output.hpp"
#include "stub_calls.hpp"
#include "support/files.hpp"
#include "support/plist_writer.hpp"
#include "support/process.hpp"
#include "support/temporary_folder.hpp"
#include "support/virtual_display.hpp"

namespace e2e {

namespace fs = std::filesystem;
using namespace test_support;

}  // namespace e2e
