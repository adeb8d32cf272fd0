#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/base/VKMBaseUnknown.h"
#include "platform/base/VKMRef.h"
#include "platform/base/VKMString.h"

/// The parameter that has a value when the provider is an online deployment.
inline constexpr char PLMONLINEINSTANCE[] = "PLMONLINEINSTANCE";

/// Names a repository of product data.
class VKM_EXPORT VKMPLMRepositoryName {
public:
  explicit VKMPLMRepositoryName(const VKMString& name) : _name(name) {}
  bool operator==(const VKMPLMRepositoryName&) const = default;

private:
  VKMString _name;
};

/// The named texts that describe a connection.
class VKM_EXPORT VKMPLMConnectionParameters : public VKMBaseUnknown {
public:
  void SetParameterValue(const char* name, const VKMUnicodeString& value);

  /// E_FAIL, with `value` untouched, when there is no such parameter.
  HRESULT GetParameterValue(const char* name, VKMUnicodeString& value) const;

private:
  std::map<std::string, VKMUnicodeString> _values;
};

/// A connection to a provider of product data.
struct VKMPLMProviderInstance {
  VKMPLMRepositoryName repository;
  VKMRef<VKMPLMConnectionParameters> parameters;  ///< May be null.
};

/// The process-wide list of connected providers, empty until a program adds one. It only records
/// them: no connection is made.
class VKM_EXPORT VKMPLMConnectionTools {
public:
  static void AddConnectedProvider(const VKMPLMProviderInstance& provider);
  static void RemoveConnectedProviders(const VKMPLMRepositoryName& repository);

  /// The providers of that repository, in the order in which they were added.
  static std::vector<VKMPLMProviderInstance> ListOfConnectedProviderInst(
      const VKMPLMRepositoryName& repository);
};
