/*
 * Reads a cell's colour and name, blends a point's colour from an edge or a triangle, and copies
 * point data between cells by position or by point number. The edge and triangle calls end in
 * InterpolateColor; their one-cell forms pass the same cell as target and source.
 * TransferAttributes borrows the statuses of the body's points as a lookup table, so statuses held
 * before the call are lost.
 */
#include "VKMCldColorServices.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldCellAttributes.h"
#include "platform/cloud/VKMCldUniCell.h"

namespace {

constexpr double kLargestComponent = 255.0;

/// Colours a point from the two ends of an edge or the three corners of a triangle.
template <std::size_t CornerCount>
void InterpolateColor(VKMCldUniCell* target, int position, const VKMCldUniCell* source,
                      const std::array<int, CornerCount>& corners) {
  if (!target || !source) return;
  std::array<VKMCldColor, CornerCount> colors;
  std::array<std::array<double, 3>, CornerCount> cornerPoints;
  for (std::size_t corner = 0; corner < CornerCount; ++corner) {
    const auto color = source->GetColorAt(corners[corner]);
    // One corner without a colour ends the call and leaves the target's colour as it was.
    if (!color) return;
    colors[corner] = *color;
    cornerPoints[corner] = source->GetPointAt(corners[corner]).ToArray();
  }

  const auto point = target->GetPointAt(position).ToArray();
  std::array<double, CornerCount> weights;
  const auto findWeights = [&](const auto&... xyz) {
    return VKMCldPolygonServices::GetBarycentricCoordinates(point.data(), xyz.data()...,
                                                            weights.data());
  };
  // When no weights can be found the corners count equally: 1/2 for each end of an edge, 1/3 for
  // each corner of a triangle.
  if (!std::apply(findWeights, cornerPoints)) weights.fill(1.0 / CornerCount);

  VKMCldColor blend;
  for (std::size_t component = 0; component < blend.size(); ++component) {
    double sum = 0.0;
    for (std::size_t corner = 0; corner < CornerCount; ++corner) {
      sum += weights[corner] * colors[corner][component];
    }
    // A point outside its corners has a negative weight, so the sum can leave the range 0 to 255,
    // where the cast would be undefined. The cast drops the fraction: 10 and 15 at equal weights
    // give 12.5, stored as 12.
    blend[component] = static_cast<std::uint8_t>(sum > 0 ? std::min(sum, kLargestComponent) : 0.0);
  }
  target->SetColorAt(position, blend);
}

}  // namespace

void VKMCldColorServices::GetCellColorAndName(VKMCldUniCell* cell, unsigned char& red,
                                              unsigned char& green, unsigned char& blue,
                                              unsigned char& hasColor, VKMUnicodeString& name,
                                              unsigned char& hasName) {
  // Cleared before the lookup, so that a cell without attributes still gives defined outputs, with
  // both flags 0.
  red = green = blue = hasColor = hasName = 0;
  name = VKMUnicodeString();
  const auto* const attributes = VKMCldCellAttributes::GetCellAttributes(cell, false);
  if (!attributes) return;
  if (const auto& color = attributes->GetCellColor()) {
    std::tie(red, green, blue) = std::tuple_cat(*color);
    hasColor = 1;
  }
  if (const auto& cellName = attributes->GetCellName()) {
    name = *cellName;
    hasName = 1;
  }
}

void VKMCldColorServices::SetPointColorFromEdge(VKMCldUniCell* target, int position,
                                                VKMCldUniCell* source, int a, int b) {
  InterpolateColor(target, position, source, std::array{a, b});
}

void VKMCldColorServices::SetPointColorFromEdge(VKMCldUniCell* cell, int position, int a, int b) {
  SetPointColorFromEdge(cell, position, cell, a, b);
}

void VKMCldColorServices::SetPointColorFromTriangle(VKMCldUniCell* target, int position,
                                                    VKMCldUniCell* source, int a, int b, int c) {
  InterpolateColor(target, position, source, std::array{a, b, c});
}

void VKMCldColorServices::SetPointColorFromTriangle(VKMCldUniCell* cell, int position, int a, int b,
                                                    int c) {
  SetPointColorFromTriangle(cell, position, cell, a, b, c);
}

void VKMCldColorServices::TransferColors(VKMCldUniCell* source, VKMCldUniCell* target, int count,
                                         const int* numbers) {
  if (!source || !target || !numbers) return;
  // The number is looked up in each cell separately, because the same point can have different
  // positions in the two. A point without a colour in the source leaves the target's colour alone.
  for (int i = 0; i < count; ++i) {
    // A cell that lacks the point answers the position 0, which has no colour and takes none.
    if (const auto color = source->GetColorAt(source->GetPositionByNumber(numbers[i]))) {
      target->SetColorAt(target->GetPositionByNumber(numbers[i]), color);
    }
  }
}

void VKMCldColorServices::TransferAttributes(VKMCldUniCell* target, VKMCldBody* body, int count,
                                             const int* targetPositions, const int* numbers,
                                             unsigned char clearMissing) {
  if (!target || !body || !targetPositions || !numbers || count < 1) return;
  // For this pass each point's status is its position in the target.
  constexpr int kNoTarget = 0;
  // Without the reset, a status left from earlier use would pass for a target position.
  body->ResetStatuses(kNoTarget);
  // With number 7 and target position 3, point 7 gets status 3, and the loop below writes its data
  // to position 3 of the target.
  for (int i = 0; i < count; ++i) body->SetStatusByNumber(numbers[i], targetPositions[i]);

  for (VKMCldUniCell* cell : body->GetUniCells()) {
    for (const int position : cell->GetPositions()) {
      const int number = cell->GetPointNumberAt(position);
      const int targetPosition = cell->GetStatusByNumber(number);
      if (targetPosition == kNoTarget) continue;
      const auto color = cell->GetColorAt(position);
      // A value that the source lacks erases the target's only when clearMissing is set; the byte
      // and the text follow the same rule.
      if (color || clearMissing) target->SetColorAt(targetPosition, color);
      const auto byte = cell->GetByteAt(position);
      if (byte || clearMissing) target->SetByteAt(targetPosition, byte);
      const std::string text = cell->GetTextAt(position);
      if (!text.empty() || clearMissing) target->SetTextAt(targetPosition, text);
      // Clearing the status makes the first cell that holds the point its only supplier; a later
      // cell with the same point finds 0 and skips it.
      cell->SetStatusByNumber(number, kNoTarget);
    }
  }
}

void VKMCldColorServices::UpdatePoint(VKMCldUniCell* source, int sourcePosition,
                                      VKMCldUniCell* target, int targetPosition) {
  if (source && target) target->CopyDataAt(targetPosition, *source, sourcePosition);
}
