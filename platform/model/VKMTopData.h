#pragma once

#include "platform/model/VKMSoftwareConfiguration.h"

class VKMHWBJournalList;

/// What an operator needs beside its factory. Either part may be null.
class VKMTopData {
public:
  /// Holds a reference on the configuration; the journal stays the caller's.
  explicit VKMTopData(VKMSoftwareConfiguration* configuration = nullptr,
                      VKMHWBJournalList* journal = nullptr)
      : _configuration(configuration), _journal(journal) {}

  VKMSoftwareConfiguration* GetSoftwareConfiguration() const { return _configuration; }
  VKMHWBJournalList* GetJournal() const { return _journal; }

private:
  VKMRef<VKMSoftwareConfiguration> _configuration;
  VKMHWBJournalList* _journal;
};
