#pragma once

/// Follows a long operation. It is called on the thread of that operation.
class VKMHWBProgressBar {
public:
  virtual ~VKMHWBProgressBar() = default;

  /// The values rise, and reach 100 when the operation has succeeded.
  virtual void SetProgress(int percent) = 0;
};
