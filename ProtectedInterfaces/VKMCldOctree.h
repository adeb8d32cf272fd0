#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "platform/base/VKMList.h"
#include "platform/math/VKMMathBox.h"

class VKMCldBody;

/// A cubic octree of point numbers, in single precision.
///
/// A cell is a cube, given by its centre and its *size*, which is half its edge. A point on a
/// centre plane belongs to the positive side. Nodes carry no geometry: the cursors do, and must not
/// outlive the tree or a rebuild. A copy has a tree of its own.
///
/// The cells are laid out about the root's centre in doubles, and a point is sorted into them by
/// its offset from that centre, in floats: floats about the world's origin would round a point a
/// million away by hundredths, and its cells with it, so that the same cloud moved would fall into
/// other cells. The centres that the cursors give are in the world, in floats.
class VKM_EXPORT VKMCldOctree {
public:
  /// An octant: 4 x + 2 y + z, where each is 1 on the positive side.
  enum Position : int {};
  /// A step to a neighbour: 0 to 5 cross a face, 6 to 17 an edge and 18 to 25 a corner.
  enum Direction : int {};
  /// The number of axes along which a step leaves the father's cube.
  enum Type : int { Sibling = 0, AcrossFace = 1, AcrossEdge = 2, AcrossCorner = 3 };
  static constexpr int NbPos = 8;
  static constexpr int NbDir = 26;
  /// A cell this deep is always a leaf, which ends the split of coincident points.
  static constexpr int kMaxDepth = 32;

  /// When a cell is a leaf. With any other mode, the root is.
  struct Strategy {
    enum Mode : int { CountAndSize = 0, CountOrSize = 1, SizeOnly = 2, CountOnly = 3 };

    int maxPointCount = 32;
    /// The largest size of a leaf in modes 1 and 2. If positive, the root's edge is this times a
    /// power of two.
    double minSize = 32;
    /// In mode 0 a leaf is smaller than this.
    double maxSize = 0;
    int mode = SizeOnly;
  };

  /// Statistics of a build. The root has depth 1.
  class VKM_EXPORT Info {
  public:
    void Init() { *this = Info(); }
    Info& operator+=(const Info& other);
    Info operator+(const Info& other) const { return Info(*this) += other; }
    void UpdateWithNewLeaf(float size, int depth, int count);
    void UpdateWithNewBox();
    void IncLeafCount(std::uint64_t count) { _leafCount += count; }
    void IncMemSize(std::uint64_t bytes) { _memorySize += bytes; }

    unsigned char Height() const { return _height; }
    std::uint64_t LeafCount() const { return _leafCount; }
    std::uint64_t LeafMinPntCount() const { return _leafMinPoints; }
    std::uint64_t LeafMaxPntCount() const { return _leafMaxPoints; }
    float MinSizeLeaf() const { return _minLeafSize; }
    /// An estimate in bytes.
    std::uint64_t MemSize() const { return _memorySize; }
    void SetHeight(unsigned char height) { _height = height; }
    void SetLeafCount(std::uint64_t count) { _leafCount = count; }
    void SetLeafMinPntCount(std::uint64_t count) { _leafMinPoints = count; }
    void SetLeafMaxPntCount(std::uint64_t count) { _leafMaxPoints = count; }
    void SetMinSizeLeaf(float size) { _minLeafSize = size; }
    void SetMemSize(std::uint64_t bytes) { _memorySize = bytes; }

  private:
    unsigned char _height = 0;
    std::uint64_t _leafCount = 0;
    std::uint64_t _leafMinPoints = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t _leafMaxPoints = 0;
    float _minLeafSize = std::numeric_limits<float>::infinity();
    std::uint64_t _memorySize = 0;
  };

  /// Only leaves hold points, and only branches children.
  class VKM_EXPORT Node {
  public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    virtual bool IsLeaf() const = 0;
    /// `position` counts from 1.
    virtual int GetPoint(int position) const = 0;
    /// Those of the whole subtree.
    virtual void AppendPoints(VKMRawCollint& numbers) const = 0;
    /// Both answer whether the leaf changed; a branch holds no points and refuses.
    virtual bool AddPoint(int) { return false; }
    virtual bool RemovePoint(int number) = 0;
    virtual int NbPoints() const = 0;
    /// Null for an empty octant.
    virtual Node* GetChild(Position) { return nullptr; }
    virtual const Node* GetChild(Position) const { return nullptr; }
    /// On success the node owns the child, and the caller the one that it replaces.
    virtual bool SetChild(Position, Node*) { return false; }
    virtual bool Reserved() const = 0;
  };

