#include "settings/file_filters.h"
