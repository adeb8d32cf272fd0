#pragma once

/// Makes a class, function or object visible outside its shared library. All else is hidden.
#define VKM_EXPORT __attribute__((visibility("default")))
