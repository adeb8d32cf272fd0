#pragma once

#include <cstdint>

#include "VKMCldMeshCleanerOpr.h"
#include "platform/cloud/VKMCldPointAttributes.h"

class VKMCldBody;
class VKMCldPolygon;

/// One integer mark for each position of a cell, from 1: which of its points are survey points.
///
/// Marks are stored in blocks of 1024, allocated when first written. A position inside the count
/// whose block is missing has no value for `GetAttribute`, and reads as 0 everywhere else.
class VKM_EXPORT VKMCldSurveyPntAttr : public VKMCldPointAttributes {
public:
  VKM_DECLARE_ATTRIBUTE()

  /// Copies the marks, position by position, and answers the target's attribute. Null when an
  /// object is null, both are the same, or the source has no marks.
  static VKMHWBAttribute* DuplicateAttributes(VKMIHWBObject* source, VKMIHWBObject* target);

  /// For each marked point of the source, gives the nearest target point within the resolution the
  /// mark **1**, and the source point's colour and byte if it has them. A target without marks
  /// first gets a 0 for each point. Nothing happens for null or a source without marks.
  static void TransferSurveyPointsAttributes(VKMCldPolygon* target, VKMCldPolygon* source);
  static void TransferSurveyPointsAttributes(VKMCldPolygon* target, VKMCldBody* source);

  /// False, with `value` untouched, where there is no value.
  bool GetAttribute(int position, int& value) const;
  /// Raises the count to `position` if that lies beyond it. False below 1.
  bool SetAttribute(int position, int value);
  /// The count of positions. Always true.
  bool GetNbAttributes(int& count) const;

  // These answer false for a position outside the count.
  VKMCldPointAttributes* CreateOfSameType() const override;
  bool AddAttribute() override;
  bool RemoveAttribute(int position) override;
  bool MoveAttribute(int from, int to) override;
  bool SwapAttributes(int first, int second) override;
  bool SetNbAttributes(int count) override;
  bool CopyAttribute(const VKMCldPointAttributes* source, int sourcePosition,
                     int position) override;

  bool IsClonableAttribute() const override { return true; }
  VKMHWBAttribute* ReportClonableAttributes(VKMCloneManager* manager, VKMIHWBObject* source,
                                            VKMIHWBObject* target) override;

  /// Writes the version in 16 bits, then the count and each mark in 32.
  void Stream(VKMHWBStream& stream) const override;
  /// Appends the marks to those held. A stream that is cut short, or has a wrong count, raises its
  /// error.
  void UnStream(VKMHWBStream& stream) override;

private:
  bool Holds(int position) const { return position >= 1 && position <= _values.NbItems(); }

  VKMCldMeshCleanerOpr::VKMHWBBucketsOfInt _values;
  std::uint16_t _version = 1;
};
