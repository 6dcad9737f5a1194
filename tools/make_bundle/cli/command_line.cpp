/*
 * Turns argv into a checked request, working from one table whose rows hold an option's name, its
 * help text and the function that stores its value. parseCommandLine derives getopt_long's input
 * from the table, runs the matching row for each option it meets, takes what is left over as jars
 * and then checks the request as a whole. A row rejects a bad value or a contradicting switch at
 * once, while rules that span several options wait for the end, so that options may come in any
 * order. usage prints the same table, so a new row is both parsed and listed. Bad input ends in a
 * UsageError. getopt keeps its state in globals, so two parses must not run at the same time.
 */
#include "cli/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>

#include "desktop/desktop_entry.hpp"
#include "java/splash_image.hpp"
#include "java_version_text.hpp"
#include "model/java_version.hpp"
#include "model/tool_error.hpp"
#include "package/appimage/update_information.hpp"
#include "package/package_formats.hpp"

namespace make_bundle {

namespace {

// getopt's codes for the rows of the option table: above every character.
constexpr std::size_t kFirstRow = 256;

// Empty parts are dropped, so "a::b:" split at ':' gives a and b, and an empty text gives no parts
// at all. There is no escape: a part can't contain the separator.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    // Adjacent separators arrive here with an empty part, which is why it is tested before being
    // kept.
    if (c == separator) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no separator after it to push it.
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// A name the desktop can take for the entry's file, as a reverse domain
// name is.
bool isDesktopFileId(const std::string& identifier) {
  // The empty test must come first, since front() on an empty string is undefined. It also makes a
  // missing identifier, passed in as "", fail. A leading dot would make the file hidden.
  return !identifier.empty() && identifier.front() != '.' &&
         std::all_of(identifier.begin(), identifier.end(), [](char c) {
           // isalnum is undefined for negative values, and char may be signed, so a byte of a
           // UTF-8 letter needs the cast. Leaving out '/' keeps the name from reaching into
           // another folder.
           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
         });
}

// The desktop entry format separates categories with ';', so a name holding one would turn into
// two. The empty test is needed because all_of is true for an empty range.
bool isCategory(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  });
}

// Reads the whole text as a plain decimal number or throws. from_chars skips no blanks and takes
// no sign for an unsigned type, so " 60" and "+60" are errors.
std::chrono::seconds trainingTime(const std::string& text) {
  // This is 86400, the upper limit that the error message spells out; change both together.
  constexpr unsigned kMaximum = 24 * 60 * 60;
  unsigned seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  // "90s" parses as 90 but stops at the s, so stop differs from end. "5000000000" overflows 32
  // bits and sets error. "0" and "86401" parse well and fall to the range tests.
  if (error != std::errc() || stop != end || seconds == 0 || seconds > kMaximum) {
    throw UsageError("--archive-time takes whole seconds from 1 to 86400");
  }
  return std::chrono::seconds(seconds);
}

// RuntimeChoice::installed stands for "nothing chosen yet". The same choice may therefore be made
// twice, while a second, different one throws, whichever of the two came first.
void chooseRuntime(BundleRequest& request, RuntimeChoice choice) {
  if (request.runtime != RuntimeChoice::installed && request.runtime != choice) {
    throw UsageError("--runtime-copy and --jlink exclude each other");
  }
  request.runtime = choice;
}

// bringOutside has three states: empty as long as neither switch was given, then true or false.
// Keeping "not given" apart from false lets the default depend on other options, as the help text
// describes. Repeating the same switch is allowed.
void chooseOutside(BundleRequest& request, bool bring) {
  if (request.bringOutside && *request.bringOutside != bring) {
    throw UsageError("--bring-outside and --keep-outside exclude each other");
  }
  request.bringOutside = bring;
}

