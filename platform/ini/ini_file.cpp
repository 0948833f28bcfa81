#include "platform/ini/ini_file.h"
