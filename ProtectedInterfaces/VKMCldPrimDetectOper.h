#pragma once

#include <memory>
#include <vector>

#include "VKMCldPrimitive.h"

class VKMCldCone;
class VKMCldCylinder;
class VKMCldPlane;
class VKMCldSphere;
class VKMCldTorus;

/// Grows a plane, cylinder, sphere or cone over a cloud body from one picked point.
///
/// Call `Init`, `SetSeed`, a `Best` operation, then its getter. A derived class supplies the
/// neighbourhoods. Each detection starts from all active points of the body, and leaves its
/// selection in state 2 (see `VKMCldPrimitive`). The last selection holds every point that the
/// final model accepts and that a chain of such points joins to the seed, each in the cell of the
/// one before or in a cell next to it: on a surface sampled finer than the cells, the whole of it
/// however the cloud is turned. A cylinder's and a cone's extent along the axis is that of the
/// selection. The running closes each of its growths in the same way, so that its strips and its
/// fits are those of the band that its constraint leaves open; a cylinder and a cone have no
/// constraint across the axis, so their first strip is all that their fit accepts. The fits of the
/// other algorithms follow their waves, which step between cells along the world's axes, and this
/// is what stays dependent on the pose. On turned copies, the refit loop gives surfaces that pass
/// alike through the selection, well within the distance error, though a radius that the points
/// hardly determine, as on a nearly flat patch, moves more, and on a surface not quite of the kind,
/// such as a cast boss, the selection's edge moves with the fit, in the running too. The bounded
/// loop fits the patch that its first growth reaches in a set number of steps, whose outline
/// follows the cells: its surface moves within the points' noise (a tube's radius by up to 7e-4 of
/// itself, where the points scatter by 1e-3 of it). The consensus algorithms keep the fit that they
/// start from unless a hypothesis holds more of the points gathered, or as many and nearer: on a
/// surface of the kind it stays, and a hypothesis that wins depends on the oriented points, which
/// the waves gather. A copy has the settings and the lists, but no model.
class VKM_EXPORT VKMCldPrimDetectOper {
public:
  /// With any other value, the fit of the seed's neighbourhood selects the points.
  ///
  /// The search is local. A poor first estimate can select points of an adjoining surface, which
  /// then hold the refits on a wrong shape: check that the selection covers the feature.
  ///
  /// The three consensus algorithms end on the best of the fit that they start from and the
  /// hypotheses from local normals, with no refit, and ignore fixed values. For spheres and cones
  /// they keep the fit of the seed's neighbourhood.
  enum Algorithm : int {
    RefitLoop = 0,         ///< grows and fits in turn, while the selection gains
    Running = 1,           ///< first along a strip in each growth direction
    BoundedRefitLoop = 2,  ///< fits only a patch round the seed
    BoundedOptsac = 3,     ///< every sample of 20, then of 42 oriented points
    Ransac = 4,            ///< random samples, seeded from the clock
    Optsac = 5             ///< every sample: up to cubic in the points, so not for large scans
  };

  /// `listCount` is the most lists that the counted `GetNeighborhood` fills.
  explicit VKMCldPrimDetectOper(int listCount);
  VKMCldPrimDetectOper(const VKMCldPrimDetectOper&) = default;
  VKMCldPrimDetectOper& operator=(const VKMCldPrimDetectOper&) = default;
  virtual ~VKMCldPrimDetectOper() = default;

  /// The body is not owned. False for null.
  virtual bool Init(VKMCldBody* body);
  /// A point number of the body.
  virtual void SetSeed(int number) { _seed = number; }

  /// Appends the points of a point's cell and of the cells round it.
  virtual void GetBigNeighborhood(int number, VKMRawCollint& numbers) = 0;
  /// Appends the points of each neighbour cell towards `direction` to a list of its own.
  virtual void GetNeighborhood(int number, const VKMMathVector& direction, int& count,
                               VKMRawCollint* lists) = 0;
  /// The same, all to one list.
  virtual void GetNeighborhood(int number, const VKMMathVector& direction,
                               VKMRawCollint& numbers) = 0;
  /// Appends the points of a point's own cell.
  virtual void GetNeighborhood(int number, VKMRawCollint& numbers) = 0;

  // Settings

