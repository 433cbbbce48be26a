#pragma once
#include "indesign/automation.h"
#include "core/word.h"
