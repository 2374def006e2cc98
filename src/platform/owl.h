// Everything the game uses of the platform layer.
#pragma once

#include "platform/application.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/settings.h"
#include "platform/types.h"
#include "platform/window.h"