  void SetAlgo(Algorithm algorithm) { _algorithm = algorithm; }
  /// How far from the surface a selected point may lie; 10 at first.
  void SetDistError(double error) { _distanceError = error; }
  double GetDistError() const { return _distanceError; }
  /// In degrees. It is only stored.
  void SetAngleError(double degrees) { _angleError = degrees * VKMDegreeToRadian; }
  double GetAngleError() const { return _angleError * VKMRadianToDegree; }
  /// Values that the fits hold, as far as the kind honours them (see `VKMCldPrimitive`). A
  /// detection refuses a fixed direction that is zero or not finite, a fixed radius that is not
  /// positive and finite, and a fixed centre that is not finite.
  void FixeDir(double x, double y, double z);
  void FixeRadius(double radius);
  void FixeCenter(double x, double y, double z);
  /// Has no effect.
  void FixeHeight(double) {}
  void UnfixeAll() { _isDirectionFixed = _isRadiusFixed = _isCenterFixed = false; }
  void SetEquationIdx(const VKMRawCollint& numbers) { _workingList = numbers; }
  /// Adds to the selection of the current model.
  void SetPrimitiveIdx(const VKMRawCollint& numbers);

  /// Each replaces the model of its kind and makes it current. True only for a primitive that was
  /// grown from the seed and still holds it. False without a body, for a seed that the body does
  /// not list or that is not active, for a distance error that is not positive and finite or a
  /// fixed value that the fits cannot hold (see `FixeDir`), when no neighbourhood of the seed
  /// fits, and when the growth ends on a surface that leaves the seed.
  ///
  /// The seed's neighbourhood is its 8 nearest active points, doubled up to 4,096 while the
  /// model's fit, refitted once to the points that it holds, holds the seed and 90 % of them
  /// within the distance error: the first fit does not depend on the size of the octree's leaves.
  /// The points that the fit of the largest such neighbourhood holds are `GetEquationIdx` before
  /// the algorithm appends to it. When none fits, a body of 4 to 99,999 points is fitted whole but
  /// for its first point, which the model keeps as its equation, and the answer is false.
  bool BestPlane();
  bool BestCylinder();
  bool BestSphere();
  bool BestCone();

  /// Each replaces the model of its kind by the given one and makes it current. False, with
  /// nothing changed, without a body or for a value that is not finite.
  bool SetPlane(const VKMMathPoint& point, const VKMMathVector& normal);
  bool SetCylinder(const VKMMathPoint& center, const VKMMathVector& axis, double height,
                   double radius);
  bool SetSphere(const VKMMathPoint& center, double radius);
  bool SetCone(const VKMMathPoint& apex, const VKMMathPoint& baseCenter, const VKMMathVector& axis,
               double height, double radius, double angle);
  bool SetTorus(const VKMMathPoint& center, const VKMMathVector& axis, double innerRadius,
                double outerRadius);

  // Results. A getter answers false without a model of its kind; its arrays take three values.
  // Float arrays round a point as floats do: a million from the origin, by up to 0.06. Only the
  // plane and the cylinder have getters in doubles.

  /// The selection of the current model.
  const VKMRawCollint& GetPrimitiveIdx() const;
  /// The seed's neighbourhood and what the algorithm appended to it, or the patch that
  /// `BoundedRefitLoop` fitted. Numbers may repeat.
  const VKMRawCollint& GetEquationIdx() const { return _workingList; }
  /// Gives four zeros.
  bool GetDeviationValues(double& first, double& second, double& third, double& fourth) const;
  /// The rectangle round the selection with a margin of 2; `p1` is opposite `p4`.
  bool GetPlane(VKMMathPoint& p1, VKMMathPoint& p2, VKMMathPoint& p3, VKMMathPoint& p4) const;
  bool GetPlane(VKMMathPoint& p1, VKMMathPoint& p2, VKMMathPoint& p3) const;
  /// `length` is always 100.
  bool GetPlane(VKMMathPointf& center, VKMMathDirectionf& first, VKMMathDirectionf& second,
                float& length) const;
  /// `center` is that of the lower end. False unless height and radius are positive.
  bool GetCylinder(VKMMathPoint& center, VKMMathVector& axis, double& height, double& radius) const;
  /// Here the axis is as long as the cylinder is high.
  bool GetCylinder(float* center, float* axis, float& radius, float& distanceError) const;
  bool GetSphere(float* center, double& radius) const;
  /// The base is the **small** circle, and `angle` the half-angle in radians.
  bool GetCone(float* apex, float* baseCenter, float* axis, double& height, double& radius,
               double& angle) const;
  /// The selection spans `angle` radians about the axis, and ends at `direction`. False without
  /// one.
  bool GetTorus(float* center, float* axis, double& innerRadius, double& outerRadius,
                double direction[3], double& angle) const;
  VKMCldBody* GetBody() const { return _body; }

