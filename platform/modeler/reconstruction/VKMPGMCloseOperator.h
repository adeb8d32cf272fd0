#pragma once

#include "platform/modeler/building/BodyOperator.h"

/// Turns the closed shells of a body into a new solid on the same faces, which faces outwards.
///
/// A shell that lies in the box of a larger one and faces the other way is a cavity of it. The
/// input does not change. `Run` raises a `VKMError` for a body without a shell, for an open shell
/// and for one that encloses no volume.
class VKM_EXPORT VKMPGMCloseOperator final : public vkm::BodyOperator {
public:
  VKMPGMCloseOperator(VKMGeoFactory& factory, VKMTopData* data, const VKMBody& body)
      : BodyOperator(&factory, data), _body(body) {}

private:
  VKMBody* Build() override;

  const VKMBody& _body;
};

/// The caller releases the operator. Null for a null factory or body.
VKM_EXPORT VKMPGMCloseOperator* VKMPGMCreateCloseOperator(VKMGeoFactory* factory, VKMTopData* data,
                                                          const VKMBody* body);
