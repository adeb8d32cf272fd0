#pragma once

// The passage between geometric forms and segment attributes.

class VKMBody;
class VKMCldSegmentAttr;
class VKMCldUniCell;
class VKMGeoFactory;
class VKMPolyGeometricForm;

namespace vkm {

/// The segment types that are no kind of form. The others have the numbers of their kinds.
inline constexpr int kNoFormSegment = 0;
inline constexpr int kFreeSurfaceSegment = 9;

/// The attribute's type; 0 for null.
int SegmentTypeOf(const VKMCldSegmentAttr* attribute);

/// Clears the attribute, links included, and writes a type without geometry.
void ResetSegment(VKMCldSegmentAttr& attribute, int type);

/// The same, with the form's type and geometry. Kind 0 gives a free surface.
void WriteForm(VKMCldSegmentAttr& attribute, const VKMPolyGeometricForm& form);

/// Of kind 0 for null, and for a type that is no kind of form.
VKMPolyGeometricForm ReadForm(const VKMCldSegmentAttr* attribute);

/// A new face on the form over all the points of the cell, or null.
VKMBody* BuildFormFace(VKMGeoFactory& factory, const VKMCldUniCell& cell,
                       const VKMPolyGeometricForm& form, bool boundsAngle);

/// Gives the cell an attribute of that form, linked to a new face.
void TagSegment(VKMGeoFactory& factory, VKMCldUniCell& cell, const VKMPolyGeometricForm& form);

}  // namespace vkm