  /// Moves the debug segments and points, with a colour code each, to the end of the lists.
  void DrawDebug(VKMRawCollfloat& lines, VKMRawCollint& lineColors, VKMRawCollfloat& points,
                 VKMRawCollint& pointColors);

protected:
  bool BestPrimitive();
  /// A refit loop that takes its equations from `OPTSAC`; no algorithm uses it.
  void TestRANSACGrowing();
  int GetSeed() const { return _seed; }
  int GetNbPnt() const;
  void GetCoords(int number, float* xyz) const;
  void GetCoords(int number, double* xyz) const;
  float CalcSquareDist(int first, int second) const;
  void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2, int color);
  void DrawPoint(float x, float y, float z, int color);

private:
  /// The last model of each kind. A copy has none.
  struct VKM_EXPORT Models {
    Models();
    Models(const Models&);
    Models& operator=(const Models& other);
    ~Models();

    std::unique_ptr<VKMCldCylinder> cylinder;
    std::unique_ptr<VKMCldPlane> plane;
    std::unique_ptr<VKMCldSphere> sphere;
    std::unique_ptr<VKMCldTorus> torus;
    std::unique_ptr<VKMCldCone> cone;
    VKMCldPrimitive* current = nullptr;
  };
  using Direction = VKMCldPrimitive::Direction;

  template <class Model>
  bool Renew(std::unique_ptr<Model>& model);
  void SetDir(double x, double y, double z);
  void SetRadius(double radius);
  /// Fits the model to the seed's nearest points; false when no neighbourhood puts the seed on a
  /// surface of the model's kind that holds it.
  bool FitSeedNeighbourhood();
  bool HasUsableFixedValues() const;
  std::vector<int> NearestActivePoints(int most) const;
  /// The points that the fit holds, once refitted to those alone; none unless it holds the seed.
  VKMRawCollint FitAndTrim(const VKMRawCollint& numbers);
  void FitWholeBody();

  // The growth needs a current model.

  VKMCldPrimitive& Current() const { return *_models.current; }
  void CloudRunning();
  /// The last growth from the seed, under the current equation.
  void SelectFromSeed();
  void RunAlgorithm();
  void ReportConsensus(const VKMRawCollint& numbers);
  template <class Pass>
  void RepeatWhileGaining(Pass pass);
  void InitPrimByNSRunning(const VKMRawCollint& numbers);
  void InitPrimByEWRunning(const VKMRawCollint& numbers);
  template <class Constrain>
  void RunAlongStrip(const VKMRawCollint& numbers, Constrain constrain, Direction forth,
                     Direction back);
  void UpdatePrimByRunning(int normalLimit);
  template <class Step>
  void SpreadWaves(int start, Direction first, Direction last, int waveLimit, Step step);
  void BigSelectIdx(int start, int stepLimit = -1);
  void CloseSelection();
  bool SelectIdx(int start, Direction direction, int waveLimit);
  bool SelectIdx(int number, const VKMMathVector& direction, VKMRawCollint& nextWave);
  bool SelectIdx(int number, const VKMMathVector& direction, VKMRawCollint& nextWave,
                 VKMRawCollint& collected);
  void ClearNeighIdx(VKMCollec::MemoryHandling handling);

  VKMCldBody* _body = nullptr;
  int _seed = -1;
  Algorithm _algorithm = RefitLoop;
  double _distanceError = 10;
  double _angleError = 1;  ///< radians
  bool _isDirectionFixed = false;
  bool _isRadiusFixed = false;
  bool _isCenterFixed = false;
  double _fixedDirection[3] = {};
  double _fixedRadius = 0;
  double _fixedCenter[3] = {};

  Models _models;
  VKMRawCollint _workingList;
  std::vector<VKMRawCollint> _neighborLists;
  VKMRawCollint _taken;  ///< from one cell

  VKMRawCollfloat _debugLines;
  VKMRawCollint _debugLineColors;
  VKMRawCollfloat _debugPoints;
  VKMRawCollint _debugPointColors;
};
