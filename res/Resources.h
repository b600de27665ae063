// The program's resource table, handed to the class library at start-up.
#pragma once

#include "platform/ui/ResourceModule.h"

const ResourceModule& QuarnelResources();
