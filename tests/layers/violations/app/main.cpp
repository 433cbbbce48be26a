#include "host/host.h"
#include "ui/window.h"
