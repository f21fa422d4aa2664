// Built only by the layer test: encode sits below rip, so this must not compile.
#include "rip/copy_thread.h"
