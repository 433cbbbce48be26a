#include "indesign/automation.h"
#include <indesign/scan.h>
