#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/standard_folders.hpp"

// The pieces of the generated system properties, for their tests.
namespace detail {

// Appends "-D<name>=<path>" for the first folder of the search and returns
// that folder; adds and returns nothing when the search finds none.
std::optional<std::string> addDirectoryToSystemArguments(platform::SearchPathDirectory directory,
                                                         platform::SearchPathDomainMask domainMask,
                                                         const std::string& name,
                                                         std::vector<std::string>& systemArguments);

// Appends "-D<name>=true" when flags has a bit of mask, else "-D<name>=false".
void addModifierFlagToSystemArguments(std::uint64_t mask, const std::string& name, std::uint64_t flags,
                                      std::vector<std::string>& systemArguments);

}  // namespace detail
