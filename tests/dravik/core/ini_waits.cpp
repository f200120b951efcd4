// The ini waits of this program's tests pass at once (see ini_waits_at_once.h).

#include "ini_waits_at_once.h"
