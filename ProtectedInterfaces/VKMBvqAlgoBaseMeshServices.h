#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathVector.h"

class VKMCldPolygon;
class VKMGeoFactory;
class VKMSobFace;
class VKMSobMesh;

/// Services on the base meshes of subdivision surfaces, which they change in place.
///
/// A status is 0 when done and 1 on failure. A null argument fails, or does nothing, even where it
/// is not otherwise read. An edge is *short* below ten resolutions of the factory.
class VKM_EXPORT VKMBvqAlgoBaseMeshServices {
public:
  VKMBvqAlgoBaseMeshServices() = delete;

  /// A new triangle mesh on the same vertices, in floats unless floats cannot hold a coordinate
  /// exactly. A quadrilateral is split on the diagonal from its first corner, unless the two
  /// triangles there face against each other, or one has no area, and those on the diagonal from
  /// its second corner do not: so a dart is split through its reflex corner whichever corner comes
  /// first. A quadrilateral that no diagonal splits soundly, such as a bow tie, is split from its
  /// first corner all the same. **A face with more corners is left out**.
  static int BaseMeshToPolygon(VKMGeoFactory* factory, VKMSobMesh*& mesh, VKMCldPolygon*& polygon);

  /// Collapses the short edges of a triangle mesh to their middles. `valence` must be positive and
  /// has no other effect. Fails, leaving a slit, where a collapse would make an edge non-manifold.
  static int DetectSmallEdgesAndBigValence(VKMGeoFactory* factory, VKMCldPolygon* polygon,
                                           double valence);

  /// Makes sharp the edges of 0.01 or longer whose two faces turn by more than 60 degrees; it makes
  /// none smooth. A face with a corner below 2 degrees has no reliable normal: its edges are
  /// skipped, each with a line on `VKMHWBOutput`.
  static void DetectSharpness(VKMSobMesh* mesh);

  /// Makes smooth the free ends of the chains of sharp edges, and the sharp edges that stand alone.
  /// The polygon is not read.
  static void VerifSharpEdgeOnPolygonCible(VKMGeoFactory* factory, VKMSobMesh*& mesh,
                                           VKMCldPolygon* polygon);

  /// Collapses short edges, up to the first that cannot go, then finds the sharp edges anew. Each
  /// stage is saved in the directory E:/dump/sobmeshes, if that exists. The last two arguments are
  /// not read.
  static int ImproveBaseMesh(VKMGeoFactory* factory, VKMSobMesh*& mesh, VKMCldPolygon* polygon,
                             unsigned char);

private:
  static void RemoveSmallEdges(VKMGeoFactory* factory, VKMSobMesh* mesh, double threshold);
  /// In degrees. A face of more than four corners gives 180 and no area.
  static void GetSmallAngleOfSobFace(VKMSobFace* face, double& angle, double& area);
  /// Unit, and pointing to the side from which the face runs clockwise.
  static VKMMathVector NormalFace(VKMSobFace* face);
};
