#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMString.h"

/// The names of the applications that share the library.
extern VKM_EXPORT const VKMUnicodeString VKMCldOlvContext;  ///< "Orlavand"
extern VKM_EXPORT const VKMUnicodeString VKMCldBVQContext;  ///< "Belmarin"
extern VKM_EXPORT const VKMUnicodeString VKMCldKrvContext;  ///< "Korvish"
extern VKM_EXPORT const VKMUnicodeString VKMCldPxvContext;  ///< "Dunmere"
extern VKM_EXPORT const VKMUnicodeString VKMCldIvsContext;  ///< "Ivorsett"
extern VKM_EXPORT const VKMUnicodeString VKMCldHlvContext;  ///< "Halvetor"
extern VKM_EXPORT const VKMUnicodeString VKMCldYrwContext;  ///< "Yarrowen"
extern VKM_EXPORT const VKMUnicodeString VKMCldFnmContext;  ///< "Fennimar"
extern VKM_EXPORT const VKMUnicodeString VKMCldWndContext;  ///< "Wendrick"

/// Which application is running, and which optional behaviours are switched on.
///
/// The switches are environment variables, read at every call unless stated. A variable is set when
/// it has any value, the empty one included. Texts are compared exactly.
class VKM_EXPORT VKMCldConfigurations {
public:
  /// Copies the name of the current application; null empties it. It is empty at load.
  static void SetContext(const VKMUnicodeString* context);

  /// Whether the current context, or the given text, names that application. False for null.
  static bool Orlavand();
  static bool Orlavand(const VKMUnicodeString* text);
  static bool Belmarin();
  static bool Belmarin(const VKMUnicodeString* text);
  static bool Korvish();
  static bool Korvish(const VKMUnicodeString* text);
  static bool Dunmere();
  static bool Dunmere(const VKMUnicodeString* text);
  static bool Ivorsett();
  static bool Ivorsett(const VKMUnicodeString* text);
  static bool Halvetor();
  static bool Halvetor(const VKMUnicodeString* text);
  static bool Yarrowen();
  static bool Yarrowen(const VKMUnicodeString* text);
  static bool Fennimar();
  static bool Fennimar(const VKMUnicodeString* text);
  static bool Wendrick();
  static bool Wendrick(const VKMUnicodeString* text);

  /// True for the application codes "Olv", "Krv", "Pxv" and "Yrw", whatever the path.
  static bool IsDragAndDropAuthorized(const VKMUnicodeString& code, const VKMUnicodeString& path);

  // True when the variable is set.
  static bool Is3DPNewPropagation();            ///< CLD_3DP_NEW_Propagation
  static bool IsButtonHolesAuthorized();        ///< CLD_ButtonHoles
  static bool IsDicomAuthorized();              ///< CLD_Dicom
  static bool IsExcavation3DAuthorized();       ///< CLD_EXCAVATION_3D
  static bool IsFileBasedImportAuthorized();    ///< CLDFileBasedImport
  static bool IsImportMivraAuthorized();        ///< CLDImportMivra
  static bool IsImportDTMAuthorized();          ///< CLDImportDTM
  static bool IsLatticeAuthorized();            ///< CLD_Lattice
  static bool IsMesh2BRepDebugAuthorized();     ///< CLD_Mesh2BRepDebug
  static bool IsMesh2BRepNewUIAuthorized();     ///< CLD_Mesh2BRepNewUI
  static bool IsOldExportUIAuthorized();        ///< CLD_OldExportUI
  static bool IsOldFillHole();                  ///< CLD_OldFillHole
  static bool IsOldMeshCleanerAuthorized();     ///< CLD_OldMeshCleaner
  static bool IsOldMeshEditionTlbAuthorized();  ///< CLD_OldMeshEditionTlb
  static bool IsOldSelectUIAuthorized();        ///< CLD_OLD_SELECT_UI
  static bool IsOptionsZx4Authorized();         ///< CLD_ImportZx4Options
  static bool IsPz3SurveyAuthorized();          ///< CLD_Pz3Management
  static bool IsTestColorAuthorized();          ///< CLD_TST_COLOR
  static bool IsTorusAuthorized();              ///< CLD_3DP_WITH_TORUS
  static bool IsVisu2BRepAuthorized();          ///< CLD_Visu2BRep
  static bool IsVisu2MeshAuthorized();          ///< CLD_Visu2Mesh
  static bool UsePlanarScan();                  ///< CLD_PlanarScan
  static bool UseTopWiresForGDrafting();        ///< CLD_USE_TOPWIRE_FOR_GD

  // True unless the variable is set.
  static bool IsFeatureModificationAuthorized();  ///< CLDFeatureUnModifiable
  static bool IsGLImportExportAuthorized();       ///< Qol_NoImportExportGL
  static bool IsNewCurveUIAuthorized();           ///< CLD_OLD_CURVE_UI
  static bool IsPowerFitFeatureAuthorized();      ///< CLD_POWERFIT_OLD

  // True unless the value of the variable starts with an integer other than 0.
  static bool NewManual3DPrimitive();  ///< CLD_3DPrimitiveBallon
  static bool Use3DPrimitive();        ///< CLD_3DCanonic

  /// CLD_3DP_ON_HUGE_CLOUD, CLD_3DP_NEW_QuadricOper or CLD_3DP_NEW_Propagation is set.
  static bool Is3DPOnHugeData();

  /// CLDPntCld or CLDAllItems is set.
  static bool IsPointOnCloudAuthorized();

  /// CLD_Large_Range_Availability is "yes". The first answer holds for the life of the process.
  static bool IsLargeRangeAuthorized();

  /// The value of CLD_ReportInDB when it is "zip", "mht" or "pdf", otherwise "no".
  static VKMUnicodeString IsReportInDB();

  /// CLD_ReportMonoFile is set, or the report format is "mht".
  static bool IsReportMonoFile();

  // Always true.
  static bool IsColorSegmentationAuthorized();
  static bool IsD2SAuthorized();
  static bool IsPolyhedralModelerAuthorized();
  static bool IsPolylineAuthorized();
  static bool IsPropagationAuthorized(const VKMUnicodeString&);

  /// The user's setting, `VKMCldSettings::GetUndoActivated`.
  static bool IsUndoAuthorized();

  /// Whether a provider connected to the repository "PLM1" is an online instance, and the opposite.
  static bool IsCloudConfiguration();
  static bool IsOnPremiseConnexion();

private:
  static VKMUnicodeString _Context;
};
