#include "log/log_file.h"
