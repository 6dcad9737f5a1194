#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/document_types.hpp"

namespace make_bundle {

// What the system's shared-mime-info database knows.
struct MimeDatabase {
  bool found = false;                             // some folder had a database
  std::set<std::string> types;                    // with their aliases, in lower case
  std::map<std::string, std::string> extensions;  // "txt" to "text/plain", for the glob "*.txt"
  std::map<std::string, std::string> aliases;     // "text/x-sh" to "application/x-shellscript"
};

// The database of the folders of ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
// (their mime/types, mime/aliases and mime/globs2): the system's, without
// the user's XDG_DATA_HOME, where an earlier install of the same bundle put
// its own types.
MimeDatabase systemMimeDatabase();

// A MIME type the bundle declares, as the system has none for some of a
// document type's extensions.
struct DeclaredMimeType {
  std::string type;
  std::string comment;                  // the document type's name
  std::vector<std::string> extensions;  // those the system knows no type for
};

struct BundleMimeTypes {
  std::vector<std::string> desktopTypes;  // the desktop entry's MimeType list, each once
  std::vector<DeclaredMimeType> declared;
};

// The types the bundle opens. A document type with MIME types keeps them;
// the first the system does not know is declared with the extensions the
// system knows no type for. One without MIME types opens the system's types
// of its extensions, and for the rest a type of its own,
// application/x-OWNER-EXT: the x- of a type no registry knows, the bundle's
// identifier (owner, lower case) to keep apart the types of different
// applications, and the first such extension. Extensions with glob
// characters are left out. Without a database (found false) nothing is
// declared, and a note says so.
BundleMimeTypes bundleMimeTypes(const std::vector<DocumentType>& types, const std::string& owner,
                                const MimeDatabase& system);

// Throws InputError for a type, or an alias of one, that the desktop does
// more with than open it as a document, unless allowed (--allow-type): a
// folder's (inode/directory), a program's (application/x-executable,
// x-sharedlib, x-shellscript, x-desktop...), the software of inserted media,
// a URL scheme's (x-scheme-handler/*). Claimed by an entry, such a type could
// send folders, programs or links to the bundle.
void requireOrdinaryTypes(const std::vector<std::string>& types, const std::vector<std::string>& allowed,
                          const MimeDatabase& system);

// The shared-mime-info package that declares the types: a mime-info
// document with a mime-type element for each, its comment and a glob per
// extension.
std::string mimePackageXml(const std::vector<DeclaredMimeType>& declared);

// Where --install puts the package:
// ${XDG_DATA_HOME:-~/.local/share}/mime/packages/IDENTIFIER.xml.
std::filesystem::path installedMimePackagePath(const std::string& identifier);

}  // namespace make_bundle
