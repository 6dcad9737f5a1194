#pragma once

#include <string>
#include <vector>

#include "model/info_plist.hpp"

namespace make_bundle {

// A kind of file the application opens, as an entry of CFBundleDocumentTypes.
struct DocumentType {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
  std::vector<std::string> mimeTypes;
  std::string role;  // Editor, Viewer, Shell or None
};

// Reads NAME:EXTS[:MIMES[:ROLE]], the extensions and MIME types separated
// by ','; one of them may be empty, and the role defaults to Viewer. Throws UsageError on anything else, and on a MIME
// type that a desktop entry cannot declare.
DocumentType parseDocumentType(const std::string& text);

// The CFBundleDocumentTypes entry: CFBundleTypeName, CFBundleTypeRole,
// CFBundleTypeExtensions and CFBundleTypeMIMETypes (MIME types are not the
// uniform type identifiers LSItemContentTypes holds).
InfoDictionary documentTypeEntry(const DocumentType& type);

}  // namespace make_bundle
