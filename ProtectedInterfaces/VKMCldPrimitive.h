#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMCollec.h"
#include "platform/math/VKMMathPoint.h"

class VKMCldBody;
class VKMMathLine;
class VKMMathPlane;
class VKMPolyCanonicRecognizePolyFace;
class VKMPolyGeometricForm;

/// One canonical surface that is being fitted to the points of a cloud body.
///
/// Points go by their numbers in the body. An `offset` is the vector from the centre to a point,
/// in the precision that the body holds it, so that a part far from the origin keeps its digits.
/// The model writes a state into the body's points:
/// 0 not active, 1 free, 2 selected, 3 marked. Odd states can be selected, so `Mark` protects no
/// point: to exclude points, deactivate them in the cloud. Destruction leaves the states as they
/// are. The body must outlive the model, and a copy refers to the same body.
class VKM_EXPORT VKMCldPrimitive {
public:
  /// Only `NormalMode` makes hypotheses; any other value leaves the equation as it is.
  enum Mode : int { PointMode = 0, NormalMode = 1 };
  /// The two senses of the first growth direction, then those of the second.
  enum Direction : int { North = 0, South = 1, East = 2, West = 3 };

  VKMCldPrimitive(VKMCldBody& body, int normalsRequired, int pointsRequired);
  VKMCldPrimitive(const VKMCldPrimitive&) = default;
  VKMCldPrimitive& operator=(const VKMCldPrimitive&) = delete;
  virtual ~VKMCldPrimitive();

  /// Whether the point lies on the surface within the distance error.
  virtual bool RespectEquation(const VKMMathVector& offset) const = 0;
  /// Whether the point lies within the extent that the constraint spans, in the first growth
  /// direction (north-south) or the second (east-west). The constraint's switch is not asked.
  virtual bool RespectNSCstr(const VKMMathVector& offset) const = 0;
  virtual bool RespectEWCstr(const VKMMathVector& offset) const = 0;
  /// The growth vector at a point, of any length. An unknown direction writes nothing.
  virtual void ConvertDir(Direction direction, const VKMMathVector& offset,
                          VKMMathVector& growth) const = 0;
  /// The least-squares fit to `count` points of three coordinates, under the fixed values. False,
  /// with the equation unchanged, when they give no surface of the model's kind.
  virtual bool InitEquation(int count, double* xyz) = 0;
  /// Adapts the equation's extent to the selection.
  virtual bool Finalize() { return true; }
  /// `Reset` makes the extent that of one point, and `Init` widens it to take in one more.
  virtual void ResetNSCstr(const VKMMathVector& offset) = 0;
  virtual void InitNSCstr(const VKMMathVector& offset) = 0;
  virtual void ResetEWCstr(const VKMMathVector& offset) = 0;
  virtual void InitEWCstr(const VKMMathVector& offset) = 0;
  /// Called after each change of the value that they name.
  virtual void DistErrUpdated() {}
  virtual void AngErrUpdated() {}
  virtual void AxisUpdated() {}
  virtual void CenterUpdated() {}
  /// Takes the equation through the oriented points whose numbers, from 1, `sample` holds.
  virtual bool CalcEquationWithNormals(const int* sample) = 0;
  /// Keeps the equation aside, and takes it back; the base keeps the centre and the axis.
  virtual void SaveEquation();
  virtual void LoadEquation();

  // Point states and selection

  /// Binds the model to `body`, whose active points become free and the others not active.
  bool Init(VKMCldBody& body);
  /// Appends to the selection, and marks the points selected, whatever their state.
  void Add(int number);
  void Add(const VKMRawCollint& numbers);
  /// The selection, in the order of selection.
  const VKMRawCollint& Idx() const { return _selection; }
  /// The selected points become free, whatever they were before.
  void ClearSelection(VKMCollec::MemoryHandling handling = VKMCollec::KeepAllocation);
  /// The selected points become not active, and stay in the selection.
  void DesactiveSelection();
  /// All of `ClearSelection`, `ClearNormal` and `ClearDebug`.
  void Clear(VKMCollec::MemoryHandling handling = VKMCollec::KeepAllocation);
  /// Forgets the oriented points and the equation points.
  void ClearNormal(VKMCollec::MemoryHandling handling = VKMCollec::KeepAllocation);
  /// Forgets the debug segments.
  void ClearDebug(VKMCollec::MemoryHandling handling = VKMCollec::KeepAllocation);
  /// Replaces each point of state 0 in the list by the last one.
  void ClearNotActive(VKMRawCollint& numbers) const;
  /// Gives the point the state 3, whatever it was.
  static void Mark(int number, VKMCldBody& body);
  /// Whether the point is free (state 1).
  static bool IsActiveToMark(int number, VKMCldBody& body);

