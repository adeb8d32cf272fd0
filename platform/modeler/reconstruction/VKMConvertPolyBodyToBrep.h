#pragma once

#include <memory>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMMap.h"
#include "platform/base/VKMRef.h"
#include "platform/poly/VKMPolyBody.h"

class VKMBody;
class VKMGeoFactory;
class VKMTopData;

/// Turns any polyhedral body into exact shells, as `VKMPolyBodySegToBrep` does, after recognising
/// the form of each face.
///
/// The body is cleaned first, on a copy: faces in several pieces are split, empty ones dropped, and
/// edges found anew where the borders of the meshes coincide within the resolution.
class VKM_EXPORT VKMConvertPolyBodyToBrep {
public:
  VKMConvertPolyBodyToBrep(VKMGeoFactory* factory, VKMTopData* data, VKMPolyBody* body)
      : _factory(factory), _data(data), _source(body) {}

  /// With `modifies` on and `converts` off, a run ends with the cleaned body.
  void CheckAndModifyPolyBody(int modifies, int converts) {
    _converts = modifies == 0 || converts != 0;
  }
  /// When off, a run that only cleans recognises nothing, and the values of the face map are null.
  void AttachCanonicSurfaces(int isOn) { _attachesForms = isOn != 0; }

  /// Answers 0 when there is a result.
  int Run();

  /// Null without a conversion.
  VKMBody* GetResult() const { return _result; }
  /// The cleaned body and the map from its faces to their forms. Both stay the operator's: add a
  /// reference to keep the body. Null without a result.
  void GetResult(VKMPolyBody*& body, VKMMapOfPtrToPtr*& formsByFace) const {
    body = _cleaned;
    formsByFace = _formsByFace.get();
  }

private:
  void Clean();
  void RecogniseForms();
  void Convert();

  VKMGeoFactory* _factory;
  VKMTopData* _data;
  VKMRef<VKMPolyBody> _source;
  bool _converts = true;
  bool _attachesForms = true;
  VKMRef<VKMPolyBody> _cleaned;
  std::unique_ptr<VKMMapOfPtrToPtr> _formsByFace;
  VKMBody* _result = nullptr;
};