// Needs the complete request, jars included, and changes nothing in it. It throws at the first
// rule broken, so the order of the tests decides which message a user with several mistakes sees.
void checkCombination(const BundleRequest& request) {
  if (request.destination.empty()) throw UsageError("no --output bundle given");
  // A bare ".app" is refused as well: std::filesystem takes a leading dot as part of the name and
  // not as the start of an extension.
  if (request.destination.extension() != ".app") throw UsageError("the bundle's name must end in .app");
  // The three ways to start exclude each other, so the sum must be exactly 1: it is 0 with none
  // given and 2 with, say, --main-class and --main-jar.
  const int entryPoints = (request.mainClass ? 1 : 0) + (request.mainJar ? 1 : 0) + (request.module ? 1 : 0);
  if (entryPoints != 1) throw UsageError("give one of --main-class, --main-jar and --module");
  if (request.module) {
    if (request.module->find('/') == std::string::npos) throw UsageError("--module takes MODULE/CLASS");
    if (request.modulePath.empty()) throw UsageError("--module needs --module-path");
    if (!request.jars.empty()) throw UsageError("with --module, jars go on the --module-path");
    if (request.input) {
      throw UsageError("--input takes --main-class or --main-jar: a module's jars go on the --module-path");
    }
  } else {
    if (!request.modulePath.empty()) throw UsageError("--module-path needs --module");
    // --main-jar already names a jar and --input brings a folder of them, so a bare --main-class
    // is the case left without anything to run.
    if (request.mainClass && request.jars.empty() && !request.input) throw UsageError("no jar given");
  }
  if (!request.addModules.empty() && request.runtime != RuntimeChoice::jlink) {
    throw UsageError("--add-modules needs --jlink");
  }
  const bool packaged = !request.package.formats.empty();
  // A package carries a desktop entry too, so options that describe the entry make sense with any
  // of the three.
  const bool desktop = request.desktopEntry || request.install || packaged;
  if (!desktop && (!request.categories.empty() || request.comment || request.windowClass)) {
    throw UsageError("--category, --comment and --window-class need --desktop-entry, --install or --package");
  }
  // This tests whether terminal has a value, not what the value is, so --no-terminal, which stores
  // false, is held to the same rule as --terminal.
  if (!desktop && request.terminal) {
    throw UsageError("--terminal and --no-terminal need --desktop-entry, --install or --package");
  }
  // The identifier becomes the name of installed files, such as ID.desktop, so it is checked here
  // and not in its own row: without --install or --package, any text will do.
  if ((request.install || packaged) && !isDesktopFileId(request.identifier.value_or(""))) {
    throw UsageError(std::string(request.install ? "--install" : "--package") +
                     " needs an --identifier of letters, digits, '.', '-' and '_', such as com.example.App");
  }
  const auto& package = request.package;
  // These fields are optionals, so even one given with an empty value counts as given.
  if (!packaged && (package.folder || package.name || package.release || package.command || package.maintainer ||
                    package.description || package.section || package.license)) {
    throw UsageError(
        "--package-dir, --package-name, --package-release, --command, --maintainer, --description, "
        "--section and --license need --package");
  }
  // This needs no test for --package of its own: --replace-command with --command but without
  // --package has already failed in the group above, through package.command.
  if (package.replaceCommand && !package.command) throw UsageError("--replace-command needs --command");
  // formats holds the pointers that findPackageFormat returned to the --package row, so looking
  // the name up again and comparing addresses is enough.
  const bool appImage =
      std::find(package.formats.begin(), package.formats.end(), findPackageFormat("appimage")) != package.formats.end();
  if (package.updateInformation && !appImage) throw UsageError("--update-information needs --package appimage");
  // With RuntimeChoice::installed the bundle holds no Java and relies on the one of the system,
  // which a file meant to run by itself can't do.
  if (appImage && request.runtime == RuntimeChoice::installed) {
    throw UsageError(
        "--package appimage needs a bundle with its own runtime, as an AppImage carries its Java: give --jlink "
        "(or --runtime-copy)");
  }
  if (!request.allowedTypes.empty() && !request.install && !packaged) {
    throw UsageError("--allow-type needs --install or --package");
  }
  // The two versions can be compared only now, as --jvm-version may follow --jvm-max-version on
  // the command line. With --jvm-version 17 and --jvm-max-version 11, the limit lies below the
  // lowest version and the request is refused.
  if (request.jvmMaxVersion) {
    const unsigned lowest = lowestJavaVersion(request.jvmVersion);
    // The text is parsed again for its number. Its problem field needs no second look, because the
    // option's row stores only a text that passed the same check.
    if (java_version_text::checkMaximumVersion(*request.jvmMaxVersion).major < static_cast<std::int32_t>(lowest)) {
      throw UsageError("--jvm-max-version must be at least " + std::to_string(lowest) +
                       (request.jvmVersion ? ", the major version of --jvm-version" : ""));
    }
  }
  // Either option would set the splash screen in the JVM options, and the order in which they were
  // typed doesn't say which one should win.
  if (request.splash && namesSplashScreen(request)) {
    throw UsageError("--splash and a -splash: JVM option exclude each other");
  }
}

