// Numbers of the shared library tests' own resources: the test resource
// library "testres.dll" and the test program's module, which string loading
// falls back to.
#pragma once
#include "shared/resfmt.h"

// Module: testres.dll
// Ten strings of the longest length a ring slot holds, one letter each ("a"
// to "j"), at consecutive numbers.
#define IDS_TEST_LONG_A 1
#define IDS_TEST_LONG_B 2
#define IDS_TEST_LONG_C 3
#define IDS_TEST_LONG_D 4
#define IDS_TEST_LONG_E 5
#define IDS_TEST_LONG_F 6
#define IDS_TEST_LONG_G 7
#define IDS_TEST_LONG_H 8
#define IDS_TEST_LONG_I 9
#define IDS_TEST_LONG_J 10
#define IDS_TEST_LIBRARY_STRING 100  // the program holds another text at this number

// Module: shared_tests.exe
#define IDS_TEST_PROGRAM_COPY 100  // the program's text at the library string's number
#define IDS_TEST_PROGRAM_ONLY 200
#define IDS_TEST_FORMAT 300  // a name, a count, a rest, a mark, a share
HALVO_RESOURCE_FORMAT(IDS_TEST_FORMAT, "sducf")
// The resource headers as text, for the test that checks them.
#define IDR_SHARED_HEADER 400        // shared/resource.h
#define IDR_SHARED_TESTS_HEADER 401  // shared/tests/resource.h
