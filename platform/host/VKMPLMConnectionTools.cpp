#include "platform/host/VKMPLMConnectionTools.h"

namespace {

std::vector<VKMPLMProviderInstance>& Providers() {
  static std::vector<VKMPLMProviderInstance> providers;
  return providers;
}

}  // namespace

void VKMPLMConnectionParameters::SetParameterValue(const char* name,
                                                   const VKMUnicodeString& value) {
  if (name) _values[name] = value;
}

HRESULT VKMPLMConnectionParameters::GetParameterValue(const char* name,
                                                      VKMUnicodeString& value) const {
  const auto found = name ? _values.find(name) : _values.end();
  if (found == _values.end()) return E_FAIL;
  value = found->second;
  return S_OK;
}

void VKMPLMConnectionTools::AddConnectedProvider(const VKMPLMProviderInstance& provider) {
  Providers().push_back(provider);
}

void VKMPLMConnectionTools::RemoveConnectedProviders(const VKMPLMRepositoryName& repository) {
  std::erase_if(Providers(),
                [&](const auto& provider) { return provider.repository == repository; });
}

std::vector<VKMPLMProviderInstance> VKMPLMConnectionTools::ListOfConnectedProviderInst(
    const VKMPLMRepositoryName& repository) {
  std::vector<VKMPLMProviderInstance> connected;
  for (const auto& provider : Providers()) {
    if (provider.repository == repository) connected.push_back(provider);
  }
  return connected;
}
