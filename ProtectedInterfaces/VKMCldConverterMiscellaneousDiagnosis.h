#pragma once

#include "VKMCldConverterRootDiagnosis.h"

/// Counts the failures of the converters themselves.
class VKM_EXPORT VKMCldConverterMiscellaneousDiagnosis : public VKMCldConverterRootDiagnosis {
public:
  /// The first six are the findings of `VKMIPGMPolyBodyImporter`. The last two have no text: a
  /// message shows only their count.
  enum Error : std::uint32_t {
    kEdgeNonLyingOnMeshBoundaries = 0x10021,
    kEdgeNonWatertight = 0x20021,
    kFaceWithNonManifoldMesh = 0x10041,
    kFaceWithMissingNonManifoldVertices = 0x20041,
    kFaceWithMissingEdges = 0x40041,
    kFaceDisconnected = 0x80044,
    kFaceWithoutBorderLoops = 0x100042,  ///< The border loops of a mesh cannot be extracted.
    kBodyFailure = 0x10081,              ///< Only callers add it.
  };

  /// Counts the code under every known defect whose bits it holds.
  void Add(Error code);
  VKMUnicodeString BuildMessage() const override;
};
