#pragma once

#include <jni.h>

#include "hostbridge.h"

// The file dialogs' delegate: it holds the Java filter of the dialog that is
// open and asks it about the regular files the dialog lists. The process has
// one instance, gOSAccess, which systemTweak makes.
class HOSTBRIDGE_EXPORT OSAccess final {
 public:
  OSAccess() = default;

  // The filter's accept(String) for path in Unicode Normalization Form C, on
  // the calling thread (attached to the Java VM when it was not). A Java
  // exception goes to CheckPendingJavaException, which may raise it as
  // platform::Exception.
  bool askFilenameFilter(NSString* path);
  // One entry of a dialog, by its path in the file system's encoding: with
  // no filter everything is enabled; with one, folders are enabled and other
  // entries that are not regular files (FIFOs, sockets, devices) disabled,
  // without asking Java; regular files, and entries whose status cannot be
  // read, are up to the filter.
  bool panelShouldEnableURL(const char* path);

  // A global reference that the caller owns and keeps alive while a dialog
  // may consult it; the delegate makes no reference of its own.
  [[nodiscard]] jobject filter() const noexcept;
  void setFilter(jobject filter) noexcept;

 private:
  jobject _filter = nullptr;
};

// The process's one delegate; null until systemTweak makes it, never freed.
HOSTBRIDGE_EXPORT extern OSAccess* gOSAccess;
