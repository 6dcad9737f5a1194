#include "platform/file_panel.hpp"

#import <AppKit/AppKit.h>

#include <atomic>
#include <exception>
#include <string>

#include "injected_answers.hpp"
#include "platform/exception.hpp"
#include "system_differences.hpp"

namespace platform::detail {

// One showing of a panel: what the delegate asks. It never lets an
// exception into AppKit's frames; it keeps the first one and closes the
// panel.
class PanelRun final {
 public:
  explicit PanelRun(const FilePanelOptions& options) : options_(options) {}

  [[nodiscard]] bool failed() const noexcept { return failure_ != nullptr; }
  void rethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }
  // Once answered, the panel only goes away: nothing more is asked.
  void markAnswered() noexcept { answered_ = true; }

  bool shouldEnable(NSString* path, NSSavePanel* panel) noexcept {
    if (answered_ || !options_.shouldEnable || failed() || path == nil) return true;
    try {
      return options_.shouldEnable([path fileSystemRepresentation]);
    } catch (...) {
      failure_ = std::current_exception();
      // Outside the modal loop (the panel lists its folder as it is set up),
      // runFilePanel sees the failure before it runs the loop.
      if ([NSApp modalWindow] != nil) [NSApp stopModalWithCode:NSModalResponseCancel];
      [panel orderOut:nil];
      return true;
    }
  }

 private:
  const FilePanelOptions& options_;
  std::exception_ptr failure_;
  bool answered_ = false;
};

}  // namespace platform::detail

// The panel's delegate: the filter of the listed entries and of the path the
// user confirms. GNUstep asks the older filename questions as well, so the
// delegate answers both.
@interface PlatformFilePanelDelegate : NSObject {
 @public
  platform::detail::PanelRun* run;
}
@end

@implementation PlatformFilePanelDelegate
- (BOOL)isFolder:(NSString*)path {
  BOOL folder = NO;
  return [[NSFileManager defaultManager] fileExistsAtPath:path isDirectory:&folder] && folder;
}
- (BOOL)askAbout:(NSString*)path panel:(id)sender folders:(BOOL)folders {
  if (!folders && [self isFolder:path]) return YES;
  return run->shouldEnable(path, sender) ? YES : NO;
}
- (BOOL)panel:(id)sender shouldEnableURL:(NSURL*)url {
  return [self askAbout:[url path] panel:sender folders:NO];
}
- (BOOL)panel:(id)sender validateURL:(NSURL*)url error:(NSError**)outError {
  (void)outError;
  return [self askAbout:[url path] panel:sender folders:YES];
}
- (BOOL)panel:(id)sender shouldShowFilename:(NSString*)filename {
  return [self askAbout:filename panel:sender folders:NO];
}
- (BOOL)panel:(id)sender isValidFilename:(NSString*)filename {
  return [self askAbout:filename panel:sender folders:YES];
}
@end

namespace platform {
namespace {

NSString* text(const std::string& value) { return [NSString stringWithUTF8String:value.c_str()]; }

// The application object that AppKit's panels need, made and launched when
// the process has none yet; until it is launched, GNUstep reads no events.
void startApplication() {
  @try {
    if (NSApp == nil) {
      [NSApplication sharedApplication];
      [NSApp finishLaunching];
    }
  } @catch (NSException* exception) {
    throw Exception([[exception name] UTF8String], [[exception reason] UTF8String]);
  }
}

NSSavePanel* makePanel(const FilePanelOptions& options) {
  if (options.kind == FilePanelOptions::Kind::save) {
    NSSavePanel* panel = [NSSavePanel savePanel];
    if (options.nameFieldStringValue) [panel setNameFieldStringValue:text(*options.nameFieldStringValue)];
    return panel;
  }
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  [panel setCanChooseDirectories:options.chooseDirectories ? YES : NO];
  [panel setCanChooseFiles:options.chooseDirectories ? NO : YES];
  [panel setAllowsMultipleSelection:NO];
  [panel setCanCreateDirectories:options.canCreateDirectories ? YES : NO];
  return panel;
}

void configure(NSSavePanel* panel, const FilePanelOptions& options) {
  if (options.directoryURL) {
    NSURL* url = [NSURL URLWithString:text(*options.directoryURL)];
    BOOL folder = NO;
    if (url != nil && [url isFileURL] &&
        [[NSFileManager defaultManager] fileExistsAtPath:[url path] isDirectory:&folder] && folder) {
      [panel setDirectoryURL:url];
    }
  }
  if (options.applicationName) [panel setTitle:text(*options.applicationName)];
  // The appearance exists from macOS 10.14 on, and not on GNUstep.
  Class appearanceClass = NSClassFromString(@"NSAppearance");
  if (options.appearance && appearanceClass != nil && [panel respondsToSelector:@selector(setAppearance:)]) {
    NSString* name = *options.appearance == FilePanelOptions::Appearance::dark ? @"NSAppearanceNameDarkAqua"
                                                                               : @"NSAppearanceNameAqua";
    [panel performSelector:@selector(setAppearance:)
                withObject:[appearanceClass performSelector:@selector(appearanceNamed:) withObject:name]];
  }
}

std::optional<std::string> chosenPath(NSSavePanel* panel, const FilePanelOptions& options) {
  NSURL* url = options.kind == FilePanelOptions::Kind::save ? [panel URL] : [[(NSOpenPanel*)panel URLs] lastObject];
  if (url == nil) return std::nullopt;
  return std::string([[url path] fileSystemRepresentation]);
}

}  // namespace

std::optional<std::string> whyNoFilePanel() {
  if (detail::injectedFilePanel() != nullptr) return std::nullopt;
  return cocoa::whyNoDisplay();
}

std::optional<std::string> runFilePanel(const FilePanelOptions& options) {
  if (const detail::FilePanelStandIn standIn = detail::injectedFilePanel()) {
    if (options.started) options.started();
    return standIn(options);
  }
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  std::optional<std::string> chosen;
  detail::PanelRun run(options);
  PlatformFilePanelDelegate* delegate = [[PlatformFilePanelDelegate alloc] init];
  delegate->run = &run;
  try {
    startApplication();
    if (options.started) options.started();
    NSSavePanel* panel = makePanel(options);
    configure(panel, options);
    [panel setDelegate:delegate];
    const NSInteger response = run.failed() ? NSInteger{NSModalResponseCancel} : [panel runModal];
    run.markAnswered();
    [panel orderOut:nil];
    if (response == NSModalResponseOK && !run.failed()) chosen = chosenPath(panel, options);
    [panel setDelegate:nil];
  } catch (...) {
    [delegate release];
    [pool drain];
    throw;
  }
  [delegate release];
  if (run.failed()) {
    [pool drain];
    run.rethrowFailure();
  }
  if (options.answered) options.answered(chosen);
  [pool drain];
  return chosen;
}

}  // namespace platform
