#include "platform/platform.h"

IPlatform* g_platform = nullptr;
