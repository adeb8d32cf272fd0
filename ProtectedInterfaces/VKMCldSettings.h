#pragma once

#include "platform/base/VKMString.h"
#include "platform/base/VKMSysRepository.h"
#include "platform/host/VKMCallbackManager.h"

/// The user's choices for display, import, undo and warm start.
///
/// They lie in the setting repositories "OlvSettingsGeneral", "OlvSettingsDisplayModes" and
/// "OlvSettingsImport", which all instances share. An integer goes to the first of the three that
/// accepts it. Each setting has a getter, which answers the default when nothing is stored, a
/// setter and its own form of `GetInfo`. Use the class from one thread.
class VKM_EXPORT VKMCldSettings : public VKMCallbackManager {
public:
  VKM_DECLARE_CLASS(VKMCldSettings, VKMCallbackManager, "VKMVarnholtResources")

  /// The singleton, made at the first call. The caller gets no reference.
  static VKMCldSettings* GetCldSettings();

  /// Runs `InitCldSettings`, then `Commit`.
  VKMCldSettings();
  VKMCldSettings(const VKMCldSettings&) = default;
  VKMCldSettings& operator=(const VKMCldSettings&) = default;
  ~VKMCldSettings() override;

  /// Stores the default of every setting that has no value, except `ImportSTLOutwards`. Answers 0.
  HRESULT InitCldSettings();

  void Commit();
  /// Returns to the last commit.
  void Rollback();
  /// Returns to the administrator's values, or else the defaults.
  void Reset();
  /// Commits, then writes the repositories to their files.
  void Save();

  /// Describes a stored key. Negative when no repository holds it.
  HRESULT GetInfo(const char* key, VKMSettingInfo* info) const;
  /// 0 for null and for the locks "V" and "v", otherwise 1.
  int IsLockedSetting(const VKMSettingInfo* info) const;

  /// The flag of `VKMCldSceneGraphModes`.
  static bool GetSceneGraphZx4Mode();
  static void SetSceneGraphZx4Mode(bool on);

  /// `GetWarmStartNbOfPoints` of the singleton.
  static int WarmStartNbOfPoints();

  int GetUndoActivated() const;  ///< 0 by default
  void SetUndoActivated(int value);
  HRESULT GetInfoUndoActivated(VKMSettingInfo* info) const;

  int GetWarmStartNbOfPoints() const;  ///< 1000000 by default
  void SetWarmStartNbOfPoints(int value);
  HRESULT GetInfoWarmStartNbOfPoints(VKMSettingInfo* info) const;

  double GetDisplayPntSampling() const;  ///< 100.0 by default
  void SetDisplayPntSampling(double value);
  HRESULT GetInfoDisplayPntSampling(VKMSettingInfo* info) const;

  int GetDisplayPntProtected() const;  ///< 0 by default
  void SetDisplayPntProtected(int value);
  HRESULT GetInfoDisplayPntProtected(VKMSettingInfo* info) const;

  int GetDisplayPntColored() const;  ///< 1 by default
  void SetDisplayPntColored(int value);
  HRESULT GetInfoDisplayPntColored(VKMSettingInfo* info) const;

  int GetDisplayPntSymbol() const;  ///< 1 by default
  void SetDisplayPntSymbol(int value);
  HRESULT GetInfoDisplayPntSymbol(VKMSettingInfo* info) const;

  int GetDisplayScanPolyline() const;  ///< 1 by default
  void SetDisplayScanPolyline(int value);
  HRESULT GetInfoDisplayScanPolyline(VKMSettingInfo* info) const;

  int GetDisplayScanPoint() const;  ///< 0 by default
  void SetDisplayScanPoint(int value);
  HRESULT GetInfoDisplayScanPoint(VKMSettingInfo* info) const;

  int GetDisplayScanOrientation() const;  ///< 0 by default
  void SetDisplayScanOrientation(int value);
  HRESULT GetInfoDisplayScanOrientation(VKMSettingInfo* info) const;

  int GetDisplayVectorsPolyline() const;  ///< 1 by default
  void SetDisplayVectorsPolyline(int value);
  HRESULT GetInfoDisplayVectorsPolyline(VKMSettingInfo* info) const;

  int GetDisplayVectorsOrigin() const;  ///< 0 by default
  void SetDisplayVectorsOrigin(int value);
  HRESULT GetInfoDisplayVectorsOrigin(VKMSettingInfo* info) const;

  int GetDisplayVectorsOrientation() const;  ///< 0 by default
  void SetDisplayVectorsOrientation(int value);
  HRESULT GetInfoDisplayVectorsOrientation(VKMSettingInfo* info) const;

  int GetDisplayMeshVertex() const;  ///< 0 by default
  void SetDisplayMeshVertex(int value);
  HRESULT GetInfoDisplayMeshVertex(VKMSettingInfo* info) const;

  int GetDisplayMeshFreeEdges() const;  ///< 0 by default
  void SetDisplayMeshFreeEdges(int value);
  HRESULT GetInfoDisplayMeshFreeEdges(VKMSettingInfo* info) const;

  int GetDisplayMeshNonManifoldEdges() const;  ///< 0 by default
  void SetDisplayMeshNonManifoldEdges(int value);
  HRESULT GetInfoDisplayMeshNonManifoldEdges(VKMSettingInfo* info) const;

  int GetDisplayMeshNormal() const;  ///< 0 by default
  void SetDisplayMeshNormal(int value);
  HRESULT GetInfoDisplayMeshNormal(VKMSettingInfo* info) const;

