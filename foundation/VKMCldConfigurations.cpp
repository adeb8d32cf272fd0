/*
 * Decides which functions are open to the user, from the stored context, environment variables,
 * the undo setting and the connected providers. The context tests without an argument read the
 * shared context that SetContext stores, and their overloads compare any given text in the same
 * way. Most switches look at whether a variable exists and not at its value. Except for the
 * large-range switch, the variables are looked up again at each call.
 */
#include "VKMCldConfigurations.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "VKMCldSettings.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/host/VKMPLMConnectionTools.h"

namespace {

// The value plays no part: a variable set to 0 counts as set.
bool IsSet(const char* variable) { return VKMGetEnv(variable) != nullptr; }

// An unset variable reads as empty text, because a string view must not be made from a null
// pointer. The view does not own the characters, so compare it at once and do not store it.
std::string_view ValueOf(const char* variable) {
  const char* value = VKMGetEnv(variable);
  return value ? value : "";
}

// Here the value counts. Reading stops at the first character that is not part of a number:
// "12abc" is 12 and gives true, while "0", "yes" and an unset variable give false.
bool IsNonZeroInteger(const char* variable) {
  constexpr int kDecimal = 10;
  const char* value = VKMGetEnv(variable);
  return value && std::strtol(value, nullptr, kDecimal) != 0;
}

// Null equals no name, so callers may pass an optional text as it is.
bool Equals(const VKMUnicodeString* text, const VKMUnicodeString& name) {
  return text && *text == name;
}

// A provider without parameters leaves the instance empty, and so counts as not online.
bool IsOnline(const VKMPLMProviderInstance& provider) {
  VKMUnicodeString instance;
  if (provider.parameters) provider.parameters->GetParameterValue(PLMONLINEINSTANCE, instance);
  return !instance.IsEmpty();
}

}  // namespace

// Replaces the context for the whole process. Null empties it, after which none of the context
// tests holds.
void VKMCldConfigurations::SetContext(const VKMUnicodeString* context) {
  _Context = context ? *context : VKMUnicodeString();
}

bool VKMCldConfigurations::Orlavand() { return Orlavand(&_Context); }
bool VKMCldConfigurations::Belmarin() { return Belmarin(&_Context); }
bool VKMCldConfigurations::Korvish() { return Korvish(&_Context); }
bool VKMCldConfigurations::Dunmere() { return Dunmere(&_Context); }
bool VKMCldConfigurations::Ivorsett() { return Ivorsett(&_Context); }
bool VKMCldConfigurations::Halvetor() { return Halvetor(&_Context); }
bool VKMCldConfigurations::Yarrowen() { return Yarrowen(&_Context); }
bool VKMCldConfigurations::Fennimar() { return Fennimar(&_Context); }
bool VKMCldConfigurations::Wendrick() { return Wendrick(&_Context); }

// The whole name must match. These names and the shared context are static objects of another
// source file, so the context tests must not run while static objects elsewhere are being
// constructed.
bool VKMCldConfigurations::Orlavand(const VKMUnicodeString* text) {
  return Equals(text, VKMCldOlvContext);
}

bool VKMCldConfigurations::Belmarin(const VKMUnicodeString* text) {
  return Equals(text, VKMCldBVQContext);
}

bool VKMCldConfigurations::Korvish(const VKMUnicodeString* text) {
  return Equals(text, VKMCldKrvContext);
}

bool VKMCldConfigurations::Dunmere(const VKMUnicodeString* text) {
  return Equals(text, VKMCldPxvContext);
}

bool VKMCldConfigurations::Ivorsett(const VKMUnicodeString* text) {
  return Equals(text, VKMCldIvsContext);
}

bool VKMCldConfigurations::Halvetor(const VKMUnicodeString* text) {
  return Equals(text, VKMCldHlvContext);
}

bool VKMCldConfigurations::Yarrowen(const VKMUnicodeString* text) {
  return Equals(text, VKMCldYrwContext);
}

bool VKMCldConfigurations::Fennimar(const VKMUnicodeString* text) {
  return Equals(text, VKMCldFnmContext);
}

bool VKMCldConfigurations::Wendrick(const VKMUnicodeString* text) {
  return Equals(text, VKMCldWndContext);
}

// Expects the short codes and not the context names: "Olv" is accepted, "Orlavand" is not.
bool VKMCldConfigurations::IsDragAndDropAuthorized(const VKMUnicodeString& code,
                                                   const VKMUnicodeString&) {
  return code == "Olv" || code == "Krv" || code == "Pxv" || code == "Yrw";
}

