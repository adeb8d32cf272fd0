/*
 * Drives primitive detection in a point cloud and turns the detector's result into coloured
 * clouds, datum bodies or meshes. AutoDetectPrimitiveInCloud sets up and runs the detector; the
 * other three entry points read its primitives, so they need a detector that has already run.
 * Primitives count from 1, and so do the point indices they contain, which correspondence maps to
 * point numbers of the source cloud. GetDatums and GetMeshes pass the detector on to a
 * reconstructor and add nothing when its Run fails.
 */
#include <chrono>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "VKMCldMeshSegmentOper.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMError.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldCloud.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/reconstruction/VKMReconstructPointCloud.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kOpaque = 255;
constexpr VKMCldColor kRemainderColor{0, 0, 0, kOpaque};
constexpr std::uint8_t kSegmentedPointValue = 9;

// Bits of kindMask, to be combined: 17 asks for planes and spheres.
enum KindBit { kPlaneBit = 1, kCylinderBit = 2, kTorusBit = 8, kSphereBit = 16, kConeBit = 32 };

void PrintDuration(const char* label, Clock::time_point start) {
  const std::chrono::duration<double> seconds = Clock::now() - start;
  VKMHWBOutput::GetOut() << label << seconds.count() << "seconds\n";
}

bool IsSelected(const VKMPolyGeometricForm& form, int kindMask) {
  const int bit = form.IsPlane()      ? kPlaneBit
                  : form.IsCylinder() ? kCylinderBit
                  : form.IsTorus()    ? kTorusBit
                  : form.IsSphere()   ? kSphereBit
                  : form.IsCone()     ? kConeBit
                                      : 0;
  // With mask 17 a cylinder gives 17 & 2 = 0, not 2, and is refused. A form of none of the five
  // kinds has bit 0 and passes whatever the mask.
  return (kindMask & bit) == bit;
}

VKMCldColor RandomColor() {
  const auto draw = [] { return static_cast<std::uint8_t>(std::rand()); };
  return {draw(), draw(), draw(), kOpaque};
}

/// Null when the source is not of this factory.
VKMCldBody* MakeColoredCloud(VKMGeoFactory& factory, const VKMCldBody& source,
                             std::span<const int> correspondence, std::span<const int> points,
                             const VKMCldColor& color) {
  // Read once, at the first call; a later change of the environment has no effect.
  static const bool namesPoints = VKMGetEnv("CLD_AutoPrimitive_Debug") != nullptr;
  VKMCldBody* body = factory.CreateCldBody(&source);
  if (!body) return nullptr;
  VKMCldCloud* cell = factory.CreateCldCloud(body);
  for (const int point : points) {
    // Points count from 1 and correspondence from 0: with three entries, point 3 reads the last
    // one and point 4 is skipped.
    if (point > std::ssize(correspondence)) continue;
    const int number = correspondence[point - 1];
    // Numbers that the source does not list are passed over, so the new cloud can hold fewer
    // points than were asked for, or none.
    if (!source.IsListedByNumber(number)) continue;
    const int position = cell->AddPointByNumber(number);
    cell->SetColorAt(position, color);
    cell->SetByteAt(position, kSegmentedPointValue);
    if (namesPoints) cell->SetTextAt(position, std::to_string(number));
  }
  body->AddCell(cell);
  return body;
}

bool CanReconstruct(const VKMGeoFactory* factory, const VKMTopData* data,
                    const VKMPolyDetectPrimitivesInCloud* detector, int minPoints) {
  // A minPoints of 0 is accepted. The configuration is tested because both callers pass it on to
  // the reconstructor.
  return factory && data && detector && minPoints >= 0 && data->GetSoftwareConfiguration();
}

}  // namespace

void VKMCldMeshSegmentOper::AutoDetectPrimitiveInCloud(VKMCldBody* cloud, VKMGeoFactory* factory,
                                                       VKMSoftwareConfiguration* configuration,
                                                       VKMPolyDetectPrimitivesInCloud*& detector,
                                                       double tolerance, int searchMode,
                                                       double minRadius, double maxRadius,
                                                       int minPoints) {
  const auto start = Clock::now();
  // The cloud is only tested for null and is not handed to the detector here, so the detector has
  // to come in with its input set.
  if (!cloud || !configuration || !factory || tolerance < 0) return;
  if (!detector) VKMFatalError("AssertionFailed:ioOper != 0");

  // Both limits are included. A length outside them is no error: its setter is skipped and the
  // detector keeps the value it had. With a resolution of 0.001, a radius of 0 therefore means no
  // change.
  const auto isAdmissible = [&](double length) {
    return factory->GetResolution() <= length && length <= factory->GetTolerance().GetModelSize();
  };
  if (isAdmissible(tolerance)) detector->SetToleranceOnVertices(tolerance);
  if (minPoints > 0) detector->SetMinPrimitiveNbrPoints(minPoints);
  detector->SetSearchMode(searchMode);
  if (isAdmissible(minRadius)) detector->SetMinRadius(minRadius);
  if (isAdmissible(maxRadius)) detector->SetMaxRadius(maxRadius);
  detector->Run();

  VKMHWBOutput::GetOut() << "   ------------------------ NbPatchesResult = "
                         << detector->GetNbPrimitives() << '\n';
  PrintDuration("duration detect primitive ", start);
}

