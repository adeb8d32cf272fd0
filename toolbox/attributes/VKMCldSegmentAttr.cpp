/*
 * Keeps a cell's segment data: a type, an axis, centres, radii, a colour, and the face and trimmed
 * bodies it refers to. The attribute holds links to those bodies, so they change through
 * SetBodyFace and SetBodyTrimmed, which duplication, reset and reading also call. In a stream the
 * bodies are persistent tags, and UnStream has to read the fields in the order that Stream writes
 * them.
 */
#include "VKMCldSegmentAttr.h"

#include "platform/cloud/VKMCldCell.h"
#include "platform/topology/VKMBody.h"
#include "toolbox/attributes/CellBinders.h"
#include "toolbox/attributes/StreamedList.h"

VKM_DEFINE_ATTRIBUTE(VKMCldSegmentAttr, VKMHWBStreamAttribute);
VKM_DEFINE_BINDER(VKMCldSegmentAttrId);

namespace {

std::uint32_t TagOf(const VKMBody* body) { return body ? body->GetPersistentTag() : 0; }

// Null when the stream has no factory or the tag leads to no VKMBody.
VKMBody* BodyOfTag(const VKMHWBStream& stream, std::uint32_t tag) {
  const VKMGeoFactory* const factory = stream.GetAssociatedContainer();
  return factory ? dynamic_cast<VKMBody*>(factory->FindObjectFromTag(tag)) : nullptr;
}

/// The bodies of `bodies` that `others` lacks, each once.
VKMListPtrVKMBody Difference(const VKMListPtrVKMBody& bodies, const VKMListPtrVKMBody& others) {
  VKMListPtrVKMBody difference;
  for (VKMBody* body : bodies) {
    if (others.Locate(body) == 0) difference.Append(body);
  }
  difference.RemoveDuplicates();
  return difference;
}

}  // namespace

VKMCldSegmentAttr* VKMCldSegmentAttr::GetSegmentAttr(VKMCldCell* cell, int create) {
  if (!cell) return nullptr;
  auto* attribute = cell->GetAttribute<VKMCldSegmentAttr>();
  // A cell that is gone gets no new attribute, so null can come back even when create is set.
  if (attribute || !create || cell->IsGone()) return attribute;
  attribute = new VKMCldSegmentAttr;
  attribute->AddLink(cell);
  cell->PutAttribute(attribute);
  return attribute;
}

HRESULT VKMCldSegmentAttr::DuplicateSegmentAttr(VKMCldCell* source, VKMCldCell* target) {
  if (!source || !target) return E_INVALIDARG;
  const VKMCldSegmentAttr* const original = GetSegmentAttr(source, 0);
  VKMCldSegmentAttr* const copy = original ? GetSegmentAttr(target, 1) : nullptr;
  // A source without the attribute is no error: the target stays as it is and the result is S_OK.
  if (!copy || copy == original) return S_OK;
  // The setters move the links, which the assignment leaves alone.
  copy->SetBodyFace(original->_faceBody);
  // Both setters must run before the assignment. Once it has overwritten the lists, the old and
  // new bodies would compare equal and the links would stay on the old ones.
  copy->SetBodyTrimmed(original->_trimmedBodies);
  *copy = *original;
  return S_OK;
}

void VKMCldSegmentAttr::GetColor(unsigned char& red, unsigned char& green,
                                 unsigned char& blue) const {
  red = _red;
  green = _green;
  blue = _blue;
}

void VKMCldSegmentAttr::SetColor(const unsigned char& red, const unsigned char& green,
                                 const unsigned char& blue) {
  _red = red;
  _green = green;
  _blue = blue;
}

void VKMCldSegmentAttr::SetBodyFace(VKMBody* body) {
  RemoveLink(_faceBody);
  _faceBody = body;
  AddLink(body);
}

void VKMCldSegmentAttr::SetBodyTrimmed(const VKMListPtrVKMBody& bodies) {
  // Both differences need the old list, so it is replaced last. Going from {A, B} to {B, C}
  // unlinks A, links C and leaves the link to B untouched.
  for (const VKMBody* body : Difference(_trimmedBodies, bodies)) RemoveLink(body);
  for (const VKMBody* body : Difference(bodies, _trimmedBodies)) AddLink(body);
  _trimmedBodies = bodies;
}

// Resets the geometry and drops the links to the bodies, but keeps the colour.
void VKMCldSegmentAttr::RAZType() {
  _type = 0;
  SetBodyFace(nullptr);
  SetBodyTrimmed({});
  _axis = {};
  _center1 = _center2 = {};
  _radius1 = _radius2 = 0.0;
}

void VKMCldSegmentAttr::Stream(VKMHWBStream& stream) const {
  stream.WriteLong(_type);
  stream.WriteVector(_axis);
  stream.WritePoint(_center1);
  stream.WritePoint(_center2);
  stream.WriteDouble(_radius1);
  stream.WriteDouble(_radius2);
  for (const unsigned char component : {_red, _green, _blue}) stream.WriteUChar(component);
  stream.WriteULong(TagOf(_faceBody));
  stream.WriteLong(_trimmedBodies.Size());
  for (const VKMBody* body : _trimmedBodies) stream.WriteULong(TagOf(body));
}

void VKMCldSegmentAttr::UnStream(VKMHWBStream& stream) {
  _type = stream.ReadLong();
  stream.ReadVector(_axis);
  stream.ReadPoint(_center1);
  stream.ReadPoint(_center2);
  _radius1 = stream.ReadDouble();
  _radius2 = stream.ReadDouble();
  for (unsigned char* component : {&_red, &_green, &_blue}) *component = stream.ReadUChar();
  SetBodyFace(BodyOfTag(stream, stream.ReadULong()));

  VKMListPtrVKMBody trimmed;
  for (const std::uint32_t tag : vkm::ReadCountedList(stream)) {
    // A tag that finds no body is left out, so the list can come back shorter than it was written.
    if (VKMBody* body = BodyOfTag(stream, tag)) trimmed.Append(body);
  }
  SetBodyTrimmed(trimmed);
}