  int GetDisplayMeshTriangles() const;  ///< 0 by default
  void SetDisplayMeshTriangles(int value);
  HRESULT GetInfoDisplayMeshTriangles(VKMSettingInfo* info) const;

  int GetDisplayMeshShrink() const;  ///< 0 by default
  void SetDisplayMeshShrink(int value);
  HRESULT GetInfoDisplayMeshShrink(VKMSettingInfo* info) const;

  int GetDisplayMeshFlat() const;  ///< 0 by default
  void SetDisplayMeshFlat(int value);
  HRESULT GetInfoDisplayMeshFlat(VKMSettingInfo* info) const;

  int GetDisplayMeshSmooth() const;  ///< 1 by default
  void SetDisplayMeshSmooth(int value);
  HRESULT GetInfoDisplayMeshSmooth(VKMSettingInfo* info) const;

  int GetDisplayLightVisuActivated() const;  ///< 0 by default
  void SetDisplayLightVisuActivated(int value);
  HRESULT GetInfoDisplayLightVisuActivated(VKMSettingInfo* info) const;

  int GetDisplayLightVisuNbOfTriangles() const;  ///< 500000 by default
  void SetDisplayLightVisuNbOfTriangles(int value);
  HRESULT GetInfoDisplayLightVisuNbOfTriangles(VKMSettingInfo* info) const;

  int GetDisplayDynamicInfo() const;  ///< 0 by default
  void SetDisplayDynamicInfo(int value);
  HRESULT GetInfoDisplayDynamicInfo(VKMSettingInfo* info) const;

  int GetDisplayHighlightMode() const;  ///< 1 by default
  void SetDisplayHighlightMode(int value);
  HRESULT GetInfoDisplayHighlightMode(VKMSettingInfo* info) const;

  int GetDisplayOptimizedMode() const;  ///< 0 by default
  void SetDisplayOptimizedMode(int value);
  HRESULT GetInfoDisplayOptimizedMode(VKMSettingInfo* info) const;

  int GetDisplayBackAndFrontMode() const;  ///< 0 by default
  void SetDisplayBackAndFrontMode(int value);
  HRESULT GetInfoDisplayBackAndFrontMode(VKMSettingInfo* info) const;

  int GetImportGrouped() const;  ///< 0 by default
  void SetImportGrouped(int value);
  HRESULT GetInfoImportGrouped(VKMSettingInfo* info) const;

  double GetImportSampling() const;  ///< 100.0 by default
  void SetImportSampling(double value);
  HRESULT GetInfoImportSampling(VKMSettingInfo* info) const;

  double GetImportScaleFactor() const;  ///< 1.0 by default
  void SetImportScaleFactor(double value);
  HRESULT GetInfoImportScaleFactor(VKMSettingInfo* info) const;

  VKMUnicodeString GetImportFileUnit() const;  ///< empty by default
  void SetImportFileUnit(VKMUnicodeString value);
  HRESULT GetInfoImportFileUnit(VKMSettingInfo* info) const;

  VKMUnicodeString GetImportAUFFDF() const;  ///< empty by default
  void SetImportAUFFDF(VKMUnicodeString value);
  HRESULT GetInfoImportAUFFDF(VKMSettingInfo* info) const;

  VKMUnicodeString GetImportAFStartScan() const;  ///< empty by default
  void SetImportAFStartScan(VKMUnicodeString value);
  HRESULT GetInfoImportAFStartScan(VKMSettingInfo* info) const;

  VKMUnicodeString GetImportAFEndScan() const;  ///< empty by default
  void SetImportAFEndScan(VKMUnicodeString value);
  HRESULT GetInfoImportAFEndScan(VKMSettingInfo* info) const;

  double GetImportAtosMinPointQuality() const;  ///< 0.0 by default
  void SetImportAtosMinPointQuality(double value);
  HRESULT GetInfoImportAtosMinPointQuality(VKMSettingInfo* info) const;

  int GetImportGomFacets() const;  ///< 0 by default
  void SetImportGomFacets(int value);
  HRESULT GetInfoImportGomFacets(VKMSettingInfo* info) const;

  double GetImportGomMinPointQuality() const;  ///< 0.0 by default
  void SetImportGomMinPointQuality(double value);
  HRESULT GetInfoImportGomMinPointQuality(VKMSettingInfo* info) const;

  int GetImportGoCadFacets() const;  ///< 0 by default
  void SetImportGoCadFacets(int value);
  HRESULT GetInfoImportGoCadFacets(VKMSettingInfo* info) const;

  int GetImportArcInfoGridFacets() const;  ///< 0 by default
  void SetImportArcInfoGridFacets(int value);
  HRESULT GetInfoImportArcInfoGridFacets(VKMSettingInfo* info) const;

  int GetImportSRTMFacets() const;  ///< 0 by default
  void SetImportSRTMFacets(int value);
  HRESULT GetInfoImportSRTMFacets(VKMSettingInfo* info) const;

  int GetImportSTLFacets() const;  ///< 0 by default
  void SetImportSTLFacets(int value);
  HRESULT GetInfoImportSTLFacets(VKMSettingInfo* info) const;

  int GetImportSTLOutwards() const;  ///< 0 by default
  void SetImportSTLOutwards(int value);
  HRESULT GetInfoImportSTLOutwards(VKMSettingInfo* info) const;
};
