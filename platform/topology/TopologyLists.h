/*
 * Forward-declares the topology classes and names a pointer list for seven of them, so a header
 * can mention these lists without pulling in the class definitions.
 */
#pragma once

#include "platform/base/VKMList.h"

class VKMBody;
class VKMCell;
class VKMDomain;
class VKMEdge;
class VKMFace;
class VKMLoop;
class VKMLump;
class VKMShell;
class VKMVertex;
class VKMVertexDomain;
class VKMVolume;
class VKMWire;

using VKMListPtrVKMBody = VKMListPtr<VKMBody>;
using VKMListPtrVKMCell = VKMListPtr<VKMCell>;
using VKMListPtrVKMDomain = VKMListPtr<VKMDomain>;
using VKMListPtrVKMEdge = VKMListPtr<VKMEdge>;
using VKMListPtrVKMFace = VKMListPtr<VKMFace>;
using VKMListPtrVKMVertex = VKMListPtr<VKMVertex>;
using VKMListPtrVKMWire = VKMListPtr<VKMWire>;
