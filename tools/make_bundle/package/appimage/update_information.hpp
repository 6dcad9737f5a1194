#pragma once

#include <string>
#include <string_view>

namespace make_bundle {

// The room the AppImage runtime's .upd_info section has, its closing zero
// byte included.
inline constexpr std::size_t kUpdateInformationSection = 1024;

// Throws UsageError unless text is update information the AppImage update
// tools read: printable ASCII that fits the section, in one of the forms
// they know, 'zsync|URL' with an http or https URL, or
// 'gh-releases-zsync|USER|REPO|RELEASE|FILE' with no field empty.
void checkUpdateInformation(std::string_view text);

// The runtime with text in its .upd_info section, found from its ELF section
// headers; the rest of the section zero. Throws InputError when the runtime
// has no such section or it is too small.
std::string withUpdateInformation(std::string runtime, std::string_view text);

}  // namespace make_bundle
