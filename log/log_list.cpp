#include "log/log_list.h"
