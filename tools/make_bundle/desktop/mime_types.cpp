/*
 * Works out which MIME types a bundle's desktop entry lists and which of them a package must
 * declare to the desktop. systemMimeDatabase reads the installed types, aliases and extension
 * globs into a MimeDatabase, which bundleMimeTypes and requireOrdinaryTypes take as read-only
 * input. bundleMimeTypes sorts each document type's extensions into known and unknown ones, and
 * its declared list is in the form mimePackageXml turns into XML. Extensions and system types are
 * compared in lower case, while the names given by the bundle go out as they were written.
 */
#include "desktop/mime_types.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <system_error>

#include "desktop/desktop_entry.hpp"
#include "model/tool_error.hpp"
#include "model/utf8_text.hpp"

namespace make_bundle {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNamespace = "http://www.freedesktop.org/standards/shared-mime-info";

// A file that cannot be opened gives an empty list, the same as an empty file, so callers need no
// check of their own.
std::vector<std::string> lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() != '#') found.push_back(line);
  }
  return found;
}

bool isPlainExtension(std::string_view extension) { return extension.find_first_of("*?[]\\") == std::string::npos; }

// globs2 lines are WEIGHT:TYPE:PATTERN[:FLAGS], the heaviest first; a
// pattern is matched ignoring case unless its flags hold "cs".
void readGlobs(const fs::path& file, MimeDatabase& database) {
  for (const auto& line : lines(file)) {
    const auto typeStart = line.find(':');
    // With no first colon npos is passed on, so the single check below covers both missing colons.
    const auto patternStart = typeStart == std::string::npos ? typeStart : line.find(':', typeStart + 1);
    if (patternStart == std::string::npos) continue;
    const auto patternEnd = line.find(':', patternStart + 1);
    // For "50:text/plain:*.txt" the colons are at 2 and 13, so the type is the 10 characters from
    // 3. There patternEnd is npos, and the huge length computed for the pattern is cut by substr
    // to the rest of the line.
    const std::string type = line.substr(typeStart + 1, patternStart - typeStart - 1);
    const std::string pattern = line.substr(patternStart + 1, patternEnd - patternStart - 1);
    const std::string_view flags =
        patternEnd == std::string::npos ? std::string_view() : std::string_view(line).substr(patternEnd + 1);
    // Whole names such as "makefile" and patterns such as "*.[ch]" are left out, as they give no
    // single extension to look up; "*.tar.gz" stays, as "tar.gz".
    if (!pattern.starts_with("*.") || !isPlainExtension(pattern.substr(2))) continue;
    // A case-sensitive "*.C" keeps the key "C". Lookups use lower case, so it does not answer for
    // the extension "c".
    const std::string extension =
        flags.find("cs") == std::string_view::npos ? asciiLowerCase(pattern.substr(2)) : pattern.substr(2);
    // emplace keeps the entry already there, so the heavier line wins within a file and the
    // earlier folder wins between files.
    database.extensions.emplace(extension, type);
  }
}

// A piece of a MIME subtype: lower-case letters, digits, '.' and '+', with
// one '-' for each run of anything else.
std::string subtypePiece(std::string_view text) {
  // "My App_2" becomes "my-app-2". Characters replaced at the start or end leave no '-', and text
  // with nothing usable gives an empty piece, which ownType leaves out.
  std::string piece;
  for (const char c : asciiLowerCase(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+') {
      piece += c;
    } else if (!piece.empty() && piece.back() != '-') {
      piece += '-';
    }
  }
  if (!piece.empty() && piece.back() == '-') piece.pop_back();
  return piece;
}

// Owner "org.example.app" and extension "foo" give "application/x-org.example.app-foo". Different
// extensions can reduce to the same piece, as "a_b" and "a-b" do, so a name already declared gets
// "-2", then "-3" and so on.
std::string ownType(const std::string& owner, const std::string& extension, const BundleMimeTypes& made) {
  std::string subtype = "x";
  for (const auto& piece : {subtypePiece(owner), subtypePiece(extension)}) {
    if (!piece.empty()) subtype += "-" + piece;
  }
  const std::string base = "application/" + subtype;
  std::string type = base;
  for (int number = 2; std::any_of(made.declared.begin(), made.declared.end(),
                                   [&](const DeclaredMimeType& declared) { return declared.type == type; });
       ++number) {
    type = base + "-" + std::to_string(number);
  }
  return type;
}

// What the desktop does more with than open it as a document: file system
// objects, programs and scripts it may run, desktop entries, the software of
// inserted media, URL schemes. nullptr for a document's type.
const char* specialKind(const std::string& type) {
  // The comparisons are exact, so the type must come in lower case and with its alias already
  // resolved, as requireOrdinaryTypes passes it.
  if (type.starts_with("inode/")) return "folders and other file system objects";
  if (type.starts_with("x-scheme-handler/")) return "a URL scheme";
  constexpr std::array<std::string_view, 11> kPrograms{"application/x-executable",
                                                       "application/x-pie-executable",
                                                       "application/x-sharedlib",
                                                       "application/x-shellscript",
                                                       "application/x-csh",
                                                       "application/vnd.appimage",
                                                       "application/x-iso9660-appimage",
                                                       "application/x-ms-dos-executable",
                                                       "application/x-msdownload",
                                                       "application/vnd.microsoft.portable-executable",
                                                       "application/x-desktop"};
  if (std::find(kPrograms.begin(), kPrograms.end(), type) != kPrograms.end()) return "programs the desktop runs";
  if (type == "x-content/software" || type == "x-content/unix-software" || type == "x-content/win32-software") {
    return "software on inserted media";
  }
  return nullptr;
}

void addOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

MimeDatabase systemMimeDatabase() {
  MimeDatabase database;
  for (const auto& folder : systemDataFolders()) {
    const fs::path mime = folder / "mime";
    std::error_code unreadable;
    // The error_code overload makes a missing or unreadable folder one to skip instead of an
    // exception.
    if (!fs::is_regular_file(mime / "globs2", unreadable)) continue;
    database.found = true;
    readGlobs(mime / "globs2", database);
    for (const auto& type : lines(mime / "types")) database.types.insert(asciiLowerCase(type));
    for (const auto& alias : lines(mime / "aliases")) {
      const auto space = alias.find(' ');
      // Aliases count as known types, so a document type that names one does not get it declared
      // anew. Without a space substr takes the whole line.
      database.types.insert(asciiLowerCase(alias.substr(0, space)));
      if (space != std::string::npos) {
        database.aliases.emplace(asciiLowerCase(alias.substr(0, space)), asciiLowerCase(alias.substr(space + 1)));
      }
    }
  }
  return database;
}

BundleMimeTypes bundleMimeTypes(const std::vector<DocumentType>& types, const std::string& owner,
                                const MimeDatabase& system) {
  BundleMimeTypes made;
  // The system's extensions, and those of the types declared so far.
  std::map<std::string, std::string> extensions = system.extensions;
  for (const auto& type : types) {
    std::vector<std::string> known;
    std::vector<std::string> unknown;
    for (const auto& extension : type.extensions) {
      if (!isPlainExtension(extension)) continue;
      // Types declared for earlier document types are found here too, so a later one with the same
      // extension shares that type.
      const auto found = extensions.find(asciiLowerCase(extension));
      if (found != extensions.end()) {
        known.push_back(found->second);
      } else {
        unknown.push_back(extension);
      }
    }
    if (!system.found && type.mimeTypes.empty() && !type.extensions.empty()) {
      std::fprintf(stderr,
                   "make-bundle: no shared-mime-info database in XDG_DATA_DIRS, so the document type %s gets no "
                   "MIME type\n",
                   type.name.c_str());
    }
    // Stays empty when nothing is to be declared, including when the system knows all the MIME
    // types given: their unknown extensions then get no glob.
    std::string declared;
    if (system.found && !unknown.empty()) {
      const auto unknownType = std::find_if(type.mimeTypes.begin(), type.mimeTypes.end(), [&](const std::string& t) {
        return !system.types.contains(asciiLowerCase(t));
      });
      if (type.mimeTypes.empty()) {
        declared = ownType(owner, unknown.front(), made);
      } else if (unknownType != type.mimeTypes.end()) {
        declared = *unknownType;
      }
    }
    if (!declared.empty()) {
      // Two document types may name the same unknown type. Their extensions are gathered in one
      // entry, which keeps the first one's name as its comment.
      auto entry = std::find_if(made.declared.begin(), made.declared.end(),
                                [&](const DeclaredMimeType& d) { return d.type == declared; });
      if (entry == made.declared.end()) entry = made.declared.insert(entry, {declared, type.name, {}});
      for (const auto& extension : unknown) {
        entry->extensions.push_back(extension);
        extensions.emplace(asciiLowerCase(extension), declared);
      }
    }
    for (const auto& mimeType : type.mimeTypes) addOnce(made.desktopTypes, mimeType);
    // With "txt" known as text/plain and "foo" unknown, the list gets text/plain and then the type
    // made for "foo". Where MIME types were given, the declared one is among them and already
    // added.
    if (type.mimeTypes.empty()) {
      for (const auto& mimeType : known) addOnce(made.desktopTypes, mimeType);
      if (!declared.empty()) addOnce(made.desktopTypes, declared);
    }
  }
  return made;
}

void requireOrdinaryTypes(const std::vector<std::string>& types, const std::vector<std::string>& allowed,
                          const MimeDatabase& system) {
  for (const auto& type : types) {
    const std::string lower = asciiLowerCase(type);
    const auto alias = system.aliases.find(lower);
    // Judging the alias's target stops text/x-sh from passing as a document when it stands for
    // application/x-shellscript. The allowed list may use either name, in any case.
    const std::string canonical = alias != system.aliases.end() ? alias->second : lower;
    const char* kind = specialKind(canonical);
    if (kind == nullptr) continue;
    if (std::any_of(allowed.begin(), allowed.end(), [&](const std::string& given) {
          return asciiLowerCase(given) == lower || asciiLowerCase(given) == canonical;
        })) {
      continue;
    }
    throw InputError(type + " is the type of " + kind +
                     ", which the desktop should not hand to the bundle unasked; --allow-type " + type +
                     " lists it all the same");
  }
}

std::string mimePackageXml(const std::vector<DeclaredMimeType>& declared) {
  pugi::xml_document document;
  auto declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  auto root = document.append_child("mime-info");
  root.append_attribute("xmlns") = kNamespace;
  for (const auto& type : declared) {
    auto element = root.append_child("mime-type");
    element.append_attribute("type") = type.type.c_str();
    element.append_child("comment").text() = type.comment.c_str();
    for (const auto& extension : type.extensions) {
      // pugixml copies the string into the document, so the temporary may end with this statement;
      // it also escapes special characters when saving.
      element.append_child("glob").append_attribute("pattern") = ("*." + extension).c_str();
    }
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// The name depends on the identifier alone, so installing the same bundle again for the same user
// data folder leads to the same file.
fs::path installedMimePackagePath(const std::string& identifier) {
  return userDataHome() / "mime/packages" / (identifier + ".xml");
}

}  // namespace make_bundle
