/*
 * Turns argv into a checked request with getopt_long, a fixed option table and one switch. The
 * table gives each option a code, the switch stores the value under that code, and arguments that
 * are no options become the jars. Faults in a single value mostly throw where the value is read,
 * while rules between options are tested once everything is known. An option therefore lives in
 * several places that must agree: the usage text, the table, the switch and, if it has no short
 * letter, the enum. getopt keeps its state in globals, so two parses must not run at the same
 * time.
 */
#include "command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "startup_archive.hpp"
#include "tool_error.hpp"

namespace make_bundle {

// Written by hand, with nothing to tie it to the option table, so a changed option or default must
// be changed here too. The literals join into one string, which is why each line carries its own
// '\n'.
const char* const kUsage =
    "usage: make-bundle [OPTION]... --main-class CLASS --output NAME.app JAR...\n"
    "       make-bundle [OPTION]... --main-jar JAR --output NAME.app [JAR]...\n"
    "       make-bundle [OPTION]... --module MODULE/CLASS --module-path PATH --output NAME.app\n"
    "Assembles an application bundle that starts the application through the launcher.\n"
    "\n"
    "What to start:\n"
    "  --main-class CLASS        the main class, found in one of the JARs (JVMMainClassName)\n"
    "  --main-jar JAR            the jar started with java -jar (JVMJARLauncher)\n"
    "  --module MODULE/CLASS     the main class of a module on the module path\n"
    "  --module-path PATH        jars and folders of jars, separated by ':'\n"
    "Info.plist:\n"
    "  --name NAME               CFBundleName (default: NAME of NAME.app)\n"
    "  --identifier ID           CFBundleIdentifier, e.g. com.example.App\n"
    "  --app-version VERSION     CFBundleShortVersionString and CFBundleVersion\n"
    "  --executable NAME         the launcher's name in Contents/MacOS (default: launcher)\n"
    "  --jvm-version SPEC        JVMVersion, e.g. 17+\n"
    "  --jvm-option OPTION       an entry of JVMOptions (repeatable)\n"
    "  --default-option KEY=OPTION  an entry of JVMDefaultOptions (repeatable)\n"
    "  --argument ARGUMENT       an entry of JVMArguments (repeatable)\n"
    "  --working-directory DIR   WorkingDirectory; $APP_ROOT is the bundle\n"
    "  --jdk-preferred           JDKPreferred: search installed JDKs only\n"
    "  --ignore-psn              IgnorePSN\n"
    "  --icon FILE               CFBundleIconFile: the icon, a PNG, SVG or XPM image\n"
    "  --document-type NAME:EXTS[:MIMES[:ROLE]]\n"
    "                            an entry of CFBundleDocumentTypes, a kind of file the\n"
    "                            application opens (repeatable): extensions and MIME types\n"
    "                            separated by ',', ROLE Viewer (default), Editor, Shell or\n"
    "                            None; e.g. 'Text:txt,text:text/plain:Editor'. Extensions the\n"
    "                            system knows no MIME type for get one declared in\n"
    "                            Contents/Resources/mime.xml\n"
    "Runtime (default: none; the launcher searches the installed JDKs):\n"
    "  --runtime-copy JDK        a copy of the runtime in the folder JDK\n"
    "  --jlink                   a jlink image of the modules jdeps finds in the jars\n"
    "  --add-modules LIST        with --jlink: these modules instead, separated by ','\n"
    "  --jdk JDK                 the JDK whose jdeps and jlink are used (default: $JAVA_HOME)\n"
    "Desktop menu:\n"
    "  --desktop-entry FILE.desktop  write a freedesktop.org desktop entry that starts the bundle\n"
    "                            with the files opened from a file manager\n"
    "  --install                 put the desktop entry in the user's applications folder,\n"
    "                            ${XDG_DATA_HOME:-~/.local/share}/applications/ID.desktop,\n"
    "                            and the declared MIME types in .../mime/packages/ID.xml\n"
    "  --category NAME           an entry of its Categories, e.g. Utility (repeatable)\n"
    "  --comment TEXT            its Comment\n"
    "  --terminal                its Terminal=true: the desktop starts it in a terminal\n"
    "  --no-terminal             its Terminal=false; without either, true when no class of\n"
    "                            the jars refers to java.awt, javax.swing, javafx or SWT\n"
    "Start-up archive:\n"
    "  --archive                 run the finished bundle once to train its class-data archive\n"
    "                            (Contents/Resources/app.jsa, or app.aot on Java 24 and later)\n"
    "                            The launcher leaves the archive out once it or a jar in\n"
    "                            Contents/Java has changed: make the bundle again after\n"
    "                            changing its jars or its runtime\n"
    "  --archive-argument ARG    an argument for the training run only (repeatable)\n"
    "  --archive-time SECONDS    end the training run with SIGTERM after SECONDS (default: 10)\n"
    "Other:\n"
    "  -o, --output NAME.app     the bundle to make\n"
    "  -f, --force               replace an existing bundle once the new one is complete\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n";

namespace {

// Codes for the options without a short letter. Starting at 256 keeps them clear of the characters
// that getopt returns for short options. The enum is unscoped so that its values convert to the
// int that the table and the switch use.
enum Option : int {
  kMainClass = 256,
  kMainJar,
  kModule,
  kModulePath,
  kName,
  kIdentifier,
  kAppVersion,
  kExecutable,
  kJvmVersion,
  kJvmOption,
  kDefaultOption,
  kArgument,
  kWorkingDirectory,
  kJdkPreferred,
  kIgnorePsn,
  kRuntimeCopy,
  kJlink,
  kAddModules,
  kJdk,
  kIcon,
  kDocumentType,
  kDesktopEntry,
  kInstall,
  kCategory,
  kComment,
  kTerminal,
  kNoTerminal,
  kArchive,
  kArchiveArgument,
  kArchiveTime,
  kVersion,
};

// An option with a short letter has that letter as its code, so both spellings reach the same
// case. The null flag pointer makes getopt_long return the code instead of storing it. The size is
// set by hand and has to grow with the table; places left unfilled are zero, like the closing row
// at which getopt_long stops.
constexpr std::array<option, 36> kOptions{{
    {"main-class", required_argument, nullptr, kMainClass},
    {"main-jar", required_argument, nullptr, kMainJar},
    {"module", required_argument, nullptr, kModule},
    {"module-path", required_argument, nullptr, kModulePath},
    {"name", required_argument, nullptr, kName},
    {"identifier", required_argument, nullptr, kIdentifier},
    {"app-version", required_argument, nullptr, kAppVersion},
    {"executable", required_argument, nullptr, kExecutable},
    {"jvm-version", required_argument, nullptr, kJvmVersion},
    {"jvm-option", required_argument, nullptr, kJvmOption},
    {"default-option", required_argument, nullptr, kDefaultOption},
    {"argument", required_argument, nullptr, kArgument},
    {"working-directory", required_argument, nullptr, kWorkingDirectory},
    {"jdk-preferred", no_argument, nullptr, kJdkPreferred},
    {"ignore-psn", no_argument, nullptr, kIgnorePsn},
    {"runtime-copy", required_argument, nullptr, kRuntimeCopy},
    {"jlink", no_argument, nullptr, kJlink},
    {"add-modules", required_argument, nullptr, kAddModules},
    {"jdk", required_argument, nullptr, kJdk},
    {"icon", required_argument, nullptr, kIcon},
    {"document-type", required_argument, nullptr, kDocumentType},
    {"desktop-entry", required_argument, nullptr, kDesktopEntry},
    {"install", no_argument, nullptr, kInstall},
    {"category", required_argument, nullptr, kCategory},
    {"comment", required_argument, nullptr, kComment},
    {"terminal", no_argument, nullptr, kTerminal},
    {"no-terminal", no_argument, nullptr, kNoTerminal},
    {"archive", no_argument, nullptr, kArchive},
    {"archive-argument", required_argument, nullptr, kArchiveArgument},
    {"archive-time", required_argument, nullptr, kArchiveTime},
    {"output", required_argument, nullptr, 'o'},
    {"force", no_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
}};

// Keeps only parts that aren't empty: "a,,b," split at ',' gives a and b, and "," gives none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if (c == separator) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // Text after the last separator is still waiting in part when the loop ends.
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// A name the desktop can take for the entry's file, as a reverse domain
// name is.
bool isDesktopFileId(const std::string& identifier) {
  // Tests for empty first, because front() needs at least one character. A leading dot would hide
  // the file.
  return !identifier.empty() && identifier.front() != '.' &&
         std::all_of(identifier.begin(), identifier.end(), [](char c) {
           // The cast keeps bytes above 127 from reaching isalnum as negative values, for which it
           // is undefined.
           return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
         });
}

// ';' must stay out, as it separates the categories in a desktop entry. An empty name needs its
// own test because all_of accepts an empty range.
bool isCategory(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  });
}

// Accepts digits only, from the first character to the last: from_chars skips no blanks and takes
// no sign here.
std::chrono::seconds trainingTime(const std::string& text) {
  constexpr unsigned kMaximum = 24 * 60 * 60;
  unsigned seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  // "10s" stops before the end, "5000000000" doesn't fit 32 bits and sets error, and "0" or
  // "90000" miss the range. Each gets the same message, whose 86400 is kMaximum.
  if (error != std::errc() || stop != end || seconds == 0 || seconds > kMaximum) {
    throw UsageError("--archive-time takes whole seconds from 1 to 86400");
  }
  return std::chrono::seconds(seconds);
}

// RuntimeChoice::installed counts as "not chosen yet", so repeating one option is fine and only a
// change from one to the other throws.
void chooseRuntime(BundleRequest& request, RuntimeChoice choice) {
  if (request.runtime != RuntimeChoice::installed && request.runtime != choice) {
    throw UsageError("--runtime-copy and --jlink exclude each other");
  }
  request.runtime = choice;
}

// Expects options and jars to be complete and stops at the first rule broken, so the order of the
// tests is also the order in which mistakes are reported.
void checkCombination(const BundleRequest& request) {
  if (request.destination.empty()) throw UsageError("no --output bundle given");
  // Refuses a bare ".app" too, since std::filesystem sees no extension in a name whose only dot
  // comes first.
  if (request.destination.extension() != ".app") throw UsageError("the bundle's name must end in .app");
  // Counted rather than tested in pairs, so that none (0) and several (2 or 3) fail alike.
  const int entryPoints = (request.mainClass ? 1 : 0) + (request.mainJar ? 1 : 0) + (request.module ? 1 : 0);
  if (entryPoints != 1) throw UsageError("give one of --main-class, --main-jar and --module");
  if (request.module) {
    if (request.module->find('/') == std::string::npos) throw UsageError("--module takes MODULE/CLASS");
    if (request.modulePath.empty()) throw UsageError("--module needs --module-path");
    if (!request.jars.empty()) throw UsageError("with --module, jars go on the --module-path");
  } else {
    if (!request.modulePath.empty()) throw UsageError("--module-path needs --module");
    // --main-jar brings its own jar, so more are optional there; a class name alone leaves nowhere
    // to load it from.
    if (request.mainClass && request.jars.empty()) throw UsageError("no jar given");
  }
  if (!request.addModules.empty() && request.runtime != RuntimeChoice::jlink) {
    throw UsageError("--add-modules needs --jlink");
  }
  // Both options write a desktop entry, which the options tested below describe.
  const bool desktop = request.desktopEntry || request.install;
  if (!desktop && (!request.categories.empty() || request.comment)) {
    throw UsageError("--category and --comment need --desktop-entry or --install");
  }
  // Tests that a value is there, not that it is true: --no-terminal stores false and is still
  // bound by the rule.
  if (!desktop && request.terminal) throw UsageError("--terminal and --no-terminal need --desktop-entry or --install");
  // The ID names the installed files, so a missing one, turned into "", fails just as a malformed
  // one does. With --desktop-entry the file has a name of its own and the identifier isn't tested.
  if (request.install && !isDesktopFileId(request.identifier.value_or(""))) {
    throw UsageError("--install needs an --identifier of letters, digits, '.', '-' and '_', such as com.example.App");
  }
  // Comes last, so it sees a request whose other options already fit together.
  checkArchiveRequest(request);
}

}  // namespace