  class VKM_EXPORT BranchNode : public Node {
  public:
    ~BranchNode() override;
    bool IsLeaf() const override { return false; }
    int GetPoint(int) const override { return 0; }
    void AppendPoints(VKMRawCollint& numbers) const override;
    bool RemovePoint(int) override { return false; }
    int NbPoints() const override { return 0; }
    Node* GetChild(Position position) override;
    const Node* GetChild(Position position) const override;
    bool SetChild(Position position, Node* child) override;
    bool Reserved() const override { return false; }

  private:
    std::array<Node*, NbPos> _children{};
  };

  class VKM_EXPORT LeafNode : public Node {
  public:
    explicit LeafNode(VKMRawCollint numbers = {}) : _numbers(std::move(numbers)) {}
    bool IsLeaf() const override { return true; }
    int GetPoint(int position) const override { return _numbers[position]; }
    void AppendPoints(VKMRawCollint& numbers) const override { numbers.Append(_numbers); }
    bool AddPoint(int number) override { return _numbers.Append(number) == 0; }
    bool RemovePoint(int number) override { return _numbers.RemoveValue(number) != 0; }
    int NbPoints() const override { return _numbers.Size(); }
    bool Reserved() const override { return false; }
    /// Copies at most `capacity` numbers, and answers how many.
    virtual int GetPoints(int* buffer, int capacity) const;

  private:
    VKMRawCollint _numbers;
  };

  class BranchRunner;

  /// A cursor that knows the cube of its node. The node is null on an empty cell.
  class VKM_EXPORT NodeWalker {
  public:
    NodeWalker() = default;
    explicit NodeWalker(VKMCldOctree& octree) { Init(octree); }
    NodeWalker(const NodeWalker&) = default;
    NodeWalker& operator=(const NodeWalker&) = default;
    virtual ~NodeWalker() = default;

    void Init(VKMCldOctree& octree);
    void Init(const NodeWalker& other) { *this = other; }
    /// A null `center` keeps the centre. A centre given is in the world, in floats: far from the
    /// origin the points are then sorted from its rounding, not as the build sorted them, which
    /// only a walker that goes down from `Init(octree)` does.
    void Init(Node* node, const float* center, float size);

    /// Also into an empty octant. False on a leaf and on an empty cell.
    virtual bool GoToChild(Position position);
    bool GoToChild(const float* point);
    /// Sorts a point of doubles as the build sorted the points of a body.
    bool GoToChild(const VKMMathPoint& point);
    /// Goes down as far as it can, and answers whether that is a leaf, whose points it appends.
    /// Far from the origin a point of floats is its own rounding: a body's point is found in the
    /// leaf the build put it in from its doubles.
    bool GoToLeaf(const float* point);
    bool GoToLeaf(const float* point, VKMRawCollint& numbers);
    bool GoToLeaf(const VKMMathPoint& point);
    NodeWalker GetChildRunner(Position position) const;

    const Node* GetNode() const { return _cell.node; }
    Node* CurNode() { return _cell.node; }
    void SetCurNode(Node* node) { _cell.node = node; }
    /// The centre.
    const float* GetOrigin() const { return _cell.center.data(); }
    void GetOrigin(VKMMathPoint& center) const { center = VKMMathPoint(_cell.center); }
    float GetSize() const { return _cell.size; }
    void GetBox(VKMMathBox& box, double margin) const;

  protected:
    friend class BranchRunner;

    struct Cell {
      Node* node = nullptr;
      std::array<float, 3> center{};
      /// The centre's offset from the tree's frame, which sorts the points.
      std::array<float, 3> offset{};
      float size = 0;
    };
    Cell _cell;
    VKMMathPoint _frame;
  };

  /// A walker that also knows its father.
  class VKM_EXPORT NodeRunner : public NodeWalker {
  public:
    explicit NodeRunner(VKMCldOctree& octree) : NodeWalker(octree) {}
    void Init(VKMCldOctree& octree) { *this = NodeRunner(octree); }

    using NodeWalker::GoToChild;
    bool GoToChild(Position position) override;
    NodeRunner GetChildRunner(Position position) const;
    const Node* FatherNode() const { return _father; }
    Position CurPosInFather() const { return _position; }
    /// Puts `node` in the place of the current one, which becomes the caller's. Nothing happens
    /// at the root.
    void SetCurNodeInFather(Node* node);

  protected:
    void Init(Node* node, const float* center, float size, Node* father, Position position);

    Node* _father = nullptr;
    Position _position{};
  };

  /// The positions of a path through the tree. A push beyond the deepest tree is dropped.
  class StackPosition {
  public:
    void Push(Position position) {
      if (_count < kMaxDepth) _positions[_count++] = position;
    }
    Position Pop() { return _positions[--_count]; }
    bool IsEmpty() const { return _count == 0; }
    void Clear() { _count = 0; }

  private:
    std::array<Position, kMaxDepth> _positions{};
    int _count = 0;
  };

