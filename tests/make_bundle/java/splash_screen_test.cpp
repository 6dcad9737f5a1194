// make-bundle --splash and a main jar's SplashScreen-Image: the image the
// bundle gets and the JVM option that names it, the files and manifest
// entries the tool refuses or leaves out, and the runtime's own splash screen
// on a virtual display, shown by a bundle moved after it was made while the
// application takes seconds to its first window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "make_bundle_fixture.hpp"
#include "support/text.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// $APP_ROOT stays unexpanded in the expected option. No absolute path is stored in the bundle,
// which is why the option still holds after a move.
const std::string kSplashOption = "-splash:$APP_ROOT/Contents/Resources/";
// The explicit length keeps the NUL bytes: built from the bare literal, the string would end at
// the first NUL, after 7 of its 13 bytes. The same goes for the JPEG start below. The text behind
// each is no real pixel data, so these bytes suit checks of recognition and copying, not of
// display.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "gif pixels";
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + "jpeg pixels";
// Past the 8 MiB the tool takes, behind a PNG signature.
const std::string kHugePng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string((std::size_t{9} << 20U), 'x');

using test_support::replaced;

// Base of the suites here. It adds a jar with a chosen manifest entry and the expected form of the
// JVM options to what the general fixture offers; the parameterized suites mix in their own row
// type.
class Splash : public MakeBundle {
 protected:
  [[nodiscard]] fs::path dist() const { return temp.path() / "dist"; }

  // Hands back the result unjudged, so the caller has to check the status.
  [[nodiscard]] RunResult jarTool(std::vector<std::string> arguments) const {
    RunOptions options;
    options.arguments = std::move(arguments);
    return run(jdkHome() / "bin/jar", options);
  }

  // The slow application's jar, whose manifest names entry as its
  // SplashScreen-Image, with these files added at their names.
  fs::path manifestJar(const std::string& entry, const std::map<std::string, std::string>& files) {
    // Works on a copy because the jar is updated in place and the fixture jar is shared. The
    // folder has to exist before the copy, and copying onto an existing app.jar fails, so a test
    // can call this once.
    const fs::path jar = dist() / "app.jar";
    fs::create_directories(dist());
    fs::copy_file(javaFixture("slow-start.jar"), jar);
    // The newline at the end is needed: the jar tool may ignore a last manifest line that lacks
    // one.
    writeBytes(temp.path() / "manifest.txt", "SplashScreen-Image: " + entry + "\n");
    // Updating with a manifest file merges its line into the jar's manifest, so attributes already
    // there, such as the main class, survive.
    std::vector<std::string> arguments{"--update", "--file", jar.string(), "--manifest",
                                       (temp.path() / "manifest.txt").string()};
    for (const auto& [name, bytes] : files) {
      writeBytes(temp.path() / "entries" / name, bytes);
      // -C holds for the one name that follows it, so it is repeated for each file. The name is
      // relative to the entries folder and becomes the entry's name in the jar, such as
      // images/splash.png.
      arguments.insert(arguments.end(), {"-C", (temp.path() / "entries").string(), name});
    }
    const auto updated = jarTool(arguments);
    // An ASSERT would not compile here, as it returns without a value. After a failed update the
    // test therefore runs on with the jar as it is.
    EXPECT_EQ(updated.status, 0) << updated.err;
    return jar;
  }

  // An empty list stands for no JVMOptions key at all, not for a key with an empty array.
  [[nodiscard]] std::string jvmOptions(const std::vector<std::string>& options) const {
    return options.empty() ? plistBytes({}) : plistBytes({{"JVMOptions", PlistValue::stringArray(options)}});
  }
};

class RefusedSplash : public Splash, public testing::WithParamInterface<RefusedCase> {};

