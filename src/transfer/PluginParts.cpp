#include "transfer/PluginParts.h"

Library::Parts pluginParts()
{
    Library::Parts parts;
    return parts;
}
