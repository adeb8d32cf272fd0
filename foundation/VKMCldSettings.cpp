/*
 * Reads and writes the application's settings in three platform repositories held at file level.
 * Each setting is a constant key object that knows its stored name, its fallback and how to find
 * its repository, and a macro turns each key into a getter, a setter and an info query. The first
 * use creates the shared object, which fetches the repositories, writes the starting values back
 * and commits them. Setters only write; Commit, Save, Rollback and Reset then act on whichever
 * repositories are present.
 */
#include "VKMCldSettings.h"

#include <array>
#include <new>

#include "VKMCldResTrace.h"
#include "platform/base/VKMSysRepository.h"
#include "platform/host/viewer/VKMCldSceneGraphModes.h"

namespace {

// The values index both the names and the repository array, so all three must keep the same order.
// That order is also the one in which repositories are asked.
enum Repository { General, DisplayModes, Import };
constexpr std::array kRepositoryNames{"OlvSettingsGeneral", "OlvSettingsDisplayModes",
                                      "OlvSettingsImport"};

/// What a repository answers to a read or write that it has done.
constexpr int kDone = 1;

// Set by GetCldSettings and cleared by the destructor, so a later call can create a new object.
VKMCldSettings* singleton = nullptr;

/// One that the platform does not give stays null.
std::array<VKMSysSettingRepository*, kRepositoryNames.size()> repositories{};

template <class Action>
void ForEachRepository(Action action) {
  for (VKMSysSettingRepository* repository : repositories) {
    if (repository) action(*repository);
  }
}

/// Asks the repositories in turn until an answer is accepted, and gives the last answer. Without
/// General none is asked.
template <class Question, class Accepted>
int AskInTurn(int noAnswer, Question question, Accepted accepted) {
  int answer = noAnswer;
  // General acts as the gate: if it is null, the other two are left alone even when they are
  // present.
  if (!repositories[General]) return answer;
  for (VKMSysSettingRepository* repository : repositories) {
    if (!repository) continue;
    answer = question(*repository);
    if (accepted(answer)) break;
  }
  return answer;
}

bool IsDone(int status) { return status == kDone; }

// A key that is not tied to one repository. Reads and writes go to General, DisplayModes and
// Import in turn and stop at the first that answers kDone, so the repositories themselves decide
// where the key lives.
struct IntKey {
  using Value = int;
  const char* name;
  int fallback;

  int Read() const {
    // Holds the fallback before anyone is asked. Without General nothing touches it, the status
    // stays 0, and the caller gets the fallback along with a trace.
    int value = fallback;
    const int status = AskInTurn(
        0, [&](auto& from) { return from.ReadAttr(name, &value, 1); }, IsDone);
    if (!IsDone(status))
      TraceRefusal(" =====> ERROR GetIntSettingValue = ", status, " val =", value);
    return value;
  }

  // The first repository that accepts the value ends the search, so later ones do not see it. A
  // refusal by all is only traced; the caller is not told.
  void Write(int value) const {
    const int status = AskInTurn(
        0, [&](auto& to) { return to.WriteAttr(name, &value, 1); }, IsDone);
    if (!IsDone(status))
      TraceRefusal(" =====> ERROR SetIntSettingValue = ", status, " iVal =", value);
  }

  void TraceRefusal(const char* heading, int status, const char* valueLabel, int value) const {
    // Uses the calls that do not end the line, so the heading, key name, status and value follow
    // one another.
    VKMCldResTrace::TraPut(heading);
    VKMCldResTrace::TraPut(name);
    VKMCldResTrace::TraPut(" STAT =", status);
    VKMCldResTrace::TraPut(valueLabel, value);
  }
};

// A key with a fixed home: no other repository is asked, and a refusal is not traced. If the home
// is null, reads give the fallback and writes do nothing.
struct DoubleKey {
  using Value = double;
  const char* name;
  double fallback;
  Repository home;

  double Read() const {
    double value = fallback;
    if (repositories[home]) repositories[home]->ReadAttr(name, &value, 1);
    return value;
  }

  void Write(double value) const {
    if (repositories[home]) repositories[home]->WriteAttr(name, &value, 1);
  }
};

// Text lives in Import alone and has no fallback of its own, so without that repository a read
// gives an empty string.
struct TextKey {
  using Value = VKMUnicodeString;
  const char* name;