// Refused before anything is written, with the image named: the rows'
// prepare steps write the image at {image}, or leave it missing.
TEST_P(RefusedSplash, EndsTheToolAndMakesNoBundle) {
  const fs::path image = temp.path() / "images/splash.png";
  // The rows create only the image itself, and neither mkfifo nor create_directory makes missing
  // parent folders.
  fs::create_directories(image.parent_path());
  expectRefused(
      GetParam(),
      {.make = [this](const auto& arguments, const auto& env) { return make(arguments, env); },
       .names = {{"{image}", image.string()}, {"{app}", app().string()}, {"{jar}", javaFixture("probe.jar").string()}},
       .leading = {"--main-class", "probe.Probe", "--splash", "{image}", "-o", "{app}"},
       .trailing = {"{jar}"},
       .prepared = image,
       .unchanged = {out()}});
}

// The inner lambda captures the bytes by value because a row keeps its step until its test runs,
// long after the argument given here is gone.
const auto writes = [](const std::string& bytes) { return [bytes](const fs::path& file) { writeBytes(file, bytes); }; };
constexpr const char* kNoImage = "{image} is not a splash screen image: it is no PNG, GIF or JPEG image";
// Options that contradict each other end with status 2, while an image that cannot be used ends
// with 1.
constexpr const char* kExclusive = "--splash and a -splash: JVM option exclude each other";

// The signature has to match in full: "GIF88a" is refused although it differs from the accepted
// start in one digit. An empty file can be read, so it gets the message for a wrong format and not
// the one for a failed read.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSplash,
    testing::Values(
        RefusedCase{"Text", {}, 1, kNoImage, writes("not an image\n")},
        RefusedCase{"EmptyFile", {}, 1, kNoImage, writes("")},
        RefusedCase{"AlmostAGif", {}, 1, kNoImage, writes("GIF88a\x01\x00\x01\x00")},
        RefusedCase{"AnIcon", {}, 1, kNoImage, writes("/* XPM */\nstatic char *icon[] = {\n\"1 1 1 1\"};\n")},
        RefusedCase{
            "LargerThan8MiB", {}, 1, "{image} is not a splash screen image: it is larger than 8 MiB", writes(kHugePng)},
        RefusedCase{"Missing", {}, 1, "cannot read the splash screen image {image}: No such file or directory"},
        RefusedCase{"Folder",
                    {},
                    1,
                    "cannot read the splash screen image {image}: it is a folder",
                    [](const fs::path& file) { fs::create_directory(file); }},
        // Refused at once: never opened, so no writer is waited for.
        RefusedCase{"Fifo",
                    {},
                    1,
                    "cannot read the splash screen image {image}: it is a FIFO",
                    [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        // The runtime would show the last of two, whichever it is.
        RefusedCase{"WithASplashJvmOption", {"--jvm-option", "-splash:other.png"}, 2, kExclusive, writes(kPng)},
        RefusedCase{
            "WithASplashDefaultOption", {"--default-option", "splash=-splash:other.png"}, 2, kExclusive, writes(kPng)}),
    [](const auto& p) { return p.param.name; });

// The icon of a bundle named splash.app is Contents/Resources/splash.png.
TEST_F(Splash, ThatWouldTakeThePngIconsPlaceIsRefused) {
  // Both files have to be PNGs for the clash: a GIF splash image would be stored as splash.gif,
  // beside the icon. Both are usable images, so the shared name is the only ground for refusal.
  writeBytes(temp.path() / "icon.png", kPng);
  writeBytes(temp.path() / "splash.png", kPng);
  const auto made = make({"--main-class", "probe.Probe", "--icon", (temp.path() / "icon.png").string(), "--splash",
                          (temp.path() / "splash.png").string(), "-o", (out() / "splash.app").string(),
                          javaFixture("probe.jar").string()});
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.err,
            "make-bundle: the icon and the splash screen image would both be Contents/Resources/splash.png: give the "
            "bundle another name\n");
  // The output folder has to be empty still, so the refusal may not leave a partly made splash.app
  // behind.
  EXPECT_EQ(entries(out()), std::vector<std::string>{});
}

