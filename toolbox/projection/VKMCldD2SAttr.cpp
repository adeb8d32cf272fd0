#include "VKMCldD2SAttr.h"

VKM_DEFINE_ATTRIBUTE(VKMCldD2SAttr, VKMHWBAttribute);