// One row per option: the parser and the usage text both come from here.
struct OptionRow {
  const char* section;  // the usage text's heading the option is listed under
  const char* name;
  char shortName;     // '\0' for none
  const char* value;  // the value's placeholder; nullptr for a switch
  const char* help;   // '\n' starts a further line of help
  // Called once for each time the option is given; value is "" for a switch. A plain function
  // pointer takes lambdas without captures only, so all that a row changes must be reached through
  // line.
  void (*apply)(CommandLine& line, const std::string& value);
};

// Rows must use these constants and not repeat their text: usage compares the pointers to find
// where a section begins, and equal literals need not share an address.
constexpr const char* kStart = "What to start:";
constexpr const char* kInfo = "Info.plist:";
constexpr const char* kRuntime = "Runtime (default: none; the launcher searches the installed JDKs):";
constexpr const char* kDesktop = "Desktop menu:";
constexpr const char* kArchive = "Start-up archive:";
constexpr const char* kPackages = "Packages (a .deb and an .rpm install under /opt/NAME):";
constexpr const char* kOther = "Other:";

// A row's position sets both its getopt code and its place in the help, so rows can be added or
// moved freely as long as those of one section stay together; a split section would print its
// heading twice. Rows that assign let the last value win, while rows that append collect every
// value given.
const auto kOptionRows = std::to_array<OptionRow>({
    {kStart, "input", '\0', "DIR",
     "the application's folder, copied into Contents/Java\n"
     "as it stands, files beside the jars included; JARs\n"
     "and --main-jar are then named relative to it; none\n"
     "named: the jars at its top, by name, after a main\n"
     "jar whose manifest names no Class-Path",
     [](CommandLine& l, const std::string& v) { l.request.input = v; }},
    {kStart, "main-class", '\0', "CLASS",
     "the main class, found in one of the JARs; the JARs\n"
     "are the class path in the order given",
     [](CommandLine& l, const std::string& v) { l.request.mainClass = v; }},
    {kStart, "main-jar", '\0', "JAR",
     "the jar whose manifest names the main class; alone\n"
     "it starts as java -jar would (JVMJARLauncher), with\n"
     "more JARs they all go on the class path; what its\n"
     "Class-Path names beside it comes along",
     [](CommandLine& l, const std::string& v) { l.request.mainJar = v; }},
    {kStart, "module", '\0', "MODULE/CLASS", "the main class of a module on the module path",
     [](CommandLine& l, const std::string& v) { l.request.module = v; }},
    {kStart, "module-path", '\0', "PATH", "jars and folders of jars, separated by ':'",
     [](CommandLine& l, const std::string& v) {
       // Given again, the option adds to the path instead of replacing it. A value such as ":"
       // adds nothing, and checkCombination then reports the path as missing.
       for (const auto& entry : split(v, ':')) l.request.modulePath.emplace_back(entry);
     }},
    {kStart, "bring-outside", '\0', nullptr,
     "copy what the launch names outside the application\n"
     "(a main jar's absolute Class-Path entries, the JVM\n"
     "options' module paths and agents) into Contents/Java\n"
     "and name the copies instead (default with --package)",
     [](CommandLine& l, const std::string&) { chooseOutside(l.request, true); }},
    {kStart, "keep-outside", '\0', nullptr,
     "leave them where they are, named in a warning; a\n"
     "package then depends on the packages that own them\n"
     "(default without --package)",
     [](CommandLine& l, const std::string&) { chooseOutside(l.request, false); }},
    {kInfo, "name", '\0', "NAME", "CFBundleName (default: NAME of NAME.app)",
     [](CommandLine& l, const std::string& v) { l.request.name = v; }},
    {kInfo, "identifier", '\0', "ID", "CFBundleIdentifier, e.g. com.example.App",
     [](CommandLine& l, const std::string& v) { l.request.identifier = v; }},
    {kInfo, "app-version", '\0', "VERSION", "CFBundleShortVersionString and CFBundleVersion",
     [](CommandLine& l, const std::string& v) { l.request.appVersion = v; }},
    {kInfo, "executable", '\0', "NAME", "the launcher's name in Contents/MacOS\n(default: launcher)",
     [](CommandLine& l, const std::string& v) {
       // The name is for a file directly in Contents/MacOS, so a '/' would point to some other
       // folder.
       if (v.empty() || v.find('/') != std::string::npos || v == "java_home") {
         throw UsageError("--executable takes a plain file name other than java_home");
       }
       l.request.executable = v;
     }},
    {kInfo, "jvm-version", '\0', "SPEC", "JVMVersion: 17, 17+ (the same), or a range 17..21",
     [](CommandLine& l, const std::string& v) {
       // The check reports through its problem text, which is empty for a good value and otherwise
       // completes the message begun here. What is stored is the text as typed, not the parsed
       // result.
       const auto checked = java_version_text::checkJvmVersion(v);
       if (!checked.problem.empty()) throw UsageError("--jvm-version " + checked.problem);
       l.request.jvmVersion = v;
     }},
    {kInfo, "jvm-max-version", '\0', "N",
     "JVMMaximumVersion: the newest major Java version the\n"
     "application runs on, e.g. 21",
     [](CommandLine& l, const std::string& v) {
       // checkCombination relies on this test when it reads the major version from the stored
       // text.
       const auto checked = java_version_text::checkMaximumVersion(v);
       if (!checked.problem.empty()) throw UsageError("--jvm-max-version " + checked.problem);
       l.request.jvmMaxVersion = v;
     }},
    {kInfo, "jvm-option", '\0', "OPTION", "an entry of JVMOptions (repeatable)",
     [](CommandLine& l, const std::string& v) { l.request.jvmOptions.push_back(v); }},
    {kInfo, "default-option", '\0', "KEY=OPTION", "an entry of JVMDefaultOptions (repeatable)",
     [](CommandLine& l, const std::string& v) {
       // Splits at the first '=' so that the option may contain more of them: "mode=-Dmode=fast"
       // gives the key mode and the option -Dmode=fast. "=x" has no key and is refused, while
       // "mode=" gives an empty option.
       const auto equals = v.find('=');
       if (equals == std::string::npos || equals == 0) throw UsageError("--default-option takes KEY=OPTION");
       l.request.defaultOptions.emplace_back(v.substr(0, equals), v.substr(equals + 1));
     }},
    {kInfo, "argument", '\0', "ARGUMENT", "an entry of JVMArguments (repeatable)",
     [](CommandLine& l, const std::string& v) { l.request.arguments.push_back(v); }},
    {kInfo, "working-directory", '\0', "DIR", "WorkingDirectory; $APP_ROOT is the bundle,\n$USER_HOME the user's home",
     [](CommandLine& l, const std::string& v) { l.request.workingDirectory = v; }},
    {kInfo, "jdk-preferred", '\0', nullptr, "JDKPreferred: search installed JDKs only",
     [](CommandLine& l, const std::string&) { l.request.jdkPreferred = true; }},
    {kInfo, "ignore-psn", '\0', nullptr, "IgnorePSN",
     [](CommandLine& l, const std::string&) { l.request.ignorePsn = true; }},
    {kInfo, "icon", '\0', "FILE",
     "CFBundleIconFile: the icon, a PNG, SVG or XPM image;\n"
     "given again, more sizes of it for the packages",
     [](CommandLine& l, const std::string& v) { l.request.icons.emplace_back(v); }},
    {kInfo, "splash", '\0', "IMAGE",
     "a PNG, GIF or JPEG image the runtime shows while\n"
     "the application starts, in JVMOptions (-splash:);\n"
     "default: the main jar's SplashScreen-Image",
     [](CommandLine& l, const std::string& v) { l.request.splash = v; }},
    {kInfo, "document-type", '\0', "NAME:EXTS[:MIMES[:ROLE]]",
     "an entry of CFBundleDocumentTypes, a kind of file\n"
     "the application opens (repeatable): extensions and\n"
     "MIME types separated by ',', ROLE Viewer (default),\n"
     "Editor, Shell or None; e.g.\n"
     "'Text:txt,text:text/plain:Editor'. Extensions the\n"
     "system knows no MIME type for get one, declared in\n"
     "Contents/Resources/mime.xml",
     [](CommandLine& l, const std::string& v) { l.request.documentTypes.push_back(parseDocumentType(v)); }},
    {kRuntime, "runtime-copy", '\0', "JDK", "a copy of the runtime in the folder JDK",
     [](CommandLine& l, const std::string& v) {
       // Throws if --jlink came before. Given twice, --runtime-copy passes and the later folder
       // counts.
       chooseRuntime(l.request, RuntimeChoice::copy);
       l.request.runtimeSource = v;
     }},
    {kRuntime, "jlink", '\0', nullptr,
     "a jlink image of the modules the jars and the JVM\noptions need, checked by loading the main class",
     [](CommandLine& l, const std::string&) { chooseRuntime(l.request, RuntimeChoice::jlink); }},
    {kRuntime, "add-modules", '\0', "LIST", "with --jlink: these modules too, separated by ','",
     [](CommandLine& l, const std::string& v) {
       // The parts belong to a temporary vector that lives until the loop ends, so they can be
       // moved out. Further --add-modules options add to the list.
       for (auto& module : split(v, ',')) l.request.addModules.push_back(std::move(module));
     }},
    {kRuntime, "jdk", '\0', "JDK",
     "the JDK whose jdeps, jimage and jlink are used\n(default: "
     "$JAVA_HOME, else the JDK of the javac on PATH, else\n"
     "the newest installed JDK)",
     [](CommandLine& l, const std::string& v) { l.request.jdk = v; }},
    {kDesktop, "desktop-entry", '\0', "FILE.desktop",
     "write a freedesktop.org desktop entry that starts\n"
     "the bundle with the files opened from a file manager",
     [](CommandLine& l, const std::string& v) {
       // As with the bundle's name, a file called just ".desktop" has no extension for
       // std::filesystem and is refused.
       if (std::filesystem::path(v).extension() != ".desktop") {
         throw UsageError("--desktop-entry takes a file name ending in .desktop");
       }
       l.request.desktopEntry = v;
     }},
    {kDesktop, "install", '\0', nullptr,
     "put the desktop entry in the user's applications\n"
     "folder, ${XDG_DATA_HOME:-~/.local/share}/\n"
     "applications/ID.desktop, and the declared MIME\n"
     "types in .../mime/packages/ID.xml. Types other\n"
     "applications open keep their default application\n"
     "(kept in ~/.config/mimeapps.list); an ID the\n"
     "system's applications have is refused unless --force",
     [](CommandLine& l, const std::string&) { l.request.install = true; }},
    {kDesktop, "allow-type", '\0', "TYPE",
     "with --install or --package: let the entry name\n"
     "TYPE, which the desktop does more with than open:\n"
     "folders (inode/*), programs and scripts\n"
     "(application/x-executable, x-sharedlib,\n"
     "x-shellscript, x-desktop...) or URL schemes\n"
     "(x-scheme-handler/*) (repeatable)",
     [](CommandLine& l, const std::string& v) { l.request.allowedTypes.push_back(v); }},
    {kDesktop, "category", '\0', "NAME", "an entry of its Categories, e.g. Utility\n(repeatable)",
     [](CommandLine& l, const std::string& v) {
       if (!isCategory(v)) throw UsageError("--category takes a name of letters, digits and '-'");
       l.request.categories.push_back(v);
     }},
    {kDesktop, "comment", '\0', "TEXT", "its Comment",
     [](CommandLine& l, const std::string& v) { l.request.comment = v; }},
    {kDesktop, "window-class", '\0', "CLASS",
     "its StartupWMClass, the class of the application's\n"
     "windows, by which the desktop groups them with the\n"
     "entry (default: that of the window the training run\n"
     "showed, else the main class's, as AWT names it)",
     [](CommandLine& l, const std::string& v) {
       if (!isWindowClass(v)) throw UsageError("--window-class takes UTF-8 text without control characters");
       l.request.windowClass = v;
     }},
    {kDesktop, "terminal", '\0', nullptr, "its Terminal=true: the desktop starts it in a terminal",
     [](CommandLine& l, const std::string&) { l.request.terminal = true; }},
    {kDesktop, "no-terminal", '\0', nullptr,
     "its Terminal=false; without either, true when no\n"
     "class of the jars uses AWT, Swing, JavaFX or SWT",
     [](CommandLine& l, const std::string&) { l.request.terminal = false; }},
    {kArchive, "archive", '\0', nullptr,
     "run the finished bundle once to train its class-data\n"
     "archive (Contents/Resources/app.jsa, or app.aot on\n"
     "Java 24 and later). The launcher leaves the archive\n"
     "out once it or a jar has changed: make the bundle\n"
     "again after changing its jars or its runtime",
     [](CommandLine& l, const std::string&) { l.request.archive = true; }},
    {kArchive, "archive-argument", '\0', "ARG", "an argument for the training run only\n(repeatable)",
     [](CommandLine& l, const std::string& v) { l.request.archiveArguments.push_back(v); }},
    {kArchive, "archive-time", '\0', "SECONDS", "end the training run by then if it has not settled\n(default: 60)",
     [](CommandLine& l, const std::string& v) { l.request.archiveTime = trainingTime(v); }},
    {kPackages, "package", '\0', "deb|rpm|appimage",
     "also make a package of the bundle for Debian (deb)\n"
     "or RPM systems (repeatable), with its desktop entry,\n"
     "icons and MIME types, or an AppImage, one file that\n"
     "runs the bundle on any Linux desktop (it needs the\n"
     "bundle's own runtime); it needs --identifier",
     [](CommandLine& l, const std::string& v) {
       // An unknown name gives a null pointer. The message lists the names through
       // packageFormatNames, so it needs no change when a format is added.
       const PackageFormat* format = findPackageFormat(v);
       if (format == nullptr) throw UsageError("--package takes " + packageFormatNames());
       auto& formats = l.request.package.formats;
       // The list is kept free of duplicates: "--package deb --package deb" asks for one package.
       // The order is that of first mention.
       if (std::find(formats.begin(), formats.end(), format) == formats.end()) formats.push_back(format);
     }},
    {kPackages, "package-dir", '\0', "DIR", "where the packages go (default: the bundle's folder)",
     [](CommandLine& l, const std::string& v) { l.request.package.folder = v; }},
    {kPackages, "package-name", '\0', "NAME",
     "the package's name (default: the last part of\n"
     "--identifier, in lower case)",
     [](CommandLine& l, const std::string& v) { l.request.package.name = v; }},
    {kPackages, "package-release", '\0', "N", "the packaging's own version, after --app-version\n(default: 1)",
     [](CommandLine& l, const std::string& v) { l.request.package.release = v; }},
    {kPackages, "command", '\0', "NAME", "a command /usr/bin/NAME that starts the application",
     [](CommandLine& l, const std::string& v) { l.request.package.command = v; }},
    {kPackages, "replace-command", '\0', nullptr,
     "let --command take a name the system has already\n"
     "(a program, an alternative, a manual page, a\n"
     "packaged path), which the package then replaces",
     [](CommandLine& l, const std::string&) { l.request.package.replaceCommand = true; }},
    {kPackages, "maintainer", '\0', "'NAME <ADDRESS>'",
     "who answers for the package (default: $DEBFULLNAME\n"
     "<$DEBEMAIL>)",
     [](CommandLine& l, const std::string& v) { l.request.package.maintainer = v; }},
    {kPackages, "description", '\0', "TEXT",
     "what the application is: the first line a summary,\n"
     "further lines a longer text (default: --comment)",
     [](CommandLine& l, const std::string& v) { l.request.package.description = v; }},
    {kPackages, "section", '\0', "NAME", "the Debian archive section (default: misc)",
     [](CommandLine& l, const std::string& v) { l.request.package.section = v; }},
    {kPackages, "license", '\0', "NAME", "the application's licence, e.g. GPL-3+ (default:\nunknown)",
     [](CommandLine& l, const std::string& v) { l.request.package.license = v; }},
    {kPackages, "update-information", '\0', "TEXT",
     "where the AppImage's update tools look for a newer\n"
     "one, 'zsync|URL' or\n"
     "'gh-releases-zsync|USER|REPO|RELEASE|FILE'; a\n"
     "NAME.AppImage.zsync file goes beside the AppImage",
     [](CommandLine& l, const std::string& v) {
       // Runs before the assignment, so that a text it throws on is not stored.
       checkUpdateInformation(v);
       l.request.package.updateInformation = v;
     }},
    {kOther, "output", 'o', "NAME.app", "the bundle to make",
     [](CommandLine& l, const std::string& v) { l.request.destination = v; }},
    {kOther, "force", 'f', nullptr, "replace an existing bundle once the new one is\ncomplete",
     [](CommandLine& l, const std::string&) { l.request.force = true; }},
    {kOther, "quiet", 'q', nullptr, "print nothing but warnings and errors",
     [](CommandLine& l, const std::string&) { l.request.quiet = true; }},
    {kOther, "help", 'h', nullptr, "show this help and exit",
     [](CommandLine& l, const std::string&) { l.action = Action::help; }},
    {kOther, "version", '\0', nullptr, "show the version and exit",
     [](CommandLine& l, const std::string&) { l.action = Action::version; }},
});