// The file names disagree with the content on purpose: photo.png holds JPEG bytes and has to be
// stored as splash.jpg.
struct ImageCase {
  const char* name;
  const char* file;
  std::string bytes;
  const char* stored;  // its name in Contents/Resources
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class SplashImage : public Splash, public testing::WithParamInterface<ImageCase> {};

// The format its content shows, whatever the file's name; the bytes as they
// were, without the source's setuid bit or write for others; the option ahead
// of the user's own.
TEST_P(SplashImage, GoesIntoTheResourcesUnderANameOfItsFormat) {
  const fs::path image = temp.path() / GetParam().file;
  writeBytes(image, GetParam().bytes);
  // Comes after the write, since writing to a file can clear its setuid bit. The source then has
  // mode 04777.
  fs::permissions(image, fs::perms::all | fs::perms::set_uid);
  const auto made = make({"--main-class", "probe.Probe", "--splash", image.string(), "--jvm-option",
                          "-Dprobe.greeting=hello", "-o", app().string(), javaFixture("probe.jar").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  const fs::path stored = app() / "Contents/Resources" / GetParam().stored;
  // Comparing the whole listing also rules out a second copy under the source's own name, such as
  // photo.png.
  EXPECT_EQ(entries(app() / "Contents/Resources"), (std::vector<std::string>{"en.lproj", GetParam().stored}));
  EXPECT_EQ(readFile(stored), GetParam().bytes);
  struct stat status {};
  // Has to stop the test on failure: the zeroed struct would otherwise pass the check of the mode
  // bits below.
  ASSERT_EQ(::stat(stored.c_str(), &status), 0);
  // The mask is 06022. A copy that kept the source's 04777 would leave 04022 here and fail; the
  // owner's bits and the read bits are not looked at.
  EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID | S_IWGRP | S_IWOTH), 0U);
  EXPECT_EQ(infoEntries(app(), {"JVMOptions"}),
            jvmOptions({kSplashOption + GetParam().stored, "-Dprobe.greeting=hello"}));
}

INSTANTIATE_TEST_SUITE_P(Table, SplashImage,
                         testing::Values(ImageCase{"Png", "splash.png", kPng, "splash.png"},
                                         ImageCase{"GifOfAnyName", "picture.dat", kGif, "splash.gif"},
                                         ImageCase{"JpegNamedPng", "photo.png", kJpeg, "splash.jpg"}),
                         [](const auto& p) { return p.param.name; });

struct ManifestCase {
  const char* name;
  std::string entry;                         // the manifest's SplashScreen-Image
  std::map<std::string, std::string> files;  // in the jar
  std::vector<std::string> arguments;        // more of the tool's; {other} an image file
  const char* stored;                        // its name in Contents/Resources; empty: none
  std::string bytes;                         // its content
  std::vector<std::string> options;          // the bundle's JVMOptions
  std::string err;                           // {jar} the main jar
};

void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

class ManifestSplash : public Splash, public testing::WithParamInterface<ManifestCase> {};

// A main jar with more jars gets a class path of the bundle's, where the
// runtime no longer reads the manifest's splash screen: the tool brings the
// image out of the jar. A main jar alone starts with -jar, and the runtime
// shows it itself.
TEST_P(ManifestSplash, ComesOutOfTheJarForAClassPathOfTheBundles) {
  const auto& c = GetParam();
  const fs::path jar = manifestJar(c.entry, c.files);
  // Written for each row, though only a row with {other} in its arguments uses it.
  writeBytes(temp.path() / "other.gif", kGif);
  std::vector<std::string> arguments{"--main-jar", jar.string(), "-o", app().string()};
  // What a row adds here decides how the application starts: with another jar there is a class
  // path, without one the main jar runs alone.
  for (const auto& argument : c.arguments) {
    arguments.push_back(replaced(argument, "{other}", (temp.path() / "other.gif").string()));
  }
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  // The whole error output is compared, so an empty text in a row means no warning either. An
  // unusable manifest image is only warned about and the tool still succeeds, whereas an unusable
  // --splash image ends it.
  EXPECT_EQ(made.err, replaced(c.err, "{jar}", jar.string()));
  std::vector<std::string> resources{"en.lproj"};
  if (*c.stored != '\0') resources.emplace_back(c.stored);
  EXPECT_EQ(entries(app() / "Contents/Resources"), resources);
  // With an empty name the path would be the Resources folder itself, which has no content to
  // compare.
  if (*c.stored != '\0') {
    EXPECT_EQ(readFile(app() / "Contents/Resources" / c.stored), c.bytes);
  }
  EXPECT_EQ(infoEntries(app(), {"JVMOptions"}), jvmOptions(c.options));
}

// {jar} stays in the text until the test body fills it in, because the jar's path is known only
// once the test has its temporary folder.
std::string leftOut(const std::string& entry, const std::string& why) {
  return "make-bundle: warning: the bundle shows no splash screen: {jar}'s manifest names " + entry +
         " as its SplashScreen-Image, " + why + "\n";
}

// Can be set outside a test, as it does not depend on a test's temporary folder. Paths that do are
// written in braces in the rows and replaced in the test body.
const std::string kProbeJar = javaFixture("probe.jar").string();

// The climbing and absolute names are in no jar here, yet the expected reason is the name and not
// a missing entry, so the name is judged first. The folder row does have a file below images/, so
// its warning is due to the name as well. A -splash: JVM option, refused beside --splash, simply
// wins over the manifest, and then no image is stored.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestSplash,
    testing::Values(ManifestCase{"ForAClassPath",
                                 "images/splash.png",
                                 {{"images/splash.png", kPng}},
                                 {kProbeJar},
                                 "splash.png",
                                 kPng,
                                 {kSplashOption + "splash.png"},
                                 ""},
                    ManifestCase{"UnderItsFormatsName",
                                 "splash.image",
                                 {{"splash.image", kJpeg}},
                                 {kProbeJar},
                                 "splash.jpg",
                                 kJpeg,
                                 {kSplashOption + "splash.jpg"},
                                 ""},
                    ManifestCase{
                        "LeftToTheRuntimeForAJarAlone", "splash.png", {{"splash.png", kPng}}, {}, "", "", {}, ""},
                    ManifestCase{"SplashWins",
                                 "splash.png",
                                 {{"splash.png", kPng}},
                                 {"--splash", "{other}", kProbeJar},
                                 "splash.gif",
                                 kGif,
                                 {kSplashOption + "splash.gif"},
                                 ""},
                    ManifestCase{"ASplashJvmOptionWins",
                                 "splash.png",
                                 {{"splash.png", kPng}},
                                 {"--jvm-option", "-splash:$APP_ROOT/Contents/Java/own.png", kProbeJar},
                                 "",
                                 "",
                                 {"-splash:$APP_ROOT/Contents/Java/own.png"},
                                 ""},
                    ManifestCase{"ClimbingName",
                                 "../splash.png",
                                 {},
                                 {kProbeJar},
                                 "",
                                 "",
                                 {},
                                 leftOut("../splash.png", "which is no name of a file in a jar")},
                    ManifestCase{"AbsoluteName",
                                 "/splash.png",
                                 {},
                                 {kProbeJar},
                                 "",
                                 "",
                                 {},
                                 leftOut("/splash.png", "which is no name of a file in a jar")},
                    ManifestCase{"FolderName",
                                 "images/",
                                 {{"images/splash.png", kPng}},
                                 {kProbeJar},
                                 "",
                                 "",
                                 {},
                                 leftOut("images/", "which is no name of a file in a jar")},
                    ManifestCase{"MissingEntry",
                                 "gone.png",
                                 {},
                                 {kProbeJar},
                                 "",
                                 "",
                                 {},
                                 leftOut("gone.png", "which the jar does not hold")},
                    ManifestCase{"NoImage",
                                 "readme.txt",
                                 {{"readme.txt", "not an image\n"}},
                                 {kProbeJar},
                                 "",
                                 "",
                                 {},
                                 leftOut("readme.txt", "which is no PNG, GIF or JPEG image")},
                    ManifestCase{"LargerThan8MiB",
                                 "huge.png",
                                 {{"huge.png", kHugePng}},
                                 {kProbeJar},
                                 "",
                                 "",
                                 {},
                                 leftOut("huge.png", "which is larger than 8 MiB")}),
    [](const auto& p) { return p.param.name; });

