#include "util/text.h"
  #  include "commands/list.h"