// From here on come functions that are off until their variable exists.
bool VKMCldConfigurations::Is3DPNewPropagation() { return IsSet("CLD_3DP_NEW_Propagation"); }
bool VKMCldConfigurations::IsButtonHolesAuthorized() { return IsSet("CLD_ButtonHoles"); }
bool VKMCldConfigurations::IsDicomAuthorized() { return IsSet("CLD_Dicom"); }
bool VKMCldConfigurations::IsExcavation3DAuthorized() { return IsSet("CLD_EXCAVATION_3D"); }
bool VKMCldConfigurations::IsFileBasedImportAuthorized() { return IsSet("CLDFileBasedImport"); }
bool VKMCldConfigurations::IsImportMivraAuthorized() { return IsSet("CLDImportMivra"); }
bool VKMCldConfigurations::IsImportDTMAuthorized() { return IsSet("CLDImportDTM"); }
bool VKMCldConfigurations::IsLatticeAuthorized() { return IsSet("CLD_Lattice"); }
bool VKMCldConfigurations::IsMesh2BRepDebugAuthorized() { return IsSet("CLD_Mesh2BRepDebug"); }
bool VKMCldConfigurations::IsMesh2BRepNewUIAuthorized() { return IsSet("CLD_Mesh2BRepNewUI"); }
bool VKMCldConfigurations::IsOldExportUIAuthorized() { return IsSet("CLD_OldExportUI"); }
bool VKMCldConfigurations::IsOldFillHole() { return IsSet("CLD_OldFillHole"); }
bool VKMCldConfigurations::IsOldMeshCleanerAuthorized() { return IsSet("CLD_OldMeshCleaner"); }
bool VKMCldConfigurations::IsOldMeshEditionTlbAuthorized() {
  return IsSet("CLD_OldMeshEditionTlb");
}
bool VKMCldConfigurations::IsOldSelectUIAuthorized() { return IsSet("CLD_OLD_SELECT_UI"); }
bool VKMCldConfigurations::IsOptionsZx4Authorized() { return IsSet("CLD_ImportZx4Options"); }
bool VKMCldConfigurations::IsPz3SurveyAuthorized() { return IsSet("CLD_Pz3Management"); }
bool VKMCldConfigurations::IsTestColorAuthorized() { return IsSet("CLD_TST_COLOR"); }
bool VKMCldConfigurations::IsTorusAuthorized() { return IsSet("CLD_3DP_WITH_TORUS"); }
bool VKMCldConfigurations::IsVisu2BRepAuthorized() { return IsSet("CLD_Visu2BRep"); }
bool VKMCldConfigurations::IsVisu2MeshAuthorized() { return IsSet("CLD_Visu2Mesh"); }
bool VKMCldConfigurations::UsePlanarScan() { return IsSet("CLD_PlanarScan"); }
bool VKMCldConfigurations::UseTopWiresForGDrafting() { return IsSet("CLD_USE_TOPWIRE_FOR_GD"); }

// These work the other way round: the function is on until its variable exists.
bool VKMCldConfigurations::IsFeatureModificationAuthorized() {
  return !IsSet("CLDFeatureUnModifiable");
}
bool VKMCldConfigurations::IsGLImportExportAuthorized() { return !IsSet("Qol_NoImportExportGL"); }
bool VKMCldConfigurations::IsNewCurveUIAuthorized() { return !IsSet("CLD_OLD_CURVE_UI"); }
bool VKMCldConfigurations::IsPowerFitFeatureAuthorized() { return !IsSet("CLD_POWERFIT_OLD"); }

// Setting the variable to 1 turns this off; leaving it unset or setting it to 0 keeps it on.
// Use3DPrimitive follows the same rule with its own variable.
bool VKMCldConfigurations::NewManual3DPrimitive() {
  return !IsNonZeroInteger("CLD_3DPrimitiveBallon");
}
bool VKMCldConfigurations::Use3DPrimitive() { return !IsNonZeroInteger("CLD_3DCanonic"); }

// Any one of the three variables is enough, so switching on the new propagation also opens huge
// data.
bool VKMCldConfigurations::Is3DPOnHugeData() {
  return IsSet("CLD_3DP_ON_HUGE_CLOUD") || IsSet("CLD_3DP_NEW_QuadricOper") ||
         Is3DPNewPropagation();
}

bool VKMCldConfigurations::IsPointOnCloudAuthorized() {
  return IsSet("CLDPntCld") || IsSet("CLDAllItems");
}

// Read once, at the first call, and kept until the process ends; a later change of the variable
// has no effect. The text must be exactly "yes": "YES" or "1" leaves it off.
bool VKMCldConfigurations::IsLargeRangeAuthorized() {
  static const bool authorized = ValueOf("CLD_Large_Range_Availability") == "yes";
  return authorized;
}

// Answers the format itself, or the word "no" for an unset variable and for any other value, such
// as "PDF" in capitals. Callers must compare the text, since "no" is not empty.
VKMUnicodeString VKMCldConfigurations::IsReportInDB() {
  const std::string_view value = ValueOf("CLD_ReportInDB");
  for (const char* format : {"zip", "mht", "pdf"}) {
    if (value == format) return format;
  }
  return "no";
}

bool VKMCldConfigurations::IsReportMonoFile() {
  // The mht format implies a single file even when the other variable is not set.
  return IsSet("CLD_ReportMonoFile") || IsReportInDB() == "mht";
}

// These answers are fixed: neither the environment nor the context changes them, and propagation
// is granted whatever text is passed.
bool VKMCldConfigurations::IsColorSegmentationAuthorized() { return true; }
bool VKMCldConfigurations::IsD2SAuthorized() { return true; }
bool VKMCldConfigurations::IsPolyhedralModelerAuthorized() { return true; }
bool VKMCldConfigurations::IsPolylineAuthorized() { return true; }
bool VKMCldConfigurations::IsPropagationAuthorized(const VKMUnicodeString&) { return true; }

bool VKMCldConfigurations::IsUndoAuthorized() {
  const VKMCldSettings* settings = VKMCldSettings::GetCldSettings();
  // Without settings, undo counts as not authorised.
  return settings && settings->GetUndoActivated() != 0;
}

// One online provider among those connected is enough. With no provider connected the answer is
// false.
bool VKMCldConfigurations::IsCloudConfiguration() {
  return std::ranges::any_of(
      VKMPLMConnectionTools::ListOfConnectedProviderInst(VKMPLMRepositoryName("PLM1")), IsOnline);
}

// The plain opposite of the cloud test, so it is also true when nothing is connected.
bool VKMCldConfigurations::IsOnPremiseConnexion() { return !IsCloudConfiguration(); }