struct Colour {
  int red;
  int green;
  int blue;
};

// How many pixels of the screenshot are of the colour, give or take what a
// JPEG's compression changes.
std::size_t pixelsOf(const fs::path& screenshot, Colour colour) {
  RunOptions options;
  // Writes the decoded picture to standard output without a header, three bytes a pixel. The depth
  // is fixed at 8 because 16-bit samples would double that and break the steps of three below.
  options.arguments = {screenshot.string(), "-depth", "8", "rgb:-"};
  const auto raw = run("/usr/bin/convert", options);
  // The cast matters where char is signed: a full sample of 255 would read as -1 and lie 256 away
  // from 255 instead of 0. With the tolerance, 128 is matched by 120 to 136.
  const auto near = [](char sample, int value) { return std::abs(static_cast<unsigned char>(sample) - value) <= 8; };
  std::size_t count = 0;
  // Adding to the index instead of subtracting from the size keeps empty output from wrapping
  // around: it counts as 0 pixels, which the caller takes as not shown yet. An incomplete last
  // pixel is skipped.
  for (std::size_t at = 0; at + 2 < raw.out.size(); at += 3) {
    if (near(raw.out[at], colour.red) && near(raw.out[at + 1], colour.green) && near(raw.out[at + 2], colour.blue)) {
      ++count;
    }
  }
  return count;
}

