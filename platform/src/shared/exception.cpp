/*
 * Joins name and reason for what() before moving both strings into members.
 */
#include "platform/exception.hpp"

#include <utility>

namespace platform {

Exception::Exception(std::string name, std::string reason)
    : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}

}  // namespace platform
