// Built only by the layer test: the control case, rip may use encode and everything below.
#include "encode/wave_writer.h"
#include "naming/path_helpers.h"
#include "platform/lock.h"
