/*
 * Creates point sets and the entities that list their points, answering null where one cannot be
 * made. Each entity method asks PointSetFor which set to build on, then constructs the entity on
 * it and passes it to Adopt. Except for a sub-polygon, which also receives its parent, the
 * geometry passed in only selects the set: the new entity is not added to a body given there.
 */
#include "platform/cloud/CloudModel.h"

namespace {

/// The point set for a new entity, or null when there can be none.
VKMCldSetOfPoints* PointSetFor(VKMGeoFactory& factory, const VKMGeometry* on) {
  if (factory.IsClosed()) return nullptr;
  // Without a geometry to build on, each call makes a fresh set of floats, so two such entities
  // share no points.
  if (!on) return factory.CreateCldSetOfPointsF();
  // This test comes before the casts because a freed entity has no point set left to give.
  if (on->GetFactory() != &factory || on->IsGone()) return nullptr;
  if (const auto* entity = dynamic_cast<const VKMCldGenEntity*>(on)) return entity->GetPointSet();
  // Geometry that is neither an entity nor a point set fails this cast, and the null stops the
  // creation.
  return const_cast<VKMCldSetOfPoints*>(dynamic_cast<const VKMCldSetOfPoints*>(on));
}

}  // namespace

VKMCldSetOfPointsF* VKMGeoFactory::CreateCldSetOfPointsF() {
  return IsClosed() ? nullptr : Adopt(new VKMCldSetOfPointsF);
}

VKMCldSetOfPointsD* VKMGeoFactory::CreateCldSetOfPointsD() {
  return IsClosed() ? nullptr : Adopt(new VKMCldSetOfPointsD);
}

VKMCldBody* VKMGeoFactory::CreateCldBody(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldBody(*points)) : nullptr;
}

VKMCldCloud* VKMGeoFactory::CreateCldCloud(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldCloud(*points)) : nullptr;
}

VKMCldScan* VKMGeoFactory::CreateCldScan(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldScan(*points)) : nullptr;
}

VKMCldGrid* VKMGeoFactory::CreateCldGrid(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldGrid(*points)) : nullptr;
}

VKMCldPolygon* VKMGeoFactory::CreateCldPolygon(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldPolygon(*points)) : nullptr;
}

VKMCldVectors* VKMGeoFactory::CreateCldVectors(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldVectors(*points)) : nullptr;
}

VKMCldSetOfScans* VKMGeoFactory::CreateCldSetOfScans(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldSetOfScans(*points)) : nullptr;
}

VKMCldSetOfGrids* VKMGeoFactory::CreateCldSetOfGrids(const VKMGeometry* on) {
  VKMCldSetOfPoints* const points = PointSetFor(*this, on);
  return points ? Adopt(new VKMCldSetOfGrids(*points)) : nullptr;
}

VKMCldSubPolygon* VKMGeoFactory::CreateCldSubPolygon(VKMCldPolygon* parent) {
  // PointSetFor would answer a null parent with a new set, and the constructor call below
  // dereferences the parent.
  VKMCldSetOfPoints* const points = parent ? PointSetFor(*this, parent) : nullptr;
  return points ? Adopt(new VKMCldSubPolygon(*points, *parent)) : nullptr;
}
