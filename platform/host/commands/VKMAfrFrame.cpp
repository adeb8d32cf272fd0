/*
 * Keeps one process-wide list of living elements and a table of header names with their creators.
 * Elements enrol and leave through their base constructor and destructor, so creating a header is
 * enough to make it findable by identifier. A leaving element is announced to the remaining ones,
 * which lets them drop their pointers to it.
 */
#include "platform/host/commands/VKMAfrFrame.h"

#include <algorithm>

#include "platform/host/commands/VKMCommandHeader.h"

namespace {

struct Declaration {
  VKMString name;
  VKMAfrFrame::HeaderCreator creator;
};

struct Frame {
  ~Frame() { Clear(); }

  void Clear() {
    // Each destructor takes its element off the list, and may destroy others.
    while (!elements.empty()) delete elements.front();
    declarations.clear();
  }

  std::vector<VKMAfrElement*> elements;
  std::vector<Declaration> declarations;
};

Frame& TheFrame() {
  static Frame frame;
  return frame;
}

}  // namespace

VKMAfrElement::VKMAfrElement() { TheFrame().elements.push_back(this); }

VKMAfrElement::~VKMAfrElement() {
  // Leaves the list first, so that the loop below calls `Forget` only on the others.
  std::erase(TheFrame().elements, this);
  for (VKMAfrElement* other : TheFrame().elements) other->Forget(this);
}

void VKMAfrFrame::DeclareCommandHeader(const VKMString& name, HeaderCreator creator) {
  auto& declarations = TheFrame().declarations;
  // A repeated name replaces its earlier declaration, so the last creator wins.
  std::erase_if(declarations, [&](const Declaration& earlier) { return earlier.name == name; });
  declarations.push_back({name, creator});
}

std::vector<VKMAfrElement*> VKMAfrFrame::GetElements() { return TheFrame().elements; }

void VKMAfrFrame::Clear() { TheFrame().Clear(); }

VKMCommandHeader* VKMAfrGetCommandHeader(const VKMString& identifier) {
  for (VKMAfrElement* element : TheFrame().elements) {
    auto* header = dynamic_cast<VKMCommandHeader*>(element);
    if (header && header->GetIdentifier() == identifier) return header;
  }
  return nullptr;
}

HRESULT VKMAfrCreateCommandHeader(const VKMString& name) {
  const auto& declarations = TheFrame().declarations;
  const auto declared = std::ranges::find(declarations, name, &Declaration::name);
  if (declared == declarations.end()) return E_FAIL;
  // The pointer is only tested, since the base constructor has already listed the header. A second
  // call with the same name makes a second header, and lookup keeps finding the older.
  const VKMCommandHeader* header =
      declared->creator ? declared->creator(name) : new VKMCommandHeader(name);
  return header ? S_OK : E_FAIL;
}
