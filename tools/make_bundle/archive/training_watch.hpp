#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "java/class_loading.hpp"

namespace make_bundle {

// A training run as far as can be seen from outside: the classes it loads
// (ClassLoading) and, once its first window appeared, the windows of its
// process on the display: their class, and whether a title names one of the
// documents the run was given.
class TrainingWatch {
 public:
  using Clock = ClassLoading::Clock;

  // documents: the file names of the documents the run opens, if any.
  TrainingWatch(std::filesystem::path classLog, std::vector<std::string> documents);

  // Reads what the run has shown since, as seen at now. True once the
  // application has settled: as ClassLoading::settled has it when the run
  // was given no document; given one, once no new class came for a few
  // seconds after a window's title named it, or for longer without such a
  // title, as an application that names no document in its titles has it.
  bool settled(int pid, Clock::time_point now);

  [[nodiscard]] const ClassLoading& loading() const { return loading_; }
  ClassLoading& loading() { return loading_; }
  // The class of the process's first window that has one.
  [[nodiscard]] const std::optional<std::string>& windowClass() const { return windowClass_; }
  // When a window's title first named a document.
  [[nodiscard]] const std::optional<Clock::time_point>& documentShown() const { return documentShown_; }

 private:
  void lookAtWindows(int pid, Clock::time_point now);

  ClassLoading loading_;
  std::vector<std::string> documents_;
  std::optional<Clock::time_point> lookedAt_;
  std::optional<std::string> windowClass_;
  std::optional<Clock::time_point> documentShown_;
};

// The file names of the arguments that name existing files or folders: the
// documents a training run opens.
std::vector<std::string> documentNames(const std::vector<std::string>& arguments);

}  // namespace make_bundle