// Stores options as they come and checks their combination at the end. GNU getopt moves arguments
// that are no options to the end of argv, so jars may stand anywhere, but the caller's array is
// reordered.
CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  // Refers into line, so what the cases store is part of the value returned.
  BundleRequest& request = line.request;
  // getopt would otherwise print its own message in addition to the UsageError.
  opterr = 0;
  // 0 rather than 1: GNU getopt then also drops what an earlier call left
  // unread, such as the rest of a cluster of short options after -h.
  optind = 0;
  // In ":o:fh" the first ':' asks for a missing value to be returned as ':' instead of '?', and
  // the one after o says that -o takes a value.
  for (int option = 0; (option = getopt_long(argc, argv, ":o:fh", kOptions.data(), nullptr)) != -1;) {
    // A switch leaves optarg null, from which no std::string may be built.
    const std::string value = optarg != nullptr ? optarg : "";
    switch (option) {
      case kMainClass:
        request.mainClass = value;
        break;
      case kMainJar:
        request.mainJar = value;
        break;
      case kModule:
        request.module = value;
        break;
      case kModulePath:
        // Adds to the path, so the option can be given more than once.
        for (const auto& entry : split(value, ':')) request.modulePath.emplace_back(entry);
        break;
      case kName:
        request.name = value;
        break;
      case kIdentifier:
        request.identifier = value;
        break;
      case kAppVersion:
        request.appVersion = value;
        break;
      case kExecutable:
        // The name is for a file directly in Contents/MacOS, which a '/' would lead out of.
        if (value.empty() || value.find('/') != std::string::npos || value == "java_home") {
          throw UsageError("--executable takes a plain file name other than java_home");
        }
        request.executable = value;
        break;
      case kJvmVersion:
        request.jvmVersion = value;
        break;
      case kJvmOption:
        request.jvmOptions.push_back(value);
        break;
      case kDefaultOption: {
        // The first '=' ends the key and later ones belong to the option: "mode=-Dmode=fast" gives
        // mode and -Dmode=fast. An empty key is refused, an empty option is not.
        const auto equals = value.find('=');
        if (equals == std::string::npos || equals == 0) throw UsageError("--default-option takes KEY=OPTION");
        request.defaultOptions.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        break;
      }
      case kArgument:
        request.arguments.push_back(value);
        break;
      case kWorkingDirectory:
        request.workingDirectory = value;
        break;
      case kJdkPreferred:
        request.jdkPreferred = true;
        break;
      case kIgnorePsn:
        request.ignorePsn = true;
        break;
      case kRuntimeCopy:
        // Throws if --jlink was given before. A second --runtime-copy passes and replaces the
        // folder.
        chooseRuntime(request, RuntimeChoice::copy);
        request.runtimeSource = value;
        break;
      case kJlink:
        chooseRuntime(request, RuntimeChoice::jlink);
        break;
      case kAddModules:
        // Replaces the list, unlike --module-path: with the option given twice, the last list
        // counts.
        request.addModules = split(value, ',');
        break;
      case kJdk:
        request.jdk = value;
        break;
      case kIcon:
        request.icon = value;
        break;
      case kDocumentType:
        // The text is parsed right here, so the request holds document types in parsed form.
        request.documentTypes.push_back(parseDocumentType(value));
        break;
      case kDesktopEntry:
        // The path is used only for its extension; a file named just ".desktop" has none and is
        // refused.
        if (std::filesystem::path(value).extension() != ".desktop") {
          throw UsageError("--desktop-entry takes a file name ending in .desktop");
        }
        request.desktopEntry = value;
        break;
      case kInstall:
        request.install = true;
        break;
      case kCategory:
        if (!isCategory(value)) throw UsageError("--category takes a name of letters, digits and '-'");
        request.categories.push_back(value);
        break;
      case kComment:
        request.comment = value;
        break;
      case kTerminal:
      case kNoTerminal:
        // Both labels share this line: the option's own code tells true from false, and of several
        // such switches the last one counts.
        request.terminal = option == kTerminal;
        break;
      case kArchive:
        request.archive = true;
        break;
      case kArchiveArgument:
        request.archiveArguments.push_back(value);
        break;
      case kArchiveTime:
        request.archiveTime = trainingTime(value);
        break;
      case 'o':
        request.destination = value;
        break;
      case 'f':
        request.force = true;
        break;
      case 'h':
        // Returning here skips the checks below, so --help works without --output; --version does
        // the same. Options before it have been handled already and may have thrown.
        line.action = Action::help;
        return line;
      case kVersion:
        line.action = Action::version;
        return line;
      case ':':
        // getopt has moved past the option without a value, so the option is the argument before
        // optind.
        throw UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
      // Takes the '?' that getopt returns for an option it doesn't know. A row added to kOptions
      // without a case here would end up in this branch as well.
      default:
        throw UsageError(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  // After the loop, optind is the index of the first argument that is no option.
  for (int i = optind; i < argc; ++i) request.jars.emplace_back(argv[i]);
  // Has to come after the jars are stored, because some rules depend on whether there are any.
  checkCombination(request);
  return line;
}

}  // namespace make_bundle
