/*
 * Measures the form of a scanned feature: circularity, diameters from wall to wall, straightness
 * of generatrices, and the mean line of section centres or of one planar cut. The services that
 * take a section count check their arguments, let SurveySections cut the body at even stations
 * along the axis, and reduce the loops it returns to a few figures. One service instead fits a
 * single circle to all the points, and two work directly on the polylines of a cutter. Except for
 * the planar-cut service, a measurement also adds a new vectors cell to the caller's body, so
 * repeated calls add further cells.
 */
#include <algorithm>
#include <limits>

#include "VKMCldGTCServices.h"
#include "VKMCldProjectionOper.h"
#include "VKMCldTolerance.h"
#include "inspection/characteristics/Feature.h"
#include "platform/math/PrincipalAxes.h"

// The services of VKMCldGTCServices that cut a feature's meshes by planes.

namespace {

using Points = std::vector<VKMMathPoint>;
using vkm::RoundSection;

// Even stations divide the length by their count less one, so a single station would leave no
// step.
constexpr int kFewestPlanes = 2;

// What the outputs hold while nothing has been measured.
constexpr float kUnmeasured = -1e6F;
// Spreads and chords are not negative, so std::max replaces this with the first real value, and a
// result still below zero means that nothing was measured.
constexpr float kNoLargest = -1;
constexpr float kNoSmallest = 1e6F;

/// From a wall point, this many radii lead past the centre, nearer to the opposite wall.
constexpr double kPastTheCentre = 1.5;
/// A chord shorter than this share of the nominal diameter has found its own wall again.
constexpr double kShortestChord = 0.001;

/// A body whose factory is closed, or that has been freed, can take no cell.
bool CanCut(const VKMCldBody* body, int planeCount) {
  // The null test must come first, since the point set is read through the body.
  return body && body->GetPointSet() && planeCount >= kFewestPlanes;
}

/// Also stations that lie at least a resolution apart, on an axis.
bool CanSection(const VKMCldBody* body, const VKMMathPoint& origin, const VKMMathVector& direction,
                double length, int sectionCount) {
  // CanCut goes first because the resolution is read through the body. The length counts in
  // multiples of the direction, hence the product: length 10 along (0, 0, 2) with 5 sections spans
  // 20, so the stations lie 5 apart.
  return CanCut(body, sectionCount) && vkm::IsAxis(origin, direction) &&
         vkm::SectionsAreApart(length * direction.Norm(), sectionCount,
                               VKMCldTolerance::ResolutionG0(body->GetFactory()));
}

/// Nothing measured, or a station that cuts the feature and could not be measured, fails.
HRESULT StatusOf(const vkm::SectionSurvey& survey) {
  // Missed stations do not fail the survey: 7 measured and 3 missed pass, while 9 measured and 1
  // unmeasured fail. Success therefore also guarantees at least one loop.
  return survey.measured == 0 || survey.unmeasured > 0 ? E_FAIL : S_OK;
}

// Finds the wall across the centre from a wall point, or none when the projection fails. With the
// centre at 0 and the point at 10, the projection starts at -5, which is 5 from the wall at -10
// but 15 from the point's own.
std::optional<VKMMathPoint> OppositeWall(VKMCldProjectionOper& projector, const VKMMathPoint& point,
                                         const VKMMathPoint& centre) {
  VKMMathPoint wall;
  // The line turns with every point, so the direction has to be set again before each run.
  projector.SetProjectionDirection(centre - point);
  if (!projector.Run(point + kPastTheCentre * (centre - point)) ||
      projector.GetResult(wall, VKMCldProjectionOper::kExact) ==
          VKMCldProjectionOper::kNoProjection) {
    return std::nullopt;
  }
  return wall;
}

/// With the axis, this direction spans the first plane through it.
VKMMathVector FirstPlaneDirection(const VKMMathVector& axis) {
  constexpr double kSmallComponent = 0.001;
  const VKMMathVector x(1, 0, 0), z(0, 0, 1);
  const bool prefersX = axis.x < kSmallComponent && axis.y < kSmallComponent;
  // The comparison swaps the choice when the preferred vector is parallel to the axis, since the
  // two would then span no plane. Axis (0, 0, 1) prefers x and gets it; axis (-1, 0, 0) also
  // passes the component test, but is parallel to x and so gets z.
  return prefersX != axis.IsParallel(prefersX ? x : z) ? x : z;
}

/// The width of the polyline across its least-squares line, within the plane. The line is that of
/// the curve, so that neither how the cut splits it nor where a closed one starts tilts it.
double BandWidth(const vkm::Polyline& polyline, const VKMMathPlane& plane) {
  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxesOfCurves(std::span(&polyline, 1));
  const VKMMathVector across = Cross(frame.axes[0], plane.GetNormal());
  const auto offset = [&](const VKMMathPoint& point) { return Dot(point - frame.center, across); };
  // Needs a polyline with points, as CutPolylines returns them. The extremes come back as points,
  // so their offsets are computed again: offsets from -0.02 to 0.03 give a width of 0.05.
  const auto [low, high] = std::ranges::minmax(polyline, {}, offset);
  return offset(high) - offset(low);
}

/// The mean of the points, slid along `direction` until it is level with the first.
VKMMathPoint PositionneAxeDansNuage(const Points& points, const VKMMathVector& direction) {
  // Needs at least one point. With the first at (0, 0, 2), a mean of (1, 0, 5) and direction z,
  // the result is (1, 0, 2).
  return VKMMathPlane(points.front(), direction).Foot(vkm::FindPrincipalAxes(points).center);
}

}  // namespace

