#pragma once

// The read-ahead checks a file with the stamp the loader takes (see viewer/filestamp.h).
#include "viewer/filestamp.h"