  /// The offset of a point from the centre, in the precision that the body holds it.
  void CtrToIdx(int number, VKMMathVector& offset) const;
  /// Whether the point can be selected, lies on the surface and passes the started constraints.
  bool IsValide(int number) const;
  bool IsValide(int number, VKMMathVector& offset) const;
  /// Adds to `count`.
  void CountValidIdx(const VKMRawCollint& numbers, int& count) const;
  /// Selects the valid points, and answers whether there was one. `last` is the last one, or -1;
  /// they are appended to `taken`.
  bool SelectIdx(const VKMRawCollint& numbers);
  bool SelectIdx(const VKMRawCollint& numbers, int& last);
  bool SelectIdx(const VKMRawCollint& numbers, VKMRawCollint& taken);
  /// The first of the points that lie farthest along `direction`; -1 for an empty list.
  int SearchFarthestIdx(const VKMMathVector& direction, const VKMRawCollint& numbers) const;

  // Equation

  const VKMMathPoint& Center() const { return _center; }
  /// A unit vector, or zero before it is set.
  const VKMMathVector& Axis() const { return _axis; }
  const VKMMathVector& AxisInverse() const { return _inverseAxis; }
  /// Each setter calls the matching `...Updated`. The axis is normalised.
  void SetCenter(const VKMMathPoint& center);
  void SetCenter(double x, double y, double z) { SetCenter(VKMMathPoint(x, y, z)); }
  void SetAxis(const VKMMathVector& axis);
  void SetAxis(double x, double y, double z) { SetAxis(VKMMathVector(x, y, z)); }
  double DistError() const { return _distanceError; }
  void SetDistError(double error);
  /// The angle error is only stored.
  double AngleError() const { return _angleError; }
  void SetAngleError(double error);

  /// Fixed values bind the fits, not the hypotheses. Planes, cones and tori honour the axis alone,
  /// spheres the radius and the centre, and cylinders all three. A zero or null axis frees it.
  void SetFixedAxis(const double* axis);
  void SetFixedRadius(double radius);
  void SetFixeCenter(const double* center);

  bool InitEquation(const VKMRawCollint& numbers);
  bool Run(int count, double* xyz) { return InitEquation(count, xyz); }
  /// Gives four zeros: no deviation is measured.
  bool GetDeviationValues(double& first, double& second, double& third, double& fourth) const;

  /// The corners of the body's box, and its longest side.
  const double* MinCloudLimit() const { return _cloudMinimum; }
  const double* MaxCloudLimit() const { return _cloudMaximum; }
  double MaxCloudLenght() const { return _cloudLength; }

  // Consensus sampling

  void SetMode(Mode mode);
  /// Adds equation points, on which hypotheses are scored. In `NormalMode`, two or more also give
  /// an oriented point: their centroid with the normal of their mean plane.
  void AddToEquation(const VKMRawCollint& numbers);
  const VKMRawCollint& EquationIdx() const { return _equationPoints; }
  int NbNormal() const { return static_cast<int>(_orientedPoints.size()); }
  int NbNormalsRequiredByCalcEquation() const { return _normalsRequired; }
  int NbPointsRequiredByCalcEquation() const { return _pointsRequired; }
  /// Turns the normals of the oriented points away from the axis line.
  void RedirectNormal() { RedirectNormal(_center, _axis); }

  /// Keeps the best of the equation it has and `iterations` random hypotheses, all scored on the
  /// same `testPoints` equation points, drawn once, or on every equation point once when there are
  /// no more of them: the one that holds most of them, and of those that hold as many, the one
  /// nearest to them (within rounding, the first). It seeds the C runtime's generator from the
  /// clock, so runs may differ where hypotheses come near. The equation stays when there are too
  /// few oriented points, or when nothing scores.
  void RANSAC(Mode mode, int iterations, int testPoints);
  /// The same over every sample and every equation point. The work is quadratic in the data for a
  /// plane and cubic for a cylinder: it does not suit large scans.
  void OPTSAC(Mode mode);

  // Extent constraints

  /// Spans the constraint over the points and switches it on. False for an empty list.
  bool StartNSCstr(const VKMRawCollint& numbers);
  bool StartEWCstr(const VKMRawCollint& numbers);
  /// Switches it on again. False if it never spanned points.
  bool StartNSCstr() { return _northSouth.isActive = _northSouth.isBuilt; }
  bool StartEWCstr() { return _eastWest.isActive = _eastWest.isBuilt; }
  void StopNSCstr() { _northSouth.isActive = false; }
  void StopEWCstr() { _eastWest.isActive = false; }

  // Debug segments: six floats and a colour code each

  /// `index` counts from 0.
  void DrawNormal(int index, int color);
  /// Those of the best sample get `bestColor`.
  void DrawNormals(int color, int bestColor);
  /// Moves the segments to the end of the caller's lists.
  void DrawLines(VKMRawCollfloat& lines, VKMRawCollint& colors);

