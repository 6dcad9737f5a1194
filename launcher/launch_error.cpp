/*
 * Turns a reason into the exception that main shows as an alert.
 */
#include "launch_error.hpp"

#include "platform/exception.hpp"

void raiseLaunchError(const std::string& reason) { throw platform::Exception(kLaunchErrorName, reason); }
