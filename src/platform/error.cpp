// The decode API's error word.
#include "xjpeg/error.h"

DecodeError gTOVEKDORV_Error = XJPEG_ERROR_NONE;
