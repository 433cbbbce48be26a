#pragma once
#include "indesign/scan.h"
