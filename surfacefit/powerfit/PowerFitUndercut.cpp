// Points of a hidden layer of the scan, seen along the loop's mean normal.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "VKMBvqPowerFit.h"
#include "VKMCldEdgeFaceServices.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace {

// Two independent tests for scan layers that face away from, or stand steeply to, a view
// direction. CounterDraftDetection sorts the mesh vertices by the way their normals face and cuts
// the cloud down to the side found nearest the polyline. PseudoContreDepouille needs no mesh: it
// compares the heights of neighbouring points over a grid laid across the view, and marks the
// steep pairs in the caller's flags. Angles are given in degrees to both.
constexpr double kDegree = 0.017453;
constexpr double kSlopeDegree = 0.01745329;
constexpr int kLeastGrid = 10, kMostGrid = 100;

/// A pair this close across the view and along it is one point given twice.
constexpr double kSamePoint = 1e-9;
// Stands in for the slope of a pair that differs in height but not across the view, where the
// division would have no usable divisor.
constexpr double kVerticalSlope = 1e9;

}  // namespace

// Returns 0 both when a side was kept and when an input is absent, and -1 when the vertices can't
// be split, the cloud then being untouched. After a split the cloud has fewer points than
// _meshVertices, so SelectLoopRegion declines it by its size check.
int VKMBvqPowerFit::CounterDraftDetection(VKMMathVector* direction, VKMMathPoint* origin,
                                          double angle, int count, double* polyline) {
  if (!_mesh || _meshVertices.empty() || !direction || !origin) return 0;
  const VKMMathVector view = direction->Normalized();
  const double least = std::cos(angle * kDegree);
  // The mesh's vertex data is always open for reading.
  _meshAccessFoundOpen = true;

  const VKMCldEdgeFaceServices services;
  std::vector<int> front, back;
  bool hasSide = false, isFront = false;
  float nearest = 1e30f;
  for (const int vertex : _meshVertices) {
    const VKMMathVector normal = _mesh->GetVertexNormal(vertex);
    if (normal.IsZero()) continue;
    const double d = Dot(normal, view);
    // Drops normals more than `angle` away from the view axis, in either sense: at 60 degrees
    // `least` is about 0.5, so a normal at 80 degrees, with 0.17, has no say.
    if (std::abs(d) < least) continue;
    const VKMMathPoint p = _mesh->GetPointAt(vertex);
    const double xyz[3] = {p.x, p.y, p.z};
    float h = 1e30f;
    // The polyline is open unless its last point repeats its first. With fewer than two points `h`
    // stays at 1e30, no vertex counts as nearest, and the answer is -1.
    for (int i = 0; i + 1 < count; ++i)
      h = std::min(h, static_cast<float>(services.Dist2_Point_Segment(xyz, polyline + 3 * i,
                                                                      polyline + 3 * i + 3, true)));
    (d <= 0 ? back : front).push_back(vertex);
    // One vertex, the nearest to the polyline, decides for the whole side; on a tie the earlier
    // one stands.
    if (h < nearest) {
      nearest = h;
      hasSide = true;
      isFront = d > 0;
    }
  }
  const size_t all = _meshVertices.size();
  if (!hasSide || front.size() == all || back.size() == all) return -1;
  const std::vector<int>& side = isFront ? front : back;
  _cloud.clear();
  for (const int vertex : side) AppendLocal(_cloud, _mesh->GetPointAt(vertex));
  _selected.assign(side.size(), 1);
  return 0;
}

