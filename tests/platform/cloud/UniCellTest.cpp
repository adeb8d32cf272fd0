/*
 * Tests clouds, scans, grids and vectors, cells that list points of a shared set by position,
 * along with the data attached to those positions: active state, color, byte, text, records and
 * custom attributes. After inserts, removals, swaps, compaction and copies, the data must still
 * sit with the point it was given to. Two small classes help here: one keeps a number for each
 * position, the other counts live records so that one left behind would show. The longest test
 * compares a scan with a plain list of slots after each random edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/cloud/VKMCldCellAttributes.h"
#include "platform/cloud/VKMCldPointAttributes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Numbers = std::vector<int>;

// Keeps one int for each position. Positions count from 1 and the vector from 0, hence the
// subtractions; access goes through at, so a position that does not match the length throws.
class Marks final : public VKMCldPointAttributes {
public:
  VKM_DECLARE_ATTRIBUTE()

  void Stream(VKMHWBStream&) const override {}
  void UnStream(VKMHWBStream&) override {}
  VKMCldPointAttributes* CreateOfSameType() const override { return new Marks; }
  // The entry added by resize is 0, the same value that ExpectSlots expects for a slot without a
  // label.
  bool AddAttribute() override { return SetNbAttributes(static_cast<int>(values.size()) + 1); }
  // Clears the entry but keeps the length, because a removed point leaves a hole and later
  // positions do not shift.
  bool RemoveAttribute(int position) override { return Put(position, 0); }
  bool MoveAttribute(int from, int to) override { return CopyAttribute(this, from, to); }
  bool SwapAttributes(int first, int second) override {
    std::swap(values.at(first - 1), values.at(second - 1));
    return true;
  }
  bool SetNbAttributes(int count) override {
    values.resize(count);
    return true;
  }
  // The source must be a Marks, since the cast is not checked. It may be this very object, as in
  // MoveAttribute, because Put receives the value as a copy.
  bool CopyAttribute(const VKMCldPointAttributes* source, int from, int to) override {
    return Put(to, static_cast<const Marks*>(source)->values.at(from - 1));
  }
  bool Put(int position, int value) {
    values.at(position - 1) = value;
    return true;
  }

  Numbers values;
};
VKM_DEFINE_ATTRIBUTE(Marks, VKMCldPointAttributes);

/// Keeps count of the records that are alive.
class Record final : public VKMCldAttribute {
public:
  // The prefix increment yields the caller's counter itself, so one step counts the record and
  // binds the reference to it.
  explicit Record(int& alive, VKMCldAttribute* next = nullptr) : _alive(++alive), _next(next) {}
  ~Record() override { --_alive; }
  VKMCldAttribute* GetNextRecord() const override { return _next; }

private:
  int& _alive;
  // Not deleted by this class: whoever holds the first record has to walk the chain and delete
  // each one.
  VKMCldAttribute* _next;
};

TEST(CloudTypes, FollowInheritance) {
  const ScopedFactory factory;
  VKMCldPolygon* mesh = factory->CreateCldPolygon();
  // Each row pairs an object with those codes, out of all the codes in the table, that it must
  // answer to.
  const struct {
    VKMGeometry* object;
    std::vector<VKMGeometricType> types;
  } cases[] = {
      {factory->CreateCldBody(), {0xd100003}},
      {factory->CreateCldCloud(), {0xd200003, 0xd210004, 0xd211005}},
      {factory->CreateCldScan(), {0xd200003, 0xd210004, 0xd212005}},
      {factory->CreateCldGrid(), {0xd200003, 0xd210004, 0xd213005}},
      {factory->CreateCldSubPolygon(mesh), {0xd200003, 0xd210004, 0xd214005}},
      {factory->CreateCldVectors(), {0xd200003, 0xd210004, 0xd215005}},
      {factory->CreateCldSetOfScans(), {0xd200003, 0xd220004, 0xd222005}},
      {factory->CreateCldSetOfGrids(), {0xd200003, 0xd220004, 0xd223005}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object->IsA());
    EXPECT_TRUE(c.object->IsATypeOf(0xd000002));
    for (const auto& other : cases) {
      for (const VKMGeometricType type : other.types) {
        // An object must accept the codes of its own row and refuse the rest. The cloud accepts
        // 0xd210004, which it shares with the scan, but not 0xd212005, which stands in the scan's
        // row alone.
        EXPECT_EQ(c.object->IsATypeOf(type), std::ranges::count(c.types, type) == 1);
      }
    }
  }
}

TEST(CloudPointSet, HoldsFloatsUnlessMadeForDoubles) {
  const ScopedFactory factory;
  const VKMMathPoint point(0.1, 0.2, 0.3);
  VKMCldCloud* floats = factory->CreateCldCloud();
  VKMCldCloud* doubles = factory->CreateCldCloud(factory->CreateCldSetOfPointsD());
  // The default set rounds to float, so the expected value takes the same way through float and
  // back; the set made for doubles returns the point exactly.
  EXPECT_EQ(floats->GetPointAt(floats->AddPoint(point)), VKMMathPointf(point).ToDouble());
  EXPECT_EQ(doubles->GetPointAt(doubles->AddPoint(point)), point);
  EXPECT_FALSE(floats->GetLinkedObjects().at(0)->IsATypeOf(0xe200003));
  EXPECT_TRUE(doubles->GetLinkedObjects().at(0)->IsATypeOf(0xe200003));

  const ScopedFactory other;
  // Cells cannot cross factories: both making a body on a foreign cell and adding that cell are
  // refused.
  EXPECT_EQ(other->CreateCldBody(floats), nullptr);
  EXPECT_FALSE(other->CreateCldBody()->AddCell(floats));
}

TEST(CloudUniCell, AnswersNothingOnHolesAndOutOfRange) {
  const ScopedFactory factory;
  VKMCldCloud* cloud = MakeCloud(factory, {{1, 1, 1}, {9, 9, 9}, {2, 2, 2}, {3, 3, 3}});
  cloud->SetColorAt(2, VKMCldColor{1, 2, 3, 4});
  cloud->RemovePointAt(2);
  cloud->SetActiveAt(4, false);
  // 2 is the hole, 5 is one past the end, and INT_MIN would overflow if 1 were subtracted before
  // the range check.
  for (const int position : {2, 0, -1, 5, INT_MAX, INT_MIN}) {
    // These writes must have no effect, neither on the hole nor on its neighbors, which the counts
    // after the loop confirm.
    cloud->SetPointAt(position, {7, 7, 7});
    cloud->SetActiveAt(position, true);
    cloud->SetByteAt(position, 1);
    cloud->SetTextAt(position, "text");
    EXPECT_FALSE(cloud->RemovePointAt(position) || cloud->IsActiveAt(position) ||
                 cloud->GetColorAt(position) || cloud->GetByteAt(position) ||
                 cloud->IsListedByNumber(position) || cloud->SetRecordAt(position, nullptr));
    EXPECT_EQ(cloud->GetTextAt(position), "");
    EXPECT_EQ(cloud->GetPointAt(position), VKMMathPoint());
  }
  // The set has only four points, so number 5 is refused with 0 and the count stays as it was.
  EXPECT_EQ(cloud->AddPointByNumber(5), 0);
  // The count includes the hole, while GetPositions leaves it out and the active count also leaves
  // out position 4.
  EXPECT_EQ(cloud->GetPointCount(), 4);
  EXPECT_EQ(cloud->GetActivePointCount(), 2);
  EXPECT_EQ(cloud->GetPositions(), (Numbers{1, 3, 4}));
  EXPECT_EQ(cloud->GetInactivePointNumbers(), Numbers{4});
  // The only color was on the removed point and went with it.
  EXPECT_EQ(cloud->GetColoredPointCount(), 0);
  // The removed point at 9 no longer stretches the box. The inactive point at 3 still does, except
  // in the active box.
  EXPECT_EQ(cloud->GetBoundingBox().GetHigh(), VKMMathPoint(3, 3, 3));
  EXPECT_EQ(cloud->GetActiveBoundingBox().GetHigh(), VKMMathPoint(2, 2, 2));
}

// Expected state of one position of the scan. Number 0 stands for a hole, and label 0 for no text
// and no mark.
struct Slot {
  int number = 0;
  int label = 0;
  bool isActive = false;
};

// Compares the scan with the model both ways, from position to number and then from number to
// position over the whole point set. The body must agree as well, which holds only while this scan
// is the one source of its points.
void ExpectSlots(const VKMCldScan& scan, const VKMCldBody& body, const std::vector<Slot>& slots) {
  ASSERT_EQ(scan.GetPointCount(), std::ssize(slots));
  ASSERT_EQ(scan.GetAttribute<Marks>()->values.size(), slots.size());
  Numbers active;
  for (int position = 1; const Slot& slot : slots) {
    EXPECT_EQ(scan.GetPointNumberAt(position), slot.number);
    EXPECT_EQ(scan.IsActiveAt(position), slot.isActive);
    EXPECT_EQ(scan.GetTextAt(position), slot.label ? std::to_string(slot.label) : "");
    EXPECT_EQ(scan.GetAttribute<Marks>()->values[position++ - 1], slot.label);
    if (slot.isActive) active.push_back(slot.number);
  }
  EXPECT_EQ(scan.GetActivePointCount(), std::ssize(active));
  int listedCount = 0;
  int activeCount = 0;
  for (int number = 1; number <= scan.GetPointSet()->GetSize(); ++number) {
    // A number may be listed several times; the lookup must give its first position, or 0 when it
    // is not listed.
    const auto first = std::ranges::find(slots, number, &Slot::number);
    // One active position is enough to make the number active.
    const bool isActive = std::ranges::count(active, number) > 0;
    ASSERT_EQ(scan.GetPositionByNumber(number),
              first == slots.end() ? 0 : first - slots.begin() + 1);
    ASSERT_EQ(scan.IsActiveByNumber(number), isActive);
    ASSERT_EQ(body.IsActiveByNumber(number), isActive);
    // Counted by number, so a point listed twice counts once, as it must in the body.
    listedCount += first != slots.end();
    activeCount += isActive;
  }
  EXPECT_EQ(body.GetPointCount(), listedCount);
  EXPECT_EQ(body.GetActivePointCount(), activeCount);
}

TEST(CloudScan, DataIndexAndBodyFollowRandomEdits) {
  const ScopedFactory factory;
  VKMCldCloud* stock = MakeCloud(factory, std::vector<VKMMathPoint>(150));
  VKMCldScan* scan = factory->CreateCldScan(stock);
  VKMCldSetOfScans* set = factory->CreateCldSetOfScans(stock);
  VKMCldBody* body = factory->CreateCldBody(stock);
  set->AddScan(scan);
  body->AddCell(set);
  // The scan is now in the body twice, directly and through the set, and its points must still
  // count once.
  body->AddCell(scan);
  auto* marks = new Marks;
  // From here on the scan's own edits have to resize and reorder the marks; the test keeps the
  // pointer just to write labels.
  scan->PutAttribute(marks);

  Random random;
  std::vector<Slot> slots;
  // Stops at the first failing step, so that the trace names the edit that broke the match.
  for (int step = 1; step <= 400 && !HasFailure(); ++step) {
    SCOPED_TRACE(step);
    const int count = static_cast<int>(slots.size());
    // 0 to 2 append, 3 inserts before an existing slot, 4 to 6 remove, 7 sets the active state, 8
    // swaps and 9 compacts. With fewer than two slots it appends.
    const int edit = count < 2 ? 0 : random.Integer(0, 9);
    const int position = edit < 3 ? count + 1 : random.Integer(1, count);
    if (edit < 4) {
      // Two steps in three draw from six numbers only, so many points are listed more than once;
      // the others draw from the whole stock.
      const int number = random.Integer(1, step % 3 ? 6 : 150);
      ASSERT_EQ(scan->InsertPointByNumber(position, number), position);
      // The step number serves as a label that no other slot has, so data that ends up at a wrong
      // position is noticed.
      scan->SetTextAt(position, std::to_string(step));
      marks->Put(position, step);
      slots.insert(slots.begin() + position - 1, {number, step, true});
    } else if (edit < 7) {
      scan->RemovePointAt(position);
      slots[position - 1] = {};
    } else if (edit == 7) {
      scan->SetActiveAt(position, step % 3 == 0);
      // A hole cannot be made active.
      slots[position - 1].isActive = step % 3 == 0 && slots[position - 1].number != 0;
    } else if (edit == 8) {
      scan->SwapPointsAt(1, position);
      std::swap(slots[0], slots[position - 1]);
    } else {
      scan->Compact();
      std::erase_if(slots, [](const Slot& slot) { return slot.number == 0; });
    }
    ExpectSlots(*scan, *body, slots);
  }
}

TEST(CloudRecords, FollowCompactionAndGoWithTheirElement) {
  // Declared before the factory and so destroyed after it, because records that go with the
  // factory still write to this counter.
  int alive = 0;
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, GridMesh(2, 1));
  for (const int vertex : mesh->GetPositions()) {
    // A chain of two records on each vertex shows that the whole chain goes, not just its head.
    mesh->SetRecordAt(vertex, new Record(alive, new Record(alive)));
  }
  for (const int triangle : mesh->GetValidTriangles()) {
    mesh->SetTriangleRecord(triangle, new Record(alive));
  }
  const VKMCldAttribute* lastOfVertex = mesh->GetRecordAt(6);
  const VKMCldAttribute* lastOfTriangle = mesh->GetTriangleRecord(4);

  // Removing a vertex through the view also takes the triangles that use it, together with their
  // records.
  mesh->GetPolyMesh()->RemoveVertex(1);
  mesh->Compact();
  // Five of the six vertices are left with two records each, and each remaining triangle has one.
  EXPECT_EQ(alive, 2 * 5 + mesh->GetTriangleCount());
  // Vertex 6 has moved to position 5 and must have brought its own record along.
  EXPECT_EQ(mesh->GetRecordAt(5), lastOfVertex);
  EXPECT_EQ(mesh->GetTriangleRecord(mesh->GetTriangleCount()), lastOfTriangle);
  factory->Remove(mesh);
  EXPECT_EQ(alive, 0);
}

TEST(CloudGrid, KeepsItsShapeThroughHolesAndCopies) {
  const ScopedFactory factory;
  VKMCldCloud* stock = MakeCloud(factory, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  VKMCldGrid* grid = factory->CreateCldGrid(stock);
  auto* marks = new Marks;
  grid->PutAttribute(marks);
  // -1 and 0 both leave a hole, so the two rows fill six positions but only four of them hold a
  // point.
  grid->AddRow(Numbers{1, -1, 2});
  grid->AddRow(Numbers{0, 3, 4});
  grid->SetByteAt(5, 9);
  marks->Put(5, 7);
  grid->RemovePointAt(3);
  // In a grid the position gives row and column, so compacting must not close the holes: the
  // points stay at 1, 5 and 6.
  grid->Compact();

  // The first copy starts on the source's point set and the second on a set of its own, so the
  // second needs the points themselves.
  for (VKMCldGrid* copy : {factory->CreateCldGrid(grid), factory->CreateCldGrid()}) {
    // This row of one column must be gone after the copy, or the shape would not come out as 3 by
    // 2.
    copy->AddRow(Numbers{0});
    copy->CopyFrom(*grid);
    EXPECT_EQ(copy->GetPositions(), (Numbers{1, 5, 6}));
    EXPECT_EQ((Numbers{copy->GetColumnCount(), copy->GetRowCount()}), (Numbers{3, 2}));
    // With three columns, position 3 ends row 1 and position 4 begins row 2.
    EXPECT_EQ((Numbers{copy->GetColumnAt(3), copy->GetRowAt(3)}), (Numbers{3, 1}));
    EXPECT_EQ((Numbers{copy->GetColumnAt(4), copy->GetRowAt(4)}), (Numbers{1, 2}));
    // There is no column 4, and wrapping round to the next row would be wrong.
    EXPECT_EQ(copy->GetPosition(4, 1), 0);
    EXPECT_EQ(copy->GetPointAt(copy->GetPosition(2, 2)), VKMMathPoint(3, 0, 0));
    EXPECT_EQ(copy->GetByteAt(5), 9);
    EXPECT_EQ(copy->GetAttribute<Marks>()->values, marks->values);
  }
}

TEST(CloudVectors, AreFilledByNumberByPositionOrByCoordinates) {
  const ScopedFactory factory;
  VKMCldBody* body = MakeCloudBody(factory, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  VKMCldVectors* vectors = factory->CreateCldVectors(body);
  body->AddCell(vectors);
  const VKMMathVectorf up(0, 0, 1);

  // This vector has its own coordinates and no point number, so it appears neither in the point
  // numbers nor in the body's box below.
  EXPECT_EQ(vectors->AddVector({50, 50, 50}, up, true), 1);
  vectors->BindTo(body->GetUniCells()[0]);
  body->GetUniCells()[0]->SetActiveAt(3, false);
  EXPECT_EQ(vectors->SetVectorOfSource(3, up, true), 2);
  // Position 3 of the source already has a vector, so that one is overwritten at position 2. It
  // also turns inactive, which leaves point 3 without an active listing in the body.
  EXPECT_EQ(vectors->SetVectorOfSource(3, up * 2, false), 2);
  EXPECT_EQ(vectors->SetVectorOfSource(4, up, true), 0);
  EXPECT_EQ(vectors->GetPointAt(1), VKMMathPoint(50, 50, 50));
  EXPECT_EQ(vectors->GetPointNumbers(), Numbers{3});
  EXPECT_EQ(body->GetActivePointNumbers(), (Numbers{1, 2}));
  EXPECT_EQ(body->GetBoundingBox().GetHigh(), VKMMathPoint(3, 0, 0));

  vectors->AddVector({60, 0, 0}, up * 3, true);
  vectors->RemovePointAt(1);
  vectors->Compact();
  // The link to the source must survive the shift: the vector of source point 3 moves from
  // position 2 to 1 and the free one from 3 to 2.
  EXPECT_EQ(vectors->GetVectorOfSource(3), up * 2);
  EXPECT_EQ(vectors->GetVectorAt(2), up * 3);
  EXPECT_EQ(vectors->GetPointAt(2), VKMMathPoint(60, 0, 0));

  vectors->BindTo(MakeCloud(factory, {{8, 8, 8}}));
  // Number 1 counts in the newly bound cloud, which has its own point set. Its point is copied
  // into the set of the vectors as number 4.
  EXPECT_EQ(vectors->AddVectorByNumber(1, up, true), 3);
  EXPECT_EQ(vectors->GetPointNumberAt(3), 4);
  EXPECT_EQ(vectors->GetPointAt(3), VKMMathPoint(8, 8, 8));
}

TEST(CloudCellAttributes, AreCreatedOnRequestAndDuplicated) {
  const ScopedFactory factory;
  VKMCldCell* source = factory->CreateCldScan();
  VKMCldCell* target = factory->CreateCldCloud();
  VKMCldCellAttributes::DuplicateCellAttributes(source, target);
  // Duplicating from a cell without attributes must not create empty ones on the target.
  EXPECT_EQ(VKMCldCellAttributes::GetCellAttributes(target, false), nullptr);

  VKMCldCellAttributes::GetCellAttributes(source, true)->SetCellName("rim");
  // A null cell is accepted, and the source comes before the target so that a copy onto itself
  // that lost the name would show in the last copy.
  for (VKMCldCell* cell : {static_cast<VKMCldCell*>(nullptr), source, target}) {
    VKMCldCellAttributes::DuplicateCellAttributes(source, cell);
  }
  const auto* copy = VKMCldCellAttributes::GetCellAttributes(target, false);
  EXPECT_EQ(copy->GetCellName(), VKMUnicodeString("rim"));
  // The copy must belong to the target and not point back to the cell it was taken from.
  EXPECT_EQ(copy->GetObject(), target);
  EXPECT_FALSE(copy->GetCellColor());
}

}  // namespace
}  // namespace vkm::test
