#pragma once
#include <QWidget>
#include "commands/list.h"
#include "dialogs/box.h"
