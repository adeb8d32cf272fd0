/*
 * Supplies the attribute definitions of the abstract class, based on `VKMHWBStreamAttribute`.
 */
#include "platform/cloud/VKMCldPointAttributes.h"

VKM_DEFINE_ATTRIBUTE(VKMCldPointAttributes, VKMHWBStreamAttribute);
