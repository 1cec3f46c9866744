// The native build's transform host: no engine; tests install their own.
#include "colour/clrxform.h"

const CLRXformHost* CLRDefaultXformHost() { return CLRNoEngineXformHost(); }
