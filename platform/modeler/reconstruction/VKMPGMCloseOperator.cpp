/*
 * Builds a solid from the closed shells of a body by finding which way each shell faces and which
 * shells are hollows in others. Build first measures all shells, then goes through them from the
 * largest volume down, so that a possible container is placed before what it contains. Each shell
 * either joins an earlier volume as a cavity or starts a volume and lump of its own.
 */
#include "platform/modeler/reconstruction/VKMPGMCloseOperator.h"

#include <algorithm>

#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/measure/VKMIPGMMassProperties3D.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"

namespace {

using Faces = std::vector<vkm::Oriented<VKMFace>>;

struct Skin {
  Faces faces;
  short outwards;  // what the senses of the faces are multiplied by to face outwards
  double volume;
  VKMMathBox box;
};

Faces Turned(Faces faces, short factor) {
  for (auto& face : faces) face.orientation *= factor;
  return faces;
}

// Tries the faces as they are and then turned, and keeps the first sense for which a trial solid
// has mass properties. The trial solid lasts for one pass of the loop.
Skin MeasureSkin(VKMGeoFactory& factory, const VKMShell& shell) {
  if (!shell.IsClosed()) VKMError::Throw(VKMError("An open shell cannot be closed"));
  const Faces faces = shell.GetOrientedFaces();
  for (const short outwards : {vkm::kForward, vkm::kReversed}) {
    const vkm::ScopedGeometry solid(&factory,
                                    vkm::BuildSolidBody(factory, Turned(faces, outwards)));
    const auto mass = VKMRef<VKMIPGMMassProperties3D>::Adopt(
        VKMPGMDynCreateMassProperties3D(nullptr, solid.Get()));
    if (mass) return {faces, outwards, mass->GetVolume(), shell.GetBoundingBox()};
  }
  VKMError::Throw(VKMError("The shell encloses no volume"));
}

bool IsCavityOf(const Skin& inner, const Skin& outer) {
  // The boxes have parallel sides, so testing two opposite corners is enough.
  return inner.outwards != outer.outwards && outer.box.IsContaining(inner.box.GetLow()) &&
         outer.box.IsContaining(inner.box.GetHigh());
}

}  // namespace

VKMBody* VKMPGMCloseOperator::Build() {
  VKMGeoFactory& factory = *GetFactory();
  std::vector<Skin> skins;
  for (const VKMDomain* domain : _body.GetDomains()) {
    if (const auto* shell = dynamic_cast<const VKMShell*>(domain)) {
      skins.push_back(MeasureSkin(factory, *shell));
    }
  }
  if (skins.empty()) VKMError::Throw(VKMError("The body has no shell to close"));
  std::ranges::stable_sort(skins, std::greater(), &Skin::volume);

  // Created after all shells are measured, so an error for a bad shell leaves no unfinished body.
  VKMBody* solid = factory.CreateBody();
  std::vector<std::pair<const Skin*, VKMVolume*>> pieces;
  for (const Skin& skin : skins) {
    // Searching backwards finds the smallest container first. Cavities are not among the pieces:
    // with nested volumes 1000, 100 and 10 of alternating sense, 100 is a cavity of 1000, while 10
    // faces like 1000 and becomes a separate lump.
    const auto around = std::find_if(pieces.rbegin(), pieces.rend(), [&](const auto& piece) {
      return IsCavityOf(skin, *piece.first);
    });
    const bool isCavity = around != pieces.rend();
    VKMShell* shell = solid->CreateShell();
    for (const auto& [face, sense] :
         Turned(skin.faces, isCavity ? -skin.outwards : skin.outwards)) {
      shell->AddFace(face, sense);
    }
    if (isCavity) {
      around->second->AddShell(shell);
      continue;
    }
    // Points into skins, which must not grow or be reordered from here on.
    pieces.emplace_back(&skin, solid->CreateVolume());
    pieces.back().second->AddShell(shell);
    VKMLump* lump = solid->CreateLump();
    lump->AddVolume(pieces.back().second);
    solid->AddDomain(lump);
  }
  return solid;
}

VKMPGMCloseOperator* VKMPGMCreateCloseOperator(VKMGeoFactory* factory, VKMTopData* data,
                                               const VKMBody* body) {
  return factory && body ? new VKMPGMCloseOperator(*factory, data, *body) : nullptr;
}