  /// A runner that knows all its ancestors, and so finds its neighbours. It allocates nothing.
  ///
  /// A neighbour is the cell of the same size with its whole subtree, or the coarser leaf that
  /// holds it. There is none outside the root and in an empty octant.
  class VKM_EXPORT BranchRunner : public NodeRunner {
  public:
    explicit BranchRunner(VKMCldOctree& octree) : NodeRunner(octree) {}
    void Init(VKMCldOctree& octree) { *this = BranchRunner(octree); }

    using NodeRunner::GoToChild;
    bool GoToChild(Position position) override;
    /// Both are false at the root.
    bool GoToFather();
    bool GoToBrother(Position position) { return GoToFather() && GoToChild(position); }
    void GoToRoot();
    bool NeighExist(Direction direction) { return GhostToNeighQuick(direction); }
    /// Appends the neighbour's points; false when there is no neighbour.
    bool GetNeightPoints(Direction direction, VKMRawCollint& numbers);

  protected:
    // The ghost is a second cursor. It climbs to the nearest ancestor that holds the neighbour,
    // and walks the mirrored path down again.

    void InitGhostAscend() { _ghostLevel = _top; }
    Position GhostPosInFather() const;
    bool GhostToFather();
    bool GhostToNeighAscend(Direction direction, StackPosition& path);
    void InitGhostDescent();
    bool GhostToNeighQuick(Direction direction);

  private:
    struct Ancestor {
      Cell cell;
      Position position{};
    };

    std::array<Ancestor, kMaxDepth> _ancestors{};
    int _top = 0;
    int _ghostLevel = 0;
    StackPosition _path;
    NodeWalker _ghost;
  };

  VKMCldOctree() = default;
  VKMCldOctree(const VKMCldOctree& other) { *this = other; }
  VKMCldOctree& operator=(const VKMCldOctree& other);

  /// Each build replaces the tree. There is none without points, or with one that is not finite.
  ///
  /// Takes all points of the body, active or not. A null body changes nothing.
  void Build(const VKMCldBody* body, const Strategy& strategy);
  /// Point number i, from 1, is at `xyz + 3 * (i - 1)`. The numbers are reordered leaf by leaf.
  void Build(int count, int* numbers, const float* xyz, const Strategy& strategy);
  void Build(const VKMRawCollint& numbers, const float* xyz, const Strategy& strategy);
  /// The statistics stay.
  void RemoveRoot() { _root.reset(); }
  /// Does nothing: an octree is never saved.
  void Load(const char*) {}

  /// The tree owns its nodes. Null before a build, after `RemoveRoot` and when a build made none.
  Node* Root() { return _root.get(); }
  /// The root's centre, three floats that the tree owns.
  const float* RootOrigin() const { return _rootCenter.data(); }
  float RootSize() const { return _rootSize; }
  const Info& GetInfo() const { return _info; }
  /// Null, except while a build from a body runs.
  const VKMCldBody* GetCldBody() const { return _body; }

  /// Writes nothing for a position outside 0 to 7.
  static void CalcChildOri(Position position, const float* center, float halfOfSize,
                           float* childCenter);
  static void CalcChildPos(const float* point, const float* center, Position& position);
  /// For a step from a child: the neighbour's position in its own father, how it leaves the
  /// child's father, and the direction of that father's neighbour, which for a sibling is the
  /// step's. A value out of range raises the index error.
  static Position NeighPos(Position position, Direction direction);
  static Type NeighType(Position position, Direction direction);
  static Direction FatherDir(Position position, Direction direction);

protected:
  static bool NoChild(const Node& node);
  /// `position` is that of the first child, even if there are more.
  static bool OnlyOneChild(const Node& node, Position& position);
  bool OutOfRoot(const float* point) const;

private:
  struct Entry;
  using Entries = std::span<Entry>;

  void InitBuild(const Strategy& strategy);
  /// The root cube comes first, from the box of the points.
  void StartBuild(Entries entries);
  bool CalcRootOriginAndSize(const VKMMathBox& box);
  bool IsLeafCell(int count, float size, int depth) const;
  std::unique_ptr<Node> BuildRec(const float* center, float size, Entries entries, int depth);
  static std::array<Entries, NbPos> SortByPos(const float* center, Entries entries);
  static std::size_t SortByPos(const float* center, int axis, Entries entries);
  /// The offset of a point from the frame, which sorts it into the cells.
  static std::array<float, 3> OffsetOf(const VKMMathPoint& frame, const VKMMathPoint& point) {
    return (point - frame).ToArray<float>();
  }

  std::unique_ptr<Node> _root;
  /// The root's centre in doubles: the points are sorted by their offsets from it.
  VKMMathPoint _frame;
  std::array<float, 3> _rootCenter{};
  float _rootSize = 0;
  Info _info;
  Strategy _strategy;
  const VKMCldBody* _body = nullptr;
};
