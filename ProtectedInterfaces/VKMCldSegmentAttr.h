#pragma once

#include "platform/math/VKMMathPoint.h"
#include "platform/model/VKMHWBStreamAttribute.h"
#include "platform/topology/TopologyLists.h"

class VKMCldCell;

/// What was fitted to one segment of a mesh: the primitive, its face, the bodies trimmed from that
/// face, and the segment's colour. The bodies are linked, not owned. A copy has no links.
class VKM_EXPORT VKMCldSegmentAttr : public VKMHWBStreamAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  /// The cell's attribute, which `create` attaches when it has none; else null.
  static VKMCldSegmentAttr* GetSegmentAttr(VKMCldCell* cell, int create);
  /// Gives `target` every field of the source's attribute, if there is one. E_INVALIDARG for null.
  static HRESULT DuplicateSegmentAttr(VKMCldCell* source, VKMCldCell* target);

  /// A segment type code: 0 no form, 2 plane, 4 cylinder, 5 cone, 6 sphere, 7 torus, and so on.
  void GetType(int& type) const { type = _type; }
  void SetType(int type) { _type = type; }
  /// The primitive's axis or normal.
  void GetAxis1(VKMMathVector& axis) const { axis = _axis; }
  void SetAxis1(const VKMMathVector& axis) { _axis = axis; }
  /// As the segmentation fills them: a cone has its large circle first and its small one second,
  /// a torus its major radius first and its minor one second, and other forms leave the second
  /// centre and radius at zero.
  void GetCenter1(VKMMathPoint& center) const { center = _center1; }
  void SetCenter1(const VKMMathPoint& center) { _center1 = center; }
  void GetCenter2(VKMMathPoint& center) const { center = _center2; }
  void SetCenter2(const VKMMathPoint& center) { _center2 = center; }
  void GetRad1(double& radius) const { radius = _radius1; }
  void SetRad1(double radius) { _radius1 = radius; }
  void GetRad2(double& radius) const { radius = _radius2; }
  void SetRad2(double radius) { _radius2 = radius; }
  /// 99, 99, 99 at first.
  void GetColor(unsigned char& red, unsigned char& green, unsigned char& blue) const;
  void SetColor(const unsigned char& red, const unsigned char& green, const unsigned char& blue);

  /// The face fitted to the segment, or null.
  void GetBodyFace(VKMBody*& body) const { body = _faceBody; }
  void SetBodyFace(VKMBody* body);
  /// The list may have null entries.
  void GetBodyTrimmed(VKMListPtrVKMBody& bodies) const { bodies = _trimmedBodies; }
  void SetBodyTrimmed(const VKMListPtrVKMBody& bodies);

  /// Clears all but the colour.
  void RAZType();

  /// Writes, without a version: the type, axis, centres, radii, colour, the tag of the face body,
  /// then the number and the tags of the trimmed bodies. Null is the tag 0.
  void Stream(VKMHWBStream& stream) const override;
  /// Drops the tags that name no B-rep body in the stream's factory. A stream that is cut short, or
  /// has a wrong count, raises its error.
  void UnStream(VKMHWBStream& stream) override;

private:
  static constexpr unsigned char kInitialGrey = 99;

  int _type = 0;
  VKMBody* _faceBody = nullptr;
  VKMListPtrVKMBody _trimmedBodies;
  VKMMathVector _axis;
  VKMMathPoint _center1;
  VKMMathPoint _center2;
  double _radius1 = 0.0;
  double _radius2 = 0.0;
  unsigned char _red = kInitialGrey;
  unsigned char _green = kInitialGrey;
  unsigned char _blue = kInitialGrey;
};
