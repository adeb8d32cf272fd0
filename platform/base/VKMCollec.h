#pragma once

#include "platform/base/VKMList.h"

/// Options of the collections.
struct VKMCollec {
  /// What a list that is emptied does with its storage.
  enum MemoryHandling : int { ReleaseAllocation, KeepAllocation };

  template <class T>
  static void Empty(VKMList<T>& list, MemoryHandling handling) {
    if (handling == ReleaseAllocation) {
      list = VKMList<T>();
    } else {
      list.RemoveAll();
    }
  }
};
