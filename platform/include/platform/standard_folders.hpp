#pragma once

#include <string>
#include <vector>

namespace platform {

// The platform's search-path directory constants, with their values.
enum SearchPathDirectory : unsigned {
  NSApplicationDirectory = 1,
  NSLibraryDirectory = 5,
  NSUserDirectory = 7,
  NSDocumentDirectory = 9,
  NSAutosavedInformationDirectory = 11,
  NSDesktopDirectory = 12,
  NSCachesDirectory = 13,
  NSApplicationSupportDirectory = 14,
  NSDownloadsDirectory = 15,
  NSMoviesDirectory = 17,
  NSMusicDirectory = 18,
  NSPicturesDirectory = 19,
  NSSharedPublicDirectory = 21,
};

enum SearchPathDomainMask : unsigned {
  NSUserDomainMask = 1,
  NSLocalDomainMask = 2,
  NSNetworkDomainMask = 4,
  NSSystemDomainMask = 8,
  NSAllDomainsMask = 0x0ffff,
};

constexpr SearchPathDomainMask operator|(SearchPathDomainMask a, SearchPathDomainMask b) {
  return static_cast<SearchPathDomainMask>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// The folders for a directory in the domains of the mask, user domain first,
// whether or not they exist, where the system keeps them for the user (the
// user domain, under the home folder) and for every user of the machine (the
// local domain). A folder the user switched off has no path. Without tilde
// expansion, paths inside the home folder start with "~".
std::vector<std::string> searchPathForDirectoriesInDomains(SearchPathDirectory directory,
                                                           SearchPathDomainMask domainMask, bool expandTilde);

}  // namespace platform
