/*
 * Builds bundles with document types and checks how they fit into a desktop: the MIME types
 * declared, the entry and package installed in the user's data home, and what GIO and xdg-utils
 * then make of the files. The Desktop fixture gives the tool and the desktop's own commands the
 * same temporary home and data home, so both see one user. SystemApplications adds a data folder,
 * searched before the system's, with an application that competes for text files. Tests of
 * refusals run the tool again with the option that lets it go on. Two further tests cover the
 * bundle's size and the entry's Terminal key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"
#include "tool_support.hpp"

namespace e2e {
namespace {

const fs::path kTool = MAKE_BUNDLE_BINARY;
// What the tool makes of the identifier com.example.Probe and the extension circ:
// "application/x-", the identifier in lower case, a hyphen and the extension. A test that expects
// this type has to build with both.
constexpr const char* kOwnType = "application/x-com.example.probe-circ";

// A package as the tool writes it, around the mime-type elements given.
std::string mimePackage(const std::string& types) {
  // Compared byte for byte with the tool's file, so the indentation and line breaks of the
  // elements count, and the last element must end in a line break for the closing tag to stand on
  // its own line.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
         types + "</mime-info>\n";
}

// A user with a data home of the test's own, on this machine's system MIME
// database.
class Desktop : public testing::Test {
 protected:
  // The data home is not made here, so whatever turns up in it was put there by the test itself or
  // by a run.
  Desktop() {
    fs::create_directories(out());
    fs::create_directories(temp.path() / "home");
  }

  [[nodiscard]] fs::path out() const { return temp.path() / "out"; }
  [[nodiscard]] fs::path app() const { return out() / "Probe.app"; }
  [[nodiscard]] fs::path data() const { return temp.path() / "data"; }
  [[nodiscard]] fs::path packages() const { return data() / "mime/packages"; }

  [[nodiscard]] RunOptions options(const std::vector<std::string>& arguments,
                                   const std::map<std::string, std::optional<std::string>>& env = {}) const {
    RunOptions options;
    options.arguments = arguments;
    // XDG_DATA_DIRS is narrowed to /usr/share, so that types and applications in the machine's
    // other data folders do not change the results.
    options.env = {
        {"HOME", (temp.path() / "home").string()}, {"XDG_DATA_HOME", data().string()}, {"XDG_DATA_DIRS", "/usr/share"}};
    // Applied last, so a test's own value replaces the default of the same name, as the MIME cases
    // do with XDG_DATA_DIRS.
    for (const auto& [name, value] : env) options.env[name] = value;
    return options;
  }

  RunResult make(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::optional<std::string>>& env = {}) {
    return run(kTool, options(arguments, env));
  }

  TemporaryFolder temp;
};

// What a hello-world bundle weighs besides its jars: unstripped, the parts
// made it 16 MB.
TEST_F(Desktop, BundlePartsAreStrippedAndTheBundleSmall) {
  const auto made = make({"--main-class", "probe.Probe", "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  std::uintmax_t own = 0;
  for (const auto& entry : fs::recursive_directory_iterator(app() / "Contents")) {
    // Leaves out the files lying directly in Contents/Java. The rest counts towards the limit of
    // two million bytes, resources as well as binaries.
    if (entry.is_regular_file() && !entry.path().parent_path().string().ends_with("Contents/Java")) {
      own += entry.file_size();
    }
  }
  EXPECT_LE(own, 2'000'000U);
  // Debug sections and .symtab can go without harm to a running program, but .dynsym must stay:
  // the dynamic linker resolves symbols through it, and the shared library's exports could not be
  // found without it.
  for (const char* part : {"launcher", "java_home", "libhostbridge.so"}) {
    RunOptions readelf;
    readelf.arguments = {"--section-headers", "--wide", (app() / "Contents/MacOS" / part).string()};
    const auto sections = run("/usr/bin/readelf", readelf);
    ASSERT_EQ(sections.status, 0) << sections.err;
    EXPECT_EQ(sections.out.find(".debug_"), std::string::npos) << part;
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << part;
    EXPECT_NE(sections.out.find(".dynsym"), std::string::npos) << part;
  }
  // The launcher starts, stripped.
  const auto launched = run(app() / "Contents/MacOS/launcher", options({}));
  EXPECT_EQ(launched.status, 0) << launched.err;
}

struct MimeCase {
  const char* name;
  std::vector<std::string> arguments;  // document types, names and --install
  const char* mimeTypes;               // the desktop entry's MimeType; empty: none
  const char* types;                   // the package's mime-type elements; empty: no package
  // The defaults of this member and the next let a row that stops at the package's elements use
  // the machine's database and expect no message.
  const char* dataDirs = "/usr/share";
  const char* note = "";  // on standard error
};

void PrintTo(const MimeCase& c, std::ostream* os) { *os << c.name; }

class MimeTypes : public Desktop, public testing::WithParamInterface<MimeCase> {};

// The package in the bundle and the installed one are the same; the entry
// names the types and stays valid.
TEST_P(MimeTypes, AreDeclaredForExtensionsTheSystemDoesNotKnow) {
  const MimeCase& c = GetParam();
  const fs::path entry = out() / "probe.desktop";
  std::vector<std::string> arguments{"--main-class", "probe.Probe", "--desktop-entry", entry.string()};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  arguments.insert(arguments.end(), {"-o", app().string(), javaFixture("probe.jar").string()});
  const auto made = make(arguments, {{"XDG_DATA_DIRS", c.dataDirs}});
  ASSERT_EQ(made.status, 0) << made.err;
  // Which of the system's types have an application already depends on
  // the machine; SystemTypesKeepTheirDefault shows that warning.
  std::string note = made.err;
  // Cuts one line at most, its line break included, and whatever follows must still equal the
  // expected note. Were there no line break, find would give npos, npos + 1 would wrap to 0, and
  // erase would remove nothing, so the comparison would fail with the whole text.
  if (note.starts_with("make-bundle: warning: other applications open ")) note.erase(0, note.find('\n') + 1);
  EXPECT_EQ(note, c.note);
  EXPECT_EQ(validationErrors(entry), "");
  auto keys = desktopEntryKeys(entry);
  EXPECT_EQ(keys["MimeType"], c.mimeTypes);

  const fs::path inBundle = app() / "Contents/Resources/mime.xml";
  // The row without an identifier also goes without --install, so its package is looked for in the
  // bundle alone.
  const bool installed = std::find(c.arguments.begin(), c.arguments.end(), "--install") != c.arguments.end();
  // With nothing to declare there must be no package at all, not one with an empty root element,
  // and that holds under --install too. The return keeps these rows from the checks below, which
  // need the file.
  if (std::string(c.types).empty()) {
    EXPECT_FALSE(fs::exists(inBundle));
    EXPECT_EQ(entries(packages()), std::vector<std::string>{});
    return;
  }
  ASSERT_TRUE(fs::exists(inBundle));
  EXPECT_EQ(readFile(inBundle), mimePackage(c.types));
  if (installed) {
    EXPECT_EQ(entries(packages()), std::vector<std::string>{"com.example.Probe.xml"});
    EXPECT_EQ(readFile(packages() / "com.example.Probe.xml"), readFile(inBundle));
  }
}

// An entry's types come in the order first met, without repeats. "Notes:txt,circ" gives
// text/plain, which the system has for txt, then a new type for circ alone. Unknown extensions of
// one document type share a type named after the first: "circ,CIRC2" yields one type with two
// patterns, their case kept. In the Library row circ already belongs to Circuit's type, so only
// circlib is declared. Where MIME types are given, only one the system lacks is declared, and just
// for extensions it does not know: *.circ, not *.txt.
INSTANTIATE_TEST_SUITE_P(
    Table, MimeTypes,
    testing::Values(
        MimeCase{"UnknownExtensionsGetATypeOfTheirOwn",
                 {"--identifier", "com.example.Probe", "--install", "--document-type", "Logic circuit:circ,CIRC2"},
                 "application/x-com.example.probe-circ;",
                 "  <mime-type type=\"application/x-com.example.probe-circ\">\n"
                 "    <comment>Logic circuit</comment>\n"
                 "    <glob pattern=\"*.circ\" />\n"
                 "    <glob pattern=\"*.CIRC2\" />\n"
                 "  </mime-type>\n"},
        MimeCase{"KnownExtensionTakesTheSystemsType",
                 {"--identifier", "com.example.Probe", "--install", "--document-type", "Text:TXT"},
                 "text/plain;",
                 ""},
        MimeCase{"OnlyTheUnknownExtensionsAreDeclared",
                 {"--identifier", "com.example.Probe", "--install", "--document-type", "Notes:txt,circ"},
                 "text/plain;application/x-com.example.probe-circ;",
                 "  <mime-type type=\"application/x-com.example.probe-circ\">\n"
                 "    <comment>Notes</comment>\n"
                 "    <glob pattern=\"*.circ\" />\n"
                 "  </mime-type>\n"},
        MimeCase{"KnownTypesGivenStayAsGiven",
                 {"--identifier", "com.example.Probe", "--install", "--document-type",
                  "Probe text:txt,probe:text/plain:Editor", "--document-type", "Pictures:circ:image/png"},
                 "text/plain;image/png;",
                 ""},
        MimeCase{"AnUnknownTypeGivenIsDeclared",
                 {"--identifier", "com.example.Probe", "--install", "--document-type",
                  "Circuit:txt,circ:text/plain,application/x-logisim-circuit"},
                 "text/plain;application/x-logisim-circuit;",
                 "  <mime-type type=\"application/x-logisim-circuit\">\n"
                 "    <comment>Circuit</comment>\n"
                 "    <glob pattern=\"*.circ\" />\n"
                 "  </mime-type>\n"},
        MimeCase{"AnExtensionDeclaredOnceServesBothTypes",
                 {"--identifier", "com.example.Probe", "--install", "--document-type", "Circuit:circ",
                  "--document-type", "Library:circ,circlib"},
                 "application/x-com.example.probe-circ;application/x-com.example.probe-circlib;",
                 "  <mime-type type=\"application/x-com.example.probe-circ\">\n"
                 "    <comment>Circuit</comment>\n"
                 "    <glob pattern=\"*.circ\" />\n"
                 "  </mime-type>\n"
                 "  <mime-type type=\"application/x-com.example.probe-circlib\">\n"
                 "    <comment>Library</comment>\n"
                 "    <glob pattern=\"*.circlib\" />\n"
                 "  </mime-type>\n"},
        MimeCase{"WithoutIdentifierTheNameOwnsTheTypeAndTheCommentIsEscaped",
                 {"--name", "Logic Sim 2", "--document-type", "Circuit & <Co>:circ"},
                 "application/x-logic-sim-2-circ;",
                 "  <mime-type type=\"application/x-logic-sim-2-circ\">\n"
                 "    <comment>Circuit &amp; &lt;Co&gt;</comment>\n"
                 "    <glob pattern=\"*.circ\" />\n"
                 "  </mime-type>\n"},
        MimeCase{"GlobCharactersDeclareNothing",
                 {"--identifier", "com.example.Probe", "--install", "--document-type", "Anything:*"},
                 "",
                 ""},
        MimeCase{"NoSystemDatabaseDeclaresNothing",
                 {"--identifier", "com.example.Probe", "--install", "--document-type", "Circuit:circ",
                  "--document-type", "Pictures:png:image/png"},
                 "image/png;",
                 "",
                 "/nonexistent",
                 "make-bundle: no shared-mime-info database in XDG_DATA_DIRS, so the document type Circuit gets no "
                 "MIME type\n"}),
    [](const auto& p) { return p.param.name; });

// The desktop's own tools, GIO's and xdg-utils', on the installed files:
// the file is of the new type, the text file still text, and the bundle
// opens the new type by default.
TEST_F(Desktop, TheDesktopTypesTheFilesAndOpensThemWithTheBundle) {
  const std::vector<std::string> arguments{
      "--main-class",    "probe.Probe",        "--identifier", "com.example.Probe", "--install",
      "--document-type", "Logic circuit:circ", "-o",           app().string(),      javaFixture("probe.jar").string()};
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  // A cache tool that is not installed would be named here, and the questions to GIO and xdg-mime
  // below depend on the caches those tools write.
  EXPECT_EQ(made.err, "");
  // The first line marks the content as XML, so the answer expected below can only come from the
  // *.circ pattern, not from a look into the file.
  writeBytes(out() / "adder.circ", "<?xml version=\"1.0\"?>\n<project/>\n");
  writeBytes(out() / "notes.txt", "text\n");

  // Keeps what follows the last ": " of gio's output, line break included, which is why the
  // expected values end in one. A line "standard::content-type: text/plain" yields "text/plain":
  // the double colon has no blank after it and does not match.
  const auto contentType = [&](const fs::path& file) {
    const auto info = run("/usr/bin/gio", options({"info", "--attributes=standard::content-type", file.string()}));
    return info.out.substr(info.out.rfind(": ") + 2);
  };
  EXPECT_EQ(contentType(out() / "adder.circ"), std::string(kOwnType) + "\n");
  EXPECT_EQ(contentType(out() / "notes.txt"), "text/plain\n");
  const auto mime = run("/usr/bin/gio", options({"mime", kOwnType}));
  // The text is gio's untranslated message with its curly quotes, so this check needs a UTF-8
  // locale without translations.
  EXPECT_NE(mime.out.find("Default application for “" + std::string(kOwnType) + "”: com.example.Probe.desktop"),
            std::string::npos)
      << mime.out << mime.err;
  // xdg-mime asks GIO on GNOME, and reads the cache update-desktop-database
  // wrote on a desktop it does not know.
  const auto filetype = run("/usr/bin/xdg-mime", options({"query", "filetype", (out() / "adder.circ").string()},
                                                         {{"XDG_CURRENT_DESKTOP", "GNOME"}}));
  EXPECT_EQ(filetype.out, std::string(kOwnType) + "\n") << filetype.err;
  const auto application = run("/usr/bin/xdg-mime", options({"query", "default", kOwnType}));
  EXPECT_EQ(application.out, "com.example.Probe.desktop\n") << application.err;

  // By now the first run has declared circ in the user's data home. The second must not take that
  // for a type it need not declare: the one package and the file's type have to remain.
  std::vector<std::string> again = arguments;
  again.insert(again.begin(), "--force");
  const auto remade = make(again);
  EXPECT_EQ(remade.status, 0) << remade.err;
  EXPECT_EQ(entries(packages()), std::vector<std::string>{"com.example.Probe.xml"});
  EXPECT_EQ(contentType(out() / "adder.circ"), std::string(kOwnType) + "\n");
}

// An application of the system's, "Other", that opens text files: in a data
// folder of the test's before /usr/share, with the cache
// update-desktop-database makes.
class SystemApplications : public Desktop {
 protected:
  // Both files are needed and must agree: GIO finds the applications of a type through
  // mimeinfo.cache, not by reading the MimeType of each entry. Exec names a command that exists
  // because GIO rejects an entry whose program it cannot find.
  SystemApplications() {
    writeBytes(system() / "applications/other.desktop",
               "[Desktop Entry]\nType=Application\nName=Other\nExec=true %F\nMimeType=text/plain;\n");
    writeBytes(system() / "applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=other.desktop;\n");
  }

  [[nodiscard]] fs::path system() const { return temp.path() / "system"; }
  [[nodiscard]] fs::path config() const { return temp.path() / "config"; }

  // Each call uses the same identifier and the same bundle path, so a further call in a test
  // passes --force through these arguments to replace what the earlier one made.
  RunResult install(const std::vector<std::string>& more) {
    std::vector<std::string> arguments{"--main-class", "probe.Probe", "--identifier", "com.example.Probe", "--install"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"-o", app().string(), javaFixture("probe.jar").string()});
    return make(arguments, environment());
  }

  // The earlier data folder wins, hence system() before /usr/share. The config home is the test's
  // own, so that mimeapps.list can be set up and read back, and the current desktop has no value,
  // so that no desktop's own variant of that list comes into play.
  [[nodiscard]] std::map<std::string, std::optional<std::string>> environment() const {
    return {{"XDG_DATA_DIRS", system().string() + ":/usr/share"},
            {"XDG_CONFIG_HOME", config().string()},
            {"XDG_CURRENT_DESKTOP", std::nullopt}};
  }

  // GIO's answer, as GNOME's file manager opens a file.
  std::string defaultFor(const std::string& type) {
    // The last word of the first line is the default's file name: "Default application for
    // “text/plain”: other.desktop" gives other.desktop. The lines after it list further
    // applications and are dropped.
    const auto mime = run("/usr/bin/gio", options({"mime", type}, environment()));
    const std::string said = mime.out.substr(0, mime.out.find('\n'));
    return said.substr(said.rfind(' ') + 1);
  }
};

// The bundle is offered for a type the system opens, which keeps its
// default; a default the user chose stays as it was.
TEST_F(SystemApplications, SystemTypesKeepTheirDefault) {
  // The user has chosen a default for image/png but none for text/plain, which other.desktop opens
  // only by way of the system's cache. So just one of the two types needs a line added.
  const std::string mine =
      "# mine\n[Added Associations]\nimage/png=other.desktop;\n\n[Default Applications]\nimage/png=other.desktop;\n"
      "\n[Removed Associations]\n";
  writeBytes(config() / "mimeapps.list", mine);
  // Narrower than a newly created file usually gets, so a list replaced by a new file without its
  // permissions carried over shows at the end of the test.
  fs::permissions(config() / "mimeapps.list", fs::perms::owner_read | fs::perms::owner_write);
  const auto made = install({"--document-type", "Text:txt:text/plain", "--document-type", "Pictures:png:image/png",
                             "--document-type", "Circuit:circ"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The bundle's own type is not in the warning, since no other application opens it.
  EXPECT_EQ(made.err,
            "make-bundle: warning: other applications open text/plain, image/png: the installed entry is offered for "
            "them, and their default stays\n");
  EXPECT_EQ(desktopEntryKeys(data() / "applications/com.example.Probe.desktop")["MimeType"],
            "text/plain;image/png;" + std::string(kOwnType) + ";");
  // The new line goes at the end of the existing group, above the blank line before the next one,
  // and all else stays byte for byte. Without it the installed entry would take over text/plain,
  // because GIO looks in the user's data home before the system's folders.
  EXPECT_EQ(
      readFile(config() / "mimeapps.list"),
      "# mine\n[Added Associations]\nimage/png=other.desktop;\n\n[Default Applications]\nimage/png=other.desktop;\n"
      "text/plain=other.desktop;\n\n[Removed Associations]\n");
  EXPECT_EQ(defaultFor("text/plain"), "other.desktop");
  EXPECT_EQ(defaultFor("image/png"), "other.desktop");
  EXPECT_EQ(defaultFor(kOwnType), "com.example.Probe.desktop");

  // Made again, it finds the defaults it kept; the user's file keeps its
  // permissions.
  const auto again = install({"--force", "--document-type", "Text:txt:text/plain"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(defaultFor("text/plain"), "other.desktop");
  // A repeated entry would stand right below the first, so the two are searched for as a pair of
  // adjacent lines.
  EXPECT_EQ(readFile(config() / "mimeapps.list").find("text/plain=other.desktop;\ntext/plain"), std::string::npos);
  EXPECT_EQ(fs::status(config() / "mimeapps.list").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A user without a mimeapps.list gets one holding the kept defaults alone;
// a file without the group, or without a last line break, gets the group
// after its own last line.
TEST_F(SystemApplications, TheKeptDefaultsGoInTheirOwnGroup) {
  struct Case {
    std::optional<std::string> before;
    std::string after;
  };
  for (const Case& c : {Case{std::nullopt, "[Default Applications]\ntext/plain=other.desktop;\n"},
                        Case{"[Added Associations]\nimage/png=other.desktop;",
                             "[Added Associations]\nimage/png=other.desktop;\n\n[Default Applications]\n"
                             "text/plain=other.desktop;\n"}}) {
    // Each round sets up its own list, and the second has to clear away the one the tool wrote in
    // the first. fs::remove only returns false when there is no such file, as in the first round.
    fs::remove(config() / "mimeapps.list");
    if (c.before) writeBytes(config() / "mimeapps.list", *c.before);
    // Only the extension is given, so the kept default also depends on the tool finding text/plain
    // for txt in the system's database.
    const auto made = install({"--force", "--document-type", "Text:txt"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(readFile(config() / "mimeapps.list"), c.after);
    EXPECT_EQ(defaultFor("text/plain"), "other.desktop");
  }
}

// Refused before anything is written unless --force: the user's entry
// would hide the system's of the same desktop file ID, in its folder or
// one below.
TEST_F(SystemApplications, AnIdentifierOfTheSystemsApplicationsNeedsForce) {
  // A desktop file ID is the path below applications with its slashes turned into hyphens. This
  // file's ID is thus com-example-probe.desktop, the same as that of an entry installed directly
  // in the folder under the identifier com-example-probe.
  writeBytes(system() / "applications/com/example-probe.desktop", "[Desktop Entry]\nType=Application\nName=Own\n");
  struct Case {
    const char* identifier;
    fs::path entry;
  };
  for (const Case& c : {Case{"other", system() / "applications/other.desktop"},
                        Case{"com-example-probe", system() / "applications/com/example-probe.desktop"}}) {
    // Bundle and entry are named after the identifier, so nothing the first round installs by
    // force can be the cause of the second round's refusal.
    const fs::path bundle = out() / (std::string(c.identifier) + ".app");
    const fs::path installed = data() / "applications" / (std::string(c.identifier) + ".desktop");
    std::vector<std::string> arguments{
        "--main-class", "probe.Probe", "--identifier",  c.identifier,
        "--install",    "-o",          bundle.string(), javaFixture("probe.jar").string()};
    const auto refused = make(arguments, environment());
    EXPECT_EQ(refused.status, 1) << c.identifier;
    EXPECT_EQ(refused.err, "make-bundle: " + c.entry.string() + " is the system's entry of the desktop file ID " +
                               c.identifier +
                               ".desktop, which the installed one would hide; --force installs it all the same\n");
    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_FALSE(fs::exists(installed));

    arguments.insert(arguments.begin(), "--force");
    const auto forced = make(arguments, environment());
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(fs::exists(installed));
  }
}

struct SpecialCase {
  const char* name;
  // May give an extension alone: "Script:sh" holds no MIME type, and the refusal names
  // application/x-shellscript, which the database has for sh.
  const char* documentType;
  const char* type;  // the one refused, as the entry would name it
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialTypes : public Desktop, public testing::WithParamInterface<SpecialCase> {};

// Folders, programs and URL schemes go to the bundle only when the user
// insists; nothing is written until then.
TEST_P(SpecialTypes, NeedAllowType) {
  const auto& c = GetParam();
  std::vector<std::string> arguments{
      "--main-class",    "probe.Probe",  "--identifier", "com.example.Probe", "--install",
      "--document-type", c.documentType, "-o",           app().string(),      javaFixture("probe.jar").string()};
  const auto refused = make(arguments);
  EXPECT_EQ(refused.status, 1);
  // Only the two ends of the message are checked, because the words between them describe the kind
  // of type and differ from row to row. The end has to repeat the type in the form that
  // --allow-type takes.
  EXPECT_TRUE(refused.err.starts_with("make-bundle: " + std::string(c.type) + " is the type of ")) << refused.err;
  EXPECT_NE(refused.err.find("; --allow-type " + std::string(c.type) + " lists it all the same\n"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(app()));
  // The data home as a whole is listed, so a package or a cache would fail this as much as an
  // entry would.
  EXPECT_EQ(entries(data()), std::vector<std::string>{});

  // The option and its value go in as a pair, ahead of the rest, so that no other option is parted
  // from its value.
  arguments.insert(arguments.begin(), {"--allow-type", c.type});
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(desktopEntryKeys(data() / "applications/com.example.Probe.desktop")["MimeType"].find(c.type),
            std::string::npos);
}

// The rows reach a refused type by different ways: named outright, by an extension, or by an
// alias. text/x-sh is another name of the shell script type, and the message keeps the name that
// was given.
INSTANTIATE_TEST_SUITE_P(
    Table, SpecialTypes,
    testing::Values(SpecialCase{"Folders", "Folder::inode/directory", "inode/directory"},
                    SpecialCase{"AliasOfAScriptType", "Script::text/x-sh", "text/x-sh"},
                    SpecialCase{"Executables", "Program::application/x-executable", "application/x-executable"},
                    SpecialCase{"SharedLibraries", "Library::application/x-sharedlib", "application/x-sharedlib"},
                    SpecialCase{"ScriptsByExtension", "Script:sh", "application/x-shellscript"},
                    SpecialCase{"DesktopEntries", "Entry:desktop", "application/x-desktop"},
                    SpecialCase{"UrlSchemes", "Links::x-scheme-handler/https", "x-scheme-handler/https"}),
    [](const auto& p) { return p.param.name; });

// Refused before anything is written, as a desktop entry in the way is.
TEST_F(Desktop, AMimePackageInTheWayIsReplacedOnlyWithForce) {
  writeBytes(packages() / "com.example.Probe.xml", "the user's own\n");
  const std::vector<std::string> arguments{
      "--main-class",    "probe.Probe",  "--identifier", "com.example.Probe", "--install",
      "--document-type", "Circuit:circ", "-o",           app().string(),      javaFixture("probe.jar").string()};
  const auto refused = make(arguments);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "make-bundle: " + (packages() / "com.example.Probe.xml").string() + " exists; --force replaces it\n");
  EXPECT_FALSE(fs::exists(app()));
  // No desktop entry was in the way here. It is missing because the clash over the package stops
  // the whole run, not just the step that installs the package.
  EXPECT_EQ(entries(data() / "applications"), std::vector<std::string>{});
  EXPECT_EQ(readFile(packages() / "com.example.Probe.xml"), "the user's own\n");

  std::vector<std::string> forced = arguments;
  forced.insert(forced.begin(), "--force");
  const auto made = make(forced);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(readFile(packages() / "com.example.Probe.xml"), readFile(app() / "Contents/Resources/mime.xml"));
}

// Missing tools are named and fail nothing: the files are in place.
TEST_F(Desktop, CacheToolsThatAreNotInstalledAreNamed) {
  // An empty folder as the whole PATH keeps both update tools from being found, whatever the
  // machine has installed. That the run succeeds shows that the build itself needs no command
  // looked up there.
  const fs::path bin = temp.path() / "bin";
  fs::create_directories(bin);
  const auto made = make({"--main-class", "probe.Probe", "--identifier", "com.example.Probe", "--install",
                          "--document-type", "Circuit:circ", "-o", app().string(), javaFixture("probe.jar").string()},
                         {{"PATH", bin.string()}});
  EXPECT_EQ(made.status, 0);
  // The full text is compared, so each tool must be named once, the MIME one first, and the lack
  // of the first must not keep the second from being reported.
  EXPECT_EQ(made.err,
            "make-bundle: update-mime-database is not installed (Debian: shared-mime-info), so the caches in " +
                (data() / "mime").string() +
                " are not brought up to date\n"
                "make-bundle: update-desktop-database is not installed (Debian: desktop-file-utils), so the "
                "caches in " +
                (data() / "applications").string() + " are not brought up to date\n");
  EXPECT_EQ(entries(packages()), std::vector<std::string>{"com.example.Probe.xml"});
  EXPECT_EQ(entries(data() / "applications"), std::vector<std::string>{"com.example.Probe.desktop"});
}

struct TerminalCase {
  const char* name;
  std::vector<std::string> arguments;  // a name ending in .jar is a fixture's
  const char* terminal;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class Terminal : public Desktop, public testing::WithParamInterface<TerminalCase> {};

TEST_P(Terminal, IsForApplicationsThatOpenNoWindowUnlessGiven) {
  const fs::path entry = out() / "probe.desktop";
  std::vector<std::string> arguments{"--desktop-entry", entry.string(), "-o", app().string()};
  // Anything ending in .jar becomes a fixture's path, whether it is a class path entry, the value
  // of --main-jar or that of --module-path. Options and class names pass unchanged.
  for (const auto& argument : GetParam().arguments) {
    arguments.push_back(argument.ends_with(".jar") ? javaFixture(argument).string() : argument);
  }
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(desktopEntryKeys(entry)["Terminal"], GetParam().terminal);
  EXPECT_EQ(validationErrors(entry), "");
}

// Without an option, a toolkit in one of the jars is enough for "false": the console class
// probe.Probe gets it as soon as swing-app.jar is added. An option overrides that, and of two the
// later wins, so --no-terminal followed by --terminal gives "true" even for the Swing application.
INSTANTIATE_TEST_SUITE_P(
    Table, Terminal,
    testing::Values(
        TerminalCase{"ConsoleClass", {"--main-class", "probe.Probe", "probe.jar"}, "true"},
        TerminalCase{"ConsoleMainJar", {"--main-jar", "probe.jar"}, "true"},
        TerminalCase{
            "ConsoleModule", {"--module", "probe.app/probe.Probe", "--module-path", "probe-module.jar"}, "true"},
        TerminalCase{"Swing", {"--main-class", "toolkits.SwingApp", "swing-app.jar"}, "false"},
        TerminalCase{"Awt", {"--main-class", "toolkits.AwtApp", "awt-app.jar"}, "false"},
        TerminalCase{"JavaFx", {"--main-class", "toolkits.FxApp", "fx-app.jar"}, "false"},
        TerminalCase{"Swt", {"--main-class", "toolkits.SwtApp", "swt-app.jar"}, "false"},
        TerminalCase{"WindowsFromAnotherJar", {"--main-class", "probe.Probe", "probe.jar", "swing-app.jar"}, "false"},
        TerminalCase{
            "ToolkitCarriedInAJar", {"--main-class", "probe.Probe", "probe.jar", "toolkit-stubs.jar"}, "false"},
        TerminalCase{"TerminalGiven", {"--terminal", "--main-class", "toolkits.SwingApp", "swing-app.jar"}, "true"},
        TerminalCase{"NoTerminalGiven", {"--no-terminal", "--main-class", "probe.Probe", "probe.jar"}, "false"},
        TerminalCase{"TheLastOfTheTwoCounts",
                     {"--no-terminal", "--terminal", "--main-class", "toolkits.SwingApp", "swing-app.jar"},
                     "true"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
