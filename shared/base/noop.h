// The library's shared empty function. It reads no argument and changes
// nothing; kernel tables hold this one function in the cells of modes that do
// nothing, and the engine knows such cells by its address, so no table may use
// an empty function of its own instead.
//
// Its parameter list is "..." so that one address can stand for every
// signature, but calling a function through a pointer of another type is
// undefined, so it is never called through a kernel pointer: a caller that
// finds it in a cell skips the call (IMGIsNoOperation), which has the same
// result as calling it.
#pragma once

void NoOperation(...);
