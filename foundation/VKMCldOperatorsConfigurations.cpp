/*
 * Gives fixed version GUIDs and a last level of 1 for two operators, so each call answers the same
 * and no state is held.
 */
#include "VKMCldOperatorsConfigurations.h"

GUID VKMCldOperatorsConfigurations::GetCurveOnSupportVersionUUID() {
  return {0x741c063d, 0x3994, 0x41d4, {0x9d, 0x73, 0x74, 0x91, 0x97, 0x96, 0x07, 0x6f}};
}

short VKMCldOperatorsConfigurations::GetCurveOnSupportLastLevel() { return 1; }

GUID VKMCldOperatorsConfigurations::GetTessellateVersionUUID() {
  return {0xfbf09f26, 0xdda8, 0x423f, {0x8e, 0xbe, 0x98, 0xc2, 0xc4, 0x1a, 0xf7, 0x57}};
}

short VKMCldOperatorsConfigurations::GetTessellateLastLevel() { return 1; }