// The line the slow application prints first: the splash screen's image as
// the runtime shows it.
std::string splashLine(const std::string& out) {
  const auto at = out.find("splash=");
  // If the line has no newline, the length is far too large and substr cuts it at the end of the
  // text. Without a splash line the result is empty, which no row expects.
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

struct ScreenCase {
  const char* name;
  // {images}: the images' folder, {jar}: the slow application's jar whose
  // manifest names images/blue.gif, {slow}: the same without it.
  std::vector<std::string> arguments;
  Colour colour;
  const char* url;  // the image as the application sees it, in the moved {bundle}
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class SplashOnScreen : public Splash, public testing::WithParamInterface<ScreenCase> {};

// The images are drawn at this size and the threshold is worked out from it: of 160 * 100 = 16000
// pixels, 95 percent or 15200 have to match.
constexpr int kWidth = 160;
constexpr int kHeight = 100;

// The application waits 3 s before its first window; meanwhile the splash
// screen shows the image whole. The bundle was moved after it was made.
TEST_P(SplashOnScreen, ShowsBeforeTheFirstWindowWhereverTheBundleIs) {
  const auto& c = GetParam();
  const fs::path images = temp.path() / "images";
  fs::create_directories(images);
  // These colours have to agree with the rows' Colour values: #ff8000 is 255, 128, 0, #0050ff is
  // 0, 80, 255 and #20c040 is 32, 192, 64. As each image has its own, the colour on screen tells
  // which image was chosen.
  for (const auto& [file, colour] :
       {std::pair{"orange.png", "#ff8000"}, std::pair{"blue.gif", "#0050ff"}, std::pair{"green.jpg", "#20c040"}}) {
    RunOptions convert;
    convert.arguments = {"-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), std::string("xc:") + colour,
                         (images / file).string()};
    ASSERT_EQ(run("/usr/bin/convert", convert).status, 0);
  }
  // Needs blue.gif to be drawn already, as its bytes go into the jar.
  const fs::path jar = manifestJar("images/blue.gif", {{"images/blue.gif", readFile(images / "blue.gif")}});
  std::vector<std::string> arguments{"-o", app().string()};
  for (const auto& argument : c.arguments) {
    arguments.push_back(replaced(replaced(replaced(argument, "{images}", images.string()), "{jar}", jar.string()),
                                 "{slow}", javaFixture("slow-start.jar").string()));
  }
  const auto made = make(arguments);
  ASSERT_EQ(made.status, 0) << made.err;
  const fs::path bundle = temp.path() / "moved here" / "Slow start.app";
  fs::create_directories(bundle.parent_path());
  // A rename leaves nothing at the old place, so a path fixed when the bundle was made would lead
  // nowhere. The new path has spaces in both the folder's and the bundle's name.
  fs::rename(app(), bundle);

  // Declared before the future on purpose: the future's destructor waits for the application to
  // end, and it runs first, so the display and the launch options outlive their use on the other
  // thread.
  VirtualDisplay display;
  RunOptions launch = launchOptions();
  launch.env["DISPLAY"] = display.name();
  // run returns only when the application has ended, so it needs its own thread while this one
  // watches the screen. Without std::launch::async the call could be deferred, and nothing would
  // start before get().
  auto launched = std::async(std::launch::async, [&] { return run(bundle / "Contents/MacOS/launcher", launch); });
  // Each row has its own file, overwritten at every look, so a failure points to the last screen
  // seen.
  const fs::path screenshot = outputDirectory() / (std::string("splash-screen-") + c.name + ".png");
  fs::create_directories(screenshot.parent_path());
  std::size_t shown = 0;
  const auto until = std::chrono::steady_clock::now() + 20s;
  // Seen once nearly every pixel of the image is, as a JPEG's may differ.
  constexpr std::size_t kWhole = std::size_t{kWidth * kHeight * 95 / 100};
  // Ends once the image is seen, after 20 s, or when the application has ended. wait_for is also
  // the pause between looks, so the first screenshot comes about 100 ms after the launch.
  while (shown < kWhole && std::chrono::steady_clock::now() < until &&
         launched.wait_for(100ms) != std::future_status::ready) {
    display.screenshot(screenshot);
    shown = pixelsOf(screenshot, c.colour);
  }
  // Does not stop the test, so the application's status and output are still collected and
  // reported when no image was seen.
  EXPECT_GE(shown, kWhole) << "no splash screen (screenshot: " << screenshot << ")";
  const auto result = launched.get();
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  // The bundle's path is expected as it is, with its spaces not written as %20.
  EXPECT_EQ(splashLine(result.out), "splash=" + replaced(c.url, "{bundle}", bundle.string()));
}

// The URL tells who found the image: a file: URL into Resources comes from the -splash: option, a
// jar: URL from the runtime reading the manifest itself. In the last row both sources exist, and
// green instead of blue shows that --splash wins even for a main jar alone.
INSTANTIATE_TEST_SUITE_P(Table, SplashOnScreen,
                         testing::Values(ScreenCase{"SplashOfAClassPath",
                                                    {"--main-class", "splash.SlowStart", "--splash",
                                                     "{images}/orange.png", "{slow}"},
                                                    {255, 128, 0},
                                                    "file:{bundle}/Contents/Resources/splash.png"},
                                         ScreenCase{"ManifestImageOfAClassPath",
                                                    {"--main-jar", "{jar}", kProbeJar},
                                                    {0, 80, 255},
                                                    "file:{bundle}/Contents/Resources/splash.gif"},
                                         ScreenCase{"ManifestImageOfAJarAlone",
                                                    {"--main-jar", "{jar}"},
                                                    {0, 80, 255},
                                                    "jar:file:{bundle}/Contents/Java/app.jar!/images/blue.gif"},
                                         ScreenCase{"JpegSplashOverTheManifests",
                                                    {"--main-jar", "{jar}", "--splash", "{images}/green.jpg"},
                                                    {32, 192, 64},
                                                    "file:{bundle}/Contents/Resources/splash.jpg"}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace e2e
