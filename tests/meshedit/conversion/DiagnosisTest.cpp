/*
 * Fills a converter report with raw defect codes and checks the counts and the message built from
 * them. A report holds three families, each of which maps a pattern of bits to its count.
 * BuildMessage writes the families that have counts and ends with a line of advice. The expected
 * messages are put together from the same catalog, so the wording may change without breaking the
 * tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VKMCldConverterDiagnosis.h"
#include "platform/base/VKMMsgCatalog.h"

namespace vkm::test {
namespace {

using Counts = VKMCldConverterRootDiagnosis::Counts;

// An empty text fails the test here, so an expected message cannot lose a part unnoticed.
std::string Text(const char* key) {
  const VKMUnicodeString text = VKMMsgCatalog::BuildMessage("VKMCldConverterDiagnosis", key);
  EXPECT_FALSE(text.IsEmpty()) << key;
  return text.AsStdString();
}

TEST(ConverterDiagnosis, CountsACodeUnderEveryPatternOfItsFamily) {
  VKMCldConverterDiagnosis report;
  for (const unsigned int code : {0x30022, 0x20022, 0x8, 0x10000}) {
    report.TopologicalDiagnosis().Add(VKMPolyBodyDiagnosis::Error(code));
  }
  report.GeometricalDiagnosis().Add(VKMPolyBodyGeoDiagnosis::kEdgeDegenerateBars);
  const VKMCldConverterDiagnosis copy = report;
  report.Clear();

  // A code counts under each pattern whose bits it holds in full: 0x30022 adds one to both 0x10022
  // and 0x20022, while 0x8 and 0x10000 complete none.
  EXPECT_EQ(copy.TopologicalDiagnosis().Diagnosis(), (Counts{{0x10022, 1}, {0x20022, 2}}));
  EXPECT_EQ(copy.GeometricalDiagnosis().Diagnosis(), (Counts{{0x10022, 1}}));
  // This counts patterns, not occurrences: two topological and one geometrical, though the counts
  // add up to 4.
  EXPECT_EQ(copy.GetNbErrors(), 3U);
  EXPECT_EQ(report.GetNbErrors(), 0U);
  EXPECT_EQ(report.BuildMessage().AsStdString(), Text("Advice"));
}

TEST(ConverterDiagnosis, WritesTheFamiliesAndTheirPatternsInOrder) {
  VKMCldConverterDiagnosis report;
  report.MiscellaneousDiagnosis().Add(VKMCldConverterMiscellaneousDiagnosis::Error(0x100042));
  for (const unsigned int code : {0x100042, 0x122, 0x100042}) {
    report.TopologicalDiagnosis().Add(VKMPolyBodyDiagnosis::Error(code));
  }
  report.GeometricalDiagnosis().Add(VKMPolyBodyGeoDiagnosis::Error(0x80104));
  // Diagnosis() gives access to the stored counts, so an entry can be set under code 0, which Add
  // is not used for.
  report.GeometricalDiagnosis().Diagnosis()[0] = 12;

  const std::string geometrical = Text("GeoError.Header") + "- 12 " + Text("GeoError.NoError") +
                                  "- 1 " + Text("GeoError.Severity.Warning") +
                                  Text("GeoError.Level.CellCell") +
                                  Text("GeoError.CellCell.FaceFaceContact");
  const std::string serious = Text("TopError.Severity.SeriousError");
  const std::string topological = Text("TopError.Header") + "- 1 " + serious +
                                  Text("TopError.Level.BoundingBox") +
                                  Text("TopError.Edge.OutsideBoundingBox") + "- 2 " + serious +
                                  Text("TopError.Level.Face") + Text("TopError.Face.BadTriangles");
  EXPECT_EQ(report.BuildMessage().AsStdString(), geometrical + "\n" + topological + "\n" +
                                                     Text("MscError.Header") + "- 1 \n" +
                                                     Text("Advice"));
}

TEST(ConverterDiagnosis, TheCatalogHasALineForEveryDefectWithAKey) {
  constexpr unsigned int kEveryBit = ~0U;
  VKMCldConverterDiagnosis report;
  report.GeometricalDiagnosis().Add(VKMPolyBodyGeoDiagnosis::Error(kEveryBit));
  report.TopologicalDiagnosis().Add(VKMPolyBodyDiagnosis::Error(kEveryBit));
  report.MiscellaneousDiagnosis().Add(VKMCldConverterMiscellaneousDiagnosis::Error(kEveryBit));
  EXPECT_EQ(report.GetNbErrors(), 24U + 22 + 8);
  const std::string message = report.BuildMessage().AsStdString();
  // Two of the eight miscellaneous patterns have no text and so no line end. The three families
  // add two line ends each, and the advice one.
  EXPECT_EQ(std::ranges::count(message, '\n'), (24 + 22 + 6) + 3 * 2 + 1);
}

}  // namespace
}  // namespace vkm::test