  VKMUnicodeString Read() const {
    VKMUnicodeString value;
    if (repositories[Import]) repositories[Import]->ReadAttr(name, &value);
    return value;
  }

  void Write(const VKMUnicodeString& value) const {
    if (repositories[Import]) repositories[Import]->WriteAttr(name, &value);
  }
};

// Writes back what was just read. A stored value is kept, while a key whose read leaves the
// fallback in place gets that fallback stored: WarmStartNbOfPoints then starts out as 1000000. The
// keys are handled from left to right.
template <class... Keys>
void Seed(const Keys&... keys) {
  (keys.Write(keys.Read()), ...);
}

// The quoted names are what the repositories know; changing one cuts the setting off from values
// already saved under it. The constants' own names can change freely.
constexpr IntKey kUndoActivated{"UndoActivated", 0};
constexpr IntKey kWarmStartNbOfPoints{"WarmStartNbOfPoints", 1000000};
// The one DoubleKey that lives in DisplayModes; the others are at home in Import.
constexpr DoubleKey kPointSampling{"PointSampling", 100.0, DisplayModes};
constexpr IntKey kPointProtected{"PointProtected", 0};
constexpr IntKey kPointColored{"PointColored", 1};
constexpr IntKey kPointSymbol{"PointSymbol", 1};
constexpr IntKey kScanPolyline{"ScanPolyline", 1};
constexpr IntKey kScanPoint{"ScanPoint", 0};
constexpr IntKey kScanOrientation{"ScanOrientation", 0};
constexpr IntKey kVectorsPolyline{"VectorsPolyline", 1};
constexpr IntKey kVectorsOrigin{"VectorsOrigin", 0};
constexpr IntKey kVectorsOrientation{"VectorsOrientation", 0};
constexpr IntKey kMeshVertex{"MeshVertex", 0};
constexpr IntKey kMeshFreeEdges{"MeshFreeEdges", 0};
constexpr IntKey kMeshNonManifoldEdges{"MeshNonManifoldEdges", 0};
constexpr IntKey kMeshNormal{"MeshNormal", 0};
constexpr IntKey kMeshTriangles{"MeshTriangles", 0};
constexpr IntKey kMeshShrink{"MeshShrink", 0};
constexpr IntKey kMeshFlat{"MeshFlat", 0};
constexpr IntKey kMeshSmooth{"MeshSmooth", 1};
constexpr IntKey kLightVisuActivated{"LightVisuActivated", 0};
constexpr IntKey kLightVisuNbOfTriangles{"LightVisuNbOfTriangles", 500000};
constexpr IntKey kDynamicInfo{"DynamicInfo", 0};
constexpr IntKey kHighlightMode{"HighlightMode", 1};
constexpr IntKey kOptimizedMode{"OptimizedMode", 0};
constexpr IntKey kBackAndFrontMode{"BackAndFrontMode", 0};
constexpr IntKey kGrouped{"Grouped", 0};
constexpr DoubleKey kSampling{"Sampling", 100.0, Import};
constexpr DoubleKey kScaleFactor{"ScaleFactor", 1.0, Import};
constexpr TextKey kFileUnit{"FileUnit"};
constexpr TextKey kAUFFileDescr{"AUFFileDescr"};
constexpr TextKey kAFStartScan{"AFStartScan"};
constexpr TextKey kAFEndScan{"AFEndScan"};
constexpr DoubleKey kAtosMPQuality{"AtosMPQuality", 0.0, Import};
constexpr IntKey kGomFacets{"GomFacets", 0};
constexpr DoubleKey kGomMPQuality{"GomMPQuality", 0.0, Import};
constexpr IntKey kGoCadFacets{"GoCadFacets", 0};
constexpr IntKey kArcInfoGridFacets{"ArcInfoGridFacets", 0};
constexpr IntKey kSRTMFacets{"SRTMFacets", 0};
constexpr IntKey kSTLFacets{"STLFacets", 0};
constexpr IntKey kSTLOutwards{"STLOutwards", 0};

}  // namespace

VKMCldSettings* VKMCldSettings::GetCldSettings() {
  // A failed allocation gives null, so callers must check the result. The pointer is set only once
  // the constructor has finished, so code run by the constructor must not call this method: it
  // would still find null and construct again.
  if (!singleton) singleton = new (std::nothrow) VKMCldSettings;
  return singleton;
}

