#include "settings/mask_list.h"
