// Numbers of the scanner tests' own resources.
#pragma once

// The headers, for the walker.
#define IDR_SCANNER_HEADER 1  // scanner/resource.h
#define IDR_SHARED_HEADER 2   // shared/resource.h
