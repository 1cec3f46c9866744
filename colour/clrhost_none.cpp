// The portable library's own transform host: no engine (every transform
// takes its formula); the Windows host or a test's installs another.
#include "colour/clrxform.h"

const CLRXformHost* CLRDefaultXformHost() { return CLRNoEngineXformHost(); }
