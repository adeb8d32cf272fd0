/*
 * Builds a byte stream that remembers a factory, and an attribute that keeps a list of links to
 * model objects.
 */
#include "platform/model/VKMHWBStreamAttribute.h"

#include <algorithm>
#include <utility>

VKMHWBStream::VKMHWBStream(std::vector<std::uint8_t> bytes, VKMGeoFactory* factory)
    : VKMMathStream(std::move(bytes)), _factory(factory) {}

VKM_DEFINE_ATTRIBUTE(VKMHWBStreamAttribute, VKMHWBAttribute);

void VKMHWBStreamAttribute::AddLink(const VKMIHWBObject* object) {
  if (object) _links.push_back(object);
}

void VKMHWBStreamAttribute::RemoveLink(const VKMIHWBObject* object) {
  const auto found = std::ranges::find(_links, object);
  // Removes one entry only: an object linked twice stays linked once.
  if (found != _links.end()) _links.erase(found);
}