// The column, counted from 0, at which the help texts start.
constexpr std::size_t kHelpColumn = 28;

// Both beginnings are six characters wide, "  -o, " and six blanks, so the long names line up
// whether or not there is a short one.
std::string optionSynopsis(const OptionRow& row) {
  // The std::string around the literal matters: adding a char to a bare literal would move the
  // pointer instead of appending.
  std::string text = row.shortName != '\0' ? std::string("  -") + row.shortName + ", " : std::string("      ");
  text += std::string("--") + row.name;
  if (row.value != nullptr) text += std::string(" ") + row.value;
  return text;
}

}  // namespace

// Lays out each row as synopsis, padding and help. "  -o, --output NAME.app" has 23 characters and
// gets 5 blanks to reach column 28. "      --archive-time SECONDS" has 28, so its help starts on
// the next line. The limit of 27 leaves at least two blanks between the columns.
std::string usage() {
  std::string text =
      "usage: make-bundle [OPTION]... --main-class CLASS --output NAME.app JAR...\n"
      "       make-bundle [OPTION]... --main-jar JAR --output NAME.app [JAR]...\n"
      "       make-bundle [OPTION]... --module MODULE/CLASS --module-path PATH --output NAME.app\n"
      "Assembles an application bundle that starts the application through the launcher.\n";
  const char* section = nullptr;
  for (const auto& row : kOptionRows) {
    // section starts as null, so the first row prints a heading as well.
    if (row.section != section) {
      section = row.section;
      text += std::string("\n") + section + "\n";
    }
    std::string synopsis = optionSynopsis(row);
    // A long synopsis takes a line of its own.
    synopsis += synopsis.size() < kHelpColumn - 1 ? std::string(kHelpColumn - synopsis.size(), ' ')
                                                  : "\n" + std::string(kHelpColumn, ' ');
    text += synopsis;
    // Copied character by character so that a '\n' in the table can be followed by the indent; the
    // table's texts therefore carry no indentation of their own.
    for (const char* help = row.help; *help != '\0'; ++help) {
      text += *help;
      if (*help == '\n') text += std::string(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

// Reads until getopt runs out of options, then takes the remaining arguments as jars. GNU getopt
// moves those behind the options as it goes, so jars may stand between options, but the caller's
// argv gets reordered.
CommandLine parseCommandLine(int argc, char** argv) {
  std::vector<option> options;
  // The leading ':' makes getopt return ':' for a missing value and '?' for an unknown option;
  // without it both would be '?'.
  std::string shortOptions = ":";
  // Row i gets the code 256 + i, so the first is 256 and the second 257, out of reach of a short
  // option's character. The loop leaves shortOptions as ":o:fqh".
  for (std::size_t i = 0; i < kOptionRows.size(); ++i) {
    const auto& row = kOptionRows[i];
    options.push_back(
        {row.name, row.value != nullptr ? required_argument : no_argument, nullptr, static_cast<int>(kFirstRow + i)});
    if (row.shortName != '\0') shortOptions += std::string(1, row.shortName) + (row.value != nullptr ? ":" : "");
  }
  // getopt_long has no length to go by and stops at this row of zeros.
  options.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  // Stops getopt from printing messages of its own; errors leave as UsageError.
  opterr = 0;
  // 0 rather than 1: GNU getopt then also drops what an earlier call left
  // unread, such as the rest of a cluster of short options after -h.
  optind = 0;
  for (int code = 0; (code = getopt_long(argc, argv, shortOptions.c_str(), options.data(), nullptr)) != -1;) {
    // getopt has already stepped past the option that lacks its value, so it is the argument
    // before optind.
    if (code == ':') throw UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
    // A long option returns its row's code and a short one its letter, so -o and --output reach
    // the same row. The row's index is its distance from the start of the table.
    const auto row = std::find_if(kOptionRows.begin(), kOptionRows.end(), [&](const OptionRow& r) {
      return code == static_cast<int>(kFirstRow + static_cast<std::size_t>(&r - kOptionRows.data())) ||
             (r.shortName != '\0' && code == r.shortName);
    });
    // '?' is neither a row's code nor a short name, so an unknown option ends up here.
    if (row == kOptionRows.end()) throw UsageError(std::string("unknown option ") + argv[optind - 1]);
    // optarg is null for a switch, and a std::string must not be built from null.
    row->apply(line, optarg != nullptr ? optarg : "");
    // --help and --version end the parse at once, before the checks, so that they work without
    // --output. An error in an option before them is still thrown.
    if (line.action != Action::make) return line;
  }
  // optind now stands at the first argument that is no option.
  for (int i = optind; i < argc; ++i) line.request.jars.emplace_back(argv[i]);
  // Must follow the loop above, since several rules look at the jars.
  checkCombination(line.request);
  return line;
}

}  // namespace make_bundle