  // Squared distances of `vector` along and from the line through the origin. The `Normalized`
  // forms take a unit `line`; the `Signed` ones are negative against it.

  static double DotProduct(const VKMMathVector& a, const VKMMathVector& b) { return Dot(a, b); }
  static double SqNorm(const VKMMathVector& vector) { return vector.SquareNorm(); }
  static double SqDistOnLine(const VKMMathVector& line, const VKMMathVector& vector) {
    return vector.SquareNorm() - SqDistToLine(line, vector);
  }
  static double SqDistOnLineNormalized(const VKMMathVector& line, const VKMMathVector& vector) {
    return vector.SquareNorm() - SqDistToLineNormalized(line, vector);
  }
  static double SignedSqDistOnLine(const VKMMathVector& line, const VKMMathVector& vector) {
    return (Dot(line, vector) < 0 ? -1 : 1) * SqDistOnLine(line, vector);
  }
  static double SignedSqDistOnLineNormalized(const VKMMathVector& line,
                                             const VKMMathVector& vector) {
    return (Dot(line, vector) < 0 ? -1 : 1) * SqDistOnLineNormalized(line, vector);
  }
  static double SqDistToLine(const VKMMathVector& line, const VKMMathVector& vector) {
    return line.IsZero() ? vector.SquareNorm()
                         : SqDistToLineNormalized(line, vector) / line.SquareNorm();
  }
  static double SqDistToLineNormalized(const VKMMathVector& line, const VKMMathVector& vector) {
    return Cross(line, vector).SquareNorm();
  }
  /// A perpendicular vector, not normalised.
  static void Orthogonal(const VKMMathVector& vector, VKMMathVector& perpendicular);

  // The same on three doubles

  static double DotProduct(const VKMMathVector& a, const double* b) {
    return Dot(a, VKMMathVector(b));
  }
  static double SqNorm(const double* xyz) { return SqNorm(VKMMathVector(xyz)); }
  static double SqDistOnLine(const VKMMathVector& line, const double* xyz) {
    return SqDistOnLine(line, VKMMathVector(xyz));
  }
  static double SqDistOnLineNormalized(const VKMMathVector& line, const double* xyz) {
    return SqDistOnLineNormalized(line, VKMMathVector(xyz));
  }
  static double SignedSqDistOnLine(const VKMMathVector& line, const double* xyz) {
    return SignedSqDistOnLine(line, VKMMathVector(xyz));
  }
  static double SignedSqDistOnLineNormalized(const VKMMathVector& line, const double* xyz) {
    return SignedSqDistOnLineNormalized(line, VKMMathVector(xyz));
  }
  static double SqDistToLine(const VKMMathVector& line, const double* xyz) {
    return SqDistToLine(line, VKMMathVector(xyz));
  }
  static double SqDistToLineNormalized(const VKMMathVector& line, const double* xyz) {
    return SqDistToLineNormalized(line, VKMMathVector(xyz));
  }

protected:
  /// How far the point lies from the surface.
  virtual double Deviation(const VKMMathVector& offset) const = 0;
  /// Whether a distance, given by its square, is `radius` within the distance error.
  bool IsInBand(double squareDistance, double radius) const {
    const double lower = radius > _distanceError ? vkm::Square(radius - _distanceError) : 0;
    return lower <= squareDistance && squareDistance <= vkm::Square(radius + _distanceError);
  }
  /// Directions along the axis and round it.
  void ConvertAxialDir(Direction direction, const VKMMathVector& offset,
                       VKMMathVector& growth) const;
  /// Fits the surface of a `ForceDetection` code. Later fits also start from the model's centre
  /// and axis and from the given radius and half-angle. False leaves `form` meaningless.
  bool Recognize(int code, int count, const double* xyz, double radius, double halfAngle,
                 VKMPolyGeometricForm& form);
  /// The sense that a fit gives the axis it found: that of the fixed axis when there is one,
  /// otherwise the one whose component of largest magnitude is positive (the first of those equal
  /// to a millionth), which neither the order nor the place of the points changes.
  VKMMathVector FittedSense(const VKMMathVector& axis) const;

  VKMCldBody& CldBody() const { return *_body; }
  bool IsActive(int number) const;

  /// Adds the oriented point of `count` points, and copies it to the outputs that are not null.
  void AddNormal(int count, const float* xyz, VKMMathPoint* point, VKMMathVector* normal);
  void AddNormal(int count, const double* xyz, VKMMathPoint* point, VKMMathVector* normal);
  /// Oriented points count from 1; a bad number raises the index error.
  void GetNormal(int number, VKMMathPoint& point) const;
  void GetNormal(int number, VKMMathVector& normal) const;
  void GetNormal(int number, VKMMathPoint& point, VKMMathVector& normal) const;
  void SwapNormal(int first, int second);
  void RedirectNormal(const VKMMathPoint& center, const VKMMathVector& axis);

