// What the library sets up when it is loaded. C++ orders static objects only within one source
// file, so they all stand here, in the order of their construction. This is the one file that may
// include from every folder of the library.

#include <iterator>

#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "VKMCldConfigurations.h"
#include "VKMCldResTrace.h"
#include "VKMCldSegmentAttr.h"
#include "VKMCldSurveyPntAttr.h"
#include "curves/onmesh/CurveMeshBinder.h"
#include "curves/onsupport/CurveOnSupportBinder.h"
#include "foundation/Module.h"
#include "toolbox/attributes/CellBinders.h"
#include "toolbox/projection/ProjectionBinders.h"

namespace {

template <class Implementation, class Interface, VKMExtensionFactory factory>
VKMOMModule* Register() {
  VKMFillDictionary::Register(Implementation::MetaObject(), Interface::MetaObject(), factory);
  return &vkm::libraryModule;
}

/// The entry of the extension that binds an attribute identifier to this library.
#define VKM_BINDER(Extension) \
  Register<Extension, VKMIHWBDomainBinder, CreateBOAVKMIHWBDomainBinder##Extension>

/// The entry of a class that can be created by name.
#define VKM_INSTANCE(Class) Register<Class, VKMICreateInstance, CreateTIEVKMICreateInstance##Class>

// clang-format off
/// A null entry opens the table. The object model runs the others, in order, at its first look-up.
constexpr VKMOMRegistration kRegistrations[] = {
    nullptr,
    // Curve on a mesh
    VKM_BINDER(VKMCldCurveMeshAttrIdExt),
    // Projection holder of a mesh
    VKM_BINDER(VKMCldD2SAttrIdExt),
    // Segment
    VKM_BINDER(VKMCldSegmentAttrIdExt),
    // Survey points
    VKM_BINDER(VKMCldSurveyPntAttrIdExt),
    // Curve on a support
    VKM_BINDER(VKMCldGeoCurveOnSupportAttrIdExt),
    // Shared projection operator
    VKM_BINDER(VKMCldProjectionAttrIdExt),
    // Curve-network operator
    VKM_INSTANCE(VKMBvqTopCurveNetworkAlgoOperInstance),
};
// clang-format on

constexpr int kTraceMode = 0;
constexpr int kTraceSize = 1024;

}  // namespace

VKMUnicodeString VKMCldConfigurations::_Context;
const VKMUnicodeString VKMCldOlvContext = "Orlavand";
const VKMUnicodeString VKMCldBVQContext = "Belmarin";
const VKMUnicodeString VKMCldKrvContext = "Korvish";
const VKMUnicodeString VKMCldPxvContext = "Dunmere";
const VKMUnicodeString VKMCldIvsContext = "Ivorsett";
const VKMUnicodeString VKMCldHlvContext = "Halvetor";
const VKMUnicodeString VKMCldYrwContext = "Yarrowen";
const VKMUnicodeString VKMCldFnmContext = "Fennimar";
const VKMUnicodeString VKMCldWndContext = "Wendrick";

VKMOMModule vkm::libraryModule({std::begin(kRegistrations), std::end(kRegistrations)});

const VKMString vkm::kSelectionRepositoryName = "VKMCldFeatureSelection";
const VKMString vkm::kSelectionModeKey = "Mode";
const VKMString vkm::kCopyPasteMode = "CopyPaste";
const VKMString vkm::kAllowMode = "Allow";
const VKMString vkm::kForbidMode = "Forbid";

VKMTrace VKMCldResTrace1("CloudBvqCommands", "Cloud BVQ Commands Traces", kTraceMode, "STDERR",
                         kTraceSize);

// The attribute types that are registered at load come last.
[[maybe_unused]] static const HRESULT kSegmentType = VKMCldSegmentAttr::VKMHWBAttrIdSecureInit();
[[maybe_unused]] static const HRESULT kSurveyType = VKMCldSurveyPntAttr::VKMHWBAttrIdSecureInit();
