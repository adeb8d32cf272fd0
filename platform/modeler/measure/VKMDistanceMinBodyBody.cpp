/*
 * Finds the least distance from the vertices of a point body to the cells of another body, and the
 * pair of cells that gives it. For each point, vertices are offered first, then edges, then faces,
 * and the best distance so far carries over from one point to the next. That order settles ties
 * and gives the face search a bound, which spares it work that cannot improve the result.
 */
#include "platform/modeler/measure/VKMDistanceMinBodyBody.h"

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/math/Simplex.h"
#include "platform/modeler/measure/VKMIHWBPositionPtFaceOperator.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/VKMMeshSurface.h"

namespace {

double DistanceToMesh(const vkm::IndexedMesh& mesh, const VKMMathPoint& point) {
  // A mesh without triangles answers infinity, which can never win an offer.
  double least = VKMMathInfinite;
  for (const auto& [a, b, c] : mesh.triangles) {
    const vkm::Simplex triangle(mesh.points[a], mesh.points[b], mesh.points[c]);
    least = std::min(least, NearestPoint(triangle, point).point.DistanceTo(point));
  }
  return least;
}

std::vector<double> SeedLines(const VKMSurface& surface, int direction, const VKMCrvLimits& range) {
  std::vector<double> lines;
  // Each piece between breaks gets its own four seeds. A range from 0 to 8 with a break at 4 gives
  // 0.5, 1.5, 2.5, 3.5 and then 4.5, 5.5, 6.5, 7.5.
  for (const VKMCrvLimits& span : vkm::SplitAt(range, surface.GetBreaks(direction, range))) {
    for (const double fraction : {0.125, 0.375, 0.625, 0.875}) lines.push_back(span.At(fraction));
  }
  return lines;
}

/// The least distance at a foot inside the face. It need not be exact at or above `bound`.
double DistanceToInside(const VKMFace& face, const VKMMathPoint& point, double bound) {
  if (const auto* polyhedral = dynamic_cast<const VKMMeshSurface*>(face.GetGeometry()))
    return DistanceToMesh(polyhedral->GetMesh(), point);

  const VKMSurLimits box = face.GetParamBox();
  const VKMSurface& surface = *face.GetSurface();
  vkm::SurfaceDistance distance(surface, box);
  const auto nearest = distance.Nearest(point);
  // Trimming can only take feet away, so the nearest foot in the whole parameter box limits what
  // the face can offer. If it does not beat `bound`, the face cannot either.
  if (!nearest || nearest->distance >= bound) return bound;

  // One operator serves all the feet: it prepares the face's borders at its first run, and later
  // runs change only the parameter.
  VKMIHWBPositionPtFaceOperator position(nearest->parameter, face);
  const auto isOnFace = [&](const vkm::SurfaceFoot& foot) {
    position.SetSurParam(foot.parameter);
    position.Run();
    return position.GetLocation() != VKMIHWBPositionPtFaceOperator::kOutside;
  };
  if (isOnFace(*nearest)) return nearest->distance;

  // The nearest foot is trimmed away, but another local minimum may still beat the edges.
  for (const double u : SeedLines(surface, 0, box[0])) {
    for (const double v : SeedLines(surface, 1, box[1])) {
      const auto foot = distance.Refine(point, {u, v});
      // The distance is compared before the costlier test against the face. Each accepted foot
      // lowers `bound`, so later seeds have to beat it.
      if (foot && foot->distance < bound && isOnFace(*foot)) bound = foot->distance;
    }
  }
  return bound;
}

}  // namespace

int VKMDistanceMinBodyBody::Run() {
  _distance = VKMMathInfinite;
  _onBody = _onPointBody = nullptr;
  if (_pointBody->GetDimension() != 0) return 1;

  // A later cell has to be nearer by more than this. When a corner is the nearest point, its edges
  // and faces reach the same distance up to rounding, and the vertex offered first stays.
  const double tie = vkm::kAngularEpsilon * _body->GetTolerance().GetResolution();
  for (VKMVertex* target : _pointBody->GetAllVertices()) {
    const VKMMathPoint point = target->GetPosition();
    const auto offer = [&](VKMCell* cell, double distance) {
      // Written as a negation so that a distance that is not a number is refused too.
      if (!(distance < _distance - tie)) return;
      _distance = distance;
      _onBody = cell;
      _onPointBody = target;
    };
    for (VKMVertex* vertex : _body->GetAllVertices())
      offer(vertex, vertex->GetPosition().DistanceTo(point));
    for (VKMEdge* edge : _body->GetAllEdges()) {
      if (edge->GetCurve())
        offer(edge, vkm::CurveDistance(*edge->GetCurve(), edge->GetLimits()).To(point).distance);
    }
    // Faces come last, when `_distance` already holds the best of the vertices and edges. A face
    // that answers this bound unchanged is refused by `offer`.
    for (VKMFace* face : _body->GetAllFaces())
      offer(face, DistanceToInside(*face, point, _distance));
  }
  return _onBody ? 0 : 1;
}
