// Numbers of the scanner tests' own resources: the headers, for the walker.
#pragma once

#define IDR_SCANNER_HEADER 1  // scanner/resource.h
#define IDR_TESTS_HEADER 2    // this one