VKMCldSettings::VKMCldSettings() {
  for (const Repository which : {General, DisplayModes, Import}) {
    // The array outlives the object, so a second object fetches only what is still missing.
    if (!repositories[which])
      repositories[which] = VKMSysSettingRepository::GetRepository(kRepositoryNames[which]);
  }
  // Must come after the fetch, because the keys skip null repositories and nothing would be
  // seeded. The commit comes last so that it covers the seeded values.
  InitCldSettings();
  Commit();
}

VKMCldSettings::~VKMCldSettings() {
  // Destroying some other instance leaves the shared one in place.
  if (singleton == this) singleton = nullptr;
}

HRESULT VKMCldSettings::InitCldSettings() {
  Seed(kUndoActivated, kWarmStartNbOfPoints, kPointSampling, kPointProtected, kPointColored,
       kPointSymbol, kScanPolyline, kScanPoint, kScanOrientation, kVectorsPolyline, kVectorsOrigin,
       kVectorsOrientation, kMeshVertex, kMeshFreeEdges, kMeshNonManifoldEdges, kMeshNormal,
       kMeshTriangles, kMeshShrink, kMeshFlat, kMeshSmooth, kLightVisuActivated,
       kLightVisuNbOfTriangles, kDynamicInfo, kHighlightMode, kOptimizedMode, kBackAndFrontMode,
       kGrouped, kSampling, kScaleFactor, kFileUnit, kAUFFileDescr, kAFStartScan, kAFEndScan,
       kAtosMPQuality, kGomFacets, kGomMPQuality, kGoCadFacets, kArcInfoGridFacets, kSRTMFacets,
       kSTLFacets);
  // Reports success whatever the repositories answered to the writes.
  return S_OK;
}

void VKMCldSettings::Commit() {
  ForEachRepository([](auto& repository) { repository.Commit(); });
}

void VKMCldSettings::Rollback() {
  ForEachRepository([](auto& repository) { repository.Rollback(); });
}

void VKMCldSettings::Reset() {
  ForEachRepository([](auto& repository) { repository.ResetToAdminValues(); });
}

void VKMCldSettings::Save() {
  // Commits first, so that values set just before are part of what is saved.
  Commit();
  ForEachRepository([](auto& repository) { repository.SaveRepository(); });
}

// Stops at the first repository that succeeds. If all fail, the caller gets the last one's code,
// and without General it gets E_FAIL.
HRESULT VKMCldSettings::GetInfo(const char* key, VKMSettingInfo* info) const {
  return AskInTurn(
      E_FAIL, [&](auto& repository) { return repository.GetInfo(key, info); }, SUCCEEDED);
}

int VKMCldSettings::IsLockedSetting(const VKMSettingInfo* info) const {
  // Only 'V' and 'v' mean unlocked; any other lock character gives 1. Null info gives 0, the same
  // answer as unlocked.
  return info && info->GetLock() != 'V' && info->GetLock() != 'v';
}

// This mode has no key here: it goes straight to VKMCldSceneGraphModes, so it bypasses the
// repository array.
bool VKMCldSettings::GetSceneGraphZx4Mode() {
  return VKMCldSceneGraphModes::GetSceneGraphZx4Mode();
}

void VKMCldSettings::SetSceneGraphZx4Mode(bool on) {
  VKMCldSceneGraphModes::SetSceneGraphZx4Mode(on);
}

// Usable without an object: it creates the shared settings if need be, and gives the key's
// fallback of 1000000 if that fails.
int VKMCldSettings::WarmStartNbOfPoints() {
  const VKMCldSettings* settings = GetCldSettings();
  return settings ? settings->GetWarmStartNbOfPoints() : kWarmStartNbOfPoints.fallback;
}

// The value type comes from the key, so an IntKey yields int accessors and a TextKey yields string
// ones. For UndoActivated this defines GetUndoActivated, SetUndoActivated and
// GetInfoUndoActivated.
#define VKM_SETTING_ACCESSORS(Name, key)                                           \
  decltype(key)::Value VKMCldSettings::Get##Name() const { return key.Read(); }    \
  void VKMCldSettings::Set##Name(decltype(key)::Value value) { key.Write(value); } \
  HRESULT VKMCldSettings::GetInfo##Name(VKMSettingInfo* info) const {              \
    return GetInfo(key.name, info);                                                \
  }

