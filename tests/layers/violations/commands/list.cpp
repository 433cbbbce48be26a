#include "indesign/scan.h"
#include <QString>