HRESULT VKMCldGTCServices::ComputeCircularity(VKMCldBody* body, const VKMMathPoint& origin,
                                              const VKMMathVector& direction, const double& length,
                                              const int& sectionCount, float& circularity) {
  int measured = 0;
  return ComputeCircularity(body, origin, direction, length, sectionCount, circularity, measured);
}

HRESULT VKMCldGTCServices::ComputeCircularity(VKMCldBody* body, const VKMMathPoint& origin,
                                              const VKMMathVector& direction, const double& length,
                                              const int& sectionCount, float& circularity,
                                              int& measuredSections) {
  int dropped = 0;
  return ComputeCircularity(body, origin, direction, length, sectionCount, circularity,
                            measuredSections, dropped);
}

HRESULT VKMCldGTCServices::ComputeCircularity(VKMCldBody* body, const VKMMathPoint& origin,
                                              const VKMMathVector& direction, const double& length,
                                              const int& sectionCount, float& circularity,
                                              int& measuredSections, int& droppedSections) {
  circularity = kUnmeasured;
  measuredSections = 0;
  droppedSections = 0;
  if (!CanSection(body, origin, direction, length, sectionCount)) return E_INVALIDARG;
  const auto survey = vkm::SurveySections(*body, origin, direction, length, sectionCount);
  VKMCldVectors& display = vkm::AddVectorsCell(*body);
  // From here on a failure reports -1, whereas refused arguments leave -1e6, so a caller can tell
  // the two apart.
  circularity = kNoLargest;
  for (const RoundSection& section : survey.loops) {
    const double spread = section.Circularity();
    for (const VKMMathPoint& point : section.points) vkm::ShowValue(display, point, spread);
    circularity = std::max(circularity, static_cast<float>(spread));
  }
  measuredSections = survey.measured;
  // Every station is measured, missed or unmeasured, so the two counts add up to sectionCount.
  // They stay valid when the status is a failure.
  droppedSections = survey.missed + survey.unmeasured;
  // A figure that may miss the worst of the feature is not handed out.
  if (StatusOf(survey) != S_OK) circularity = kNoLargest;
  return StatusOf(survey);
}

