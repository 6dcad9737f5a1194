#pragma once

#import <Foundation/Foundation.h>

#include <string>

#include "platform/plist.hpp"

namespace platform {

// How the Cocoa back end makes a PlistDictionary of a Foundation dictionary;
// a member of the class, which alone reaches its constructor.
struct PlistDictionary::Node {
  // The dictionary, retained; its entries come in the order of their keys,
  // as nothing tells the order in which it was written.
  static PlistDictionary wrap(NSDictionary* dictionary, std::string origin);
};

}  // namespace platform
