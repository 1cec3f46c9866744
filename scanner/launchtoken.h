// The launch token: the whole command line with which the suite's scanning
// program starts the scanner configuration. Ten printable characters.
#pragma once

#define SORVANE_LAUNCH_TOKEN "Lx8-ScnCfg"

static_assert(sizeof(SORVANE_LAUNCH_TOKEN) - 1 == 10, "the launch token has ten characters");
