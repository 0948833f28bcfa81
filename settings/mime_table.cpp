#include "settings/mime_table.h"