  /// For a model whose `CalcEquationWithNormals` changes nothing: one score is then enough.
  void DisableHypotheses() { _hasHypotheses = false; }
  void InitSample(Mode mode);
  /// Draws distinct numbers of the universe. Null when there is no sample array or too few.
  int* RandomSample();
  void SaveSample();
  bool CalcEquation(const int* sample);
  /// Completes the first `remaining` entries in every way with numbers from `first` up.
  void OPTSACRec(int first, int remaining, int* sample, int& bestScore);
  int* Sample() { return _sample.empty() ? nullptr : _sample.data(); }
  int SampleSize() const { return _sampleSize; }
  int SampleUniverseSize() const { return _universeSize; }
  static bool TableContains(int count, const int* table, int value);

  static void NormalProjectOnBase(const VKMMathPoint& point, const VKMMathVector& normal,
                                  const VKMMathPlane& base, VKMMathLine& line);
  /// False, with nothing written, unless the lines meet within the cloud length of their origins.
  bool LineIntersection(const VKMMathLine& first, const VKMMathLine& second,
                        VKMMathPoint& crossing) const;
  /// Where two normal lines meet when they are projected on `base`.
  bool NormalIntersectionOnBase(const VKMMathPoint& firstPoint, const VKMMathVector& firstNormal,
                                const VKMMathPoint& secondPoint, const VKMMathVector& secondNormal,
                                const VKMMathPlane& base, VKMMathPoint& crossing) const;

private:
  struct OrientedPoint {
    VKMMathPoint point;
    VKMMathVector normal;
  };
  struct ConstraintSwitch {
    bool isBuilt = false;
    bool isActive = false;
  };
  struct FixedValues {
    bool hasAxis = false;
    bool hasRadius = false;
    bool hasCenter = false;
    VKMMathVector axis;
    double radius = 0;
    VKMMathPoint center;
  };
  /// A copy starts without a recogniser.
  struct VKM_EXPORT RecognizerSlot {
    RecognizerSlot();
    RecognizerSlot(const RecognizerSlot&);
    RecognizerSlot& operator=(const RecognizerSlot&) = delete;
    ~RecognizerSlot();
    std::unique_ptr<VKMPolyCanonicRecognizePolyFace> recognizer;
  };
  using ConstraintEdit = void (VKMCldPrimitive::*)(const VKMMathVector&);

  void Bind(VKMCldBody& body);
  void SetStates(const VKMRawCollint& numbers, int state);
  bool Accepts(const VKMMathVector& offset) const;
  bool SpanConstraint(const VKMRawCollint& numbers, ConstraintEdit reset, ConstraintEdit widen,
                      ConstraintSwitch& state);
  template <class Real>
  void AddOrientedPoint(int count, const Real* xyz, VKMMathPoint* point, VKMMathVector* normal);
  bool HasFixedValueFor(int code) const;
  int RunWithFixedValues(int code, int count, const double* xyz);
  bool BeginConsensus(Mode mode);
  void EndConsensus();
  bool MakesHypotheses() const { return _hasHypotheses && _mode == NormalMode; }
  /// A model that was neither fitted nor given an axis has none.
  bool HasEquation() const { return _axis.IsFinite() && !_axis.IsZero(); }
  template <class Pick>
  void KeepIfBetter(int tests, Pick pick, int& bestScore, bool isSampled = true);

  VKMCldBody* _body = nullptr;
  double _cloudMinimum[3] = {};
  double _cloudMaximum[3] = {};
  double _cloudLength = 0;

  VKMMathPoint _center;
  VKMMathVector _axis;
  VKMMathVector _inverseAxis;
  VKMMathPoint _savedCenter;
  VKMMathVector _savedAxis;
  double _distanceError = 0;
  double _angleError = 0;
  FixedValues _fixed;
  RecognizerSlot _slot;

  VKMRawCollint _selection;
  ConstraintSwitch _northSouth;
  ConstraintSwitch _eastWest;

  int _normalsRequired;
  int _pointsRequired;
  bool _hasHypotheses = true;
  Mode _mode = NormalMode;
  std::vector<OrientedPoint> _orientedPoints;
  VKMRawCollint _equationPoints;
  std::vector<VKMMathPoint> _scoredPoints;  ///< the equation points, during a consensus run
  std::vector<int> _sample;
  std::vector<int> _bestSample;  ///< empty until a hypothesis scores
  /// The sum of the squared deviations of the points that the best equation of a run holds.
  double _bestSpread = VKMdoubleMax;
  int _sampleSize = 0;
  int _universeSize = 0;

  VKMRawCollfloat _debugLines;
  VKMRawCollint _debugColors;
};