// Sets the flag of both points of a pair to 1 when the line between them climbs along the view
// more steeply than `angle`. Other flags keep what the caller put there. Returns 1 for unusable
// input, else 0.
int VKMBvqPowerFit::PseudoContreDepouille(int count, float* points, int*& flags,
                                          VKMMathVector* direction, VKMMathPoint* origin,
                                          double radius, double angle) {
  if (count < 1 || !points || !flags || !direction || !origin) return 1;
  const double slope = std::tan(angle * kSlopeDegree);
  const VKMMathVector view = direction->Normalized();

  VKMMathVector sum;
  for (int i = 0; i < count; ++i)
    sum += VKMMathVector(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
  // Measuring from the centre, in double, keeps the digits of a scan far from the origin before
  // the coordinates are narrowed to float.
  const VKMMathPoint centre(sum.x / count, sum.y / count, sum.z / count);
  VKMMathVector e1, e2;
  VKMMathPlane(centre, view).GetDirections(e1, e2);
  e1 = e1.Normalized();
  e2 = e2.Normalized();
  std::vector<float> u(count + 1), v(count + 1), w(count + 1);
  float uMin = 1e30f, uMax = -1e30f, vMin = 1e30f, vMax = -1e30f;
  for (int i = 0; i < count; ++i) {
    const VKMMathVector d =
        VKMMathPoint(points[3 * i], points[3 * i + 1], points[3 * i + 2]) - centre;
    u[i] = static_cast<float>(Dot(e1, d));
    v[i] = static_cast<float>(Dot(e2, d));
    w[i] = static_cast<float>(Dot(view, d));
    uMin = std::min(uMin, u[i]);
    uMax = std::max(uMax, u[i]);
    vMin = std::min(vMin, v[i]);
    vMax = std::max(vMax, v[i]);
  }

  // The margin keeps the cell width above zero even when the points all share one u or v.
  const double mu = std::max(0.01, 0.005 * (uMax - uMin)),
               mv = std::max(0.01, 0.005 * (vMax - vMin));
  // About one cell per point: 2500 points give 50 by 50 cells, while a million are held to 100 by
  // 100.
  const int grid =
      std::clamp(static_cast<int>(std::sqrt(static_cast<double>(count))), kLeastGrid, kMostGrid);
  const double low[2] = {uMin - mu, vMin - mv};
  const double width[2] = {(uMax + mu - low[0]) / grid, (vMax + mv - low[1]) / grid};
  const auto column = [&](double value, int axis) {
    const int index = static_cast<int>((value - low[axis]) / width[axis]);
    return std::clamp(index + 1, 1, grid);
  };

  // The points of each cell, by rising u, with the span of their heights.
  const int cellCount = grid * grid;
  std::vector<int> cellOf(count);
  // Cells are numbered from 1, row by row: in a grid of 10, row 3 and column 4 make cell 24.
  for (int i = 0; i < count; ++i) cellOf[i] = (column(v[i], 1) - 1) * grid + column(u[i], 0);
  std::vector<int> sorted(count);
  std::iota(sorted.begin(), sorted.end(), 0);
  std::ranges::sort(sorted, [&](int a, int b) {
    return cellOf[a] != cellOf[b] ? cellOf[a] < cellOf[b] : u[a] < u[b];
  });
  // After the running sum, cell c owns the places first[c] up to, but not including, first[c + 1]
  // of `sorted`. Points in cells 1, 1 and 3 give first[1] = 0, first[2] = 2, first[3] = 2 and
  // first[4] = 3, so cell 2 is empty.
  std::vector<int> first(cellCount + 2, 0);
  for (const int i : sorted) ++first[cellOf[i] + 1];
  for (int c = 1; c <= cellCount + 1; ++c) first[c] += first[c - 1];
  std::vector<float> wLow(cellCount + 1, 1e30f), wHigh(cellCount + 1, -1e30f);
  for (int i = 0; i < count; ++i) {
    wLow[cellOf[i]] = std::min(wLow[cellOf[i]], w[i]);
    wHigh[cellOf[i]] = std::max(wHigh[cellOf[i]], w[i]);
  }

  // The radius bounds u and v separately, a square rather than a circle. For du 0.3, dv 0.4 and dw
  // 1, r is 0.5 and the slope 2: steep at 45 degrees, whose tangent is 1, but not at 70, whose
  // tangent is 2.75.
  const auto test = [&](int p, int q) {
    const double du = std::abs(static_cast<double>(u[p]) - u[q]);
    const double dv = std::abs(static_cast<double>(v[p]) - v[q]);
    if (du > radius || dv > radius) return;
    const double r = std::sqrt(du * du + dv * dv);
    const double dw = std::abs(static_cast<double>(w[p]) - w[q]);
    if (r <= kSamePoint && dw <= kSamePoint) return;  // one point given twice
    const double s = r <= kSamePoint ? kVerticalSlope : dw / r;
    if (s > slope) flags[p] = flags[q] = 1;
  };

  for (int p = 0; p < count; ++p) {
    if (flags[p] < 0) continue;
    const int c = cellOf[p];
    // At the end of a row an offset lands in a neighbouring row's far end; that adds no false
    // pair, since the u window and `test` go by real distances.
    for (const int offset : {-grid - 1, -grid, -grid + 1, -1, 0, 1, grid - 1, grid, grid + 1}) {
      const int cell = c + offset;
      if (cell < 1 || cell > cellCount || first[cell] == first[cell + 1]) continue;
      // A pair can only be steep when it is closer across than its height difference allows.
      const double span = std::max(std::abs(w[p] - wLow[cell]), std::abs(w[p] - wHigh[cell]));
      // With slope 1 and a span of 2, points over 2 apart can't be steep, so a radius of 5 shrinks
      // to 2. The small surplus keeps rounding from losing a pair at the limit.
      const double reach =
          std::min(radius, std::max(span / slope, kSamePoint)) * (1 + 1e-6) + 1e-12;
      const auto begin = sorted.begin() + first[cell], end = sorted.begin() + first[cell + 1];
      // The binary search relies on the rising u within each cell.
      auto from = std::lower_bound(begin, end, u[p] - reach,
                                   [&](int i, double value) { return u[i] < value; });
      // Taking only higher numbers than p tests a pair once at most, and never a point against
      // itself.
      for (; from != end && u[*from] <= u[p] + reach; ++from)
        if (*from > p) test(p, *from);
    }
  }
  return 0;
}
