// Text settings taken from the global data at start-up.
#include "text/settings.h"

TextSettingsState TextSettings;
