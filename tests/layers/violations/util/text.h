#pragma once
#include "core/word.h"
