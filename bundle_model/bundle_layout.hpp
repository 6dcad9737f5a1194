#pragma once

// The bundle as the launcher reads it and make-bundle writes it: its folders,
// the Info.plist keys and the keys of the launch error texts, named once for
// both.
namespace bundle_layout {

// Folders and files, relative to the bundle.
inline constexpr const char* kInfoPlist = "Contents/Info.plist";
inline constexpr const char* kExecutableFolder = "Contents/MacOS";
inline constexpr const char* kJavaFolder = "Contents/Java";
inline constexpr const char* kResourcesFolder = "Contents/Resources";
inline constexpr const char* kPlugInsFolder = "Contents/PlugIns";
inline constexpr const char* kMimePackage = "Contents/Resources/mime.xml";
inline constexpr const char* kEnglishTexts = "Contents/Resources/en.lproj/Localizable.strings";
// A runtime's home inside its plug-in folder.
inline constexpr const char* kRuntimeHome = "Contents/Home";
// The plug-in folder of the runtime make-bundle puts in a bundle.
inline constexpr const char* kRuntimeName = "runtime";

// Info.plist keys.
inline constexpr const char* kDevelopmentRegion = "CFBundleDevelopmentRegion";
inline constexpr const char* kExecutable = "CFBundleExecutable";
inline constexpr const char* kInfoDictionaryVersion = "CFBundleInfoDictionaryVersion";
inline constexpr const char* kName = "CFBundleName";
inline constexpr const char* kPackageType = "CFBundlePackageType";
inline constexpr const char* kIdentifier = "CFBundleIdentifier";
inline constexpr const char* kShortVersion = "CFBundleShortVersionString";
inline constexpr const char* kVersion = "CFBundleVersion";
inline constexpr const char* kIconFile = "CFBundleIconFile";
inline constexpr const char* kDocumentTypes = "CFBundleDocumentTypes";
inline constexpr const char* kWorkingDirectory = "WorkingDirectory";
inline constexpr const char* kRunPrivileged = "JVMRunPrivileged";
inline constexpr const char* kRuntime = "JVMRuntime";
inline constexpr const char* kJvmVersion = "JVMVersion";
inline constexpr const char* kMaximumVersion = "JVMMaximumVersion";
inline constexpr const char* kJrePreferred = "JREPreferred";
inline constexpr const char* kJdkPreferred = "JDKPreferred";
inline constexpr const char* kJnlpLauncher = "JVMJNLPLauncher";
inline constexpr const char* kJvmOptions = "JVMOptions";
inline constexpr const char* kDefaultOptions = "JVMDefaultOptions";
inline constexpr const char* kArguments = "JVMArguments";
inline constexpr const char* kJarLauncher = "JVMJARLauncher";
inline constexpr const char* kMainClassName = "JVMMainClassName";
inline constexpr const char* kClassPath = "JVMClassPath";
inline constexpr const char* kIgnorePsn = "IgnorePSN";

// Keys of the launch error texts in Localizable.strings.
inline constexpr const char* kBundlePathContainsColon = "BundlePathContainsColon";
inline constexpr const char* kRuntimeLoadError = "JRELoadError";
inline constexpr const char* kJdkVersionError = "JDKxLoadFullError";
inline constexpr const char* kJavaVersionError = "JRExLoadFullError";
inline constexpr const char* kJdkVersionRangeError = "JDKxyLoadFullError";
inline constexpr const char* kJavaVersionRangeError = "JRExyLoadFullError";
inline constexpr const char* kMainClassNameRequired = "MainClassNameRequired";
inline constexpr const char* kJavaDirectoryNotFound = "JavaDirectoryNotFound";

}  // namespace bundle_layout
