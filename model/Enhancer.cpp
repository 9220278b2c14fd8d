#include "model/Enhancer.h"