void VKMCldMeshSegmentOper::GetAutoPrimitiveSegmentation(
    VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration, VKMCldBody* cloud,
    std::vector<int> correspondence, VKMPolyDetectPrimitivesInCloud*& detector, int kindMask,
    int minPoints, std::vector<VKMCldBody*>& clouds, std::vector<VKMPolyGeometricForm>& forms,
    std::vector<double>& largestDistances, std::vector<double>& meanDistances,
    VKMCldBody*& remainder) {
  if (!detector) return;
  const auto start = Clock::now();
  // Emptied before the remaining arguments are tested, so a null cloud, configuration or factory
  // yields no clouds, while a null detector leaves the previous ones in place.
  clouds.clear();
  forms.clear();
  remainder = nullptr;
  if (!cloud || !configuration || !factory) return;

  std::vector<int> rest;
  for (int primitive = 1; primitive <= detector->GetNbPrimitives(); ++primitive) {
    const std::span<const int> content = detector->GetPrimitiveContent(primitive);
    const VKMPolyGeometricForm form = detector->GetGeometricForm(primitive);
    if (std::ssize(content) < minPoints || !IsSelected(form, kindMask)) {
      // Points of a refused primitive are not lost; they join the unaffected ones in the
      // remainder.
      rest.insert(rest.end(), content.begin(), content.end());
      continue;
    }
    VKMCldBody* body = MakeColoredCloud(*factory, *cloud, correspondence, content, RandomColor());
    if (!body) continue;
    clouds.push_back(body);
    forms.push_back(form);
    double rms = 0;
    // emplace_back returns a reference to the new element, so the detector writes straight into
    // the two lists. The call also needs somewhere to put the rms value, which is not used.
    detector->GetMaxMeanDistance(primitive, largestDistances.emplace_back(),
                                 meanDistances.emplace_back(), rms);
  }
  const std::span<const int> unaffected = detector->GetUnaffectedPoints();
  rest.insert(rest.end(), unaffected.begin(), unaffected.end());
  // Made even when rest is empty, so a null remainder does not mean that no points were left over.
  remainder = MakeColoredCloud(*factory, *cloud, correspondence, rest, kRemainderColor);
  PrintDuration("duration reconstruction seg cldbody ", start);
}

void VKMCldMeshSegmentOper::GetDatums(VKMGeoFactory* factory, VKMTopData* data,
                                      VKMPolyDetectPrimitivesInCloud* detector, int minPoints,
                                      VKMCldBody* /*cloud*/, std::vector<VKMBody*>& datums) {
  if (!CanReconstruct(factory, data, detector, minPoints)) return;
  VKMReconstructPointCloud reconstructor(factory, data, data->GetSoftwareConfiguration(), detector);
  reconstructor.SetMinPrimitiveNbrPoints(minPoints);
  if (reconstructor.Run() != 0) return;
  for (int primitive = 1; primitive <= detector->GetNbPrimitives(); ++primitive) {
    // Skipping small primitives means that a datum's position is not its primitive number: with
    // sizes 100, 5 and 80 and minPoints 10, the second datum appended comes from primitive 3.
    if (std::ssize(detector->GetPrimitiveContent(primitive)) >= minPoints) {
      datums.push_back(reconstructor.GetBody(primitive));
    }
  }
}

void VKMCldMeshSegmentOper::GetMeshes(VKMGeoFactory* factory, VKMTopData* data,
                                      VKMPolyDetectPrimitivesInCloud* detector, int minPoints,
                                      std::vector<int> correspondence, VKMCldBody* cloud,
                                      std::vector<VKMCldBody*>& meshes) {
  if (!CanReconstruct(factory, data, detector, minPoints)) return;
  std::map<int, int> sourcePoints;
  for (int key = 0; key < std::ssize(correspondence); ++key) {
    // Negative entries are left out, so the list 7, -1, 9 maps 0 to 7 and 2 to 9.
    if (correspondence[key] >= 0) sourcePoints[key] = correspondence[key];
  }
  VKMReconstructPointCloud reconstructor(factory, data, data->GetSoftwareConfiguration(), detector);
  reconstructor.SetMinPrimitiveNbrPoints(minPoints);
  reconstructor.SetBodyMapReconstruction(cloud, std::move(sourcePoints));
  reconstructor.SetComputeMode(VKMReconstructPointCloud::Meshes);
  if (reconstructor.Run() != 0) return;
  for (int primitive = 1; primitive <= detector->GetNbPrimitives(); ++primitive) {
    // Size is not tested again, as the reconstructor was given minPoints. A primitive without a
    // mesh gives null and is passed over.
    if (VKMCldPolygon* mesh = reconstructor.GetPolygon(primitive)) {
      meshes.push_back(factory->CreateCldBody(cloud));
      meshes.back()->AddCell(mesh);
    }
  }
}