HRESULT VKMCldGTCServices::ComputeCircularityFromSimpleCircle(VKMCldBody* body,
                                                              float& circularity) {
  Points points = vkm::FloatPointsOf(body);
  // A null body also gives no points, so this test protects the use of the body below.
  if (points.empty()) return E_INVALIDARG;
  const auto section =
      RoundSection::Of(std::move(points), VKMCldTolerance::ResolutionG0(body->GetFactory()));
  // The output is written only once a circle is found; on failure the caller's value stays as it
  // was.
  if (!section) return E_FAIL;
  circularity = static_cast<float>(section->Circularity());
  VKMCldVectors& display = vkm::AddVectorsCell(*body);
  for (const VKMMathPoint& point : section->points) vkm::ShowValue(display, point, circularity);
  return S_OK;
}

HRESULT VKMCldGTCServices::ComputeCylinderDiameter(VKMCldBody* body, const double& nominalDiameter,
                                                   const VKMMathPoint& origin,
                                                   const VKMMathVector& direction,
                                                   const double& length, const int& sectionCount,
                                                   float& largest, float& smallest) {
  int measured = 0, dropped = 0;
  return ComputeCylinderDiameter(body, nominalDiameter, origin, direction, length, sectionCount,
                                 largest, smallest, measured, dropped);
}

