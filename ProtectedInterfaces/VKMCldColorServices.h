#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMString.h"

class VKMCldBody;
class VKMCldUniCell;

/// Static services that carry colours and other point data between cells. Positions count from 1.
/// Nothing happens when a cell, a body or an array is null.
class VKM_EXPORT VKMCldColorServices {
public:
  VKMCldColorServices() = delete;

  /// The colour and the name of the whole cell; zeros and the empty text for what it lacks.
  static void GetCellColorAndName(VKMCldUniCell* cell, unsigned char& red, unsigned char& green,
                                  unsigned char& blue, unsigned char& hasColor,
                                  VKMUnicodeString& name, unsigned char& hasName);

  /// Colours a target point by its barycentric weights among the source points, which must all have
  /// a colour. Outside the edge or triangle, the weights are equal. Components are truncated.
  static void SetPointColorFromEdge(VKMCldUniCell* target, int position, VKMCldUniCell* source,
                                    int a, int b);
  static void SetPointColorFromEdge(VKMCldUniCell* cell, int position, int a, int b);
  static void SetPointColorFromTriangle(VKMCldUniCell* target, int position, VKMCldUniCell* source,
                                        int a, int b, int c);
  static void SetPointColorFromTriangle(VKMCldUniCell* cell, int position, int a, int b, int c);

  /// Copies the colours of those point numbers that both cells list.
  static void TransferColors(VKMCldUniCell* source, VKMCldUniCell* target, int count,
                             const int* numbers);

  /// Gives each of `targetPositions` the colour, byte and text that its point number has in the
  /// first cell of the body to list it. With `clearMissing`, what that point lacks is removed.
  /// Leaves the statuses of the body's points at 0.
  static void TransferAttributes(VKMCldUniCell* target, VKMCldBody* body, int count,
                                 const int* targetPositions, const int* numbers,
                                 unsigned char clearMissing);

  /// Replaces the flags, colour, byte and text of the target point by those of the source point.
  static void UpdatePoint(VKMCldUniCell* source, int sourcePosition, VKMCldUniCell* target,
                          int targetPosition);
};
