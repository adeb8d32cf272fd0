#pragma once

#include <map>
#include <string>

#include "platform/base/VKMExport.h"

/// A run that is being captured or replayed, with the level at which each algorithm ran.
class VKM_EXPORT VKMRecord {
public:
  enum class Mode { Capture, Replay };

  explicit VKMRecord(Mode mode) : _mode(mode) {}
  /// The main record stops being so.
  ~VKMRecord();

  /// Null until a program sets one, which stays that program's own.
  static VKMRecord* GetMain();
  static void SetMain(VKMRecord* record);

  bool IsCapture() const { return _mode == Mode::Capture; }
  bool IsReplay() const { return _mode == Mode::Replay; }

  void SetSoftwareRecordLevel(const std::string& name, int level) { _levels[name] = level; }
  /// False, with `level` untouched, when there is none of that name.
  bool GetSoftwareRecordLevel(const std::string& name, int& level) const;

private:
  Mode _mode;
  std::map<std::string, int> _levels;
};