HRESULT VKMCldGTCServices::ComputeCylinderDiameter(VKMCldBody* body, const double& nominalDiameter,
                                                   const VKMMathPoint& origin,
                                                   const VKMMathVector& direction,
                                                   const double& length, const int& sectionCount,
                                                   float& largest, float& smallest,
                                                   int& measuredSections, int& droppedSections) {
  largest = kNoLargest;
  smallest = kNoSmallest;
  measuredSections = 0;
  droppedSections = 0;
  if (!CanSection(body, origin, direction, length, sectionCount)) return E_INVALIDARG;
  const auto survey = vkm::SurveySections(*body, origin, direction, length, sectionCount);
  // The counts are stored before any failure return, so that the caller can see how many stations
  // gave nothing.
  measuredSections = survey.measured;
  droppedSections = survey.missed + survey.unmeasured;
  VKMCldProjectionOper projector;
  projector.LoadTargets({body}, true);
  projector.SetProjectionMode(VKMCldProjectionOper::kAlongLine);
  VKMCldVectors& display = vkm::AddVectorsCell(*body);
  if (survey.loops.empty()) return E_FAIL;

  for (const RoundSection& section : survey.loops) {
    for (const VKMMathPoint& point : section.points) {
      const auto wall = OppositeWall(projector, point, section.centre);
      // With a nominal diameter of 20, a chord under 0.02 is skipped, as it would otherwise pull
      // the smallest diameter down to almost nothing.
      if (!wall || wall->DistanceTo(point) < kShortestChord * nominalDiameter) continue;
      const auto diameter = static_cast<float>(wall->DistanceTo(point));
      largest = std::max(largest, diameter);
      smallest = std::min(smallest, diameter);
      // Both ends of the chord show the deviation from nominal, not the diameter: 20.03 against 20
      // shows 0.03.
      vkm::ShowValue(display, point, diameter - nominalDiameter);
      vkm::ShowValue(display, *wall, diameter - nominalDiameter);
    }
  }
  // Diameters from an incomplete survey are withdrawn as a pair, though their vectors remain in
  // the display cell.
  if (largest < 0 || StatusOf(survey) != S_OK) {
    largest = kNoLargest;
    smallest = kNoSmallest;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT VKMCldGTCServices::ComputeGeneratrixFromConic(VKMCldBody* body, const VKMMathPoint& origin,
                                                      const VKMMathVector& direction, const double&,
                                                      const int& planeCount, float& straightness) {
  straightness = kUnmeasured;
  if (!CanCut(body, planeCount) || !vkm::IsAxis(origin, direction)) return E_INVALIDARG;
  VKMZqCloudPolygonCutOper cutter(body);
  VKMCldVectors& display = vkm::AddVectorsCell(*body);
  const VKMMathVector first = FirstPlaneDirection(direction);
  for (int i = 0; i < planeCount; ++i) {
    // Half a turn is enough, since a plane through the axis returns to itself after 180 degrees: 4
    // planes stand at 0, 45, 90 and 135 degrees.
    const VKMMathPlane plane(origin, direction, first.Rotated(direction, i * VKMPI / planeCount));
    for (const vkm::Polyline& polyline : vkm::CutPolylines(cutter, plane)) {
      const double width = BandWidth(polyline, plane);
      // A closed polyline repeats its first point at the end, so starting at 1 shows that point
      // once.
      for (std::size_t k = 1; k < polyline.size(); ++k) vkm::ShowValue(display, polyline[k], width);
      straightness = std::max(straightness, static_cast<float>(width));
    }
  }
  return straightness < 0 ? E_FAIL : S_OK;
}

HRESULT VKMCldGTCServices::ComputeMeanLineFromConic(
    VKMCldBody* body, const VKMMathPoint& origin, const VKMMathVector& direction,
    const double& length, const int& sectionCount, VKMMathPoint& lineOrigin,
    VKMMathVector& lineDirection, float& largestDistance, const VKMMathVector* givenDirection,
    const VKMMathPoint* givenOrigin) {
  largestDistance = std::numeric_limits<float>::lowest();
  if (!CanSection(body, origin, direction, length, sectionCount) ||
      (givenDirection && !vkm::IsAxis(givenOrigin ? *givenOrigin : origin, *givenDirection))) {
    return E_INVALIDARG;
  }
  const auto survey = vkm::SurveySections(*body, origin, direction, length, sectionCount);
  // Past this line there is at least one centre, which PositionneAxeDansNuage relies on.
  if (StatusOf(survey) != S_OK) return E_FAIL;
  Points centres;
  for (const RoundSection& section : survey.loops) centres.push_back(section.centre);

  if (givenDirection) {
    // A given direction fixes the line's direction, and only its position may still come from the
    // centres. A given origin counts only together with a given direction.
    lineOrigin = givenOrigin ? *givenOrigin : PositionneAxeDansNuage(centres, *givenDirection);
    lineDirection = *givenDirection;
  } else {
    const vkm::PrincipalAxes frame = vkm::FindPrincipalAxes(centres);
    // Centres without any spread, such as a single one, define no direction.
    if (frame.spreads[0] == 0) return E_FAIL;
    lineOrigin = frame.center;
    lineDirection = frame.axes[0];
  }

  VKMCldVectors& display = vkm::AddVectorsCell(*body);
  for (const VKMMathPoint& centre : centres) {
    // Crossing with a unit vector gives a length equal to the distance from the line, so a
    // direction of any length must be normalized first. For the z axis through 0, centre (3, 4, 7)
    // gives (4, -3, 0), a distance of 5.
    const VKMMathVector offset = Cross(centre - lineOrigin, lineDirection.Normalized());
    display.AddVector(centre, VKMMathVectorf(offset), true);
    largestDistance = std::max(largestDistance, static_cast<float>(offset.Norm()));
  }
  return S_OK;
}

HRESULT VKMCldGTCServices::GetMeanLineFromPlanarSection(VKMZqCloudPolygonCutOper* cutter,
                                                        const VKMMathPlane& plane, int& count,
                                                        double** xyz, VKMMathPoint& lineOrigin,
                                                        VKMMathVector& lineDirection) {
  if (!cutter) return E_INVALIDARG;
  const std::vector<vkm::Polyline> polylines = vkm::CutPolylines(*cutter, plane);
  // Taken as a curve, the section has one line, however the cut happened to split it near a
  // vertex and wherever a closed loop starts; its points alone weigh where the mesh is fine.
  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxesOfCurves(polylines);
  // No output has been written up to here, so a failure leaves the caller's values untouched.
  if (!frame.isValid) return E_FAIL;
  Points points;
  for (const vkm::Polyline& polyline : polylines) {
    points.insert(points.end(), polyline.begin(), polyline.end());
  }
  count = static_cast<int>(points.size());
  // The array is optional and passes to the caller, who releases it with delete[]. It has three
  // doubles per point while count counts points: 5 points take 15 doubles. The repeated end point
  // of a closed loop is included.
  if (xyz) {
    *xyz = new double[3 * points.size()];
    vector2double(points, *xyz);
  }
  lineOrigin = frame.center;
  lineDirection = frame.axes[0];
  return S_OK;
}
