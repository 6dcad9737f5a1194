#pragma once

#include <cstdint>
#include <string>

namespace e2e {

// A PNG image of one colour, of that size, as icons are.
std::string pngImage(std::uint32_t width, std::uint32_t height);

}  // namespace e2e
