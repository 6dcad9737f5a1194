/*
 * Turns the text of a --document-type option into a checked DocumentType, and that into a
 * dictionary for the Info.plist. Parsing splits at ':' first and at ',' within the fields, then
 * checks extensions, MIME types and role in that order, so the first bad one decides the message.
 * The conversion to a dictionary checks nothing again and relies on a type that has been parsed.
 */
#include "model/document_types.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "model/tool_error.hpp"

namespace make_bundle {

namespace {

constexpr std::array<std::string_view, 4> kRoles{"Editor", "Viewer", "Shell", "None"};

// The media types desktop-file-validate knows: IANA's, and the
// freedesktop.org ones for folders, media and URL schemes.
constexpr std::array<std::string_view, 13> kMediaTypes{
    "application", "audio",     "chemical", "font",  "image",     "inode",           "message",
    "model",       "multipart", "text",     "video", "x-content", "x-scheme-handler"};

[[noreturn]] void badSyntax() { throw UsageError("--document-type takes NAME:EXTS[:MIMES[:ROLE]]"); }

std::vector<std::string> fields(const std::string& text, char separator) {
  // Starts with one empty part, so there is always one part more than separators: "" gives one,
  // "a::b" three with an empty middle.
  std::vector<std::string> parts{""};
  for (const char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// An RFC 2045 token: printable ASCII without space and tspecials.
bool isToken(std::string_view text) {
  // Both bounds are needed: bytes from 0x80 up fail the first where char is signed, the second
  // where it is not.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c > ' ' && c < '\x7f' && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
  });
}

bool isMimeType(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const auto media = text.substr(0, slash);
  return std::find(kMediaTypes.begin(), kMediaTypes.end(), media) != kMediaTypes.end() &&
         isToken(text.substr(slash + 1));
}

std::vector<std::string> list(const std::string& text) {
  // Without this, fields would give one empty item, and an omitted list would be refused like the
  // gap in "a,,b".
  if (text.empty()) return {};
  auto items = fields(text, ',');
  if (std::any_of(items.begin(), items.end(), [](const auto& item) { return item.empty(); })) badSyntax();
  return items;
}

}  // namespace

DocumentType parseDocumentType(const std::string& text) {
  const auto parts = fields(text, ':');
  // "Photo:jpg,jpeg:image/jpeg" has three parts and gets the role Viewer. "Photo:jpg::Editor" has
  // four, the empty third meaning no MIME types.
  if (parts.size() < 2 || parts.size() > 4 || parts[0].empty()) badSyntax();
  DocumentType type{parts[0], list(parts[1]), parts.size() > 2 ? list(parts[2]) : std::vector<std::string>{},
                    parts.size() > 3 ? parts[3] : "Viewer"};
  if (type.extensions.empty() && type.mimeTypes.empty()) badSyntax();
  for (const auto& extension : type.extensions) {
    // front() needs a non-empty string, which list has ensured. Only a leading dot is refused, so
    // "tar.gz" passes.
    if (extension.front() == '.' || extension.find('/') != std::string::npos) {
      throw UsageError("--document-type: the extension " + extension + " must be a name without the dot");
    }
  }
  for (const auto& mimeType : type.mimeTypes) {
    if (!isMimeType(mimeType)) throw UsageError("--document-type: " + mimeType + " is not a MIME type");
  }
  if (std::find(kRoles.begin(), kRoles.end(), type.role) == kRoles.end()) {
    throw UsageError("--document-type: the role is one of Editor, Viewer, Shell and None");
  }
  return type;
}

InfoDictionary documentTypeEntry(const DocumentType& type) {
  InfoDictionary entry{{{"CFBundleTypeName", type.name}, {"CFBundleTypeRole", type.role}}};
  // An empty list leaves its key out instead of writing an empty array.
  if (!type.extensions.empty()) entry.entries.emplace_back("CFBundleTypeExtensions", type.extensions);
  if (!type.mimeTypes.empty()) entry.entries.emplace_back("CFBundleTypeMIMETypes", type.mimeTypes);
  return entry;
}

}  // namespace make_bundle
