#pragma once

#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPoint.h"

using VKMListValVKMMathPoint = VKMListVal<VKMMathPoint>;
using VKMListValVKMMathVector = VKMListVal<VKMMathVector>;
using VKMListPtrVKMMathPoint = VKMListPtr<VKMMathPoint>;
using VKMListPtrVKMMathVector = VKMListPtr<VKMMathVector>;
