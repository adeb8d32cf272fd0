// Tells whether a mesh faces the same way as the B-rep body of the same shape.

#include <algorithm>
#include <optional>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/projection/VKMPolyProjectionOper.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/topology/Topology.h"

namespace {

constexpr int kSampledFaces = 25;
// Four intervals give five parameters each way, ends included, so up to 25 samples a face.
constexpr int kIntervalsPerSide = 4;
// A share of exactly 25 still passes; only less is a mesh facing the other way.
constexpr double kLeastPercentage = 25.0;

void PrintBanner(const char* title) {
  VKMHWBOutput::GetOut() << " ********************** " << title << " ********************** \n";
}

/// The outer shell of a body of one domain, with the orientation of its volume; else no shell.
vkm::Oriented<VKMShell> OnlyShell(const VKMBody& body) {
  vkm::Oriented<VKMShell> shell;
  if (body.GetNbDomains() != 1) return shell;
  if (const auto* lump = dynamic_cast<VKMLump*>(body.GetDomain(1))) {
    PrintBanner("VKMLump");
    // The call also writes the volume's orientation into the result. A body whose domain is the
    // shell itself leaves that orientation at its initial value.
    if (const auto* volume = dynamic_cast<VKMVolume*>(lump->GetCell(1, &shell.orientation))) {
      shell.cell = dynamic_cast<VKMShell*>(volume->GetDomain(1));
    }
  } else {
    shell.cell = dynamic_cast<VKMShell*>(body.GetDomain(1));
    if (shell.cell) PrintBanner("VKMShell");
  }
  return shell;
}

/// Counts the samples of faces at which a mesh faces their way.
class NormalVote {
public:
  // The mesh is kept by reference and must outlive the vote. When loading fails, Sample does
  // nothing, so the count stays at 0 and the check ends without a verdict.
  explicit NormalVote(const VKMCldPolygon& mesh) : _mesh(mesh) {
    _projection->SetProjectionMode(VKMCloudProjection::kNearest);
    _isLoaded = _projection->LoadTargets({mesh.GetPolyMesh().Get()});
  }

  int Samples() const { return _samples; }
  int Agreements() const { return _agreements; }

  // Lays a regular grid over the face's parameter box and compares the surface normal at each
  // point with the mesh normal nearest to it. A point without a mesh normal is left out of both
  // counts.
  void Sample(const VKMFace& face, bool isReversed) {
    const VKMSurface* const surface = face.GetSurface();
    if (!_isLoaded || !surface) return;
    const VKMSurLimits box = face.GetParamBox();
    for (int i = 0; i <= kIntervalsPerSide; ++i) {
      for (int j = 0; j <= kIntervalsPerSide; ++j) {
        const VKMSurParam at = box.At(1.0 * i / kIntervalsPerSide, 1.0 * j / kIntervalsPerSide);
        const std::optional<VKMMathVector> meshNormal = NormalNear(surface->EvalPoint(at));
        if (!meshNormal) continue;
        const double cosine = Dot(*meshNormal, surface->EvalNormal(at));
        ++_samples;
        // Only the sign matters, so the normals need not have unit length. A cosine of exactly 0
        // counts as a sample but never as an agreement.
        if (isReversed ? cosine < 0 : cosine > 0) ++_agreements;
      }
    }
  }

private:
  // Tries three sources in turn: the mesh's own nearest location when the projection fails, the
  // normal the operator gives, and last a normal looked up from the kind of element that was hit.
  std::optional<VKMMathVector> NormalNear(const VKMMathPoint& point) {
    if (!_projection->Run(point)) return NormalAtNearestLocation(point);
    VKMMathVector normal;
    if (_projection->GetNormal(normal)) return normal;

    int corner = 0, triangle = 0, kind = 0;
    _projection->GetInfos(corner, triangle, kind);
    const vkm::TriangleCorners corners = _mesh.GetCorners(triangle);
    switch (kind) {
      case VKMCloudProjection::kVertex:
        return _mesh.GetVertexNormal(corners[corner]);
      case VKMCloudProjection::kEdge:
        // For an edge, `corner` names the one it starts from; the edge runs to the next corner of
        // the same triangle.
        return _mesh.GetEdgeNormal(corners[corner], corners[vkm::NextCorner(corner)]);
      case VKMCloudProjection::kInside:
        return _mesh.GetTriangleNormal(triangle);
      default:
        VKMHWBOutput::GetOut() << " Pas de projection \n";
        return std::nullopt;
    }
  }

  std::optional<VKMMathVector> NormalAtNearestLocation(const VKMMathPoint& point) const {
    using Kind = vkm::MeshLocation::Kind;
    const std::optional<vkm::MeshLocation> location = _mesh.GetNearestLocation(point);
    if (!location) return std::nullopt;
    const auto [first, second] = location->vertices;
    if (location->kind == Kind::Vertex) return _mesh.GetVertexNormal(first);
    if (location->kind == Kind::Edge) return _mesh.GetEdgeNormal(first, second);
    return _mesh.GetTriangleNormal(location->triangle);
  }

  const VKMCldPolygon& _mesh;
  std::unique_ptr<VKMPolyProjectionOper> _projection = VKMPolyProjectionOper::NewOperator();
  bool _isLoaded = false;
  int _samples = 0;
  int _agreements = 0;
};

bool PrintVerdict(const NormalVote& vote) {
  // Needs at least one sample, since it divides by their number; the caller checks this first.
  const double percentage = 100.0 * vote.Agreements() / vote.Samples();
  std::ostream& out = VKMHWBOutput::GetOut();
  if (percentage < kLeastPercentage) {
    out << " ****************** Le Body Resultat est MAL oriente pp au Mesh NbOrientIsOK = "
        << vote.Agreements() << "       NbCompute =  " << vote.Samples() << '\n';
    return false;
  }
  out << " ****************** Le Body Resultat est BIEN oriente pp au Mesh PourcentOK = "
      << percentage << "        NbCompute = " << vote.Samples() << '\n';
  return true;
}

}  // namespace

// False has two meanings, told apart by `nbCompute`: at 0 no comparison could be made, above 0 too
// few samples agreed.
bool VKMCldPolygonServices::CheckOrientation(VKMBody* body, VKMCldPolygon* mesh, int& nbCompute) {
  nbCompute = 0;
  PrintBanner("CheckOrientation");
  if (!body || !mesh) return false;
  if (!mesh->IsOriented()) {
    PrintBanner("Mesh non oriente");
    return false;
  }
  const vkm::Oriented<VKMShell> shell = OnlyShell(*body);
  if (!shell.cell) return false;

  // Each face has its sense in its own shell, which for a cavity is not the outer one.
  const std::vector<vkm::Oriented<VKMFace>> faces = body->GetOrientedFaces();
  // The integer division makes the constant a rough target: 60 faces give a step of 2 and 30
  // sampled faces, 49 give a step of 1 and all 49. Below 25 the quotient is 0 and is raised to 1,
  // without which the loop would not advance.
  const std::size_t step = std::max<std::size_t>(1, faces.size() / kSampledFaces);
  NormalVote vote(*mesh);
  for (std::size_t i = 0; i < faces.size(); i += step) {
    // Two reversals cancel out: a reversed face in a reversed shell is compared as it stands.
    vote.Sample(*faces[i].cell, faces[i].orientation * shell.orientation < 0);
  }
  nbCompute = vote.Samples();
  return nbCompute > 0 && PrintVerdict(vote);
}
