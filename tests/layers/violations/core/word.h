#pragma once
#include <string>
#include "util/text.h"
