#pragma once

#include <cstdint>

/// Status of an operation: negative for a failure.
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
/// Success, with something short of what was asked: the operation's header says what.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002U);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005U);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057U);

constexpr bool SUCCEEDED(HRESULT status) { return status >= 0; }
constexpr bool FAILED(HRESULT status) { return status < 0; }
