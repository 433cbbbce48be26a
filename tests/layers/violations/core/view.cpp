#include "word.h"
#include "../ui/window.h"