// The first name forms the method names and may differ from the stored one: DisplayPntSampling
// reads "PointSampling". The class must declare the three methods with the key's value type, so
// changing a key's type here also means changing the header.
VKM_SETTING_ACCESSORS(UndoActivated, kUndoActivated)
VKM_SETTING_ACCESSORS(WarmStartNbOfPoints, kWarmStartNbOfPoints)
VKM_SETTING_ACCESSORS(DisplayPntSampling, kPointSampling)
VKM_SETTING_ACCESSORS(DisplayPntProtected, kPointProtected)
VKM_SETTING_ACCESSORS(DisplayPntColored, kPointColored)
VKM_SETTING_ACCESSORS(DisplayPntSymbol, kPointSymbol)
VKM_SETTING_ACCESSORS(DisplayScanPolyline, kScanPolyline)
VKM_SETTING_ACCESSORS(DisplayScanPoint, kScanPoint)
VKM_SETTING_ACCESSORS(DisplayScanOrientation, kScanOrientation)
VKM_SETTING_ACCESSORS(DisplayVectorsPolyline, kVectorsPolyline)
VKM_SETTING_ACCESSORS(DisplayVectorsOrigin, kVectorsOrigin)
VKM_SETTING_ACCESSORS(DisplayVectorsOrientation, kVectorsOrientation)
VKM_SETTING_ACCESSORS(DisplayMeshVertex, kMeshVertex)
VKM_SETTING_ACCESSORS(DisplayMeshFreeEdges, kMeshFreeEdges)
VKM_SETTING_ACCESSORS(DisplayMeshNonManifoldEdges, kMeshNonManifoldEdges)
VKM_SETTING_ACCESSORS(DisplayMeshNormal, kMeshNormal)
VKM_SETTING_ACCESSORS(DisplayMeshTriangles, kMeshTriangles)
VKM_SETTING_ACCESSORS(DisplayMeshShrink, kMeshShrink)
VKM_SETTING_ACCESSORS(DisplayMeshFlat, kMeshFlat)
VKM_SETTING_ACCESSORS(DisplayMeshSmooth, kMeshSmooth)
VKM_SETTING_ACCESSORS(DisplayLightVisuActivated, kLightVisuActivated)
VKM_SETTING_ACCESSORS(DisplayLightVisuNbOfTriangles, kLightVisuNbOfTriangles)
VKM_SETTING_ACCESSORS(DisplayDynamicInfo, kDynamicInfo)
VKM_SETTING_ACCESSORS(DisplayHighlightMode, kHighlightMode)
VKM_SETTING_ACCESSORS(DisplayOptimizedMode, kOptimizedMode)
VKM_SETTING_ACCESSORS(DisplayBackAndFrontMode, kBackAndFrontMode)
VKM_SETTING_ACCESSORS(ImportGrouped, kGrouped)
VKM_SETTING_ACCESSORS(ImportSampling, kSampling)
VKM_SETTING_ACCESSORS(ImportScaleFactor, kScaleFactor)
VKM_SETTING_ACCESSORS(ImportFileUnit, kFileUnit)
VKM_SETTING_ACCESSORS(ImportAUFFDF, kAUFFileDescr)
VKM_SETTING_ACCESSORS(ImportAFStartScan, kAFStartScan)
VKM_SETTING_ACCESSORS(ImportAFEndScan, kAFEndScan)
VKM_SETTING_ACCESSORS(ImportAtosMinPointQuality, kAtosMPQuality)
VKM_SETTING_ACCESSORS(ImportGomFacets, kGomFacets)
VKM_SETTING_ACCESSORS(ImportGomMinPointQuality, kGomMPQuality)
VKM_SETTING_ACCESSORS(ImportGoCadFacets, kGoCadFacets)
VKM_SETTING_ACCESSORS(ImportArcInfoGridFacets, kArcInfoGridFacets)
VKM_SETTING_ACCESSORS(ImportSRTMFacets, kSRTMFacets)
VKM_SETTING_ACCESSORS(ImportSTLFacets, kSTLFacets)
VKM_SETTING_ACCESSORS(ImportSTLOutwards, kSTLOutwards)
