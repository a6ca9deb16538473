#include "Mechanisms.h"
